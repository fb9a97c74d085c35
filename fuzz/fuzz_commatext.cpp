// Filling a row from comma text: never crashes, never fills more cells than the row has, never
// leaves a hole, and what it read is written and read back unchanged.
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/stringtable.h"

#include <cstdint>
#include <cstdlib>

using namespace verdanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int capacity = 1 + data[0] % 16;
    const QString text = fromCp1251(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));

    const QStringList items = splitCommaText(text, capacity);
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
