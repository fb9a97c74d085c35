#pragma once

#include <QLocale>
#include <QStringView>

namespace verdanta {

// The abundance class of a species slot, derived from its cover text and compared (as "1" to
// "5") with the class column of the scale library.
namespace abundance {

inline constexpr int NoClass = 0;     // the slot gets no score
inline constexpr int NotANumber = -1; // starts with a digit but is no number: the refresh stops

// 1..5, NoClass or NotANumber. A cover is a number when its first character is a digit; it is
// read in the given locale and held in single precision, and the bounds 0.1, 0.2 and 0.3 are
// compared as doubles, so a typed 0,1 is class 2 and 0,3 class 3.
int classOfCover(QStringView cover, const QLocale &locale = QLocale());

} // namespace abundance
} // namespace verdanta
