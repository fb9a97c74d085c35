/*
 * Turns descriptions into the three linked tables of a Darwin Core Archive. For each description
 * row darwinCoreTables() appends one event, the measurements of that event, and then one
 * occurrence with its own measurements for each species slot that has a name. The rows are tied
 * together by identifiers built from file name, row and slot, not by their order. Cells are
 * matched to terms purely by position, so a term list and the row literal that fills it must
 * change together. Unreadable numbers are kept as text where a column allows it, and reported.
 */
#include "exchange/dwcaexport.h"

#include "exchange/coordinatereader.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

namespace verdanta::exchange {
namespace {

// Ends in a slash, so that a bare term name can be appended. tableText() cuts the same prefix off
// again for the header rows, so the two spellings must stay equal.
const QString Dwc = QStringLiteral("http://rs.tdwg.org/dwc/terms/");

// Table columns read by bare number, to be kept in step with the layout of the description table.
// The GeoJSON export has its own copies of the region, altitude and plot area numbers (10, 15,
// 17), so a change of layout touches both places.
inline constexpr int CountryColumn = 9;
inline constexpr int RegionColumn = 10;
inline constexpr int AltitudeColumn = 15;
inline constexpr int PlotAreaColumn = 17;
inline constexpr int SlopeColumn = 20;
inline constexpr int SoilTypeColumn = 23;
inline constexpr int GroundwaterColumn = 25;

// The order of the names is the column order of the table, with the first one serving as the id.
QStringList dwcTerms(std::initializer_list<const char *> names)
{
    QStringList terms;
    for (const char *n : names)
        terms << Dwc + QString::fromLatin1(n);
    return terms;
}

// A value as Darwin Core wants it: a number with a decimal point where the cell is a number,
// else the text as written.
QString value(const QString &cell)
{
    // "12,5" comes out as "12.5", while "10-15" is no single number and stays as it is.
    double v = 0;
    const QString t = plainText(cell);
    return readDecimal(t, &v) ? decimalText(v) : t;
}

// The measurements of one event or record, appended as rows of the MeasurementOrFact table.
struct Measurements
{
    // Points into the table being built and does not own it; the list has to outlive this object.
    QList<QStringList> *rows;
    QString eventID;
    // Empty for a measurement of the event itself.
    QString occurrenceID;

    // `key` ends the measurementID and has to be unique within its owner: "луг.gbo:12:slope"
    // belongs to the event, "луг.gbo:12:3:height" to the record in slot 3. An empty cell adds no
    // row, so callers pass cells unchecked; a cell holding 0 does add one. The seven values follow
    // the term list of the measurements table.
    void add(const QString &key, const QString &type, const QString &cell, const QString &unit,
             const QString &remarks = QString()) const
    {
        const QString v = value(cell);
        if (v.isEmpty())
            return;
        const QString owner = occurrenceID.isEmpty() ? eventID : occurrenceID;
        rows->append({eventID, occurrenceID, owner + u':' + key, type, v, unit, remarks});
    }
};

// Indexed by the h of record::horizonColumn(h, k), so the order is bound to the table's columns.
// These names become part of the measurementIDs, and renaming one changes the ids of later
// exports; the field names below go into the type text alone.
const char *const HorizonNames[record::HorizonCount] = {"A1", "A1/A2", "A2", "A/B", "B1", "B1/B2", "B2", "B/C", "C"};
// The soil table's columns of a horizon, k = 0..9, with the unit of the one that has one.
const char *const HorizonFields[record::HorizonFieldCount] = {"depth",    "texture",  "colour", "structure",
                                                              "porosity", "density",  "moisture",
                                                              "roots",    "neoformations", "inclusions"};

// Expects `m` with an empty occurrenceID, so that the rows belong to the event.
void eventMeasurements(const DescriptionTable &gbo, int row, const Measurements &m)
{
    // Layers are counted from 1, unlike the horizons below, which start at 0. The layer's own name
    // goes into the remarks, since the type carries its number alone.
    for (int n = 1; n <= record::LayerCount; ++n) {
        const QString name = plainText(gbo.cell(record::layerNameColumn(n), row));
        m.add(QStringLiteral("layer%1-cover").arg(n), QStringLiteral("total cover of layer %1").arg(n),
              gbo.cell(record::layerSummaryColumn(n, 1), row), QStringLiteral("%"), name);
        m.add(QStringLiteral("layer%1-value").arg(n), QStringLiteral("second value of layer %1").arg(n),
              gbo.cell(record::layerSummaryColumn(n, 2), row), QString(), name);
    }
    m.add(QStringLiteral("slope"), QStringLiteral("slope"), gbo.cell(SlopeColumn, row), QString());
    m.add(QStringLiteral("soil-type"), QStringLiteral("soil type"), gbo.cell(SoilTypeColumn, row), QString());
    m.add(QStringLiteral("soil-moisture"), QStringLiteral("soil moisture"), gbo.cell(record::SoilMoistureColumn, row),
          QString());
    m.add(QStringLiteral("groundwater-depth"), QStringLiteral("groundwater depth"), gbo.cell(GroundwaterColumn, row),
          QStringLiteral("cm"));
    m.add(QStringLiteral("litter"), QStringLiteral("soil cover: litter"), gbo.cell(record::LitterColumn, row),
          QString());
    // The id uses the number k and the type its name: h = 0, k = 0 gives "horizon-A1-0" with the
    // type "soil horizon A1: depth". The depth, k = 0, is the one field with a unit.
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int k = 0; k < record::HorizonFieldCount; ++k)
            m.add(QStringLiteral("horizon-%1-%2").arg(QString::fromLatin1(HorizonNames[h])).arg(k),
                  QStringLiteral("soil horizon %1: %2").arg(QString::fromLatin1(HorizonNames[h]),
                                                            QString::fromLatin1(HorizonFields[k])),
                  gbo.cell(record::horizonColumn(h, k), row), k == 0 ? QStringLiteral("cm") : QString());
    // Horizon D (R) has a depth and a text in columns of their own, outside the grid of the loop
    // above.
    m.add(QStringLiteral("horizon-D-0"), QStringLiteral("soil horizon D (R): depth"),
          gbo.cell(record::HorizonDRColumn1, row), QStringLiteral("cm"));
    m.add(QStringLiteral("horizon-D-text"), QStringLiteral("soil horizon D (R)"),
          gbo.cell(record::HorizonDRTextColumn, row), QString());
}

// The name of the layer or phase a record's number points to: the layer summary row or the
// phenology row of that number.
QString legendName(const DescriptionTable &gbo, int row, const QString &number, int count, int (*nameColumn)(int))
{
    // "2" gives the name in row 2 of the legend. An empty cell, a text such as "2-3", or a number
    // outside 1..count gives an empty name; the range is tested before nameColumn() is called, so
    // no column is worked out from a bad number.
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= count ? plainText(gbo.cell(nameColumn(n), row)) : QString();
}

// These two are handed to legendName() as its nameColumn argument.
int layerName(int n) { return record::layerNameColumn(n); }
int phaseName(int n) { return record::phaseNameColumn(n); }

} // namespace

// Fills the three tables in one pass and returns them with the events first, which metaXml()
// relies on to make them the core. `warnings` may be null for the messages raised here.
QList<DwcTable> darwinCoreTables(const QList<DescriptionSource> &sources, QStringList *warnings)
{
    // The 21 terms match, one for one, the 21 values appended per description below. A term added
    // in the middle without its value would shift the columns after it.
    DwcTable events{Dwc + QStringLiteral("Event"), QStringLiteral("event.txt"),
                    dwcTerms({"eventID", "eventDate", "verbatimEventDate", "fieldNumber", "decimalLatitude",
                              "decimalLongitude", "geodeticDatum", "verbatimCoordinates", "verbatimSRS",
                              "minimumElevationInMeters", "maximumElevationInMeters", "verbatimElevation",
                              "sampleSizeValue", "sampleSizeUnit", "samplingProtocol", "country", "stateProvince",
                              "locality", "habitat", "recordedBy", "eventRemarks"}),
                    {}};
    DwcTable occurrences{Dwc + QStringLiteral("Occurrence"), QStringLiteral("occurrence.txt"),
                         dwcTerms({"eventID", "occurrenceID", "basisOfRecord", "occurrenceStatus", "scientificName",
                                   "organismQuantity", "organismQuantityType", "occurrenceRemarks"}),
                         {}};
    DwcTable measurements{QStringLiteral("http://rs.iobis.org/obis/terms/ExtendedMeasurementOrFact"),
                          QStringLiteral("extendedmeasurementorfact.txt"),
                          dwcTerms({"eventID", "occurrenceID", "measurementID", "measurementType", "measurementValue",
                                    "measurementUnit", "measurementRemarks"}),
                          {}};
    const auto warn = [warnings](const QString &text) {
        if (warnings)
            warnings->append(text);
    };

    for (const DescriptionSource &source : sources) {
        const DescriptionTable &gbo = *source.table;
        for (int row : gbo.descriptionRows()) {
            const DescriptionSite site = readDescriptionSite(gbo, row, source.fileName, warnings);
            // Built from name and row alone, so inserting a row in the file above a description
            // changes its id, while editing its cells does not.
            const QString eventID = source.fileName + u':' + QString::number(row);
            const QString where = QStringLiteral("%1, строка %2").arg(source.fileName).arg(row);
            double number = 0;
            const QString altitude = plainText(gbo.cell(AltitudeColumn, row));
            const bool metres = readDecimal(altitude, &number);
            if (!altitude.isEmpty() && !metres)
                warn(where + QStringLiteral(": высота \"%1\" не число; только verbatimElevation").arg(altitude));
            // `number` is used again for the plot area and then for the covers, so the altitude is
            // turned into text before the next readDecimal() call.
            const QString elevation = metres ? decimalText(number) : QString();
            const QString area = plainText(gbo.cell(PlotAreaColumn, row));
            const bool squareMetres = readDecimal(area, &number);
            if (!area.isEmpty() && !squareMetres)
                warn(where + QStringLiteral(": площадь \"%1\" не число; sampleSize не указан").arg(area));
            QStringList habitat;
            // Formation and association are joined by "; ", and an empty one leaves no stray
            // separator.
            for (int c : {record::FormationColumn, record::AssociationColumn})
                if (const QString t = plainText(gbo.cell(c, row)); !t.isEmpty())
                    habitat << t;
            QString note = plainText(gbo.cell(record::NoteColumn, row));
            // EmptyNote is what a description carries when no note was entered, so it must not go
            // out as a remark.
            if (note == record::EmptyNote)
                note.clear();
            // One altitude is both the minimum and the maximum; the cell as written follows as
            // verbatimElevation even when it is no number. The datum stays empty without a
            // position, and reads "not recorded" when there is a position but its system cell is
            // empty.
            events.rows.append(
                {eventID, site.isoDate, gbo.cell(record::DateColumn, row).simplified(),
                 plainText(gbo.cell(record::FieldNumberColumn, row)),
                 site.hasPosition ? degreesText(site.latitude) : QString(),
                 site.hasPosition ? degreesText(site.longitude) : QString(),
                 site.hasPosition ? (site.system.isEmpty() ? QStringLiteral("not recorded") : QStringLiteral("EPSG:4326"))
                                  : QString(),
                 site.verbatimCoordinates, site.system, elevation, elevation, altitude,
                 squareMetres ? decimalText(number) : QString(), squareMetres ? QStringLiteral("square metre") : QString(),
                 QStringLiteral("vegetation relevé: projective cover of every species in the plot, %"),
                 plainText(gbo.cell(CountryColumn, row)), plainText(gbo.cell(RegionColumn, row)),
                 localityText(gbo, row), habitat.join(QStringLiteral("; ")),
                 plainText(gbo.cell(record::AuthorColumn, row)), note});
            eventMeasurements(gbo, row, {&measurements.rows, eventID, QString()});

            // Slots count from 0 here and from 1 in ids and messages. An empty slot is skipped and
            // does not end the loop, so records after a gap are still found.
            for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
                const QString name = plainText(gbo.cell(record::speciesNameColumn(s), row));
                const QString cover = plainText(gbo.cell(record::speciesCoverColumn(s), row));
                if (name.isEmpty()) {
                    if (!cover.isEmpty())
                        warn(where + QStringLiteral(", слот %1: покрытие \"%2\" без названия вида; не вошло")
                                         .arg(s + 1)
                                         .arg(cover));
                    continue;
                }
                // The third slot (s = 2) of row 12 in "луг.gbo" is "луг.gbo:12:3". Slots skipped
                // before it do not change the number.
                const QString occurrenceID = eventID + u':' + QString::number(s + 1);
                QString quantity, type, remarks;
                // The two marks are tested before the number, and their type says that the
                // quantity is a mark and no percentage. "5,5" becomes 5.5 with "% projective
                // cover". Any other text moves to the remarks, and an empty cover leaves quantity,
                // type and remarks empty; the species is kept in each case.
                if (cover == QLatin1String("+")) {
                    quantity = cover;
                    type = QStringLiteral("cover mark: + (a very small cover)");
                } else if (cover == QStringLiteral("Ед.")) {
                    quantity = cover;
                    type = QStringLiteral("cover mark: Ед. (solitary individuals)");
                } else if (readDecimal(cover, &number)) {
                    quantity = decimalText(number);
                    type = QStringLiteral("% projective cover");
                } else if (!cover.isEmpty()) {
                    remarks = QStringLiteral("cover as written: ") + cover;
                    warn(where + QStringLiteral(", слот %1 (%2): покрытие \"%3\" не число; в occurrenceRemarks")
                                     .arg(s + 1)
                                     .arg(name, cover));
                }
                occurrences.rows.append({eventID, occurrenceID, QStringLiteral("HumanObservation"),
                                         QStringLiteral("present"), name, quantity, type, remarks});
                const Measurements m{&measurements.rows, eventID, occurrenceID};
                // Layer and phase stay raw here: add() cleans the value and legendName() trims its
                // number. A layer "2" is thus exported as 2, with the name of layer 2 as its
                // remark.
                const QString layer = gbo.cell(record::speciesLayerColumn(s), row);
                const QString phase = gbo.cell(record::speciesPhaseColumn(s), row);
                m.add(QStringLiteral("layer"), QStringLiteral("layer"), layer, QString(),
                      legendName(gbo, row, layer, record::LayerCount, layerName));
                m.add(QStringLiteral("phase"), QStringLiteral("phenological phase"), phase, QString(),
                      legendName(gbo, row, phase, record::PhenologyRowCount, phaseName));
                m.add(QStringLiteral("height"), QStringLiteral("height of individuals"),
                      gbo.cell(record::speciesHeightColumn(s), row), QStringLiteral("cm"));
            }
        }
    }
    // The core comes first, then the extensions that refer to it.
    return {events, occurrences, measurements};
}

} // namespace verdanta::exchange
