#include "store/commatext.h"

#include "store/commatextscanner.h"
#include "store/cp1251.h"

#include <cstring>

namespace verdanta {
namespace {

inline bool isControlOrBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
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
        item = QString();
    }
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
    out += u'"';
    qsizetype from = 0;
    for (qsizetype q = item.indexOf(u'"'); q >= 0; q = item.indexOf(u'"', from)) {
        out += item.mid(from, q + 1 - from);
        out += u'"';
        from = q + 1;
    }
    out += item.mid(from);
    out += u'"';
}

char *writeCommaItem(QStringView item, char *out)
{
    if (!commaItemNeedsQuotes(item))
        return encodeCp1251(item, out);
    *out++ = '"';
    qsizetype from = 0;
    for (qsizetype q = item.indexOf(u'"'); q >= 0; q = item.indexOf(u'"', from)) {
        out = encodeCp1251(item.mid(from, q + 1 - from), out);
        *out++ = '"';
        from = q + 1;
    }
    out = encodeCp1251(item.mid(from), out);
    *out++ = '"';
    return out;
}

char *writeCommaItem(QByteArrayView cp1251Item, char *out)
{
    const char *p = cp1251Item.data();
    const char *const end = p + cp1251Item.size();
    bool quoted = false;
    for (const char *q = p; q < end && !quoted; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        quoted = (c >= 1 && c <= 32) || c == '"' || c == ',';
    }
    if (!quoted) {
        if (p != end)
            std::memcpy(out, p, size_t(end - p));
        return out + (end - p);
    }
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
    return out;
}

void appendCommaText(QString &out, const QStringList &items)
{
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
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    ItemList list;
    list.capacity = capacity;
    CommaTextScanner<ItemList> scanner(list);
    scanner.feed(text.utf16(), text.utf16() + text.size());
    scanner.finish();
    return list.items;
}

} // namespace verdanta
