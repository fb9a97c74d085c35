#include "collection/collectionfile.h"

#include "exchange/coordinatereader.h"
#include "exchange/datereader.h"
#include "exchange/descriptionsite.h"
#include "store/descriptionidentifier.h"
#include "store/stringtable.h"
#include "store/descriptionrecord.h"
#include "store/cp1251.h"
#include "store/descriptiontable.h"

#include <cstring>

namespace verdanta::collection {
namespace {

// The coordinate system of the position in columns 13 and 14.
constexpr int CoordinateSystemColumn = 16;

// The last column the collection reads of a row.
constexpr int LastReadColumn = record::speciesPhaseColumn(record::LastSpeciesSlot);

QString cell(const CommaRowBuilder &row, int column)
{
    return row.item(column); // empty beyond the row's items
}

// The bytes without the blanks QString::trimmed() would take off the text they stand for.
QByteArrayView trimmedBytes(QByteArrayView bytes)
{
    // Blankness is asked of the decoded character, so a no-break space (byte 0xA0) goes as well as
    // a space or tab. The cast matters because char may be signed, and a Cyrillic byte would then
    // index before the table.
    const char16_t *characters = cp1251Characters();
    const auto blank = [characters](char b) { return QChar::isSpace(characters[static_cast<unsigned char>(b)]); };
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && blank(bytes[begin]))
        ++begin;
    while (end > begin && blank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// Appends the search form of a cell; empty cells, most of a row, cost nothing.
void appendKey(QString &key, QByteArrayView cell)
{
    const QByteArrayView t = trimmedBytes(cell);
    if (t.isEmpty())
        return;
    // searchKey() leaves no line feed inside a key, so the one put here stands only between cells,
    // and a searched phrase cannot match across two of them.
    if (!key.isEmpty())
        key += u'\n';
    key += searchKey(fromCp1251(t));
}

std::optional<double> coverNumber(QByteArrayView cover)
{
    if (cover.isEmpty())
        return std::nullopt;
    double value = 0;
    // Covers are a few characters: decoded on the stack, not as a string of their own.
    char16_t text[32];
    bool read = false;
    // One byte of Windows-1251 is one character, so the byte count is also the length of the
    // decoded text. Anything over 32 takes the slower way through a QString.
    if (cover.size() <= qsizetype(std::size(text))) {
        const char16_t *characters = cp1251Characters();
        for (qsizetype i = 0; i < cover.size(); ++i)
            text[i] = characters[static_cast<unsigned char>(cover[i])];
        read = exchange::readDecimal(QStringView(text, cover.size()), &value);
    } else {
        read = exchange::readDecimal(fromCp1251(cover), &value);
    }
    // Text that is no number gives nullopt, not 0; the record still carries it in coverText.
    return read ? std::optional(value) : std::nullopt;
}

std::optional<double> degrees(QStringView text, exchange::Axis axis)
{
    double value = 0;
    // Blank and unreadable texts both give nullopt, so a stored 0 is a coordinate that was really
    // read.
    if (text.trimmed().isEmpty() || !exchange::readDegrees(text, axis, &value, nullptr))
        return std::nullopt;
    return value;
}

// Whether a line's first item is the record marker, reading no further than that item.
bool isDescription(CommaRowBuilder &row, QByteArrayView line)
{
    row.start(1);
    row.feed(line);
    row.finish();
    return row.itemEquals(0, record::Marker);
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
    // simplified() trims and turns inner runs of blanks into one space: "  Carex   Nigra " becomes
    // "carex nigra".
    return text.toString().simplified().toCaseFolded();
}

QString genusKey(const QString &nameKey)
{
    // Relies on the single spaces searchKey() leaves: "carex nigra" gives "carex", and an empty
    // key gives an empty genus.
    return nameKey.section(u' ', 0, 0);
}

DescriptionFileLines descriptionLines(QByteArrayView bytes)
{
    DescriptionFileLines file;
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
            file.header = line;
        } else if (isDescription(row, line)) {
            // Rows past the limit are counted, so that the import can warn about them.
            if (rowNumber <= DescriptionTable::LastDescriptionRow)
                file.descriptions.push_back({rowNumber, line});
            else
                ++file.descriptionsBeyondLastRow;
        }
        // Blank lines and rows without the marker count too, so the number stays the row's place
        // in the file.
        ++rowNumber;
        // CR LF is one line end; taken as two, it would add an empty row after each line and
        // double the row numbers.
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        p = q < end ? q + 1 : q;
    }
    return file;
}

const IndexedDescription &DescriptionReader::read(const DescriptionLine &line)
{
    CommaRowBuilder &row = m_row;
    row.start(LastReadColumn + 1);
    row.feed(line.line);
    row.finish();

    IndexedDescription &d = m_description;
    d.row = line.row;
    d.line = line.line;
    for (int i = 0; i < DescriptionFieldCount; ++i)
        d.fields[i] = cell(row, DescriptionFields[i].recordColumn);
    // The identifier every export gives the description: the stored one, else the name-based
    // one of its line as Save writes it (which a hand-made line need not be byte for byte).
    static const int identifierField = descriptionFieldIndex("identifier");
    QUuid id = QUuid::fromString(QStringView(d.fields[identifierField]).trimmed());
    if (const qsizetype n = d.fields[identifierField].trimmed().size(); id.isNull() || (n != 36 && n != 38)) {
        // Read whole and written again as bytes, as Open and Save do, never through text.
        m_whole.start(record::ColumnCount);
        m_whole.feed(line.line);
        m_whole.finish();
        std::vector<PackedRow> rows;
        rows.push_back(m_whole.takeRow());
        m_saved.replaceRows(std::move(rows), 1);
        id = identifier::nameBased(m_saved, 0);
    }
    d.fields[identifierField] = identifier::text(id);
    // The year only where the date reader is sure of it; the ISO date only when it is whole.
    const QString iso = exchange::readIsoDate(cell(row, record::DateColumn), nullptr);
    d.year = iso.size() >= 4 ? std::optional<int>(QStringView(iso).left(4).toInt()) : std::nullopt;
    d.dateIso = iso;
    // Degrees of another system (Pulkovo 1942, a local grid) beside WGS-84 ones would mislead
    // any sum or distance taken over the column.
    const QString system = cell(row, CoordinateSystemColumn).trimmed();
    const bool wgs84 = exchange::isWgs84(system);
    // Trimmed, so that a blank one is NULL and "WHERE coordinate_system IS NULL" finds it.
    static const int systemField = descriptionFieldIndex("coordinate_system");
    d.fields[systemField] = system;
    d.latitude = wgs84 ? degrees(cell(row, 13), exchange::Axis::Latitude) : std::nullopt;
    d.longitude = wgs84 ? degrees(cell(row, 14), exchange::Axis::Longitude) : std::nullopt;
    d.positionAssumed = d.latitude || d.longitude ? std::optional<bool>(system.isEmpty()) : std::nullopt;
    d.formationKey = searchKey(cell(row, record::FormationColumn).trimmed());
    d.associationKey = searchKey(cell(row, record::AssociationColumn).trimmed());
    d.authorKey = searchKey(cell(row, record::AuthorColumn).trimmed());
    d.regionKey = searchKey(cell(row, 10).trimmed());
    d.textKey.clear();
    for (int c = record::FirstSiteColumn; c <= record::extraNameColumn(record::ExtraFieldCount); ++c)
        appendKey(d.textKey, row.itemBytes(c));
    const QByteArrayView note = trimmedBytes(row.itemBytes(record::NoteColumn));
    static const QByteArray emptyNote = toCp1251(record::EmptyNote);
    if (QByteArray::fromRawData(note.data(), note.size()) != emptyNote)
        appendKey(d.textKey, note);

    m_species.clear();
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        const int nameColumn = record::speciesNameColumn(s);
        if (nameColumn >= row.items())
            break;
        const QByteArrayView name = trimmedBytes(row.itemBytes(nameColumn));
        if (name.isEmpty())
            continue;
        SpeciesRecord r;
        r.slot = s + 1;
        r.name = name;
        r.coverText = trimmedBytes(row.itemBytes(record::speciesCoverColumn(s)));
        r.cover = coverNumber(r.coverText);
        r.height = trimmedBytes(row.itemBytes(record::speciesHeightColumn(s)));
        r.layer = trimmedBytes(row.itemBytes(record::speciesLayerColumn(s)));
        r.phase = trimmedBytes(row.itemBytes(record::speciesPhaseColumn(s)));
        m_species.push_back(r);
    }
    return d;
}

} // namespace verdanta::collection
