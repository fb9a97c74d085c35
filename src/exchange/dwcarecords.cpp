/*
 * Turns one description into rows for the three tables of a Darwin Core Archive: an event, its
 * occurrences and their measurements. darwinCoreRows() drives the work: it reads the site, writes
 * the event row, adds the event's own measurements and then walks the species slots and the woody
 * layers. Measurements::add() is the single way into the measurement table and drops empty cells,
 * so callers can offer a cell without testing it. Rows are bare lists of text, so their cells must
 * keep the column order set in darwinCoreLayouts(). Occurrence and measurement ids are built by
 * extending the eventID, which ties the tables together.
 */
#include "exchange/dwcaexport.h"

#include "exchange/coordinatereader.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/gridlayout.h"

#include <QHash>

#include <cmath>

namespace verdanta::exchange {
namespace {

// Must match the prefix that the table writer cuts from the header line, or the headers would show
// full URIs.
const QString Dwc = QStringLiteral("http://rs.tdwg.org/dwc/terms/");

// These numbers are passed as the column to DescriptionTable::cell(), like the record:: constants
// used beside them; the row comes second in that call.
inline constexpr int CountryColumn = 9;
inline constexpr int RegionColumn = 10;
inline constexpr int AltitudeColumn = 15;
inline constexpr int PlotAreaColumn = 17;
inline constexpr int SlopeColumn = 20;
inline constexpr int SoilTypeColumn = 23;
inline constexpr int GroundwaterColumn = 25;

// Puts the Dwc prefix before each short name and keeps the order given, which becomes the column
// order of the table. The names are read as Latin-1, so they have to stay plain ASCII.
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
    double v = 0;
    // Tabs and line breaks become blanks first, so the text returned for a cell that is no number
    // can go into a tab-separated row. "12,5" gives "12.5", while "10-15" stays as it is.
    const QString t = plainText(cell);
    return readDecimal(t, &v) ? decimalText(v) : t;
}

// The measurements of one event or record, appended as rows of the MeasurementOrFact table.
struct Measurements
{
    // Not owned: the list has to outlive this object, which only appends to it.
    QList<QStringList> *rows;
    QString eventID;
    // Empty for a measurement of the event as a whole; add() then hangs the id on the event.
    QString occurrenceID;

    // `key` has to be unique within one event or occurrence, since it ends the measurementID.
    // `remarks` comes before `method` in the parameters but after it in the row, so two swapped
    // texts would land in each other's column unnoticed.
    void add(const QString &key, const QString &type, const QString &cell, const QString &unit,
             const QString &remarks = QString(), const QString &method = QString()) const
    {
        // A cell that is empty or only blanks gives no row at all, so a missing measurement is
        // absent from the table and not shown as zero.
        const QString v = value(cell);
        if (v.isEmpty())
            return;
        // The occurrence owns the measurement when there is one: key "height" on occurrence "E:3"
        // gives "E:3:height", and key "slope" on event "E" gives "E:slope".
        const QString owner = occurrenceID.isEmpty() ? eventID : occurrenceID;
        rows->append({eventID, occurrenceID, owner + u':' + key, type, v, unit, method, remarks});
    }
};

// Indexed by the horizon number h. The names also go into measurement ids, so respelling one
// changes the ids of later exports.
const char *const HorizonNames[record::HorizonCount] = {"A1", "A1/A2", "A2", "A/B", "B1", "B1/B2", "B2", "B/C", "C"};
// The soil table's columns of a horizon, k = 0..9.
const char *const HorizonFields[record::HorizonFieldCount] = {"depth",    "texture",  "colour", "structure",
                                                              "porosity", "density",  "moisture",
                                                              "roots",    "neoformations", "inclusions"};

// Adds what was measured on the plot as a whole: the layer summary, slope, soil, groundwater,
// litter and soil horizons. `m` must carry an empty occurrenceID, otherwise these rows would be
// tied to a single species.
void eventMeasurements(const DescriptionTable &gbo, int row, const Measurements &m)
{
    const record::GridRowLayout &layers = record::layerSummaryLayout();
    // Layers are numbered from 1, and the number goes into both key and type, so the same value of
    // layers 1 and 2 gets separate ids, "layer1-..." and "layer2-...". The layer's name is only a
    // remark, and a layer without one still has its values exported.
    for (int n = 1; n <= layers.rowCount; ++n) {
        const QString name = plainText(gbo.cell(layers.rowColumn(n) + layers.nameColumn, row));
        for (const record::GridValue &v : layers.values) {
            if (v.name == QLatin1String("mark")) // the number species point at, no measurement
                continue;
            m.add(QStringLiteral("layer%1-%2").arg(n).arg(v.name), v.description + QStringLiteral(" %1").arg(n),
                  gbo.cell(layers.rowColumn(n) + v.gridColumn, row), v.unit, name);
        }
    }
    m.add(QStringLiteral("slope"), QStringLiteral("slope"), gbo.cell(SlopeColumn, row), QString());
    m.add(QStringLiteral("soil-type"), QStringLiteral("soil type"), gbo.cell(SoilTypeColumn, row), QString());
    m.add(QStringLiteral("soil-moisture"), QStringLiteral("soil moisture"), gbo.cell(record::SoilMoistureColumn, row),
          QString());
    m.add(QStringLiteral("groundwater-depth"), QStringLiteral("groundwater depth"), gbo.cell(GroundwaterColumn, row),
          QStringLiteral("cm"));
    m.add(QStringLiteral("litter"), QStringLiteral("soil cover: litter"), gbo.cell(record::LitterColumn, row),
          QString());
    // The key ends in the field number and the type in its name: h = 0, k = 0 gives "horizon-A1-0"
    // and "soil horizon A1: depth". Only field 0, the depth, has a unit.
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int k = 0; k < record::HorizonFieldCount; ++k)
            m.add(QStringLiteral("horizon-%1-%2").arg(QString::fromLatin1(HorizonNames[h])).arg(k),
                  QStringLiteral("soil horizon %1: %2").arg(QString::fromLatin1(HorizonNames[h]),
                                                            QString::fromLatin1(HorizonFields[k])),
                  gbo.cell(record::horizonColumn(h, k), row), k == 0 ? QStringLiteral("cm") : QString());
    // Horizon D (R) lies outside the horizon grid and has two cells, a depth and a free text, so
    // it is added by hand with keys of the same pattern.
    m.add(QStringLiteral("horizon-D-0"), QStringLiteral("soil horizon D (R): depth"),
          gbo.cell(record::HorizonDRColumn1, row), QStringLiteral("cm"));
    m.add(QStringLiteral("horizon-D-text"), QStringLiteral("soil horizon D (R)"),
          gbo.cell(record::HorizonDRTextColumn, row), QString());
}

// The scale estimates of one description: the midpoint of each scale's estimated range.
void estimateMeasurements(const QVariantMap &row, const DwcEstimates &method, const Measurements &m)
{
    // A missing count reads as 0 and shows as "of 0 species" in the remarks.
    const int species = row.value(QStringLiteral("n_species")).toInt();
    // QVariantMap is sorted by key, so the scales come out in the same order on each run.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("_mid")) || !it.value().isValid())
            continue;
        // Dropping the four characters of "_mid" leaves the scale's name, which finds its
        // companion values: "x_mid" leads to "cover_share_x" and "n_scored_x".
        const QString scale = it.key().chopped(4);
        const QVariant share = row.value(QStringLiteral("cover_share_") + scale);
        // The share is a fraction, shown in percent with one decimal: 0.4567 becomes 456.7, rounds
        // to 457 and is divided to 45.7. Rounding before the division by 10 is what keeps the one
        // decimal.
        const QString cover = share.isValid()
                                  ? QStringLiteral("%1 % of the cover").arg(decimalText(std::round(share.toDouble() * 1000) / 10))
                                  : QStringLiteral("no cover given");
        // The midpoint goes in as decimal text because add() takes cells; reading it back gives
        // the same number. The remarks tell how many species and how much cover the estimate rests
        // on.
        m.add(QStringLiteral("scale-") + scale, QStringLiteral("Ramensky scale estimate: ") + scale,
              decimalText(it.value().toDouble()), QStringLiteral("scale step"),
              QStringLiteral("%1 of %2 species scored, %3")
                  .arg(row.value(QStringLiteral("n_scored_") + scale).toInt())
                  .arg(species)
                  .arg(cover),
              QStringLiteral("midpoint of the %1 estimates of the species' ranges, scale library %2")
                  .arg(method.method, method.library));
    }
}

// The name of the layer or phase a record's number points to: the layer summary row or the
// phenology row of that number.
QString legendName(const DescriptionTable &gbo, int row, const QString &number, int count, int (*nameColumn)(int))
{
    // Numbers count from 1. With a count of 5, " 2 " finds row 2, while "0", "6", "2-3" and an
    // empty cell give an empty name. The measurement itself is still written, only without its
    // remark.
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= count ? plainText(gbo.cell(nameColumn(n), row)) : QString();
}

// These two give legendName() its column lookup, so one range check serves both layers and phases.
int layerName(int n) { return record::layerNameColumn(n); }
int phaseName(int n) { return record::phaseNameColumn(n); }

// ISO 3166-1 alpha-2 codes of the country names people write in the country box.
QString countryCode(const QString &country)
{
    // Built once, on the first call. The keys are in lower case with single blanks because the
    // lookup brings the cell to that form; a key with a capital letter would never be found.
    static const QHash<QString, QString> codes = [] {
        const char *const pairs[][2] = {
            {"россия", "RU"},      {"российская федерация", "RU"}, {"рф", "RU"},          {"russia", "RU"},
            {"белоруссия", "BY"},  {"беларусь", "BY"},             {"белорусь", "BY"},     {"гондурас", "HN"},
            {"казахстан", "KZ"},   {"украина", "UA"},              {"монголия", "MN"},     {"китай", "CN"},
            {"грузия", "GE"},      {"армения", "AM"},              {"азербайджан", "AZ"},  {"узбекистан", "UZ"},
            {"киргизия", "KG"},    {"кыргызстан", "KG"},           {"таджикистан", "TJ"},  {"туркмения", "TM"},
            {"туркменистан", "TM"}, {"молдавия", "MD"},            {"молдова", "MD"},      {"латвия", "LV"},
            {"литва", "LT"},       {"эстония", "EE"},              {"финляндия", "FI"},    {"норвегия", "NO"},
            {"польша", "PL"},      {"германия", "DE"},             {"швеция", "SE"},
        };
        QHash<QString, QString> h;
        for (const auto &p : pairs)
            h.insert(QString::fromUtf8(p[0]), QString::fromLatin1(p[1]));
        return h;
    }();
    // "  Российская   Федерация " is reduced to "российская федерация" and gives "RU". An unlisted
    // name gives an empty string, which the caller turns into a warning.
    return codes.value(country.simplified().toLower());
}

} // namespace

// Sets row type, file name and columns of the three tables. The order is binding twice over: the
// first table is the core, and darwinCoreRows() fills its cells by position. Adding, removing or
// moving a term needs the same change in each row written for that table. eventID stays first
// everywhere, since column 0 links extensions to events.
const QList<DwcTableLayout> &darwinCoreLayouts()
{
    static const QList<DwcTableLayout> layouts = {
        {Dwc + QStringLiteral("Event"), QStringLiteral("event.txt"),
         dwcTerms({"eventID", "eventDate", "verbatimEventDate", "fieldNumber", "decimalLatitude", "decimalLongitude",
                   "geodeticDatum", "verbatimCoordinates", "verbatimSRS", "minimumElevationInMeters",
                   "maximumElevationInMeters", "verbatimElevation", "sampleSizeValue", "sampleSizeUnit",
                   "samplingProtocol", "country", "countryCode", "stateProvince", "locality", "habitat", "recordedBy",
                   "eventRemarks"})},
        {Dwc + QStringLiteral("Occurrence"), QStringLiteral("occurrence.txt"),
         dwcTerms({"eventID", "occurrenceID", "basisOfRecord", "occurrenceStatus", "scientificName", "kingdom",
                   "organismQuantity", "organismQuantityType", "occurrenceRemarks"})},
        {QStringLiteral("http://rs.iobis.org/obis/terms/ExtendedMeasurementOrFact"),
         QStringLiteral("extendedmeasurementorfact.txt"),
         dwcTerms({"eventID", "occurrenceID", "measurementID", "measurementType", "measurementValue", "measurementUnit",
                   "measurementMethod", "measurementRemarks"})},
    };
    return layouts;
}

// `identifier` is the sole source of the ids, so a description keeps them across exports as long
// as it keeps its identifier; file name and row serve only the warnings. `method` may be null,
// which leaves the scale estimates out, and so may `warnings`. Cells that cannot be read are
// reported and never stop the export.
DwcRows darwinCoreRows(const DescriptionTable &gbo, int row, const QString &fileName, const QString &identifier,
                       const QVariantMap &estimates, const DwcEstimates *method, QStringList *warnings)
{
    const auto warn = [warnings](const QString &text) {
        if (warnings)
            warnings->append(text);
    };
    DwcRows out;
    const DescriptionSite site = readDescriptionSite(gbo, row, fileName, warnings);
    const QString eventID = QStringLiteral("urn:uuid:") + identifier;
    const QString where = QStringLiteral("%1, строка %2").arg(fileName).arg(row);
    // Shared by the altitude, the area and the covers in turn. The elevation is made into text
    // before the area is read, and the event row uses the area before the species loop overwrites
    // it; moving these steps would put one value in another's column.
    double number = 0;
    const QString altitude = plainText(gbo.cell(AltitudeColumn, row));
    const bool metres = readDecimal(altitude, &number);
    if (!altitude.isEmpty() && !metres)
        warn(where + QStringLiteral(": высота \"%1\" не число; только verbatimElevation").arg(altitude));
    // One altitude fills both the minimum and the maximum: "120,5" gives 120.5 twice, with "120,5"
    // kept as the verbatim elevation. Text that is no number appears only in the verbatim column.
    const QString elevation = metres ? decimalText(number) : QString();
    const QString area = plainText(gbo.cell(PlotAreaColumn, row));
    const bool squareMetres = readDecimal(area, &number);
    if (!area.isEmpty() && !squareMetres)
        warn(where + QStringLiteral(": площадь \"%1\" не число; sampleSize не указан").arg(area));
    QStringList habitat;
    for (int c : {record::FormationColumn, record::AssociationColumn})
        if (const QString t = plainText(gbo.cell(c, row)); !t.isEmpty())
            habitat << t;
    QString note = plainText(gbo.cell(record::NoteColumn, row));
    // The note text that stands for "no note" is cleared, so it does not appear as a remark on the
    // event.
    if (note == record::EmptyNote)
        note.clear();
    const QString country = plainText(gbo.cell(CountryColumn, row));
    const QString code = countryCode(country);
    if (!country.isEmpty() && code.isEmpty())
        warn(where + QStringLiteral(": страна \"%1\" не из известных названий; countryCode не указан").arg(country));
    // The cells follow the Event columns one for one. Datum and coordinates are blank together
    // when there is no position; with a position but no coordinate system written, the datum says
    // "not recorded" and does not claim one. The size unit likewise appears only beside a numeric
    // area.
    out.events.append(
        {eventID, site.isoDate, gbo.cell(record::DateColumn, row).simplified(),
         plainText(gbo.cell(record::FieldNumberColumn, row)),
         site.hasPosition ? degreesText(site.latitude) : QString(),
         site.hasPosition ? degreesText(site.longitude) : QString(),
         site.hasPosition ? (site.system.isEmpty() ? QStringLiteral("not recorded") : QStringLiteral("EPSG:4326"))
                          : QString(),
         site.verbatimCoordinates, site.system, elevation, elevation, altitude,
         squareMetres ? decimalText(number) : QString(), squareMetres ? QStringLiteral("square metre") : QString(),
         QStringLiteral("vegetation relevé: projective cover of every species in the plot, %"), country, code,
         plainText(gbo.cell(RegionColumn, row)), localityText(gbo, row), habitat.join(QStringLiteral("; ")),
         plainText(gbo.cell(record::AuthorColumn, row)), note});
    eventMeasurements(gbo, row, {&out.measurements, eventID, QString()});
    // Estimates are tied to the event too, as they sum up all its species. An empty map means
    // there is nothing to add.
    if (method && !estimates.isEmpty())
        estimateMeasurements(estimates, *method, {&out.measurements, eventID, QString()});

    const QString plant = QStringLiteral("Plantae");
    // LastSpeciesSlot is itself a slot, hence <=. Slots count from 0 here and from 1 in ids and
    // warnings.
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        const QString name = plainText(gbo.cell(record::speciesNameColumn(s), row));
        const QString cover = plainText(gbo.cell(record::speciesCoverColumn(s), row));
        // A slot without a name cannot be an occurrence. It is passed over silently when empty,
        // but a cover left in it is reported, as that value is lost to the export.
        if (name.isEmpty()) {
            if (!cover.isEmpty())
                warn(where + QStringLiteral(", слот %1: покрытие \"%2\" без названия вида; не вошло").arg(s + 1).arg(cover));
            continue;
        }
        // The number is the slot's, not a running count: with slot 1 filled, slot 2 blank and slot
        // 3 filled, the ids end in ":1" and ":3". A gap therefore does not renumber the species
        // after it.
        const QString occurrenceID = eventID + u':' + QString::number(s + 1);
        QString quantity, type, remarks;
        // The two marks are tested before the number because they are valid covers without a
        // numeric value. "12,5" gives quantity 12.5 as percentage cover; other text goes to the
        // remarks with a warning and leaves quantity and type blank together. An empty cover
        // leaves all three blank without a warning, and the species is still exported.
        if (cover == QLatin1String("+")) {
            quantity = cover;
            type = QStringLiteral("cover mark");
            remarks = QStringLiteral("cover mark \"+\": a very small cover");
        } else if (cover == QStringLiteral("Ед.")) {
            quantity = cover;
            type = QStringLiteral("cover mark");
            remarks = QStringLiteral("cover mark \"Ед.\": solitary individuals");
        } else if (readDecimal(cover, &number)) {
            quantity = decimalText(number);
            type = QStringLiteral("percentage cover");
        } else if (!cover.isEmpty()) {
            remarks = QStringLiteral("cover as written: ") + cover;
            warn(where + QStringLiteral(", слот %1 (%2): покрытие \"%3\" не число; в occurrenceRemarks")
                             .arg(s + 1)
                             .arg(name, cover));
        }
        out.occurrences.append({eventID, occurrenceID, QStringLiteral("HumanObservation"), QStringLiteral("present"),
                                name, plant, quantity, type, remarks});
        const Measurements m{&out.measurements, eventID, occurrenceID};
        const QString layer = gbo.cell(record::speciesLayerColumn(s), row);
        const QString phase = gbo.cell(record::speciesPhaseColumn(s), row);
        // The number written in the slot is the value, and the name it points to in this
        // description's own layer or phenology rows is the remark, so the number can be understood
        // outside the description.
        m.add(QStringLiteral("layer"), QStringLiteral("layer"), layer, QString(),
              legendName(gbo, row, layer, record::LayerCount, layerName));
        m.add(QStringLiteral("phase"), QStringLiteral("phenological phase"), phase, QString(),
              legendName(gbo, row, phase, record::PhenologyRowCount, phaseName));
        m.add(QStringLiteral("height"), QStringLiteral("height of individuals"),
              gbo.cell(record::speciesHeightColumn(s), row), QStringLiteral("cm"));
    }

    // The tree and shrub layers: a record per grid row with a species, its values measured.
    for (const record::GridRowLayout *grid : record::woodyLayouts()) {
        // Each grid row with a name becomes an occurrence of its own, even if the same species
        // also fills a species slot.
        for (int n = 1; n <= grid->rowCount; ++n) {
            const QString name = plainText(gbo.cell(grid->rowColumn(n) + grid->nameColumn, row));
            bool anyValue = false;
            for (const record::GridValue &v : grid->values) {
                const int column = grid->rowColumn(n) + v.gridColumn;
                // A column computed for a grid row can lie past the end of the table, so it is
                // checked before the cell is read, here and again when the values are added.
                anyValue = anyValue || (column < record::ColumnCount && !plainText(gbo.cell(column, row)).isEmpty());
            }
            if (name.isEmpty()) {
                if (anyValue)
                    warn(where + QStringLiteral(", %1, строка %2: значения без названия вида; не вошли")
                                     .arg(grid->description)
                                     .arg(n));
                continue;
            }
            // The grid's name stands before the row number, so row 2 of a grid ends in "-2" after
            // that name and cannot meet the bare ":2" of species slot 2.
            const QString occurrenceID = eventID + u':' + grid->name + u'-' + QString::number(n);
            // Quantity and its type stay blank because a woody row has no single cover mark; its
            // values follow as measurements, and the remarks name the grid.
            out.occurrences.append({eventID, occurrenceID, QStringLiteral("HumanObservation"),
                                    QStringLiteral("present"), name, plant, QString(), QString(), grid->description});
            const Measurements m{&out.measurements, eventID, occurrenceID};
            for (const record::GridValue &v : grid->values) {
                const int column = grid->rowColumn(n) + v.gridColumn;
                if (column < record::ColumnCount)
                    m.add(v.name, v.description, gbo.cell(column, row), v.unit, grid->description);
            }
        }
    }
    return out;
}

} // namespace verdanta::exchange
