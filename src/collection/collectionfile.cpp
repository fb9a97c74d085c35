#include "collection/collectionfile.h"

#include "store/commarowbuilder.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <cstring>

namespace verdanta::collection {
namespace {

QString cellText(const CommaRowBuilder &row, int column)
{
    return column < row.items() ? row.item(column).toString() : QString();
}

void appendKey(QString &key, QStringView cell)
{
    const QStringView t = cell.trimmed();
    if (t.isEmpty())
        return;
    if (!key.isEmpty())
        key += u'\n';
    key += searchKey(t);
}

IndexedDescription indexDescription(const CommaRowBuilder &row, int rowNumber, QByteArrayView line)
{
    IndexedDescription d;
    d.row = rowNumber;
    d.line = line.toByteArray();
    for (int i = 0; i < DescriptionFieldCount; ++i)
        d.fields[i] = cellText(row, DescriptionFields[i].recordColumn);
    d.date = readDate(cellText(row, record::DateColumn));
    d.latitude = readDegrees(cellText(row, 13), 90);
    d.longitude = readDegrees(cellText(row, 14), 180);
    d.formationKey = searchKey(cellText(row, record::FormationColumn).trimmed());
    d.associationKey = searchKey(cellText(row, record::AssociationColumn).trimmed());
    d.authorKey = searchKey(cellText(row, record::AuthorColumn).trimmed());
    d.regionKey = searchKey(cellText(row, 10).trimmed());
    for (int c = record::FirstSiteColumn; c <= record::extraNameColumn(record::ExtraFieldCount); ++c)
        appendKey(d.textKey, cellText(row, c));
    const QString note = cellText(row, record::NoteColumn).trimmed();
    if (note != record::EmptyNote)
        appendKey(d.textKey, note);
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        const int nameColumn = record::speciesNameColumn(s);
        if (nameColumn >= row.items())
            break;
        const QStringView name = row.item(nameColumn).trimmed();
        if (name.isEmpty())
            continue;
        SpeciesRecord r;
        r.slot = s;
        r.name = name.toString();
        r.coverText = cellText(row, record::speciesCoverColumn(s)).trimmed();
        r.cover = readNumber(r.coverText);
        r.height = cellText(row, record::speciesHeightColumn(s)).trimmed();
        r.layer = cellText(row, record::speciesLayerColumn(s)).trimmed();
        r.phase = cellText(row, record::speciesPhaseColumn(s)).trimmed();
        d.species.append(std::move(r));
    }
    return d;
}

} // namespace

int descriptionFieldIndex(const char *column)
{
    for (int i = 0; i < DescriptionFieldCount; ++i)
        if (std::strcmp(DescriptionFields[i].column, column) == 0)
            return i;
    return -1;
}

QString searchKey(QStringView text)
{
    return text.toString().simplified().toCaseFolded();
}

IndexedFile indexDescriptionFile(QByteArrayView bytes)
{
    IndexedFile file;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    if (const void *nul = std::memchr(p, 0, size_t(bytes.size())))
        end = static_cast<const char *>(nul);
    CommaRowBuilder row;
    int rowNumber = 0;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\r' && *q != '\n')
            ++q;
        const QByteArrayView line(p, q - p);
        if (rowNumber == 0) {
            file.header = line.toByteArray();
        } else {
            row.start(record::ColumnCount);
            row.feed(line);
            row.finish();
            if (row.items() > 0 && row.item(0) == record::Marker) {
                if (rowNumber <= DescriptionTable::LastDescriptionRow) {
                    file.descriptions.append(indexDescription(row, rowNumber, line));
                    file.speciesRecords += file.descriptions.last().species.size();
                } else {
                    ++file.descriptionsBeyondLastRow;
                }
            }
        }
        ++rowNumber;
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        p = q < end ? q + 1 : q;
    }
    return file;
}

} // namespace verdanta::collection
