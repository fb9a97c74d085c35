/*
 * Picks one of three word forms from the last two digits of a count, testing 11 to 14 first so
 * that 111 takes `many` although it ends in 1.
 */
#include "store/plural.h"

namespace verdanta {

QString plural(qint64 count, const QString &one, const QString &few, const QString &many)
{
    const qint64 n = count < 0 ? -count : count;
    const qint64 tens = n % 100, ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return many;
    if (ones == 1)
        return one;
    if (ones >= 2 && ones <= 4)
        return few;
    return many;
}

} // namespace verdanta
