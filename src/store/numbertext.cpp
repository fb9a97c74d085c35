/*
 * Converts between numbers and their text, with the decimal separator of a locale. The parsers
 * check the syntax themselves and refuse the whole text if anything is left over; for real numbers
 * an ASCII copy with '.' is built and from_chars works out the value. formatNumber() goes the
 * other way: it takes digits and exponent apart and places the separator itself. On failure a
 * parser returns false and leaves *value as it was.
 */
#include "store/numbertext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace verdanta {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QStringView trimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace

bool parseNumber(QStringView text, double *value, const QLocale &locale)
{
    // The QString from decimalPoint() lives until the end of this statement, so the view into it
    // holds for the whole call.
    return parseNumber(text, value, QStringView(locale.decimalPoint()));
}

bool parseNumber(QStringView text, double *value, QStringView decimal)
{
    text = trimBlanks(text);
    std::string ascii;
    ascii.reserve(size_t(text.size()) + 1);
    qsizetype p = 0;
    const qsizetype n = text.size();
    if (p < n && (text[p] == u'+' || text[p] == u'-'))
        ascii += char(text[p++].unicode());
    // Counts digits on both sides of the separator, so with a comma "5," and ",5" pass while ","
    // or a lone sign fails.
    int digits = 0;
    while (p < n && isDigit(text[p])) {
        ascii += char(text[p++].unicode());
        ++digits;
    }
    if (p < n && text.mid(p).startsWith(decimal)) {
        ascii += '.';
        p += decimal.size();
        while (p < n && isDigit(text[p])) {
            ascii += char(text[p++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (p < n && (text[p] == u'e' || text[p] == u'E')) {
        ascii += 'e';
        ++p;
        if (p < n && (text[p] == u'+' || text[p] == u'-'))
            ascii += char(text[p++].unicode());
        int expDigits = 0;
        while (p < n && isDigit(text[p])) {
            ascii += char(text[p++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (p != n)
        return false;
    // from_chars never looks at the C library's locale, which Qt sets from the environment.
    // It takes no leading '+', so the sign is dropped here.
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Refuses what the syntax check lets through but a double cannot hold, such as "1E999".
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

bool parseInteger(QStringView text, int *value)
{
    text = trimBlanks(text);
    qsizetype p = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (p < n && (text[p] == u'+' || text[p] == u'-'))
        negative = text[p++] == u'-';
    if (p == n)
        return false;
    long long v = 0;
    for (; p < n; ++p) {
        if (!isDigit(text[p]))
            return false;
        v = v * 10 + (text[p].unicode() - u'0');
        // Tested after each digit, so v cannot overflow however long the text is. The limit is one
        // above the largest int to let -2147483648 through; the positive value is refused below.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    if (value)
        *value = int(v);
    return true;
}

QString formatNumber(double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also true for -0.0, which thus comes out without a sign.
    if (value == 0)
        return QStringLiteral("0");

    // Round to 15 significant digits first; the exponent of the rounded value decides the form.
    // to_chars, unlike printf, is independent of the C library's locale: "d.ddddddddddddddde±x".
    char buf[64];
    // For example, 999999999999999.875 becomes 1.00000000000000e+15: its exponent is now 15, not
    // 14, and the text is "1E15".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const size_t ePos = s.find('e');
    int exp10 = 0;
    const char *expFirst = s.data() + ePos + 1;
    if (*expFirst == '+')
        ++expFirst;
    std::from_chars(expFirst, s.data() + s.size(), exp10);
    std::string mantissa = s.substr(0, ePos);
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString point = locale.decimalPoint();
    QString out = negative ? QStringLiteral("-") : QString();
    if (exp10 >= 15 || exp10 < -4) {
        out += QChar(digits[0]);
        if (digits.size() > 1)
            out += point + QString::fromLatin1(digits.substr(1));
        out += u'E';
        out += QString::number(exp10);
    } else if (exp10 < 0) {
        // 0.00123 has digits "123" and exponent -3, so two zeros go in after the separator:
        // "0,00123" with a comma.
        out += u'0' + point + QString(-exp10 - 1, u'0') + QString::fromLatin1(digits);
    } else if (size_t(exp10) + 1 >= digits.size()) {
        // 1200 has digits "12" and exponent 3, so 3 + 1 - 2 = 2 zeros follow.
        out += QString::fromLatin1(digits) + QString(int(exp10 + 1 - int(digits.size())), u'0');
    } else {
        // 52.5 has digits "525" and exponent 1, so two digits stand before the separator.
        out += QString::fromLatin1(digits.substr(0, size_t(exp10) + 1)) + point
               + QString::fromLatin1(digits.substr(size_t(exp10) + 1));
    }
    return out;
}

} // namespace verdanta
