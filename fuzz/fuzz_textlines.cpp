// The list files and the interface file: one entry per line, read from the file in blocks as the
// whole text read at once splits it; the lines written and read back are the same lines.
#include "fuzzsupport.h"

#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = fuzz::readLines(bytes, "vlb");
    QString error;

    const QString path = fuzz::inputFile({}, "vlb");
    check(writeTextLines(path, lines, &error));
    QStringList again;
    check(readTextLines(path, &again, &error));
    check(again == lines);
    return 0;
}
