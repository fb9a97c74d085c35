/*
 * Turns table items into comma text and back, as QString text or as Windows-1251 bytes. Each
 * writer first decides whether the item needs quotes: a plain item is copied as it is, while a
 * quoted one gets its inner quotes doubled and then its line breaks blanked. Reading cuts the text
 * at the first NUL and lets CommaTextScanner push pieces into an ItemList, which builds one item
 * at a time up to its capacity.
 */
#include "store/commatext.h"

#include "store/commatextscanner.h"
#include "store/cp1251.h"

#include <cstring>

namespace verdanta {
namespace {

inline bool isControlOrBlank(QChar c)
{
    return c.unicode() <= 32;
}

inline bool breaksLine(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0;
}

// The writers' last guard: no cell may break its line in the file.
void blankLineBreaks(QChar *from, QChar *to)
{
    for (QChar *p = from; p != to; ++p)
        if (breaksLine(p->unicode()))
            *p = u' ';
}

void blankLineBreaks(char *from, char *to)
{
    for (char *p = from; p != to; ++p)
        if (*p == '\r' || *p == '\n' || *p == '\0')
            *p = ' ';
}

// Collects the items of a comma text into a list.
struct ItemList
{
    QStringList items;
    QString item;
    int capacity = 0;

    void append(const char16_t *p, qsizetype n) { item.append(reinterpret_cast<const QChar *>(p), n); }
    void chopOne() { item.chop(1); }
    void endItem()
    {
        if (full())
            return;
        items.append(item.isEmpty() ? QStringLiteral(" ") : std::move(item));
        // The move leaves `item` in an unspecified state, so the next item starts from a fresh
        // string.
        item = QString();
    }
    // With a capacity of 0 this is true from the start, so the scanner reads nothing and the list
    // stays empty.
    bool full() const { return items.size() >= capacity; }
};

} // namespace

bool commaItemNeedsQuotes(QStringView item)
{
    for (QChar c : item)
        if (isControlOrBlank(c) || c == u'"' || c == u',')
            return true;
    return false;
}

void appendCommaItem(QString &out, QStringView item)
{
    if (!commaItemNeedsQuotes(item)) {
        out += item;
        return;
    }
    // Every CR, LF and NUL is below 33, so an item holding one is always quoted.
    const qsizetype start = out.size();
    out += u'"';
    qsizetype from = 0;
    // Each piece ends with the quote just found and a second quote follows it, so a"b comes out as
    // "a""b". The search resumes in the source past that quote, so no quote is doubled twice.
    for (qsizetype q = item.indexOf(u'"'); q >= 0; q = item.indexOf(u'"', from)) {
        out += item.mid(from, q + 1 - from);
        out += u'"';
        from = q + 1;
    }
    out += item.mid(from);
    out += u'"';
    // Taken after the last append, because appending may move the buffer; `start` is an index for
    // the same reason.
    QChar *data = out.data();
    blankLineBreaks(data + start, data + out.size());
}

char *writeCommaItem(QStringView item, char *out)
{
    // The test on the text holds for the bytes too: a character the code page lacks becomes '?',
    // which needs no quotes.
    if (!commaItemNeedsQuotes(item))
        return encodeCp1251(item, out);
    char *start = out;
    *out++ = '"';
    qsizetype from = 0;
    for (qsizetype q = item.indexOf(u'"'); q >= 0; q = item.indexOf(u'"', from)) {
        out = encodeCp1251(item.mid(from, q + 1 - from), out);
        *out++ = '"';
        from = q + 1;
    }
    out = encodeCp1251(item.mid(from), out);
    *out++ = '"';
    // Only CR, LF and NUL become these bytes in Windows-1251.
    blankLineBreaks(start, out);
    return out;
}

QString singleLineText(QStringView text)
{
    QString out;
    // Enough for the whole result, since a line break or NUL shrinks to one blank or keeps its
    // length.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!breaksLine(c)) {
            out += QChar(c);
            continue;
        }
        out += u' ';
        // CR LF is one line break.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return out;
}

bool hasLineBreak(QStringView text)
{
    for (QChar c : text)
        if (breaksLine(c.unicode()))
            return true;
    return false;
}

char *writeCommaItem(QByteArrayView cp1251Item, char *out)
{
    const char *p = cp1251Item.data();
    const char *const end = p + cp1251Item.size();
    bool quoted = false;
    for (const char *q = p; q < end && !quoted; ++q) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control code
        // without this cast.
        const unsigned char c = static_cast<unsigned char>(*q);
        // A NUL too: no cell may reach the file holding one, so it is quoted and blanked below.
        quoted = c <= 32 || c == '"' || c == ',';
    }
    if (!quoted) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (p != end)
            std::memcpy(out, p, size_t(end - p));
        return out + (end - p);
    }
    char *start = out;
    *out++ = '"';
    while (p < end) {
        const void *q = std::memchr(p, '"', size_t(end - p));
        const char *stop = q ? static_cast<const char *>(q) + 1 : end;
        std::memcpy(out, p, size_t(stop - p));
        out += stop - p;
        if (q)
            *out++ = '"';
        p = stop;
    }
    *out++ = '"';
    blankLineBreaks(start, out);
    return out;
}

void appendCommaText(QString &out, const QStringList &items)
{
    // An empty item writes nothing between its commas: "a", "", "b" gives a,,b and reads back with
    // a blank in the middle.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        appendCommaItem(out, items[i]);
    }
}

QString joinCommaText(const QStringList &items)
{
    QString out;
    appendCommaText(out, items);
    return out;
}

QStringList splitCommaText(QStringView text, int capacity)
{
    // The scanner does not count NUL as a separator and would take it into an item.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    ItemList list;
    list.capacity = capacity;
    CommaTextScanner<ItemList> scanner(list);
    scanner.feed(text.utf16(), text.utf16() + text.size());
    // An unquoted last item, such as b in a,b, is still open after feed(); only this call ends it.
    scanner.finish();
    return list.items;
}

} // namespace verdanta
