#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta::exchange {

// A table file as spreadsheets and R write it: comma, semicolon or tab separated (the first
// line tells which), RFC 4180 quoting, UTF-8 with or without a byte order mark, or Windows-1251
// when the bytes are no UTF-8 (an old spreadsheet's export). A line break or NUL inside a quoted
// field becomes a blank, so no cell ever holds one. Empty lines are skipped.
struct CsvTable
{
    QList<QStringList> rows;
};

// False with *error naming the file when it cannot be read or has no line.
bool readCsvFile(const QString &path, CsvTable *table, QString *error);

// The same from text already decoded.
CsvTable parseCsv(const QString &text);

} // namespace verdanta::exchange
