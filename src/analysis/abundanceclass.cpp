#include "analysis/abundanceclass.h"

#include "store/numbertext.h"

namespace verdanta::abundance {

int classOfCover(QStringView cover, const QLocale &locale)
{
    // A single blank is what an empty cover holds once its file has been saved and opened
    // again; it is an empty cover, so reopening a file never changes its results.
    if (cover.isEmpty() || cover == u" " || cover == u"Ед.")
        return 1;
    if (cover == u"+")
        return 2;
    if (cover.front() < u'0' || cover.front() > u'9')
        return NoClass;
    double value = 0;
    if (!parseNumber(cover, &value, locale))
        return NotANumber;
    const float f = float(value);
    if (f > 8.0f)
        return 5;
    if (f > 2.5f && f < 8.0f)
        return 4;
    if (double(f) > 0.3 && f < 2.5f)
        return 3;
    if (double(f) > 0.1 && double(f) < 0.2)
        return 2;
    if (double(f) < 0.1)
        return 1;
    // The strict bounds leave a few everyday covers without a class. They take the class that
    // Ramensky's abundance table gives them: exactly 8 and exactly 2,5 are "обильно" (2,5-8 %),
    // 0,2 up to 0,3 is "мало".
    if (f == 8.0f || f == 2.5f)
        return 4;
    return 2;
}

} // namespace verdanta::abundance
