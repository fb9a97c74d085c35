#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QTableView>

namespace verdanta {

class StringTable;
class StringTableModel;

// A string grid: a QTableView over one StringTable, drawn as the system's grids are drawn (no
// separate header sections: the captions are fixed rows and columns of the table itself, painted
// money green). Fixed cells can't become the current cell, by mouse or by keys. Row heights are
// uniform, so a grid of a thousand rows costs only what it shows.
//
// The fixed rows stay at the top while the other rows scroll under them; sideways they scroll
// with the grid. The grid paints them over the top of its cells itself, with its own delegate
// and spans, and the mouse over them acts on the grid, where indexAt() and visualRect() place
// the fixed rows where they are seen. A grid that numbers its rows, or whose caller asks for
// fixedRowsView() (a delegate or spans of the captions' own), has a second view over the same
// model draw them instead: it takes no input of its own either, and only its row numbers
// resize the fixed rows. Fixed columns scroll with the rest.
class StringGrid : public QTableView
{
    Q_OBJECT
public:
    // A grid that owns a table of the given size.
    StringGrid(int columns, int rows, QWidget *parent = nullptr);
    // A grid that shows a table owned elsewhere.
    explicit StringGrid(StringTable *table, QWidget *parent = nullptr);
    ~StringGrid() override;

    StringTable *table() const { return m_table; }
    StringTableModel *gridModel() const { return m_model; }

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    void setFixedRows(int rows);
    void setFixedColumns(int columns);
    int fixedRows() const;
    int fixedColumns() const;
    void setColumnWidths(const QList<int> &widths);
    // The column width at which `text` shows whole in a cell of this grid's font.
    int widthToShow(const QString &text) const;
    // Widens each of `columns` so that the texts of rows first..last (up to the table's last
    // row) show whole, up to `maximum` pixels (0: no limit). A column never narrows: its width
    // as laid out stays the least. Numbers, dates and short captions are fitted this way; long
    // free text keeps the tool tip of a clipped cell.
    void growColumnsToFit(const QList<int> &columns, int firstRow, int lastRow, int maximum = 0);
    void setDefaultColumnWidth(int width);
    void setDefaultRowHeight(int height);
    // The person widens and narrows columns by dragging the grid line at a column's right end
    // within the fixed rows, where the pointer shows it can. Off at first.
    void setColumnsResizable(bool resizable);

    // The view that draws the fixed rows over the top of the cells, made when first asked for
    // (the grid paints them itself until then); null while the grid has no fixed rows.
    QTableView *fixedRowsView() const;
    // The height the fixed rows take at the top of the cells.
    int fixedRowsHeight() const;

    // Commits the text of an open cell editor to the table and closes the editor, so that a
    // command started elsewhere works on what the person has typed.
    void finishEditing();

    // Ctrl+C copies the selected cells (a block as lines of tab-separated texts) and Ctrl+V puts
    // the clipboard's text into each selected cell that takes typing, as one line (its line
    // breaks become blanks, as when typed), without opening a cell editor. Off at first.
    void setClipboardKeys(bool on) { m_clipboardKeys = on; }
    void copySelection() const;
    void pasteIntoSelection();

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Off: a click leaves the sideways scroll where it is (the clicked cell is in sight already,
    // if only in part); the keys still bring the current cell into view.
    void setClickScrollsSideways(bool scrolls) { m_clickScrollsSideways = scrolls; }
    bool clickScrollsSideways() const { return m_clickScrollsSideways; }
    // No type-ahead search: a letter typed where the cell takes no typing (a cell set only by
    // clicking, a read-only grid) must not move the selection, which runs the grid's handlers.
    void keyboardSearch(const QString &) override {}

signals:
    // The current cell moved to (column, row), or the current cell was clicked again.
    void selectCell(int column, int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollToCell(const QModelIndex &index, ScrollHint hint);
    bool m_clickScrollsSideways = true;
    bool m_inPointerPress = false;
    QPersistentModelIndex m_clicked;
    void setUp();
    bool isFixed(const QModelIndex &index) const;
    void syncFixedRowsView();
    void placeFixedRowsView();
    void buildFixedRowsView();
    // The grid paints its fixed rows itself: it has some, no view draws them and it shows no row
    // numbers (those are the view's).
    bool paintsFixedRows() const;
    // The part of the viewport the fixed rows take.
    QRect fixedRowsBand() const;
    // The column whose right grid line lies at `point` of the viewport within the fixed rows;
    // -1 elsewhere.
    int columnEdgeAt(const QPoint &point) const;
    void setViewportCursor(bool resize);

    StringTable *m_table;
    StringTableModel *m_model;
    QTableView *m_fixedRowsView = nullptr;
    bool m_syncingFixedRows = false;
    bool m_inFocusIn = false;
    bool m_columnsResizable = false;
    bool m_clipboardKeys = false;
    // The column being resized by a drag, where the drag began and the width it had then.
    int m_resizing = -1;
    int m_resizeFromX = 0;
    int m_resizeFromWidth = 0;
};

} // namespace verdanta
