#pragma once

#include "store/commarowbuilder.h"
#include "store/descriptionrecord.h"
#include "store/stringtable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>
#include <optional>
#include <vector>

namespace verdanta::collection {

// The searchable fields of a description: the column of the collection's table, the column of
// the description record it comes from, and the name of the field in listings. One table serves
// the import (record -> database) and the listings (database -> output), so the two agree.
struct DescriptionField
{
    const char *column;
    int recordColumn;
};

inline constexpr DescriptionField DescriptionFields[] = {
    {"field_number", 3}, {"office_number", 4}, {"formation", 1}, {"association", 2}, {"keywords", 5},
    {"author", 6},       {"source", 8},        {"country", 9},   {"region", 10},     {"locality", 11},
    {"date_text", 7},    {"latitude_text", 13}, {"longitude_text", 14}, {"coordinate_system", 16},
    {"altitude", 15},    {"plot_area", 17},     {"identifier", 52},
};
inline constexpr int DescriptionFieldCount = int(std::size(DescriptionFields));
// The index of a field in DescriptionFields by its column name; -1 when there is none.
int descriptionFieldIndex(const char *column);

// The case-insensitive form in which texts are compared.
QString searchKey(QStringView text);
// The genus of a name's search key: its first word.
QString genusKey(const QString &nameKey);

// One species record of a description as read: its texts are the Windows-1251 bytes of the
// cells, trimmed, and point into the reader's row (valid until it reads the next line). A
// description has up to 150 of them and an import millions, so they are never copied as text.
struct SpeciesRecord
{
    int slot = 0; // from 1, as the exports count
    QByteArrayView name;
    QByteArrayView coverText;
    std::optional<double> cover;
    QByteArrayView height, layer, phase;
};

// What the collection keeps of one description.
struct IndexedDescription
{
    int row = 0;
    QByteArrayView line; // the row's line as it stands in the file, without its line end
    QString fields[DescriptionFieldCount];
    QString dateIso; // "YYYY-MM-DD", "YYYY-MM" or "YYYY": as much of the date as is sure
    std::optional<int> year;
    // In degrees of WGS-84 only: the cells of another system are kept as text alone.
    std::optional<double> latitude, longitude;
    // With a position: whether the system cell was blank, so that WGS-84 is only assumed.
    std::optional<bool> positionAssumed;
    QString formationKey, associationKey, authorKey, regionKey;
    QString textKey; // the folded site texts, extra fields and note, one per line
};

// A description's line in its file.
struct DescriptionLine
{
    int row = 0;
    QByteArrayView line;
};

// The lines of a description file the collection keeps, found without reading the rows whole.
struct DescriptionFileLines
{
    QByteArrayView header; // line 0, the header row
    std::vector<DescriptionLine> descriptions;
    // Descriptions after the last row a description file may use: never indexed, as Verdanta
    // neither lists nor saves them.
    qint64 descriptionsBeyondLastRow = 0;
};

// Finds the descriptions in the bytes of a description file: lines end at CR, LF or CR LF, a
// NUL ends the text, and each line of rows 1 to 1001 that holds the record marker is one
// description. The views point into `bytes`.
DescriptionFileLines descriptionLines(QByteArrayView bytes);

// Reads description lines one after another into the fields the collection keeps. Only the
// columns up to the last species slot are read: the rest of a row (soil, photos' captions) is
// kept by the collection as the line's bytes alone.
class DescriptionReader
{
public:
    const IndexedDescription &read(const DescriptionLine &line);
    // The species records of the line read last, in slot order.
    const std::vector<SpeciesRecord> &species() const { return m_species; }

private:
    CommaRowBuilder m_row;
    // A line without a stored identifier, whole, for the name-based one.
    CommaRowBuilder m_whole;
    StringTable m_saved{record::ColumnCount, 1};
    IndexedDescription m_description;
    std::vector<SpeciesRecord> m_species;
};

} // namespace verdanta::collection
