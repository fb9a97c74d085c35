#pragma once

#include <QLocale>
#include <QString>

namespace verdanta {

// Number text in the user's locale, as the system converts everywhere (covers, estimates,
// midpoints). Parsing accepts blanks around the number, a sign, the locale's decimal separator
// and a decimal exponent ("1,5E2"); no group separators. Returns false for anything else.
bool parseNumber(QStringView text, double *value, const QLocale &locale = QLocale());
// The same with a given decimal separator, for readers that take either mark and must not build
// a locale for each number.
bool parseNumber(QStringView text, double *value, QStringView decimalPoint);

// A decimal integer: blanks around it and a sign allowed, nothing else.
bool parseInteger(QStringView text, int *value);

// The general format: at most 15 significant digits, no trailing zeros, the locale's decimal
// separator; scientific notation ("1E-5", "1,5E20") only for very small or very large values.
// 52.5 -> "52,5", 8.16496580927726... -> "8,16496580927726" in Russian.
QString formatNumber(double value, const QLocale &locale = QLocale());

} // namespace verdanta
