#pragma once

#include "collection/fieldreaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>
#include <optional>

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
    {"date_text", 7},    {"latitude_text", 13}, {"longitude_text", 14}, {"altitude", 15}, {"plot_area", 17},
};
inline constexpr int DescriptionFieldCount = int(std::size(DescriptionFields));
// The index of a field in DescriptionFields by its column name; -1 when there is none.
int descriptionFieldIndex(const char *column);

// The case-insensitive form in which texts are compared.
QString searchKey(QStringView text);

struct SpeciesRecord
{
    int slot = 0;
    QString name;
    QString coverText;
    std::optional<double> cover;
    QString height, layer, phase;
};

struct IndexedDescription
{
    int row = 0;
    QByteArray line; // the row's line as it stands in the file, without its line end
    QString fields[DescriptionFieldCount];
    ReadDate date;
    std::optional<double> latitude, longitude;
    QString formationKey, associationKey, authorKey, regionKey;
    QString textKey; // the folded site texts, extra fields and note, one per line
    QList<SpeciesRecord> species;
};

// What the collection keeps of one description file.
struct IndexedFile
{
    QByteArray header; // line 0, the header row
    QList<IndexedDescription> descriptions;
    qint64 speciesRecords = 0;
    // Descriptions after the last row a description file may use: never indexed, as Verdanta
    // neither lists nor saves them.
    qint64 descriptionsBeyondLastRow = 0;
};

// Reads the bytes of a description file: lines end at CR, LF or CR LF, a NUL ends the text, and
// each line of rows 1 to 1001 that holds the record marker is one description.
IndexedFile indexDescriptionFile(QByteArrayView bytes);

} // namespace verdanta::collection
