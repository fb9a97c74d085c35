#pragma once

#include <QString>
#include <QStringList>

namespace verdanta {

// The one-line form of a table row that every text file of the system uses.

// An item is quoted when it holds a character with a code from 1 to 32, a double quote or a comma.
bool commaItemNeedsQuotes(QStringView item);
// Items joined by commas, quoted where needed (inner quotes doubled); no comma after the last.
QString joinCommaText(const QStringList &items);
void appendCommaText(QString &out, const QStringList &items);

// Splits a comma text into at most `capacity` items (the columns of the row it fills); later
// items are dropped. An empty item becomes a single blank, so that it still fills its cell.
// Unquoted blanks split items; a quote that is never closed runs to the end of the text less
// its last character; a comma that ends the text adds one empty item.
QStringList splitCommaText(QStringView text, int capacity);

} // namespace verdanta
