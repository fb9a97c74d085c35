/*
 * Maps a StringTable to and from the lines of two file kinds, the scale library and the entry
 * history. The table does the comma-text work itself; the code here fixes which rows and how many
 * columns are written, and whether a line ends in a comma. Library files vary in length, while the
 * history has a fixed number of lines, checked before the table is touched.
 */
#include "store/datafiles.h"

#include "store/commatext.h"
#include "store/tablefilereader.h"

namespace verdanta {
namespace {

// Rows 0..lastRow as comma text of exactly `columns` cells: the file format fixes the column
// count, whatever the table in memory declares.
QStringList formatLines(const StringTable &table, int lastRow, int columns, bool trailingComma)
{
    return table.commaTextLines(lastRow, columns, trailingComma);
}

} // namespace

namespace scalelibrary {

const QStringList &headerItems()
{
    static const QStringList items = {
        QStringLiteral("Шкала"), QStringLiteral("Почва"), QStringLiteral("Пр.зона"), QStringLiteral("Вид"),
        QStringLiteral("Проект.покр"), QStringLiteral("Мин"), QStringLiteral("Макс"),
    };
    return items;
}

namespace {

// Searches upwards from the last used row. With 5 used rows and column 0 empty in rows 3 and 4 the
// result is 2, and those two rows are not written even if other cells are filled. An empty table
// gives 0, so the header row is still written.
int lastLibraryRow(const StringTable &table)
{
    for (int r = table.usedRowCount() - 1; r > 0; --r)
        if (!table.isCellEmpty(Scale, r))
            return r;
    return 0;
}

} // namespace

QStringList fileLines(const StringTable &table)
{
    return formatLines(table, lastLibraryRow(table), ColumnCount, true);
}

QByteArray fileBytes(const StringTable &table)
{
    // These arguments must match those in fileLines(), or the two forms of the file would differ.
    return table.commaTextFileBytes(lastLibraryRow(table), ColumnCount, true);
}

bool readFile(StringTable &table, const QString &path, qint64 *lineCount, QString *error)
{
    TableFileReader reader(table.columnCount());
    // Rows gather in the reader first, so a failed read returns before the table changes.
    if (!reader.readFile(path, error))
        return false;
    if (lineCount)
        *lineCount = reader.lineCount();
    table.replaceRows(reader.takeRows(), reader.lineCount());
    return true;
}

void fillFromLines(StringTable &table, const QStringList &lines)
{
    // Only grows the table; rows past the last line keep what they held.
    if (table.rowCount() < lines.size())
        table.setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        table.setCommaText(i, lines[i]);
}

} // namespace scalelibrary

namespace historyfile {

bool fillFromLines(StringTable &history, const QStringList &lines, const QString &fileName, QString *error)
{
    if (lines.size() < LineCount) {
        if (error)
            *error = QStringLiteral("Файл \"%1\" содержит %2 строк, а нужно не меньше %3: история ввода не загружена.")
                         .arg(fileName)
                         .arg(lines.size())
                         .arg(LineCount);
        return false;
    }
    // Lines past the first 102 are ignored.
    for (int i = 0; i < LineCount; ++i)
        history.setCommaText(i, lines[i]);
    return true;
}

QStringList fileLines(const StringTable &history)
{
    // The last row is an inclusive index, so 101 gives 102 lines.
    return formatLines(history, LineCount - 1, ColumnCount, false);
}

} // namespace historyfile

} // namespace verdanta
