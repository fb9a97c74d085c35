#pragma once

#include <QObject>

namespace verdanta {

class StringGrid;

// The key handler of the species grid and the woody layer grids (`StrGr_SPEKeyDown`,
// `StrGr_Yr1KeyDown`, ...): on Enter, Home or End further navigation keys are fed to the grid,
// each moving the selection as the real key would, with every effect of a selection:
//   Enter: Down (the next row, same column);
//   Home:  Down, Up, Right (out of the row and back, then one column to the right);
//   End:   Down, Up, Left.
// Enter in an open cell editor counts too: the editor passes it on to the grid, so a typed value
// is taken and the selection moves down.
//
// The grid's own Home and End (to the first or last column) do not act first: End would land on
// the layer column and then walk Down and Up through it, and every selection there is a layer
// click, so one key would write layer numbers into two rows. Home and End are thus the keys for
// one column right and left.
class FedKeys : public QObject
{
    Q_OBJECT
public:
    // Watches `grid` (and is owned by it).
    explicit FedKeys(StringGrid *grid);

    // Feeds the keys that follow `key` to the grid.
    static void feed(StringGrid *grid, int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StringGrid *m_grid;
    bool m_inKey = false;
};

} // namespace verdanta
