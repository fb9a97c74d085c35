// The number text of covers and estimates: parsing in either locale never fails in ways the rule
// does not allow, what is parsed formats and parses back to a fixed point, and the abundance
// class of a cover is a number exactly when the cover parses.
#include "analysis/abundanceclass.h"
#include "fuzzsupport.h"
#include "store/numbertext.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fromCp1251(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QLocale &locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c()}) {
        double value = 0;
        const bool parsed = parseNumber(text, &value, locale);
        if (parsed && std::isfinite(value)) {
            const QString once = formatNumber(value, locale);
            double again = 0;
            check(parseNumber(once, &again, locale));
            check(formatNumber(again, locale) == once);
        }
        const int cls = abundance::classOfCover(text, locale);
        check(cls >= abundance::NotANumber && cls <= 5);
        if (!text.isEmpty() && text[0] >= u'0' && text[0] <= u'9')
            check((cls == abundance::NotANumber) == !parsed);
    }
    int integer = 0;
    if (parseInteger(text, &integer)) {
        int again = 0;
        check(parseInteger(QString::number(integer), &again) && again == integer);
    }
    return 0;
}
