#pragma once

#include <QList>
#include <QTableView>

namespace verdanta {

class StringTable;
class StringTableModel;

// A string grid: a QTableView over one StringTable, drawn as the system's grids are drawn (no
// separate header sections: the captions are fixed rows and columns of the table itself, painted
// money green). Fixed cells can't become the current cell, by mouse or by keys. Row heights are
// uniform, so a grid of a thousand rows costs only what it shows.
class StringGrid : public QTableView
{
    Q_OBJECT
public:
    // A grid that owns a table of the given size.
    StringGrid(int columns, int rows, QWidget *parent = nullptr);
    // A grid that shows a table owned elsewhere.
    explicit StringGrid(StringTable *table, QWidget *parent = nullptr);

    StringTable *table() const { return m_table; }
    StringTableModel *gridModel() const { return m_model; }

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    void setFixedRows(int rows);
    void setFixedColumns(int columns);
    int fixedRows() const;
    int fixedColumns() const;
    void setColumnWidths(const QList<int> &widths);
    void setDefaultColumnWidth(int width);
    void setDefaultRowHeight(int height);

signals:
    // The current cell moved to (column, row), or the current cell was clicked again.
    void selectCell(int column, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void setUp();
    bool isFixed(const QModelIndex &index) const;

    StringTable *m_table;
    StringTableModel *m_model;
    bool m_inFocusIn = false;
};

} // namespace verdanta
