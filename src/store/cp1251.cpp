/*
 * Converts between UTF-16 text and Windows-1251 bytes through two tables built at compile time.
 * Decoding indexes the 256-entry character table, and the reverse table is filled from that same
 * one, so the two directions agree. The encoding and checking functions go through one lookup that
 * reports a missing character as -1, and each caller decides what that means.
 */
#include "store/cp1251.h"

#include <array>

namespace verdanta {
namespace {

// Upper half of the code page, bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr std::array<char16_t, 256> kCharacters = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[size_t(b)] = char16_t(b);
    for (int b = 0x80; b < 0xC0; ++b)
        table[size_t(b)] = kHigh[size_t(b - 0x80)];
    for (int b = 0xC0; b < 0x100; ++b)
        table[size_t(b)] = char16_t(0x0410 + (b - 0xC0));
    return table;
}();

// The byte of every character below U+0500 (Latin and Cyrillic), -1 where the code page has none.
constexpr std::array<short, 0x500> kBytes = [] {
    std::array<short, 0x500> table{};
    // Zero is the byte of NUL, so gaps need a value no byte has; short holds both -1 and 255.
    for (auto &b : table)
        b = -1;
    for (int b = 0; b < 0x100; ++b)
        if (kCharacters[size_t(b)] < 0x500)
            table[kCharacters[size_t(b)]] = short(b);
    return table;
}();

// Returns 0 to 255, or -1. For example, U+0410 comes from the table as 0xC0, while U+20AC lies
// past it and is found at index 8 of kHigh, giving 0x88.
int encodeChar(char16_t c)
{
    if (c < kBytes.size())
        return kBytes[c];
    // Punctuation and signs above U+2000: dashes, quotes, the euro, the numero sign.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return int(0x80 + i);
    return -1;
}

} // namespace

const char16_t *cp1251Characters()
{
    return kCharacters.data();
}

QString fromCp1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // The cast matters where char is signed: byte 0xC0 would otherwise be a negative index.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(kCharacters[static_cast<unsigned char>(bytes[i])]);
    return text;
}

char *encodeCp1251(QStringView text, char *out)
{
    // One byte per UTF-16 unit, so a surrogate pair gives two '?' and the length stays
    // text.size(), which toCp1251 relies on to fill its buffer.
    for (QChar c : text) {
        const int b = encodeChar(c.unicode());
        *out++ = b < 0 ? '?' : char(b);
    }
    return out;
}

bool fitsCp1251(QStringView text)
{
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0)
            return false;
    return true;
}

QString charactersOutsideCp1251(QStringView text)
{
    QString lacking;
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0 && !lacking.contains(c))
            lacking += c;
    return lacking;
}

QString cp1251Stored(QStringView text)
{
    return fromCp1251(toCp1251(text));
}

// Has to run before encoding, which would turn the sign into '?'.
QString withTaxonStandIns(QStringView name)
{
    QString text = name.toString();
    text.replace(QChar(0x00D7), u'x');
    return text;
}

QByteArray toCp1251(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    encodeCp1251(text, bytes.data());
    return bytes;
}

bool encodeCp1251Exactly(QStringView text, char *out)
{
    for (QChar c : text) {
        const int b = encodeChar(c.unicode());
        if (b < 0)
            return false;
        *out++ = char(b);
    }
    return true;
}

} // namespace verdanta
