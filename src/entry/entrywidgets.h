#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QEvent;
class QWidget;

namespace verdanta {

class EntryComboBox;
class StringGrid;

// Small helpers shared by the areas of the entry panel.
namespace entrywidgets {

// A grid of the entry panel: `rows` rows of `pitch` pixels (the grid line included), no scroll
// bars (the panel scrolls, the grids never do), typed into when `editable`; a line break typed
// or pasted into a cell becomes a blank.
StringGrid *grid(QWidget *parent, const char *name, int columns, int rows, int pitch, bool editable);
// The grid's size when every column and row shows, with its frame.
QSize fullSize(const StringGrid *grid);
// Places the grid at `topLeft` at its full size.
void placeGrid(StringGrid *grid, QPoint topLeft);
// Where a box laid over cells (column..lastColumn, row) of the grid stands, in the coordinates of
// the grid's parent: the cells and the grid lines around them.
QRect overCells(const StringGrid *grid, int column, int row, int lastColumn = -1);

// Where a cell is set by clicking, a quick second click on it is a click of its own, not half a
// double click. The cell (column, row) when `event`, seen by the grid's viewport, is a double
// click of the left button on the grid's current cell; (-1, -1) otherwise.
QPoint doubleClickedCurrentCell(const StringGrid *grid, const QEvent *event);

// The width a cell of the grid needs to show `text` whole.
int textWidth(const StringGrid *grid, const QString &text);

// Record column `column` held by a box's text, or by the cell (gridColumn, row) of a grid.
EntryField boxField(int column, EntryComboBox *box);
EntryField cellField(int column, StringGrid *grid, int gridColumn, int row);

} // namespace entrywidgets
} // namespace verdanta
