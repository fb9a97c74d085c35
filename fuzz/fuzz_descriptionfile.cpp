// Reading a description file: never crashes, and a file saved after an Open is a fixed point of
// Open and Save.
#include "store/cp1251.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <cstdint>
#include <cstdlib>

using namespace verdanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fromCp1251(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    DescriptionTable first;
    first.fillFromLines(splitLines(text));
    const QStringList saved = first.fileLines();
    if (saved.isEmpty() || saved.size() > DescriptionTable::LastDescriptionRow + 1)
        std::abort();

    QString joined;
    for (const QString &line : saved)
        joined += line + QStringLiteral("\r\n");
    DescriptionTable second;
    second.fillFromLines(splitLines(fromCp1251(toCp1251(joined))));
    const QStringList resaved = second.fileLines();

    DescriptionTable third;
    third.fillFromLines(resaved);
    if (third.fileLines() != resaved)
        std::abort();
    return 0;
}
