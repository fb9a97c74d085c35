// Reading a file in blocks: whatever the block size and the limits, the rows it keeps are those
// of the whole text read line by line, cut to the limits, and the lines and counted rows agree.
#include "store/cp1251.h"
#include "store/stringtable.h"
#include "store/tablefilereader.h"
#include "store/textfile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace verdanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const qsizetype block = 1 + data[0] % 64;
    const int columns = 1 + data[1] % 8;
    const qint64 fullRows = data[2] % 8;
    const qint64 firstColumnRows = fullRows + data[3] % 8;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    const QStringList lines = splitLines(fromCp1251(bytes));
    StringTable expected(columns, 0);
    for (int i = 0; i < lines.size(); ++i)
        expected.setCommaText(i, lines[i]);

    TableFileReader reader(columns, block);
    reader.setLimits(fullRows, firstColumnRows);
    reader.countFirstColumnBeyondFullRows(QStringLiteral("a"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    if (!reader.readDevice(buffer, QStringLiteral("fuzz"), &error))
        std::abort();
    if (reader.lineCount() != lines.size())
        std::abort();
    StringTable actual(columns, 0);
    actual.replaceRows(reader.takeRows(), reader.lineCount());

    qint64 counted = 0;
    for (int r = 0; r <= lines.size(); ++r) {
        if (r >= fullRows && expected.cell(0, r) == u"a")
            ++counted;
        for (int c = 0; c <= columns; ++c) {
            const bool kept = r < fullRows || (r < firstColumnRows && c == 0);
            if (actual.cell(c, r) != (kept ? expected.cell(c, r) : QString()))
                std::abort();
        }
    }
    if (reader.countedRows() != counted)
        std::abort();
    return 0;
}
