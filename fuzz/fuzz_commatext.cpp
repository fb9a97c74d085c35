// Filling a row from comma text: never crashes, never fills more cells than the row has, never
// leaves a hole, reads as the plain statement of the rule does, and what it read is written and
// read back unchanged.
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/stringtable.h"

#include <cstdint>
#include <cstdlib>

using namespace verdanta;

namespace {

bool isControlOrBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The reading rule written out step by step over the whole text, as the oracle for the
// scanner, which takes the text in pieces.
QStringList plainSplit(QStringView text, int capacity)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto add = [&](QString item) {
        if (items.size() < capacity)
            items.append(item.isEmpty() ? QStringLiteral(" ") : std::move(item));
    };
    auto skipBlanks = [&] {
        while (p < n && isControlOrBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            bool closed = false;
            while (p < n) {
                const qsizetype q = text.indexOf(u'"', p);
                if (q < 0) {
                    item += text.mid(p);
                    p = n;
                    break;
                }
                item += text.mid(p, q - p);
                if (q + 1 < n && text[q + 1] == u'"') {
                    item += u'"';
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                closed = true;
                break;
            }
            if (!closed)
                item.chop(1);
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != u',' && !isControlOrBlank(text[p]))
                ++p;
            item = text.mid(start, p - start).toString();
        }
        add(std::move(item));
        skipBlanks();
        if (p < n && text[p] == u',') {
            if (p == n - 1)
                add(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int capacity = 1 + data[0] % 16;
    const QString text = fromCp1251(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));

    const QStringList items = splitCommaText(text, capacity);
    if (items != plainSplit(text, capacity))
        std::abort();
    if (items.size() > capacity)
        std::abort();
    for (const QString &item : items)
        if (item.isEmpty())
            std::abort();
    if (splitCommaText(joinCommaText(items), capacity) != items)
        std::abort();

    StringTable table(capacity, 1);
    table.setCell(capacity + 3, 0, QStringLiteral("outside"));
    table.setCommaText(0, text);
    if (!table.cell(capacity + 3, 0).isEmpty())
        std::abort();
    for (int c = 0; c < capacity; ++c)
        if (table.cell(c, 0) != (c < items.size() ? items[c] : QString()))
            std::abort();
    return 0;
}
