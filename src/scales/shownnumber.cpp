/*
 * Formats a table cell's number for display by rounding it, then trimming the text that the locale
 * produced; empty or unparsable text passes through unchanged.
 */
#include "scales/shownnumber.h"

#include "store/numbertext.h"

namespace verdanta {

QString shownNumber(const QString &text, int decimals, const QLocale &locale)
{
    double v = 0;
    if (text.isEmpty() || !parseNumber(text, &v, locale))
        return text;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString shown = plain.toString(v, 'f', qBound(0, decimals, 3));
    const QString point = plain.decimalPoint();
    // With 0 decimals "10" has no point, and trimming its zero would leave "1".
    if (shown.contains(point)) {
        while (shown.endsWith(u'0'))
            shown.chop(1);
        if (shown.endsWith(point))
            shown.chop(point.size());
    }
    // A small negative value rounds to "-0".
    if (shown == QString(plain.negativeSign()) + plain.zeroDigit())
        shown = plain.zeroDigit();
    return shown;
}

} // namespace verdanta
