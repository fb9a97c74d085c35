// The scale library: the editor's reading of the file is the comma-text rule line by line, a
// library saved and opened again is a fixed point, and the analysis's reading of the same lines
// (its integers, the abundance classes of its cells) never fails in ways the rule does not allow.
#include "analysis/abundanceclass.h"
#include "analysis/librarytable.h"
#include "fuzzsupport.h"
#include "store/datafiles.h"
#include "store/numbertext.h"
#include "store/stringtable.h"

#include <QLocale>

#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = fuzz::plainLines(bytes);
    StringTable expected(scalelibrary::ColumnCount, 1);
    scalelibrary::fillFromLines(expected, lines);

    StringTable read(scalelibrary::ColumnCount, 1);
    qint64 lineCount = 0;
    QString error;
    check(scalelibrary::readFile(read, fuzz::inputFile(bytes, "vlb"), &lineCount, &error));
    check(lineCount == lines.size());
    for (int r = 0; r <= lines.size(); ++r)
        for (int c = 0; c <= scalelibrary::ColumnCount; ++c)
            check(read.cell(c, r) == expected.cell(c, r));

    const QByteArray saved = scalelibrary::fileBytes(read);
    check(saved == toCp1251(scalelibrary::fileLines(read).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
          || saved.isEmpty());
    StringTable second(scalelibrary::ColumnCount, 1);
    check(scalelibrary::readFile(second, fuzz::inputFile(saved, "vlb"), &lineCount, &error));
    const QByteArray resaved = scalelibrary::fileBytes(second);
    StringTable third(scalelibrary::ColumnCount, 1);
    check(scalelibrary::readFile(third, fuzz::inputFile(resaved, "vlb"), &lineCount, &error));
    check(scalelibrary::fileBytes(third) == resaved);

    const LibraryTable library(lines);
    check(library.lineCount() == lines.size());
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (int i = 0; i < library.lineCount(); ++i) {
        const LibraryTable::Row &row = library.row(i);
        check(row.key == expected.cell(scalelibrary::Scale, i) && row.taxon == expected.cell(scalelibrary::Taxon, i));
        for (const QString *cell : {&row.minimum, &row.maximum, &row.abundance}) {
            int value = 0;
            if (parseInteger(*cell, &value))
                check(parseInteger(QString::number(value), &value));
            const int cls = abundance::classOfCover(*cell, russian);
            check(cls >= abundance::NotANumber && cls <= 5);
        }
        (void)library.repeatsPrevious(i);
    }
    return 0;
}
