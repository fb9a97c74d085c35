#pragma once

#include <QString>
#include <QStringList>

namespace verdanta {

// The one-line form of a table row that every text file of the system uses.

// An item is quoted when it holds a character with a code from 0 to 32, a double quote or a comma.
bool commaItemNeedsQuotes(QStringView item);
// The item as it stands in comma text: quoted where needed, inner quotes doubled. A CR, LF or
// NUL still in the item is written as a blank: it would break the line, or end the file, when
// read back. Every writer of a comma-text file comes through here or writeCommaItem().
void appendCommaItem(QString &out, QStringView item);
// The same in Windows-1251 bytes at `out`, which has room for 2 * item.size() + 2 bytes; returns
// the end of what it wrote.
char *writeCommaItem(QStringView item, char *out);

// The text as one cell can hold it: each line break (CR LF, CR or LF) and each NUL becomes one
// blank. What a person types or pastes into a single-line control goes through this.
QString singleLineText(QStringView text);
// True when the text holds a CR, LF or NUL.
bool hasLineBreak(QStringView text);
// The same for an item that is already Windows-1251 bytes (the code page keeps codes 1 to 127
// as they are, so the same items are quoted).
char *writeCommaItem(QByteArrayView cp1251Item, char *out);
// Items joined by commas, quoted where needed (inner quotes doubled); no comma after the last.
QString joinCommaText(const QStringList &items);
void appendCommaText(QString &out, const QStringList &items);

// Splits a comma text into at most `capacity` items (the columns of the row it fills); later
// items are dropped. An empty item becomes a single blank, so that it still fills its cell.
// Unquoted blanks split items; a quote that is never closed runs to the end of the text less
// its last character; a comma that ends the text adds one empty item. A NUL ends the text.
QStringList splitCommaText(QStringView text, int capacity);

} // namespace verdanta
