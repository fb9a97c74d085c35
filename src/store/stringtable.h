#pragma once

#include "store/packedrow.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace verdanta {

// A grid of text cells addressed by (column, row), both from 0, with a declared column and row
// count. Every grid of both programs is one. Cells outside the declared counts can still be
// written and read back; they are never shown and are not part of a row's comma text.
//
// Storage is by row and only as far as cells were written, so a 100000-row table with a few
// rows in use stays small; each row keeps its cells in one buffer of Windows-1251 bytes
// (PackedRow).
class StringTable : public QObject
{
    Q_OBJECT
public:
    explicit StringTable(int columns = 0, int rows = 0, QObject *parent = nullptr);

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }
    void setColumnCount(int columns);
    void setRowCount(int rows);

    // Cells are kept as Windows-1251 bytes, so a cell's text is made when asked for: ask the
    // questions below of a cell rather than making its text to answer them.
    QString cell(int column, int row) const;
    bool isCellEmpty(int column, int row) const;
    bool cellEquals(int column, int row, QStringView text) const;
    void setCell(int column, int row, const QString &text);

    // Every cell of the row becomes empty, including cells outside the declared columns.
    void clearRow(int row);
    // Every row, including rows outside the declared count.
    void clearAll();
    // Every cell becomes the other table's, in one change (rowsChanged); the counts stay. The copy
    // shares the other table's bytes until either changes.
    void copyCellsFrom(const StringTable &other);
    // The same, moving the cells: the other table is left empty.
    void takeCellsFrom(StringTable &other);
    // Every row becomes the matching one of `rows` (rows after them become empty), and the row
    // count is raised to `rowsToCover` where it is lower: a whole file read at once.
    void replaceRows(std::vector<PackedRow> rows, qint64 rowsToCover);

    // Items 0 .. columnCount()-1 of the row.
    QStringList rowItems(int row) const;
    // Replaces cells 0 .. items.size()-1 of the row (after clearing it).
    void setRowItems(int row, const QStringList &items);

    QString commaText(int row) const;
    // The comma texts of rows 0..lastRow, one line each, as every table file of the system is
    // written; `trailingComma` adds the one comma after each line that most formats carry.
    QStringList commaTextLines(int lastRow, bool trailingComma) const;
    // The same over cells 0..columns-1, whatever the declared column count.
    QStringList commaTextLines(int lastRow, int columns, bool trailingComma) const;
    void appendCommaText(QString &out, int row) const;
    // One row's line as a file holds it (cells 0..columns-1, Windows-1251), without the line end.
    QByteArray lineBytes(int row, int columns, bool trailingComma) const;
    // The same lines as a file holds them, in one pass: cells 0..columns-1 of rows 0..lastRow,
    // Windows-1251, each line ended by CR LF.
    QByteArray commaTextFileBytes(int lastRow, int columns, bool trailingComma) const;
    // Writes those bytes to the file as writeTextBytes() does, a few rows at a time, so that the
    // file's text is never whole in memory beside the table.
    bool writeCommaTextFile(const QString &path, int lastRow, int columns, bool trailingComma, QString *error) const;
    // Clears the row, then fills it from the comma text, at most columnCount() items.
    void setCommaText(int row, QStringView text);

    // One past the last row that has any stored cell; rows from here on are all empty.
    int usedRowCount() const { return int(m_cells.size()); }
    bool isRowEmpty(int row) const;

    // Goes up with every change of the cells (never with a change of the declared counts), so a
    // result made from the table can tell whether the table is still the one it was made from.
    quint64 generation() const { return m_generation; }

signals:
    void cellChanged(int column, int row);
    void rowChanged(int row);
    // Rows first..last changed at once (a file read into the table).
    void rowsChanged(int first, int last);
    // Many rows changed at once (clearAll and the like).
    void contentsReset();
    void shapeChanged();

private:
    const PackedRow *rowAt(int row) const;
    PackedRow &rowStorage(int row);
    void trimStorage();
    void replaceCells(std::vector<PackedRow> cells);
    // The comma text of a row and its line end, at `out` (room for lineBound()).
    char *writeLine(int row, int columns, bool trailingComma, char *out) const;
    void appendCommaText(QString &out, int row, int columns) const;
    qsizetype lineBound(int row, int columns) const;

    int m_columns;
    int m_rows;
    std::vector<PackedRow> m_cells;
    quint64 m_generation = 0;
};

} // namespace verdanta
