#pragma once

#include <QString>

#include <optional>

namespace verdanta::collection {

// Readers of the few written forms the collection turns into values it can search and sort by.
// What they cannot read stays text only: the value is left empty, never guessed.

// A date cell. Read: the entry panel's "день Месяц год" (month names in Russian, the padding
// and the tab of the boxes included), "ГГГГ-ММ-ДД" and "ДД.ММ.ГГГГ"; a cell that holds only a
// month and a year, or a year, gives the year alone.
struct ReadDate
{
    std::optional<int> year;
    QString iso; // "YYYY-MM-DD" when day, month and year are all known and valid
};
ReadDate readDate(QStringView text);

// A latitude or longitude in degrees: decimal ("54.41", "54,41", "-38.7612", "54.41°") or
// degrees, minutes and seconds ("54°24'35\"", "54°24,5'"), with an optional hemisphere letter
// (N S E W, С Ю В З). Out of range (|value| > limit) is unreadable.
std::optional<double> readDegrees(QStringView text, double limit);

// A plain decimal number: ASCII digits, an optional sign, one decimal point or comma ("0,5",
// "12.5"); blanks around it allowed. Never through the C library's locale.
std::optional<double> readNumber(QStringView text);

} // namespace verdanta::collection
