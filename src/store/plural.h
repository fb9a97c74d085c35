#pragma once

#include <QString>

namespace verdanta {

// The Russian form of a word after a count: `one` for 1, 21, 101 ..., `few` for 2-4, 22-24 ...,
// `many` for 0, 5-20, 25-30 ... (11-14 always take `many`). "1 описание", "3 описания",
// "11 описаний"; after "из" the forms are genitive: "из 21 вида", "из 5 видов".
QString plural(qint64 count, const QString &one, const QString &few, const QString &many);

} // namespace verdanta
