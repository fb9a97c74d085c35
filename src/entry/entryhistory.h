#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta {

class StringTable;

// The entry history: the values recently committed in 25 fields of the description record, kept
// across runs in "YGREKA.Vrd" and offered as the items of the 25 history boxes. Row i of the
// history table is line i of the file; column 0 holds the marker when the row is in use, and
// history column k (1..25) copies record column recordColumn(k).
class EntryHistory
{
public:
    static constexpr int FieldCount = 25;
    // The rows a commit writes; rows 100 and 101 come from the file and go back to it unchanged.
    static constexpr int WritableRows = 100;
    static constexpr int RowCount = 102;
    static const QString &marker(); // "YGREKA"

    // The record column that history column k (1..25) copies.
    static int recordColumn(int k);
    // The name of the box whose items history column k (1..25) feeds.
    static QString boxName(int k);

    explicit EntryHistory(StringTable &table);

    bool isUsed(int row) const;
    // Takes the fields of row `row` of the description table into the first free row among
    // 0..99, thinning the history first when none is free; returns the history row written.
    int append(const StringTable &descriptions, int row);
    // Frees row 99 and every third row from row 0 (34 rows); only their markers go.
    void thin();
    // The items of history box k at index k - 1, in row order: every non-empty cell of a row in
    // use (rows 1..101) that differs from the cell above it.
    QList<QStringList> listItems() const;
    // Writes the whole history to `path`; false with a message naming the file on failure.
    bool save(const QString &path, QString *error) const;

private:
    StringTable &m_table;
};

} // namespace verdanta
