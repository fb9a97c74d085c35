#include "store/datafiles.h"

#include "store/commatext.h"

namespace verdanta {
namespace {

// Rows 0..lastRow as comma text of exactly `columns` cells: the file format fixes the column
// count, whatever the table in memory declares.
QStringList formatLines(const StringTable &table, int lastRow, int columns, bool trailingComma)
{
    QStringList lines;
    lines.reserve(lastRow + 1);
    for (int r = 0; r <= lastRow; ++r) {
        QStringList items;
        items.reserve(columns);
        for (int c = 0; c < columns; ++c)
            items.append(table.cell(c, r));
        QString line = joinCommaText(items);
        if (trailingComma)
            line += u',';
        lines.append(std::move(line));
    }
    return lines;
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

QStringList fileLines(const StringTable &table)
{
    int last = 0;
    for (int r = table.usedRowCount() - 1; r > 0; --r) {
        if (!table.cell(Scale, r).isEmpty()) {
            last = r;
            break;
        }
    }
    return formatLines(table, last, ColumnCount, true);
}

void fillFromLines(StringTable &table, const QStringList &lines)
{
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
    for (int i = 0; i < LineCount; ++i)
        history.setCommaText(i, lines[i]);
    return true;
}

QStringList fileLines(const StringTable &history)
{
    return formatLines(history, LineCount - 1, ColumnCount, false);
}

} // namespace historyfile

} // namespace verdanta
