#pragma once

#include "ui/stringgrid.h"

namespace verdanta {

// A read-only grid of the tab "Шкалы" over a StringTable: its first rows are fixed header rows
// in money green that stay in place while the rows below scroll. Column widths are given as the
// visible cell widths; each cell is followed by a 1-pixel grid line, and rows are 15 pixels high
// plus their line.
class ScaleGrid : public StringGrid
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 15;

    ScaleGrid(StringTable *table, int headerRows, const QList<int> &cellWidths, QWidget *parent = nullptr);

    // The width of columns 0..last with their grid lines, as the grid's own surface counts it.
    int cellWidthSum(int last) const;

    // Vertical lines drawn over the grid's surface from y = 0 down, in the given colour. They
    // stay until the grid's contents next change or scroll.
    void showSeparators(const QList<int> &xs, const QColor &colour);
    QList<int> separators() const;

signals:
    void cellSelected(int column, int row);
    void pointerMoved();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void hideSeparators();

    QWidget *m_overlay;
    QList<int> m_widths;
};

} // namespace verdanta
