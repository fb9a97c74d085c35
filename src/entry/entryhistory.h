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
    // The 25 history fields of row `row` of the description table.
    static QStringList entryOf(const StringTable &descriptions, int row);
    // Takes the fields of row `row` of the description table into the first free row among
    // 0..99, thinning the history first when none is free; returns the history row written.
    int append(const StringTable &descriptions, int row);
    int append(const QStringList &entry);
    // Frees row 99 and every third row from row 0 (34 rows); only their markers go.
    void thin();
    // The items of history box k at index k - 1, in row order: every non-empty cell of a row in
    // use (rows 0..101) that differs from the cell above it (row 0 has none above it), so that
    // every entry is offered until a thinning frees its row.
    QList<QStringList> listItems() const;
    // Writes the whole history to `path`; false with a message naming the file on failure.
    bool save(const QString &path, QString *error) const;
    // Adds entries to the history file where another window of the program may add its own:
    // under a lock on the file, the history is read back from it (when it holds one), the
    // entries not yet in it (`pending`, appended to this history already) go in again, and the
    // whole is written back. On success `pending` is emptied; on failure it is kept for the next
    // commit, and false comes back with a message naming the file.
    bool saveShared(const QString &path, QList<QStringList> *pending, QString *error,
                    int lockTimeoutMs = DefaultLockTimeoutMs);
    static constexpr int DefaultLockTimeoutMs = 5000;

private:
    StringTable &m_table;
};

} // namespace verdanta
