/*
 * Builds one GeoJSON collection in memory from the descriptions of several files. geoJson() takes
 * place and date from the shared site reader, and the other properties from the cells through two
 * small helpers that turn an empty cell into null. Features follow the order of the sources and of
 * their description rows, and the file and row properties lead back to the cell a value came from.
 */
#include "exchange/geojsonexport.h"

#include "exchange/coordinatereader.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace verdanta::exchange {
namespace {

// The same numbers stand in the Darwin Core export; both follow the layout of the description
// table.
inline constexpr int RegionColumn = 10;
inline constexpr int AltitudeColumn = 15;
inline constexpr int PlotAreaColumn = 17;

// Maps what numberOrText() returns: invalid to null, a double to a JSON number, the rest to a
// string. "12,5" thus arrives as 12.5, and "около 100" as text.
QJsonValue json(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    return value.toString();
}

// Null instead of an empty string lets a GIS tell a missing value from a text, and keeps the
// property present in the feature.
QJsonValue text(const DescriptionTable &gbo, int column, int row)
{
    const QString t = plainText(gbo.cell(column, row));
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

} // namespace

QByteArray geoJson(const QList<DescriptionSource> &sources, QStringList *warnings)
{
    QJsonArray features;
    for (const DescriptionSource &source : sources) {
        const DescriptionTable &gbo = *source.table;
        for (int row : gbo.descriptionRows()) {
            const DescriptionSite site = readDescriptionSite(gbo, row, source.fileName, warnings);
            const QString place = localityText(gbo, row);
            // QJsonObject keeps its keys sorted, so the order of this list does not show in the
            // output.
            QJsonObject properties{
                {QStringLiteral("file"), source.fileName},
                {QStringLiteral("row"), row},
                {QStringLiteral("field_number"), text(gbo, record::FieldNumberColumn, row)},
                {QStringLiteral("office_number"), text(gbo, record::OfficeNumberColumn, row)},
                {QStringLiteral("formation"), text(gbo, record::FormationColumn, row)},
                {QStringLiteral("association"), text(gbo, record::AssociationColumn, row)},
                {QStringLiteral("date"), site.isoDate.isEmpty() ? QJsonValue(QJsonValue::Null) : site.isoDate},
                {QStringLiteral("author"), text(gbo, record::AuthorColumn, row)},
                {QStringLiteral("region"), text(gbo, RegionColumn, row)},
                {QStringLiteral("locality"),
                 place.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(place)},
                {QStringLiteral("altitude"), json(numberOrText(gbo.cell(AltitudeColumn, row)))},
                {QStringLiteral("plot_area"), json(numberOrText(gbo.cell(PlotAreaColumn, row)))},
                {QStringLiteral("species_count"), speciesCount(gbo, row)},
            };
            // Without the hasPosition test a description lacking coordinates would be drawn at 0,
            // 0, the defaults of DescriptionSite.
            QJsonValue geometry(QJsonValue::Null);
            if (site.hasPosition)
                geometry = QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                       {QStringLiteral("coordinates"),
                                        QJsonArray{roundDegrees(site.longitude), roundDegrees(site.latitude)}}};
            features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                        {QStringLiteral("geometry"), geometry},
                                        {QStringLiteral("properties"), properties}});
        }
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    // toJson() gives UTF-8, so Cyrillic text needs no further encoding.
    return QJsonDocument(collection).toJson(QJsonDocument::Indented);
}

} // namespace verdanta::exchange
