// The CSV writer: whatever the cells, the dialect and the guard, a reader of RFC 4180 gets the
// same table back, every text cell as it was (guarded ones with one apostrophe before them) and
// every number as the number.
#include "../tests/common/csvreader.h"
#include "fuzzsupport.h"
#include "store/csvformat.h"
#include "store/tidytable.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace verdanta;
using verdanta::fuzz::check;

namespace {

double numberBack(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    bytes.replace(',', '.');
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    check(result.ec == std::errc() && result.ptr == bytes.constData() + bytes.size());
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    CsvFormat format;
    format.separator = CsvFormat::Separator(data[0] % 3);
    format.decimal = CsvFormat::Decimal((data[0] >> 2) % 2);
    format.byteOrderMark = data[0] & 0x10;
    format.guardFormulas = data[0] & 0x20;
    const int columns = 1 + data[1] % 6;
    // Cells separated by byte 0x01; a cell that starts with 0x02 and holds 8 more bytes is a
    // number made of them.
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QVariantList cells;
    for (const QByteArray &piece : rest.split('\x01')) {
        if (piece.size() == 9 && piece[0] == '\x02') {
            double value = 0;
            std::memcpy(&value, piece.constData() + 1, sizeof value);
            cells.append(std::isfinite(value) ? QVariant(value) : QVariant());
        } else {
            cells.append(fromCp1251(piece));
        }
    }
    TidyTable table;
    for (int c = 0; c < columns; ++c)
        table.header.append(QStringLiteral("c%1").arg(c));
    for (qsizetype i = 0; i < cells.size(); i += columns) {
        QVariantList row = cells.mid(i, columns);
        while (row.size() < columns)
            row.append(QVariant());
        table.rows.append(row);
    }

    QString text = format.document(table);
    check(text.startsWith(QChar(0xFEFF)) == format.byteOrderMark);
    if (format.byteOrderMark)
        text.remove(0, 1);
    const testsupport::CsvTable back = testsupport::readCsv(text, format.separatorChar());
    check(back.wellFormed && back.header == table.header && back.rows.size() == table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant &cell = table.rows[r][c];
            const QString &got = back.rows[r][c];
            if (cell.typeId() == QMetaType::Double) {
                check(numberBack(got) == cell.toDouble());
            } else {
                const QString want = cell.toString();
                const bool guarded = !want.isEmpty() && got.size() == want.size() + 1 && got.startsWith(u'\'') && got.mid(1) == want;
                check(got == want || (format.guardFormulas && guarded && QStringLiteral("=+-@").contains(want[0])));
            }
        }
    }
    return 0;
}
