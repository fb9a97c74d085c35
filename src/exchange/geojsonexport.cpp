/*
 * Turns description tables into the text of one GeoJSON feature collection, handed out in pieces
 * so that a caller can write as it goes. A small state machine gives the opening brackets, then a
 * feature per description row, opening the next file when the rows of the current one run out,
 * then the closing brackets. An empty piece ends the sequence, and error() tells an early stop
 * from a normal end. The separator flag and the identifiers handed out live as long as the object,
 * so they hold across files.
 */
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
    // A cell that readDecimal refuses becomes null and not 0, so a missing altitude is not
    // mistaken for sea level.
    return readDecimal(plainText(cell), &v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonValue text(const DescriptionTable &gbo, int column, int row)
{
    const QString t = plainText(gbo.cell(column, row));
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

} // namespace

// One object serves the whole collection, because a repeated identifier can come from another
// file; a fresh one for each file would let such repeats through.
struct GeoJsonPieces::Identifiers
{
    ExportIdentifiers ids;
};

GeoJsonPieces::GeoJsonPieces(DescriptionFiles files, QStringList *warnings)
    : m_files(std::move(files)), m_warnings(warnings), m_ids(std::make_unique<Identifiers>())
{
}

// Defined here, after Identifiers is complete, since unique_ptr must see the whole type to delete
// it.
GeoJsonPieces::~GeoJsonPieces() = default;

// Builds the feature for one row with its separator in front: a newline for the first of the
// collection, a comma and newline for later ones. With the comma in front, no feature needs to
// know whether another follows.
QByteArray GeoJsonPieces::feature(const DescriptionTable &gbo, const QString &fileName, int row)
{
    QString repeated;
    const QString id = m_ids->ids.take(gbo, row, QStringLiteral("%1, строка %2").arg(fileName).arg(row), &repeated);
    if (!repeated.isEmpty() && m_warnings)
        m_warnings->append(repeated);
    const DescriptionSite site = readDescriptionSite(gbo, row, fileName, m_warnings);
    const QString place = localityText(gbo, row);
    QJsonObject properties{
        {QStringLiteral("file"), fileName},
        {QStringLiteral("row"), row},
        {QStringLiteral("field_number"), text(gbo, record::FieldNumberColumn, row)},
        {QStringLiteral("office_number"), text(gbo, record::OfficeNumberColumn, row)},
        {QStringLiteral("formation"), text(gbo, record::FormationColumn, row)},
        {QStringLiteral("association"), text(gbo, record::AssociationColumn, row)},
        {QStringLiteral("date"), site.isoDate.isEmpty() ? QJsonValue(QJsonValue::Null) : site.isoDate},
        {QStringLiteral("author"), text(gbo, record::AuthorColumn, row)},
        {QStringLiteral("region"), text(gbo, RegionColumn, row)},
        {QStringLiteral("locality"), place.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(place)},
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
    const QJsonObject feature{{QStringLiteral("type"), QStringLiteral("Feature")},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("geometry"), geometry},
                              {QStringLiteral("properties"), properties}};
    QByteArray text = QJsonDocument(feature).toJson(QJsonDocument::Compact);
    return (m_first ? QByteArrayLiteral("\n") : QByteArrayLiteral(",\n")) + text;
}

QByteArray GeoJsonPieces::next()
{
    switch (m_stage) {
    case 0:
        m_stage = 1;
        return QByteArrayLiteral("{\"type\": \"FeatureCollection\", \"features\": [");
    case 1:
        while (m_nextRow >= m_rows.size()) {
            // m_file starts at -1, so the first pass opens file 0. A file without description rows
            // sends the loop round again to the next one.
            if (++m_file >= m_files.fileNames.size()) {
                m_stage = 2;
                return next();
            }
            m_table = m_files.open(m_file, &m_error);
            if (!m_table) {
                // Stage 3 makes later calls return empty too, so the text ends without its closing
                // brackets and m_error names the cause.
                m_stage = 3;
                if (m_error.isEmpty())
                    m_error = QStringLiteral("файл %1 не прочитан").arg(m_files.fileNames[m_file]);
                return {};
            }
            m_rows = m_table->descriptionRows();
            m_nextRow = 0;
        }
        {
            // feature() reads m_first to choose the separator, so the flag is cleared after the
            // call.
            QByteArray piece = feature(*m_table, m_files.fileNames[m_file], m_rows[m_nextRow++]);
            m_first = false;
            return piece;
        }
    case 2:
        m_stage = 3;
        return QByteArrayLiteral("\n]}\n");
    default:
        return {};
    }
}

QByteArray geoJson(const QList<DescriptionSource> &sources, QStringList *warnings)
{
    GeoJsonPieces pieces(DescriptionFiles::of(sources), warnings);
    QByteArray all;
    for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        all += piece;
    return all;
}

} // namespace verdanta::exchange
