#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace verdanta {

// A table in the tidy form that R and spreadsheets read: one header row of column names, then
// one row per observation. A cell is a text (QString), a number (int, double or float) or
// missing (an invalid QVariant), which CsvFormat writes as an empty field, R's NA.
struct TidyTable
{
    QStringList header;
    QList<QVariantList> rows;
};

} // namespace verdanta
