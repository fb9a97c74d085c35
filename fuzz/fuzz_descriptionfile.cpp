// Open's reading of a description file, through DescriptionTable::readFile and its limits: rows up
// to 1001 keep every cell, later rows their column 0 only; the lines, the descriptions beyond
// row 1001 and the line of a NUL are told right; and a file saved after an Open is a fixed
// point of Open and Save.
#include "fuzzsupport.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = fuzz::plainLines(bytes);
    DescriptionTable expected;
    expected.fillFromLines(lines);

    DescriptionTable read;
    DescriptionTable::FileSummary summary;
    QString error;
    check(read.readFile(fuzz::inputFile(bytes, "gbo"), &summary, &error));
    check(summary.lineCount == lines.size());
    check(summary.nulLine == fuzz::nulLine(bytes));
    qint64 beyond = 0;
    for (int r = DescriptionTable::LastDescriptionRow + 1; r < lines.size(); ++r)
        beyond += expected.cell(record::MarkerColumn, r) == record::Marker;
    check(summary.descriptionsBeyondLastRow == beyond);

    const int last = DescriptionTable::LastDescriptionRow;
    for (int r = 0; r <= qMin<int>(int(lines.size()), last + 2); ++r) {
        for (int c = 0; c < expected.columnCount(); ++c) {
            const bool kept = r <= last || c == record::MarkerColumn;
            check(read.cell(c, r) == (kept ? expected.cell(c, r) : QString()));
        }
    }
    for (int r = last + 3; r < lines.size(); ++r)
        check(read.cell(0, r) == expected.cell(0, r) && read.cell(1, r).isEmpty());
    check(read.countDescriptions() == expected.countDescriptions());

    // Save, Open, Save and Open again: the second save writes what the first Open of it read.
    const QByteArray saved = read.fileBytes();
    DescriptionTable second;
    check(second.readFile(fuzz::inputFile(saved, "gbo"), nullptr, &error));
    const QByteArray resaved = second.fileBytes();
    DescriptionTable third;
    check(third.readFile(fuzz::inputFile(resaved, "gbo"), nullptr, &error));
    check(third.fileBytes() == resaved);
    return 0;
}
