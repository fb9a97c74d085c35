#pragma once

// A reader of comma-separated values as R's read.csv and spreadsheets read them (RFC 4180:
// quoted fields, doubled quotes, separators and line breaks inside quotes), written apart from
// the program's writer so that the tests check the files, not the code that made them.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta::testsupport {

struct CsvTable
{
    QStringList header;
    QList<QStringList> rows;
    bool wellFormed = true; // every row as wide as the header, every quote closed

    // The cell of the row whose first field is `key` in the named column; "<none>" if either is
    // missing.
    QString cell(const QString &key, const QString &column) const
    {
        const qsizetype c = header.indexOf(column);
        for (const QStringList &row : rows)
            if (row.value(0) == key && c >= 0)
                return row.value(c);
        return QStringLiteral("<none>");
    }
};

inline CsvTable readCsv(const QString &text, QChar separator = u',')
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, wellFormed = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < n && text[i + 1] == u'"') {
                field += u'"';
                i += 2;
                continue;
            }
            if (c == u'"')
                quoted = false;
            else
                field += c;
            ++i;
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == u'\n') {
            record << field;
            field.clear();
            records << record;
            record.clear();
        } else if (c == u'\r') {
            wellFormed = false; // the files end lines with LF alone
        } else {
            field += c;
        }
        ++i;
    }
    if (quoted || !field.isEmpty() || !record.isEmpty())
        wellFormed = false; // an open quote, or a last line without its LF
    CsvTable table;
    table.wellFormed = wellFormed;
    if (!records.isEmpty())
        table.header = records.takeFirst();
    for (const QStringList &r : records)
        table.wellFormed = table.wellFormed && r.size() == table.header.size();
    table.rows = records;
    return table;
}

} // namespace verdanta::testsupport
