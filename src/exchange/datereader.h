#pragma once

#include <QString>
#include <QStringView>

namespace verdanta::exchange {

// The date cell of a description (column 7) as an ISO 8601 date for the exports: "2013-09-15",
// or "2013-09" and "2013" where only the month or the year is known.
//
// It reads the form the entry panel writes (day, month and year boxes joined by blanks, the
// month padded with blanks and the year ended by a tab: "15 Сентябрь 2013\t", "  2013\t" when
// only the year was chosen), typed variants of it (a month in the genitive, "сент.", a month
// number between day and year, "2013 г."), dotted dates ("15.09.2013", "09.2013") and ISO dates.
// A blank cell is no date and no problem. What cannot be read, or is impossible (31 June), gives
// what is sure (the year of "31 Июнь 2013" is not: nothing) and *problem says what was left.
// Returns the ISO text, empty when no date could be taken.
QString readIsoDate(QStringView cell, QString *problem);

} // namespace verdanta::exchange
