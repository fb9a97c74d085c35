/*
 * Finds the UUID of a description and makes it unique within one export. A UUID in the row's own
 * cell wins over a hash of the whole line, so the hash has to be stored before the line changes.
 * During an export one ExportIdentifiers object must see all identifiers, because m_first is its
 * only memory of the texts handed out.
 */
#include "store/descriptionidentifier.h"

#include "store/descriptionrecord.h"
#include "store/stringtable.h"

namespace verdanta {
namespace identifier {

QUuid stored(const StringTable &table, int row)
{
    const QString cell = table.cell(record::IdentifierColumn, row).trimmed();
    // 36 characters, or 38 with braces: QUuid would take longer texts by their start.
    if (cell.size() != 36 && cell.size() != 38)
        return QUuid();
    const QUuid id = QUuid::fromString(cell);
    return id.isNull() ? QUuid() : id;
}

QUuid nameBased(const StringTable &table, int row)
{
    return QUuid::createUuidV5(DescriptionNamespace, table.lineBytes(row, record::ColumnCount, true));
}

QUuid of(const StringTable &table, int row)
{
    const QUuid id = stored(table, row);
    return id.isNull() ? nameBased(table, row) : id;
}

void stamp(StringTable &table, int row)
{
    // The hash is taken before setCell() runs, so it covers the line as it was. The changed line
    // would hash differently, but of() then finds the stored value first.
    if (stored(table, row).isNull())
        table.setCell(record::IdentifierColumn, row, text(nameBased(table, row)));
}

void giveNew(StringTable &table, int row)
{
    table.setCell(record::IdentifierColumn, row, text(QUuid::createUuid()));
}

QString text(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace identifier

QString ExportIdentifiers::take(const StringTable &table, int row, const QString &where, QString *report)
{
    return take(identifier::of(table, row), row, where, report);
}

QString ExportIdentifiers::take(const QUuid &id, int row, const QString &where, QString *report)
{
    const QString base = identifier::text(id);
    const auto first = m_first.constFind(base);
    // A new identifier leaves *report untouched, so text the caller had there stays.
    if (first == m_first.cend()) {
        m_first.insert(base, where);
        return base;
    }
    QString unique = base + u'-' + QString::number(row);
    // Row 12 of four files with one identifier gives the base, then base-12, base-12-2 and
    // base-12-3.
    for (int n = 2; m_first.contains(unique); ++n)
        unique = base + u'-' + QString::number(row) + u'-' + QString::number(n);
    m_first.insert(unique, where);
    if (report)
        *report = QStringLiteral("%1: идентификатор описания %2 уже есть у описания (%3); записан как %4")
                      .arg(where, base, *first, unique);
    return unique;
}

} // namespace verdanta
