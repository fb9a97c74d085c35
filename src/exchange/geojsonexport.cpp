#include "exchange/geojsonexport.h"

#include "exchange/coordinatereader.h"
#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace verdanta::exchange {
namespace {

inline constexpr int RegionColumn = 10;
inline constexpr int AltitudeColumn = 15;
inline constexpr int PlotAreaColumn = 17;

// A measurement as a number or null, so that every feature gives GIS the same type.
QJsonValue number(const QString &cell)
{
    double v = 0;
    return readDecimal(plainText(cell), &v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonValue text(const DescriptionTable &gbo, int column, int row)
{
    const QString t = plainText(gbo.cell(column, row));
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

} // namespace

QByteArray geoJson(const QList<DescriptionSource> &sources, QStringList *warnings)
{
    QJsonArray features;
    ExportIdentifiers ids;
    for (const DescriptionSource &source : sources) {
        const DescriptionTable &gbo = *source.table;
        for (int row : gbo.descriptionRows()) {
            QString repeated;
            const QString id = ids.take(gbo, row, QStringLiteral("%1, строка %2").arg(source.fileName).arg(row), &repeated);
            if (!repeated.isEmpty() && warnings)
                warnings->append(repeated);
            const DescriptionSite site = readDescriptionSite(gbo, row, source.fileName, warnings);
            const QString place = localityText(gbo, row);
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
                {QStringLiteral("id"), id},
                {QStringLiteral("altitude"), number(gbo.cell(AltitudeColumn, row))},
                {QStringLiteral("altitude_text"), text(gbo, AltitudeColumn, row)},
                {QStringLiteral("plot_area"), number(gbo.cell(PlotAreaColumn, row))},
                {QStringLiteral("plot_area_text"), text(gbo, PlotAreaColumn, row)},
                {QStringLiteral("species_count"), speciesCount(gbo, row)},
            };
            QJsonValue geometry(QJsonValue::Null);
            if (site.hasPosition)
                geometry = QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                       {QStringLiteral("coordinates"),
                                        QJsonArray{roundDegrees(site.longitude), roundDegrees(site.latitude)}}};
            features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                        {QStringLiteral("id"), id},
                                        {QStringLiteral("geometry"), geometry},
                                        {QStringLiteral("properties"), properties}});
        }
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    return QJsonDocument(collection).toJson(QJsonDocument::Indented);
}

} // namespace verdanta::exchange
