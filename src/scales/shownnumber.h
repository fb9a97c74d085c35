#pragma once

#include <QLocale>
#include <QString>

namespace verdanta {

// A number of the analysis tables as the window shows it: rounded to `decimals` places (0..3),
// trailing zeros dropped, in the locale's format ("10,3333333333333" -> "10,3"). Any other text
// is shown as it is. The tables, their exports and the graph keep the full value.
QString shownNumber(const QString &text, int decimals, const QLocale &locale);

} // namespace verdanta
