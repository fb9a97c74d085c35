#pragma once

#include <QString>
#include <QTextStream>

namespace verdanta {
class DescriptionTable;
}

namespace verdanta::cli {

// Opens a description file as Verdanta's Open does: a fresh table filled from the file's lines.
// On failure writes the message (naming the file) to `err` and returns false.
bool openDescriptions(const QString &path, DescriptionTable &table, qint64 *lineCount, QTextStream &err);

// A field of a tab-separated listing: tabs, line breaks and backslashes inside it (the year item
// of a date ends with a tab) are escaped so that every row stays one line of the same number of
// fields.
QString tsvField(const QString &s);

} // namespace verdanta::cli
