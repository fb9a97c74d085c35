// The entry history file: 102 lines of at most 26 fields. Fewer lines are refused and leave the
// history as it was; a history written and read back reads the same from then on, and never
// holds a 27th field.
#include "fuzzsupport.h"
#include "store/datafiles.h"
#include "store/stringtable.h"

#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = fuzz::readLines(bytes, "Vrd");
    QString error;

    StringTable history(historyfile::ColumnCount, historyfile::LineCount);
    history.setCell(0, 0, QStringLiteral("before"));
    const bool read = historyfile::fillFromLines(history, lines, QStringLiteral("YGREKA.Vrd"), &error);
    check(read == (lines.size() >= historyfile::LineCount));
    if (!read) {
        check(history.cell(0, 0) == u"before" && !error.isEmpty());
        return 0;
    }
    for (int r = 0; r < historyfile::LineCount; ++r)
        check(history.cell(historyfile::ColumnCount, r).isEmpty());

    const QStringList written = historyfile::fileLines(history);
    check(written.size() == historyfile::LineCount);
    StringTable second(historyfile::ColumnCount, historyfile::LineCount);
    check(historyfile::fillFromLines(second, written, QStringLiteral("YGREKA.Vrd"), &error));
    const QStringList rewritten = historyfile::fileLines(second);
    StringTable third(historyfile::ColumnCount, historyfile::LineCount);
    check(historyfile::fillFromLines(third, rewritten, QStringLiteral("YGREKA.Vrd"), &error));
    check(historyfile::fileLines(third) == rewritten);
    return 0;
}
