#pragma once

#include "entry/entryfield.h"
#include "store/descriptionrecord.h"

#include <QWidget>

namespace verdanta {

class EntryComboBox;
class StringGrid;

// One woody layer of the entry panel: a tree layer grid (`StrGr_Yr1`..`StrGr_Yr3`, 5 data rows)
// or the shrub layer grid (`StrGr_YrK`, 10 data rows), 8 columns under a caption row, with its
// species box (`CmbBx_Yr1`..`CmbBx_YrK`) laid over column 0 of its box row.
class WoodyLayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowPitch = 16;
    static constexpr int NameWidth = 230;
    static constexpr int ValueWidth = 40;
    static constexpr int MaxValueWidth = 120;

    WoodyLayer(record::LayerGrid layer, QWidget *parent);

    record::LayerGrid layer() const { return m_layer; }
    int lastRow() const { return record::layerGridRowCount(m_layer); }

    // Every cell of the grid that has a record column, row by row.
    void addFields(EntryFields &fields);
    // Editing: the shrub grid's last cell has no column, so it starts empty for every
    // description.
    void clearUnstoredCell();
    // The cancel: the data rows and the box text are emptied, the box goes back onto row 1.
    void reset();
    // The caption row (two lines high) from interface lines first..first + 7. The value columns
    // widen to show their captions (up to a limit; a longer caption shows whole in its tool tip).
    void setCaptions(const QStringList &interfaceLines, int first);

    // Puts the box onto data row `row`, as wide as column 0 and 3 px more.
    void placeBox(int row);
    int boxRow() const { return m_boxRow; }
    // Editing: the box shows the name in the cell it stands on, so that it hides nothing of the
    // loaded layer.
    void showNameUnderBox();

    StringGrid *grid;
    EntryComboBox *box;

private:
    record::LayerGrid m_layer;
    int m_boxRow = 1;
};

} // namespace verdanta
