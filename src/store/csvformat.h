#pragma once

#include "store/tidytable.h"

#include <QString>

namespace verdanta {

// Comma-separated values as RFC 4180 has them, for R and spreadsheets: UTF-8, LF line ends, a
// field quoted when it holds any of the three separators (comma, semicolon, tab), a double
// quote or a line break (inner quotes doubled), in every dialect. Numbers are written in their shortest exact form with the chosen decimal mark,
// never through the user's locale. The defaults are what R's read.csv expects; a semicolon, a
// decimal comma and a byte order mark are what a spreadsheet in a Russian locale opens with a
// double click.
class CsvFormat
{
public:
    enum class Separator { Comma, Tab, Semicolon };
    enum class Decimal { Point, Comma };

    Separator separator = Separator::Comma;
    Decimal decimal = Decimal::Point;
    bool byteOrderMark = false;
    // A spreadsheet takes a cell that begins with "=" or "@", or with "+" or "-" followed by
    // more text that is no number, for a formula, which a file's cell can use to open links or
    // start programs. When set, such a text cell is written with a leading apostrophe, which
    // keeps it text; the cover mark "+", a lone "-" and numbers never get one. R reads cells as
    // they are and wants them verbatim.
    bool guardFormulas = false;

    // This form with formulas guarded.
    CsvFormat withFormulasGuarded() const;

    QChar separatorChar() const;
    // A text cell: guarded when asked for, quoted when it must be.
    QString field(const QString &text) const;
    QString number(double value) const;
    // A single-precision value in the shortest form that reads back to it ("0.1", not
    // "0.100000001490116").
    QString number(float value) const;
    QString cell(const QVariant &value) const;
    QString line(const QVariantList &cells) const;
    QString line(const QStringList &texts) const;
    // The header and every row, each ended by LF; the byte order mark first when asked for.
    QString document(const TidyTable &table) const;
};

} // namespace verdanta
