#pragma once

#include "store/stringtable.h"

#include <QStringList>

namespace verdanta {

// Scale library files (".vlb"): line i is row i of a 7-column table, row 0 the header.
namespace scalelibrary {
inline constexpr int ColumnCount = 7;
enum Column { Scale = 0, Soil = 1, Zone = 2, Taxon = 3, AbundanceClass = 4, Minimum = 5, Maximum = 6 };
// "Шкала", "Почва", "Пр.зона", "Вид", "Проект.покр", "Мин", "Макс".
const QStringList &headerItems();
// Rows 0 to the last row whose column 0 is not empty, each the comma text of its 7 cells plus
// one comma.
QStringList fileLines(const StringTable &table);
// The same lines as the file's bytes (Windows-1251, CR LF), made in one pass.
QByteArray fileBytes(const StringTable &table);
// Fills row i of the table from line i, for every line, raising the row count where needed.
void fillFromLines(StringTable &table, const QStringList &lines);
// The table becomes the file: row i filled from line i, every later row empty, the row count
// raised where needed, without holding the file's lines in memory. *lineCount gets the number
// of lines. On failure the table stays as it was and *error names the file and the problem.
bool readFile(StringTable &table, const QString &path, qint64 *lineCount, QString *error);
} // namespace scalelibrary

// The entry history file "YGREKA.Vrd": exactly 102 lines of 26 comma-text fields, no comma after.
// The 26th field (the "D (R)" text) lets the rock box keep its items across runs; a file of 25
// fields, as older versions wrote, still reads, with that field empty.
namespace historyfile {
inline constexpr int LineCount = 102;
inline constexpr int ColumnCount = 26;
// Fills rows 0..101 from lines 0..101. Returns false, with a message naming the file, when the
// file has fewer than 102 lines (the table is then left as it was).
bool fillFromLines(StringTable &history, const QStringList &lines, const QString &fileName, QString *error);
QStringList fileLines(const StringTable &history);
} // namespace historyfile

} // namespace verdanta
