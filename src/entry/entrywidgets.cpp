/*
 * Builds the entry panel's grids, measures and places them, and wraps boxes and cells as record
 * fields. Sizes come from the current column widths and row heights, so a grid has to be placed
 * again, and the boxes over it moved, after a width changes. The field wrappers keep bare
 * pointers, so the widgets must outlive the fields made from them.
 */
#include "entry/entrywidgets.h"

#include "entry/entrycombobox.h"
#include "ui/singleline.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace verdanta::entrywidgets {

StringGrid *grid(QWidget *parent, const char *name, int columns, int rows, int pitch, bool editable)
{
    auto *g = new StringGrid(columns, rows, parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFrameShape(QFrame::Box);
    g->setLineWidth(1);
    g->setDefaultRowHeight(pitch);
    g->gridModel()->setEditable(editable);
    g->setItemDelegate(new SingleLineDelegate(g));
    g->setClipboardKeys(true);
    if (editable)
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    return g;
}

QSize fullSize(const StringGrid *g)
{
    int width = 0;
    for (int c = 0; c < g->gridModel()->columnCount(); ++c)
        width += g->columnWidth(c);
    int height = 0;
    for (int r = 0; r < g->gridModel()->rowCount(); ++r)
        height += g->rowHeight(r);
    // frameWidth() is one side, so it counts twice: three columns of 40 and two rows of 15 with a
    // frame of 1 give 122 by 32.
    const int frame = 2 * g->frameWidth();
    return QSize(width + frame, height + frame);
}

void placeGrid(StringGrid *g, QPoint topLeft)
{
    g->setGeometry(QRect(topLeft, fullSize(g)));
}

QRect overCells(const StringGrid *g, int column, int row, int lastColumn)
{
    // The default of -1 lands here and means a single cell.
    if (lastColumn < column)
        lastColumn = column;
    const QHeaderView *columns = g->horizontalHeader();
    const QHeaderView *rows = g->verticalHeader();
    // Viewport positions start inside the frame. Column 0, 50 wide, in a grid at x 10 with a frame
    // of 1 gives a box from x 10 to 60, its left edge on the frame line.
    const int left = columns->sectionViewportPosition(column);
    const int right = columns->sectionViewportPosition(lastColumn) + g->columnWidth(lastColumn);
    const int top = rows->sectionViewportPosition(row);
    // From the grid line before the cell to the one after it.
    QRect r(left - 1, top - 1, right - left + 1, g->rowHeight(row) + 1);
    // The cells start inside the frame; the grid has no headers and no scroll bars.
    r.translate(g->pos() + QPoint(g->frameWidth(), g->frameWidth()));
    return r;
}

QPoint doubleClickedCurrentCell(const StringGrid *g, const QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QPoint(-1, -1);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    const QModelIndex index = g->indexAt(mouse->position().toPoint());
    // Validity is tested by itself because off the cells, with no current cell, two invalid
    // indexes would compare equal.
    if (mouse->button() != Qt::LeftButton || !index.isValid() || index != g->currentIndex())
        return QPoint(-1, -1);
    return QPoint(index.column(), index.row());
}

int textWidth(const StringGrid *grid, const QString &text)
{
    return grid->fontMetrics().horizontalAdvance(text) + 10;
}

EntryField boxField(int column, EntryComboBox *box)
{
    // Both lambdas go to the live box, so a read gives its text at that moment.
    return {column, [box] { return box->text(); }, [box](const QString &text) { box->setText(text); }};
}

EntryField cellField(int column, StringGrid *grid, int gridColumn, int row)
{
    return {column, [=] { return grid->cell(gridColumn, row); },
            [=](const QString &text) { grid->setCell(gridColumn, row, text); }};
}

} // namespace verdanta::entrywidgets
