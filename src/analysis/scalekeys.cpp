/*
 * Keeps the library keys and the option names in two parallel lists, where a position is the scale
 * number, and turns a key back into that number by a linear search.
 */
#include "analysis/scalekeys.h"

namespace verdanta::scales {

const QStringList &keys()
{
    static const QStringList k = {QStringLiteral("РамУвл"), QStringLiteral("РамБЗ"), QStringLiteral("РамПер"),
                                  QStringLiteral("РамДиг"), QStringLiteral("РамАлл")};
    return k;
}

const QStringList &names()
{
    static const QStringList n = {QStringLiteral("moisture"), QStringLiteral("richness"), QStringLiteral("variability"),
                                  QStringLiteral("digression"), QStringLiteral("alluviality")};
    return n;
}

int scaleOfKey(QStringView key)
{
    const QStringList &k = keys();
    for (int i = 0; i < ScaleCount; ++i)
        if (k[i] == key)
            return i;
    // The scorer tests for a negative number before it uses a scale.
    return -1;
}

} // namespace verdanta::scales
