#pragma once

#include <QByteArray>
#include <QString>

namespace verdanta {

// Every file of the system is Windows-1251 text. These functions are the only place where
// bytes become text and back. All 256 byte values map to distinct characters (the unassigned
// 0x98 to U+0098), so any file survives a read and a write byte for byte.
QString fromCp1251(QByteArrayView bytes);
// Characters that the code page cannot hold become '?'.
QByteArray toCp1251(QStringView text);

// Whether the code page holds every character of the text.
bool fitsCp1251(QStringView text);
// The characters of the text that the code page lacks, each once, in the order they come.
QString charactersOutsideCp1251(QStringView text);
// The text as a file will hold it: each character the code page lacks is a '?'.
QString cp1251Stored(QStringView text);

// A taxon name with the usual stand-ins for characters the code page lacks: the hybrid sign
// "×" becomes the letter "x", as name lists write it without the sign. Other characters stay.
QString withTaxonStandIns(QStringView name);

// The character of each byte value, for readers that decode as they go.
const char16_t *cp1251Characters();
// Writes the bytes of `text` at `out` (text.size() bytes) and returns the end of what it wrote.
char *encodeCp1251(QStringView text, char *out);

// For stores that keep text as Windows-1251 bytes and must not lose a character: writes the
// bytes of `text` at `out` (text.size() bytes) and returns false, with `out` partly written,
// when a character has no byte in the code page.
bool encodeCp1251Exactly(QStringView text, char *out);

} // namespace verdanta
