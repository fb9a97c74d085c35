// verdanta-cli export to GeoJSON, Cornell condensed and Darwin Core Archive, each read back the
// way the receiving programs read it, by readers written here apart from the writers.
#include "../common/csvreader.h"
#include "clirun.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testsupport;

namespace {

// Several tests count on this file's contents: seven descriptions, a second tree layer in
// description 5 and no third tree layer. Changing the shipped sample means changing those numbers
// too. The path is joined at compile time, so SHIPPED_DATA_DIR has to be a string literal.
const QString Sample = QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo");

// Four places: degrees-minutes-seconds in WGS-84, decimal south-west with a blank system, an
// unreadable latitude, and a system other than WGS-84.
bool writePlaces(const QString &path)
{
    // Rows are numbered from 1 while the three lists start at 0, hence r - 1. The columns used
    // here are 13 for latitude, 14 for longitude, 15 for altitude, 16 for the coordinate system
    // and 17 for plot area; the warnings checked in geoJson() quote 13 and 16 back.
    return writeDescriptions(path, 4, [](DescriptionTable &gbo) {
        const QStringList lat{"54°24'35\"", "-12,5", "где-то", "54°01'37\""};
        const QStringList lon{"40°22'50\"", "47°15' W", "37,1", "37°29'05\""};
        const QStringList sys{"WGS-84", " ", "WGS-84", "СК-42"};
        for (int r = 1; r <= 4; ++r) {
            gbo.setCell(13, r, lat[r - 1]);
            gbo.setCell(14, r, lon[r - 1]);
            gbo.setCell(16, r, sys[r - 1]);
            // The month is a Russian word and a tab trails the year, so the expected 2013-09-15
            // shows that the export reads the name and drops the stray blank.
            gbo.setCell(record::DateColumn, r, QStringLiteral("15 Сентябрь 2013\t"));
            gbo.setCell(15, r, QStringLiteral("120,5"));
            gbo.setCell(record::speciesNameColumn(0), r, QStringLiteral("Carex acuta"));
            gbo.setCell(record::speciesCoverColumn(0), r, QStringLiteral("+"));
        }
        // Row 1 alone gets three species, in slots 0, 1 and 2. The archive counts slots from 1, so
        // they come back as ":1", ":2" and ":3", with the covers "+", "Ед." and "0,5": two marks
        // and one number.
        gbo.setCell(record::speciesNameColumn(1), 1, QStringLiteral("Poa annua"));
        gbo.setCell(record::speciesCoverColumn(1), 1, QStringLiteral("Ед."));
        gbo.setCell(record::speciesLayerColumn(1), 1, QStringLiteral("1"));
        gbo.setCell(record::layerNameColumn(1), 1, QStringLiteral("Травяно-кустарничковый"));
        gbo.setCell(record::speciesHeightColumn(1), 1, QStringLiteral("12,5"));
        gbo.setCell(record::speciesNameColumn(2), 1, QStringLiteral("Carex acutiformis"));
        gbo.setCell(record::speciesCoverColumn(2), 1, QStringLiteral("0,5"));
        gbo.setCell(20, 1, QStringLiteral("5"));
        // This has to follow the loop, which put 120,5 in every row's altitude. Row 2 now holds
        // words around a number, and "10 x 10" below is likewise not a plain number; both must
        // export as null with the text kept beside it.
        gbo.setCell(15, 2, QStringLiteral("около 200 м"));
        gbo.setCell(17, 2, QStringLiteral("10 x 10"));
        gbo.setCell(17, 3, QStringLiteral("100"));
    });
}

// RFC 7946: a FeatureCollection of Features, each with a geometry that is null or a Point of
// [longitude, latitude] within range, and an object of properties. Empty when the text complies.
QString rfc7946Problem(const QJsonDocument &doc)
{
    // Returns the first problem found, as a phrase that QCOMPARE prints when it is compared with
    // an empty string.
    if (!doc.isObject() || doc.object().value("type") != "FeatureCollection")
        return "not a FeatureCollection";
    for (const QJsonValue &f : doc.object().value("features").toArray()) {
        const QJsonObject feature = f.toObject();
        if (feature.value("type") != "Feature" || !feature.value("properties").isObject())
            return "a feature without type or properties";
        // A feature with no geometry member at all reads as undefined, not as null, so it is not
        // skipped here but fails the Point check that follows.
        const QJsonValue g = feature.value("geometry");
        if (g.isNull())
            continue;
        const QJsonArray c = g.toObject().value("coordinates").toArray();
        if (g.toObject().value("type") != "Point" || c.size() != 2 || !c[0].isDouble() || !c[1].isDouble())
            return "a geometry that is no Point of two numbers";
        // The limits reveal a swapped pair only when the longitude is beyond 90. A swapped [54.4,
        // 40.4] fits both ranges, so geoJson() also compares exact coordinates.
        if (std::abs(c[0].toDouble()) > 180 || std::abs(c[1].toDouble()) > 90)
            return "a position out of range (latitude first?)";
    }
    return QString();
}

// The Cornell condensed form as vegan's read.cep documents it: title, format, couplets per line,
// fixed-column data lines up to a site number 0, then the species and the site names in 10A8.
struct Cep
{
    // Names stand in the order of their numbers, so species[k] belongs to the cells keyed with
    // species k + 1, and sites[k] to site k + 1.
    QStringList species, sites;
    QMap<QPair<int, int>, double> cells; // (site, species) from 1
    QString problem;
};

// Column widths come from the file's own format line, so a writer that changes its widths together
// with that line still reads back. One index, i, runs through the whole file: data lines first,
// then the species names, then the site names.
Cep readCep(const QByteArray &bytes)
{
    Cep cep;
    if (!bytes.endsWith("\r\n"))
        cep.problem = "no CR LF at the end";
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    static const QRegularExpression format(R"(^\(I(\d+),(\d+)X,(\d+)\(I(\d+),F(\d+)\.(\d+)\)\)$)");
    const auto m = format.match(lines.value(1));
    // Without the widths no later line can be cut up, so this problem ends the reading, while the
    // others are only noted in cep.problem.
    if (!m.hasMatch())
        return {{}, {}, {}, "format line " + lines.value(1)};
    const int siteWidth = m.captured(1).toInt(), skip = m.captured(2).toInt(), perLine = m.captured(3).toInt();
    const int speciesWidth = m.captured(4).toInt(), coverWidth = m.captured(5).toInt();
    if (lines.value(2).trimmed().toInt() != perLine)
        cep.problem = "couplets per line";
    int i = 3, nsp = 0, nst = 0;
    for (;; ++i) {
        // Past the last line value() gives an empty string, which reads as site 0. A file without
        // its closing 0 therefore ends the loop instead of running on.
        const QString &line = lines.value(i);
        const int site = line.left(siteWidth).trimmed().toInt();
        if (site <= 0)
            break;
        nst = qMax(nst, site);
        // With the widths of the example above, couplets start at columns 5, 14, 23 and 32. A line
        // may stop early when a site has fewer covers left than fit, hence the test on its length.
        // Trailing blanks would be read as a couplet for species 0 and upset the cell count in
        // cepReadBack().
        for (int k = 0, pos = siteWidth + skip; k < perLine && pos < line.size(); ++k) {
            const int sp = line.mid(pos, speciesWidth).trimmed().toInt();
            // Keying by site and species lets one site spread over several lines without any state
            // carried between them.
            cep.cells[{site, sp}] = line.mid(pos + speciesWidth, coverWidth).trimmed().toDouble();
            // The name blocks carry no counts of their own, so the highest numbers met in the data
            // decide how many names are read.
            nsp = qMax(nsp, sp);
            pos += speciesWidth + coverWidth;
        }
    }
    // Names: ceiling(n / 10) lines of ten eight-column fields.
    const auto readNames = [&](int count) {
        // On entry i stands on the line that ended the previous block, so it is raised before
        // reading. With 23 names the loop takes three lines of 10, 10 and 3. If the file runs out,
        // empty names fill the list up to the count and the loop still ends.
        QStringList out;
        while (out.size() < count) {
            const QString line = lines.value(++i);
            for (int k = 0; k < 10 && out.size() < count; ++k)
                out << line.mid(8 * k, 8).remove(u' ');
        }
        return out;
    };
    // The two calls share i, so species must be read before sites, in the order the file holds
    // them.
    cep.species = readNames(nsp);
    cep.sites = readNames(nst);
    return cep;
}


// A Darwin Core Archive read as the text guide and the EML profile describe it, apart from the
// exporter: meta.xml's core and extensions with their files, delimiters, header lines and
// indexes; every term checked against the standard's own lists.
struct DwcArchive
{
    struct Table
    {
        QString rowType;
        // In the core this is the column of the row's own id, in an extension the column that
        // names the core row. It stays -1 when meta.xml gives neither.
        int idIndex = -1;
        // The map is ordered by index, so its last key is the rightmost declared column; the check
        // for short rows uses that.
        QMap<int, QString> terms; // index -> term name (without its namespace)
        QList<QStringList> rows;

        bool has(const char *term) const { return terms.values().contains(QString::fromLatin1(term)); }
        // A reverse search through the map. It gives -1 for an undeclared term, and value(-1) on a
        // row then yields an empty string, not an error.
        int index(const QString &term) const { return terms.key(term, -1); }
        QStringList row(const QString &term, const QString &value) const
        {
            // The first matching row wins, so callers look up by a column whose values are unique.
            // An undeclared term or an unknown value gives an empty row.
            const int i = index(term);
            for (const QStringList &r : rows)
                if (i >= 0 && r.value(i) == value)
                    return r;
            return {};
        }
        // The value of `term` in the row whose `key` column is `id` (the id column by default).
        QString value(const QString &id, const char *term, const char *key = nullptr) const
        {
            const QStringList r = key ? row(QString::fromLatin1(key), id) : row(terms.value(idIndex), id);
            return r.isEmpty() ? QStringLiteral("<none>") : r.value(index(QString::fromLatin1(term)));
        }
        QStringList column(const QString &term) const
        {
            // One entry is kept per row, blank or not, so positions in the result match positions
            // in the file.
            QStringList out;
            for (const QStringList &r : rows)
                out << r.value(index(term));
            return out;
        }
    };
    // Tables keep the order of meta.xml: the core is tables[0] and the extensions follow it.
    QList<Table> tables;
    QString title, licenceUrl, licenceTitle, contact, metadataProvider;
    QStringList creators;
    // Faults are gathered and most do not stop the reading, so a failing test can print them all
    // at once.
    QStringList problems;
};

// The terms of Darwin Core (http://rs.tdwg.org/dwc/terms/) and of the Dublin Core terms that
// Darwin Core uses (http://purl.org/dc/terms/), as the standard's term list names them.
const QSet<QString> &darwinCoreTerms()
{
    // The set is built on the first call and shared afterwards. A term that the exporter misspells
    // or invents is missing here and becomes a problem in readDwcArchive(), so a newly exported
    // standard term may have to be added to this list first.
    static const QSet<QString> terms = {
        // Record-level
        "type", "modified", "language", "license", "rightsHolder", "accessRights", "bibliographicCitation",
        "references", "institutionID", "collectionID", "datasetID", "institutionCode", "collectionCode",
        "datasetName", "ownerInstitutionCode", "basisOfRecord", "informationWithheld", "dataGeneralizations",
        "dynamicProperties",
        // Occurrence
        "occurrenceID", "catalogNumber", "recordNumber", "recordedBy", "recordedByID", "individualCount",
        "organismQuantity", "organismQuantityType", "sex", "lifeStage", "reproductiveCondition", "caste", "behavior",
        "vitality", "establishmentMeans", "degreeOfEstablishment", "pathway", "georeferenceVerificationStatus",
        "occurrenceStatus", "associatedMedia", "associatedOccurrences", "associatedReferences",
        "associatedTaxa", "otherCatalogNumbers", "occurrenceRemarks",
        // Organism
        "organismID", "organismName", "organismScope", "associatedOrganisms", "previousIdentifications",
        "organismRemarks",
        // Event
        "eventID", "parentEventID", "eventType", "fieldNumber", "eventDate", "eventTime", "startDayOfYear",
        "endDayOfYear", "year", "month", "day", "verbatimEventDate", "habitat", "samplingProtocol",
        "sampleSizeValue", "sampleSizeUnit", "samplingEffort", "fieldNotes", "eventRemarks",
        // Location
        "locationID", "higherGeographyID", "higherGeography", "continent", "waterBody", "islandGroup", "island",
        "country", "countryCode", "stateProvince", "county", "municipality", "locality", "verbatimLocality",
        "minimumElevationInMeters", "maximumElevationInMeters", "verbatimElevation", "verticalDatum",
        "minimumDepthInMeters", "maximumDepthInMeters", "verbatimDepth",
        "minimumDistanceAboveSurfaceInMeters", "maximumDistanceAboveSurfaceInMeters", "locationAccordingTo",
        "locationRemarks", "decimalLatitude", "decimalLongitude", "geodeticDatum", "coordinateUncertaintyInMeters",
        "coordinatePrecision", "pointRadiusSpatialFit", "verbatimCoordinates", "verbatimLatitude",
        "verbatimLongitude", "verbatimCoordinateSystem", "verbatimSRS", "footprintWKT", "footprintSRS",
        "footprintSpatialFit", "georeferencedBy", "georeferencedDate", "georeferenceProtocol", "georeferenceSources",
        "georeferenceRemarks",
        // Identification and Taxon
        "identificationID", "identifiedBy", "dateIdentified", "identificationRemarks", "taxonID", "scientificNameID",
        "acceptedNameUsageID", "scientificName", "acceptedNameUsage", "higherClassification", "kingdom", "phylum",
        "class", "order", "family", "genus", "specificEpithet", "infraspecificEpithet", "taxonRank",
        "verbatimTaxonRank", "scientificNameAuthorship", "vernacularName", "nomenclaturalCode", "taxonomicStatus",
        "taxonRemarks",
        // MeasurementOrFact
        "measurementID", "parentMeasurementID", "measurementType", "measurementValue", "measurementAccuracy",
        "measurementUnit", "measurementDeterminedBy", "measurementDeterminedDate", "measurementMethod",
        "measurementRemarks"};
    return terms;
}

const QSet<QString> &dublinCoreTerms()
{
    // Some names, such as "license" and "type", stand in both sets, while "identifier" and
    // "source" are accepted only here. The term's namespace decides which set is asked.
    static const QSet<QString> terms = {"type", "modified", "language", "license", "rightsHolder", "accessRights",
                                        "bibliographicCitation", "references", "identifier", "source"};
    return terms;
}

QString unescaped(const QString &delimiter)
{
    // meta.xml spells its delimiters as a backslash and a letter, two characters that become one
    // here. Other escapes are left as they are, so a line end written as \r\n would keep its "\r"
    // text and fail the delimiter check.
    QString d = delimiter;
    d.replace(QStringLiteral("\\t"), QStringLiteral("\t")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return d;
}

// Works in stages that build on each other: unpack every entry into memory, learn the tables from
// meta.xml, cut the data files into rows, check the ids between tables, then read the metadata
// file. Only a zip that does not open returns early; callers must test `problems` before trusting
// the tables.
DwcArchive readDwcArchive(const QString &zipPath)
{
    DwcArchive a;
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        a.problems << "no zip";
        return a;
    }
    QHash<QString, QByteArray> files;
    // A QuaZip has one current entry, and f reads that one. Declared inside the loop, f is closed
    // before the zip moves on. An entry that does not open is left out and shows up later as a
    // missing file.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly))
            files.insert(zip.getCurrentFileName(), f.readAll());
    }
    QXmlStreamReader meta(files.value("meta.xml"));
    QString metadata;
    struct Attributes
    {
        QString fields, lines, enclosed, encoding;
        int ignore = 0;
        QString location;
    };
    // Runs parallel to a.tables: both lists grow at the same element, so attributes[t] describes
    // the file of a.tables[t].
    QList<Attributes> attributes;
    while (!meta.atEnd()) {
        if (meta.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = meta.name().toString();
        const QXmlStreamAttributes at = meta.attributes();
        if (name == "archive") {
            metadata = at.value("metadata").toString();
        } else if (name == "core" || name == "extension") {
            a.tables.append({at.value("rowType").toString(), -1, {}, {}});
            attributes.append({unescaped(at.value("fieldsTerminatedBy").toString()),
                               unescaped(at.value("linesTerminatedBy").toString()),
                               at.value("fieldsEnclosedBy").toString(), at.value("encoding").toString(),
                               at.value("ignoreHeaderLines").toInt(), {}});
            // True for an extension in first place and also for a second core further on, so
            // exactly the first table may be the core.
            if ((name == "core") != (a.tables.size() == 1))
                a.problems << "the core is not the first file";
        } else if (name == "location") {
            attributes.last().location = meta.readElementText();
        } else if (name == "id" || name == "coreid") {
            a.tables.last().idIndex = at.value("index").toInt();
        } else if (name == "field") {
            // The last part of the term is its local name, such as eventID. Namespace and name are
            // tested together, so a correct name under the wrong namespace is reported as well.
            const QString term = at.value("term").toString();
            const QString local = term.section(u'/', -1);
            const bool dwc = term.startsWith("http://rs.tdwg.org/dwc/terms/") && darwinCoreTerms().contains(local);
            const bool dc = term.startsWith("http://purl.org/dc/terms/") && dublinCoreTerms().contains(local);
            if (!dwc && !dc)
                a.problems << "not a Darwin Core or Dublin Core term: " + term;
            // This has to be asked before the insert below, which would silently replace the
            // earlier term.
            if (a.tables.last().terms.contains(at.value("index").toInt()))
                a.problems << "index given twice: " + term;
            a.tables.last().terms.insert(at.value("index").toInt(), local);
        }
    }
    if (meta.hasError())
        a.problems << "meta.xml: " + meta.errorString();
    for (qsizetype t = 0; t < a.tables.size(); ++t) {
        DwcArchive::Table &table = a.tables[t];
        const Attributes &at = attributes[t];
        // The splitting further down knows nothing of quotes, so an enclosing character must not
        // be declared. The rows are still cut after a mismatch is noted, which can bring further
        // problems in its wake.
        if (at.encoding != "UTF-8" || !at.enclosed.isEmpty() || at.fields.size() != 1 || at.lines != "\n")
            a.problems << at.location + ": delimiters this reader does not expect";
        if (!files.contains(at.location)) {
            a.problems << "missing file " + at.location;
            continue;
        }
        // A file that ends properly leaves one empty piece after its last line end: "a\nb\n"
        // splits into a, b and an empty string. That piece is dropped, since it would otherwise
        // count as a row; its absence means that the last line was cut off.
        QStringList lines = QString::fromUtf8(files.value(at.location)).split(at.lines);
        if (lines.last().isEmpty())
            lines.removeLast();
        else
            a.problems << at.location + ": no line end after the last row";
        // Header lines are skipped by starting at `ignore`, yet the row number in a message is i +
        // 1, the line as counted in the file itself.
        for (qsizetype i = at.ignore; i < lines.size(); ++i) {
            const QStringList cells = lines[i].split(at.fields);
            // If the last declared index is 9, a row needs at least 10 cells. The test for an
            // empty map comes first because lastKey() must not be called without keys.
            if (!table.terms.isEmpty() && cells.size() <= table.terms.lastKey())
                a.problems << at.location + QString(": row %1 too short").arg(i + 1);
            table.rows << cells;
        }
        if (table.idIndex < 0)
            a.problems << at.location + ": no id index";
    }
    // Ids: unique in the core, every extension row pointing at one; the extensions' own ids
    // (occurrenceID, measurementID) unique too.
    if (!a.tables.isEmpty()) {
        // The core's ids are gathered in full before any extension is looked at, because the
        // extension rows are checked against them.
        QSet<QString> ids;
        for (const QStringList &row : a.tables[0].rows) {
            const QString id = row.value(a.tables[0].idIndex);
            if (id.isEmpty() || ids.contains(id))
                a.problems << "core id empty or repeated: " + id;
            ids.insert(id);
        }
        for (qsizetype t = 1; t < a.tables.size(); ++t) {
            QSet<QString> own;
            // A measurements table holds both terms, since a measurement may point at an
            // occurrence. The larger index wins, so measurementID is the one checked as long as
            // its column stands to the right of occurrenceID. That matters because occurrenceID
            // repeats there and is blank for measurements of the event. With neither term the
            // result is -1 and nothing is checked.
            const int ownIndex = qMax(a.tables[t].index("occurrenceID") == a.tables[t].idIndex ? -1 : a.tables[t].index("occurrenceID"),
                                      a.tables[t].index("measurementID"));
            for (const QStringList &row : a.tables[t].rows) {
                if (!ids.contains(row.value(a.tables[t].idIndex)))
                    a.problems << "extension row without its core: " + row.value(a.tables[t].idIndex);
                const QString id = row.value(ownIndex);
                if (ownIndex >= 0 && (id.isEmpty() || own.contains(id)))
                    a.problems << "extension id empty or repeated: " + id;
                own.insert(id);
            }
        }
    }
    // The metadata, as GBIF's EML profile places it.
    QXmlStreamReader eml(files.value(metadata));
    // A stack of the elements now open. Joined with slashes it tells a dataset's own title from a
    // title elsewhere. `party` remembers whether the reader is inside a creator, the contact or
    // the metadata provider.
    QStringList path;
    QString party;
    while (!eml.atEnd()) {
        const auto token = eml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << eml.name().toString();
            const QString joined = path.join('/');
            if (joined.endsWith("dataset/creator") || joined.endsWith("dataset/contact")
                || joined.endsWith("dataset/metadataProvider"))
                party = path.last();
            // readElementText() also consumes the end tag, so the branch for end elements does not
            // see it and the name has to be taken off the stack by hand. Without that, every later
            // path would be wrong.
            if (joined.endsWith("dataset/title"))
                a.title = eml.readElementText(), path.removeLast();
            else if (joined.endsWith("intellectualRights/para/ulink"))
                a.licenceUrl = eml.attributes().value("url").toString();
            else if (joined.endsWith("intellectualRights/para/ulink/citetitle"))
                a.licenceTitle = eml.readElementText(), path.removeLast();
            else if (path.last() == "surName" && !party.isEmpty()) {
                const QString name = eml.readElementText();
                path.removeLast();
                // Creators are collected because a dataset can have several; for the contact and
                // the provider a later name replaces an earlier one.
                if (party == "creator")
                    a.creators << name;
                else if (party == "contact")
                    a.contact = name;
                else
                    a.metadataProvider = name;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The party ends only with its own element. Closing an inner one, such as the element
            // around surName, leaves it in force.
            if (path.last() == party)
                party.clear();
            path.removeLast();
        }
    }
    if (eml.hasError())
        a.problems << "eml.xml: " + eml.errorString();
    // The three addresses correspond to the choices cc0, cc-by and cc-by-nc that
    // darwinCoreLicence_data() passes on the command line.
    const QStringList licences = {"http://creativecommons.org/publicdomain/zero/1.0/legalcode",
                                  "http://creativecommons.org/licenses/by/4.0/legalcode",
                                  "http://creativecommons.org/licenses/by-nc/4.0/legalcode"};
    if (!licences.contains(a.licenceUrl) || a.licenceTitle.isEmpty())
        a.problems << "licence not one GBIF reads: " + a.licenceUrl;
    if (a.title.isEmpty() || a.creators.isEmpty() || a.contact.isEmpty() || a.metadataProvider.isEmpty())
        a.problems << "eml.xml lacks a title, creator, contact or metadata provider";
    return a;
}


// The fields of a description file's line, read by the comma-text rule apart from the program's
// reader: a quoted field up to its closing quote (doubled quotes inside), an unquoted one up to
// a blank or a comma; an empty field reads as a blank.
QStringList commaFields(const QString &line)
{
    // Traced on the line "a ""b""", ,c: the quoted part gives a "b", the next comma comes with
    // nothing before it and gives a single blank, and c ends the line, three fields in all. A
    // comma at the very end adds no field.
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        // Every character up to the space counts as blank, tabs and control characters included.
        while (i < n && line[i] <= u' ')
            ++i;
        if (i >= n)
            break;
        QString field;
        if (line[i] == u'"') {
            for (++i; i < n; ++i) {
                if (line[i] == u'"') {
                    // Two quotes in a row stand for one quote inside the field. The extra step
                    // skips the second, which would otherwise be taken for the closing quote. A
                    // field whose closing quote is missing runs to the end of the line.
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
        } else {
            while (i < n && line[i] > u' ' && line[i] != u',')
                field += line[i++];
        }
        fields << (field.isEmpty() ? QStringLiteral(" ") : field);
        while (i < n && line[i] <= u' ')
            ++i;
        // Just one comma is taken, so a second one right after it begins an empty field. Unquoted
        // words parted by blanks alone also become separate fields.
        if (i < n && line[i] == u',')
            ++i;
    }
    return fields;
}

QList<QStringList> descriptionLines(const QString &path)
{
    QList<QStringList> rows;
    // Lines keep their places, empty ones too, so an index into the result is the line's number in
    // the file from 0. woodyValuesByCaption() relies on that when it uses the index as the
    // description's row.
    const QString text = QStringDecoder("windows-1251").decode(fileBytes(path));
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        rows << commaFields(line);
    return rows;
}

} // namespace

class TestExchangeExport : public QObject
{
    Q_OBJECT
private slots:
    void geoJson();
    void cepReadBack();
    void cepCodesNeverMerge();
    void cepPair_data();
    void cepPair();
    void darwinCoreArchive();
    void darwinCoreLicence_data();
    void darwinCoreLicence();
    void darwinCoreIdentifiersSurviveRename();
    void darwinCoreEstimates();
    void identifiersKept();
    void repeatedIdentifiers_data();
    void repeatedIdentifiers();
    void woodyValuesByCaption_data();
    void woodyValuesByCaption();
    void errors_data();
    void errors();

private:
    // Shared by the tests that do not make a directory of their own, and removed with the object.
    // Both tests that use places.gbo write it themselves first, so either can be run alone.
    QTemporaryDir m_dir;
};

// Exports two files as one collection to standard output and checks it in layers: valid JSON, then
// the RFC's shape, then the values, the identifiers and finally the warnings on the error stream.
void TestExchangeExport::geoJson()
{
    const QString places = m_dir.filePath("places.gbo");
    QVERIFY(writePlaces(places));
    const CliRun r = runCli({"export", places, Sample, "--table", "geojson"});
    // runCli() reports a crash as -1, so comparing with 0 also catches a program that died after
    // writing its output.
    QCOMPARE(r.exitCode, 0);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &parseError);
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(rfc7946Problem(doc), QString());

    const QJsonArray features = doc.object().value("features").toArray();
    // Features follow the order of the files on the command line: 0 to 3 are the places and 4 is
    // the sample's first description.
    QCOMPARE(features.size(), 4 + 7); // every description, with a position or not
    const auto geometry = [&](int i) { return features[i].toObject().value("geometry"); };
    // 54°24'35" is 54 + 24/60 + 35/3600 = 54.4097222, and 40°22'50" is 40 + 22/60 + 50/3600 =
    // 40.3805556. The arrays are compared by value, so the export has to round to seven decimals.
    QCOMPARE(geometry(0).toObject().value("coordinates").toArray(), QJsonArray({40.3805556, 54.4097222}));
    // "-12,5" has a decimal comma, and 47°15' W is -(47 + 15/60) = -47.25. The blank coordinate
    // system does not keep this place from getting a position.
    QCOMPARE(geometry(1).toObject().value("coordinates").toArray(), QJsonArray({-47.25, -12.5}));
    QVERIFY(geometry(2).isNull());
    QVERIFY(geometry(3).isNull());

    const QJsonObject p = features[0].toObject().value("properties").toObject();
    QCOMPARE(p.value("file").toString(), QStringLiteral("places.gbo"));
    QCOMPARE(p.value("row").toInt(), 1);
    QCOMPARE(p.value("date").toString(), QStringLiteral("2013-09-15"));
    QCOMPARE(p.value("altitude").toDouble(), 120.5);
    QCOMPARE(p.value("altitude_text").toString(), QStringLiteral("120,5"));
    QCOMPARE(p.value("species_count").toInt(), 3);
    // A measurement is a number or null in every feature, as written beside it.
    for (const QJsonValue &f : features) {
        // Both the key and its "_text" partner must be there even when nothing was recorded, so a
        // receiving program sees the same fields in each feature.
        const QJsonObject props = f.toObject().value("properties").toObject();
        for (const char *field : {"altitude", "plot_area"}) {
            QVERIFY(props.value(field).isDouble() || props.value(field).isNull());
            QVERIFY(props.contains(QString::fromLatin1(field) + "_text"));
        }
    }
    const QJsonObject p2 = features[1].toObject().value("properties").toObject();
    QVERIFY(p2.value("altitude").isNull());
    QCOMPARE(p2.value("altitude_text").toString(), QStringLiteral("около 200 м"));
    QVERIFY(p2.value("plot_area").isNull());
    QCOMPARE(p2.value("plot_area_text").toString(), QStringLiteral("10 x 10"));
    QCOMPARE(features[2].toObject().value("properties").toObject().value("plot_area").toDouble(), 100.0);

    // Every feature's id is its description's identifier, the same as the tidy tables' "id",
    // unique, and the same under another file name.
    const CsvTable sites = readCsv(QString::fromUtf8(runCli({"export", places, "--table", "sites"}).out));
    // Gathered over both files, so the later size check also catches an identifier shared between
    // them. Only the first four are compared with the sites table, which was exported from the
    // places file alone.
    QSet<QString> ids;
    for (int i = 0; i < features.size(); ++i) {
        const QString id = features[i].toObject().value("id").toString();
        QCOMPARE(QUuid::fromString(id).isNull(), false);
        QCOMPARE(features[i].toObject().value("properties").toObject().value("id").toString(), id);
        ids.insert(id);
        if (i < 4)
            QCOMPARE(id, sites.cell(QString::number(i + 1), "id"));
    }
    QCOMPARE(ids.size(), features.size());
    const QString renamed = m_dir.filePath("другое имя.gbo");
    // QFile::copy() does not overwrite, so this name must not be in use in m_dir already.
    QVERIFY(QFile::copy(places, renamed));
    const QJsonArray again =
        QJsonDocument::fromJson(runCli({"export", renamed, "--table", "geojson"}).out).object().value("features").toArray();
    QCOMPARE(again.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(again[i].toObject().value("id"), features[i].toObject().value("id"));
    // writePlaces() leaves this field unfilled; it is still written, as null.
    QVERIFY(p.contains("formation") && p.value("formation").isNull());
    const QJsonObject s = features[4].toObject().value("properties").toObject();
    QCOMPARE(s.value("file").toString(), QStringLiteral("sample.gbo"));
    QCOMPARE(s.value("locality").toString(), QStringLiteral("Спасск-Рязанский, Пойма р. Оки"));

    // The unreadable cell and the other system are named, never guessed.
    QVERIFY2(r.err.contains("places.gbo, строка 3, ячейка \"Широта\" (столбец 13): \"где-то\""), qPrintable(r.err));
    QVERIFY(r.err.contains("places.gbo, строка 4, ячейка \"Система координат\" (столбец 16)"));
    QVERIFY(r.err.contains("sample.gbo, строка 6"));
}

void TestExchangeExport::cepReadBack()
{
    const QString out = m_dir.filePath("sample.cep");
    // A "+" has no number of its own, so --plus supplies 0.2. The matrix export below must be
    // given the same value, or the two could not be compared.
    const CliRun r = runCli({"export", Sample, "--table", "cep", "--out", out, "--plus", "0.2"});
    QCOMPARE(r.exitCode, 0);
    const Cep cep = readCep(fileBytes(out));
    QCOMPARE(cep.problem, QString());
    const CsvTable codes = readCsv(QString::fromUtf8(fileBytes(m_dir.filePath("sample.cep.codes.csv"))));
    QCOMPARE(codes.header, QStringList({"code", "species", "cep_file"}));
    QCOMPARE(codes.rows.size(), cep.species.size());
    QCOMPARE(codes.rows.value(0).value(2), QStringLiteral("sample.cep"));

    // Every cell of the matrix export, and nothing else, is in the CEP file.
    const CsvTable matrix = readCsv(QString::fromUtf8(runCli({"export", Sample, "--table", "matrix", "--plus", "0.2"}).out));
    QCOMPARE(cep.sites.size(), matrix.rows.size());
    int nonZero = 0;
    for (qsizetype i = 0; i < matrix.rows.size(); ++i) {
        QCOMPARE(cep.sites[i], "R" + matrix.rows[i][0]);
        QCOMPARE(matrix.header[1], QStringLiteral("id"));
        for (qsizetype j = 2; j < matrix.header.size(); ++j) {
            const double v = matrix.rows[i][j].toDouble();
            // The CEP file leaves out absent species, so a zero in the matrix has nothing to be
            // compared with. The non-zero cells are counted instead.
            if (v == 0)
                continue;
            ++nonZero;
            // A matrix heading is the full species name, and the code list translates it. The
            // position found there must also be the species' position in the CEP name block, which
            // the next comparison checks.
            qsizetype sp = -1;
            for (qsizetype k = 0; k < codes.rows.size(); ++k)
                if (codes.rows[k].value(1) == matrix.header[j])
                    sp = k;
            QVERIFY2(sp >= 0, qPrintable(matrix.header[j]));
            QCOMPARE(cep.species[sp], codes.rows[sp][0]);
            QCOMPARE(cep.cells.value({int(i + 1), int(sp + 1)}), v);
        }
    }
    // The loop has shown that no matrix value is missing from the CEP file; equal counts show that
    // the CEP file holds nothing more.
    QCOMPARE(cep.cells.size(), nonZero);
    QVERIFY(cep.cells.values().contains(0.2)); // "+" as --plus says
}

// The names are picked to collide. Four letters of each word turn the first three into "Careacut",
// "Carex" stands beside "Carex sp.", one name has no Latin letters, and both Poa names begin
// alike. Every one of the eight needs a code of its own.
void TestExchangeExport::cepCodesNeverMerge()
{
    const QString gboPath = m_dir.filePath("carex.gbo");
    const QStringList names{"Carex acuta", "Carex acutiformis", "Carex acutissima", "Carex", "Carex sp.",
                            "Осока острая", "Poa annua", "Poa annua subsp. supina"};
    QVERIFY(writeDescriptions(gboPath, 1, [&](DescriptionTable &gbo) {
        for (int s = 0; s < names.size(); ++s) {
            gbo.setCell(record::speciesNameColumn(s), 1, names[s]);
            // The covers run from 1 to 8, one for each species, so a cover read back tells which
            // species it was written for.
            gbo.setCell(record::speciesCoverColumn(s), 1, QString::number(s + 1));
        }
    }));
    const QString out = m_dir.filePath("carex.cep");
    QCOMPARE(runCli({"export", gboPath, "--table", "cep", "--out", out}).exitCode, 0);
    const Cep cep = readCep(fileBytes(out));
    QCOMPARE(cep.problem, QString());
    QCOMPARE(cep.species.size(), names.size());
    QSet<QString> distinct;
    for (const QString &code : cep.species) {
        QVERIFY2(code.size() <= 8 && QRegularExpression("^[A-Za-z0-9]+$").match(code).hasMatch(), qPrintable(code));
        // Codes are compared in lower case, so two that differ only in capitals count as the same.
        distinct.insert(code.toLower());
    }
    QCOMPARE(distinct.size(), names.size());
    QVERIFY(cep.species.contains("Careacut"));
    QVERIFY(cep.species.contains("Poaannu"));
    // Each species keeps its own cover.
    const CsvTable codes = readCsv(QString::fromUtf8(fileBytes(m_dir.filePath("carex.cep.codes.csv"))));
    for (const QStringList &row : codes.rows) {
        const int sp = int(cep.species.indexOf(row[0])) + 1;
        // For example, Poa annua stands at index 6 of the names, so its cell must hold 7. Had two
        // species merged or changed places, a cover would be wrong or missing.
        QCOMPARE(cep.cells.value({1, sp}), double(names.indexOf(row[1]) + 1));
    }
}

// The CEP file and its code list: both or neither, never over a file a CEP export did not write,
// and never over the tidy species table a user would call "X.species.csv".
void TestExchangeExport::cepPair_data()
{
    QTest::addColumn<QString>("before");   // what stands at the code list's place: "", "ours", "theirs", "folder"
    QTest::addColumn<bool>("cepIsFolder"); // the .cep's place is a folder: it cannot be written
    QTest::addColumn<int>("exitCode");
    QTest::newRow("free places") << "" << false << 0;
    QTest::newRow("a code list a CEP export wrote") << "ours" << false << 0;
    QTest::newRow("another file under the code list's name") << "theirs" << false << 1;
    QTest::newRow("a folder under the code list's name") << "folder" << false << 1;
    QTest::newRow("the .cep cannot be written") << "" << true << 1;
    // The hardest case: a code list that may be replaced, but a .cep that fails. The old list has
    // to be back in place, byte for byte, afterwards.
    QTest::newRow("the .cep cannot be written, old code list") << "ours" << true << 1;
}

void TestExchangeExport::cepPair()
{
    QFETCH(QString, before);
    QFETCH(bool, cepIsFolder);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString cep = dir.filePath("X.cep");
    const QString codes = dir.filePath("X.cep.codes.csv");
    // This table stands in the folder in every case and is compared at the end whether the export
    // succeeds or not.
    const QString tidy = dir.filePath("X.species.csv");
    const QByteArray userTable = "row,id,grid\n1,a,species\n";
    QVERIFY(writeBytes(tidy, userTable));
    const QByteArray oldCodes = "code,species,cep_file\nOld,Old one,X.cep\n";
    if (before == "ours")
        QVERIFY(writeBytes(codes, oldCodes));
    else if (before == "theirs")
        QVERIFY(writeBytes(codes, "моя таблица\n"));
    else if (before == "folder")
        QVERIFY(QDir(dir.path()).mkdir("X.cep.codes.csv"));
    // A folder at the .cep's path makes writing a file there fail without any need to change
    // permissions.
    if (cepIsFolder)
        QVERIFY(QDir(dir.path()).mkdir("X.cep"));
    // A missing list and a folder both read as empty bytes, so this comparison alone cannot tell
    // them apart. The isDir() check and the count of entries below do.
    const QByteArray codesBefore = fileBytes(codes);

    const CliRun r = runCli({"export", Sample, "--table", "cep", "--out", cep});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(fileBytes(tidy), userTable);
    if (exitCode == 0) {
        QVERIFY(readCep(fileBytes(cep)).problem.isEmpty());
        const CsvTable list = readCsv(QString::fromUtf8(fileBytes(codes)));
        QCOMPARE(list.header, QStringList({"code", "species", "cep_file"}));
        QCOMPARE(list.rows.size(), readCep(fileBytes(cep)).species.size());
        return;
    }
    QVERIFY2(r.err.contains("X.cep"), qPrintable(r.err));
    // Neither file: the code list's place as it was, no .cep file.
    QCOMPARE(fileBytes(codes), codesBefore);
    QCOMPARE(QFileInfo(codes).isDir(), before == "folder");
    QVERIFY(!QFileInfo(cep).isFile());
    // The tidy table counts 1, whatever stood at the code list's place 1, and the folder blocking
    // the .cep 1. With an old code list and a blocked .cep that makes 3; a leftover temporary file
    // would raise the number.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(),
             1 + (before.isEmpty() ? 0 : 1) + (cepIsFolder ? 1 : 0));
}

// Darwin Core text guide: meta.xml's indexes fit the files' columns, the core's ids are unique
// and every extension row points at one; the required terms are there.
void TestExchangeExport::darwinCoreArchive()
{
    const QString places = m_dir.filePath("places.gbo");
    QVERIFY(writePlaces(places));
    const QString zipPath = m_dir.filePath("dwca.zip");
    const CliRun r = runCli({"export", Sample, places, "--dwca", zipPath});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A missing contact is only a warning, and the export still succeeds; the end of this test
    // shows that the first creator stands in for it.
    QVERIFY(r.err.contains("eml.xml: контактное лицо не задано"));

    const DwcArchive a = readDwcArchive(zipPath);
    QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
    QCOMPARE(a.tables.size(), 3);
    QCOMPARE(a.tables[0].rowType, QStringLiteral("http://rs.tdwg.org/dwc/terms/Event"));
    QCOMPARE(a.tables[1].rowType, QStringLiteral("http://rs.tdwg.org/dwc/terms/Occurrence"));
    // Named by position, which holds because meta.xml lists events, occurrences and measurements
    // in that order.
    const DwcArchive::Table &events = a.tables[0], &occurrences = a.tables[1], &measurements = a.tables[2];
    for (const char *term : {"eventID", "eventDate", "decimalLatitude", "decimalLongitude", "geodeticDatum",
                             "verbatimCoordinates", "sampleSizeValue", "sampleSizeUnit", "samplingProtocol",
                             "countryCode"})
        QVERIFY2(events.has(term), term);
    for (const char *term : {"occurrenceID", "basisOfRecord", "scientificName", "occurrenceStatus", "kingdom",
                             "organismQuantity", "organismQuantityType"})
        QVERIFY2(occurrences.has(term), term);
    for (const char *term : {"measurementID", "measurementType", "measurementValue", "measurementUnit"})
        QVERIFY2(measurements.has(term), term);
    QCOMPARE(events.rows.size(), 7 + 4);

    // eventID is urn:uuid: and the description's identifier, the tidy tables' "id".
    const testsupport::CsvTable sites = readCsv(QString::fromUtf8(runCli({"export", places, "--table", "sites"}).out));
    // The sites table gives the identifiers, so the expected ids do not rest on the archive being
    // tested.
    const QString place1 = "urn:uuid:" + sites.cell("1", "id");
    QVERIFY(!QUuid::fromString(sites.cell("1", "id")).isNull());
    QVERIFY(events.row("eventID", place1).size() > 0);
    QCOMPARE(events.value(place1, "decimalLatitude"), QStringLiteral("54.4097222"));
    QCOMPARE(events.value(place1, "eventDate"), QStringLiteral("2013-09-15"));
    QCOMPARE(events.value(place1, "minimumElevationInMeters"), QStringLiteral("120.5"));
    const QString place2 = "urn:uuid:" + sites.cell("2", "id"), place4 = "urn:uuid:" + sites.cell("4", "id");
    QCOMPARE(events.value(place2, "decimalLongitude"), QStringLiteral("-47.25"));
    // The position is exported although its system was left blank, and the datum column says
    // openly that none was recorded. The fourth place names another system, so it gets no decimal
    // position, only its text and the system's name.
    QCOMPARE(events.value(place2, "geodeticDatum"), QStringLiteral("not recorded"));
    QCOMPARE(events.value(place4, "decimalLatitude"), QString());
    QCOMPARE(events.value(place4, "verbatimCoordinates"), QStringLiteral("54°01'37\", 37°29'05\""));
    QCOMPARE(events.value(place4, "verbatimSRS"), QStringLiteral("СК-42"));

    // Occurrences: "urn:uuid:…:SLOT", covers as percentage cover, the marks as written.
    const auto occurrence = [&](const QString &id, const char *term) { return occurrences.value(id, term, "occurrenceID"); };
    // Occurrences need the key given by name, because their id column holds the event's id, which
    // all species of one description share.
    QCOMPARE(occurrence(place1 + ":1", "organismQuantity"), QStringLiteral("+"));
    QVERIFY(occurrence(place1 + ":1", "occurrenceRemarks").contains("+"));
    QCOMPARE(occurrence(place1 + ":2", "organismQuantity"), QStringLiteral("Ед."));
    QVERIFY(occurrence(place1 + ":2", "occurrenceRemarks").contains("solitary"));
    QCOMPARE(occurrence(place1 + ":3", "organismQuantity"), QStringLiteral("0.5"));
    QCOMPARE(occurrence(place1 + ":3", "organismQuantityType"), QStringLiteral("percentage cover"));
    QCOMPARE(occurrence(place1 + ":3", "kingdom"), QStringLiteral("Plantae"));
    QCOMPARE(occurrence(place1 + ":3", "basisOfRecord"), QStringLiteral("HumanObservation"));

    // The sample's tree layer 2 (description 5): Picea abies, its values under their names and
    // units, as the file holds them (height 12 m, diameter 14 cm, age 50 years).
    const testsupport::CsvTable sample = readCsv(QString::fromUtf8(runCli({"export", Sample, "--table", "sites"}).out));
    // The suffix names the layer and then the row within it, so tree2-1 is the first row of tree
    // layer 2.
    const QString spruce = "urn:uuid:" + sample.cell("5", "id") + ":tree2-1";
    QCOMPARE(occurrence(spruce, "scientificName"), QStringLiteral("Picea abies"));
    QCOMPARE(occurrence(spruce, "occurrenceRemarks"), QStringLiteral("tree layer 2"));
    QCOMPARE(events.value("urn:uuid:" + sample.cell("5", "id"), "countryCode"), QStringLiteral("RU"));
    const QList<std::tuple<QString, QString, QString>> woody = {{"height_m", "12", "m"},
                                                                 {"diameter_cm", "14", "cm"},
                                                                 {"age_years", "50", "years"},
                                                                 {"closure", "0.2", ""},
                                                                 {"stems", "15", ""}};
    for (const auto &[key, value, unit] : woody) {
        // A measurement's id extends the id of what it describes, here the occurrence's id
        // followed by the name of the value.
        const QString id = spruce + ":" + key;
        QCOMPARE(measurements.value(id, "measurementValue", "measurementID"), value);
        QCOMPARE(measurements.value(id, "measurementUnit", "measurementID"), unit);
        QCOMPARE(measurements.value(id, "occurrenceID", "measurementID"), spruce);
    }
    // A blank cell produces no measurement at all, not one with an empty value.
    QVERIFY(measurements.row("measurementID", spruce + ":site_class").isEmpty()); // layer 2 has none
    // Layer heights with their unit, the species' own measurements.
    const QString forest = "urn:uuid:" + sample.cell("5", "id");
    QCOMPARE(measurements.value(forest + ":layer1-height_m", "measurementValue", "measurementID"), QStringLiteral("24"));
    QCOMPARE(measurements.value(forest + ":layer1-height_m", "measurementUnit", "measurementID"), QStringLiteral("m"));
    QCOMPARE(measurements.value(place1 + ":2:height", "measurementValue", "measurementID"), QStringLiteral("12.5"));
    QCOMPARE(measurements.value(place1 + ":2:layer", "measurementRemarks", "measurementID"),
             QStringLiteral("Травяно-кустарничковый"));
    QCOMPARE(measurements.value(place1 + ":slope", "occurrenceID", "measurementID"), QString());

    // eml.xml: the licence as GBIF reads it, one creator per author, the contact.
    QCOMPARE(a.licenceUrl, QStringLiteral("http://creativecommons.org/licenses/by/4.0/legalcode"));
    QCOMPARE(a.licenceTitle, QStringLiteral("Creative Commons Attribution (CC-BY) 4.0"));
    // The set holds each author of the sample once, with blanks left out. Comparing sizes as well
    // shows that the creators list repeats nobody, which comparing sets alone would hide.
    QSet<QString> authors;
    for (const QStringList &row : sample.rows)
        if (!sample.cell(row[0], "Автор").isEmpty())
            authors.insert(sample.cell(row[0], "Автор"));
    QCOMPARE(QSet<QString>(a.creators.cbegin(), a.creators.cend()), authors);
    QCOMPARE(a.creators.size(), authors.size());
    QCOMPARE(a.contact, a.creators.first());
}

void TestExchangeExport::darwinCoreLicence_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("url");
    QTest::newRow("cc0") << QStringList{"--licence", "cc0"} << 0
                         << "http://creativecommons.org/publicdomain/zero/1.0/legalcode";
    QTest::newRow("cc-by") << QStringList{"--licence", "cc-by"} << 0
                           << "http://creativecommons.org/licenses/by/4.0/legalcode";
    QTest::newRow("cc-by-nc") << QStringList{"--licence", "cc-by-nc"} << 0
                              << "http://creativecommons.org/licenses/by-nc/4.0/legalcode";
    // Only the three short names are accepted. Refusals end with 2, the code that errors_data()
    // also expects for wrong arguments.
    QTest::newRow("free text refused") << QStringList{"--licence", "CC0 1.0"} << 2 << "";
    QTest::newRow("empty refused") << QStringList{"--licence", ""} << 2 << "";
}

void TestExchangeExport::darwinCoreLicence()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, url);
    QTemporaryDir dir;
    const QString zipPath = dir.filePath("dwca.zip");
    // Title and creator are given, so nothing in the metadata is left to warn about, and any
    // mention of eml.xml in the messages is a failure. The creator also serves as contact and
    // metadata provider.
    const CliRun r = runCli(QStringList{"export", Sample, "--dwca", zipPath, "--title", "Луга", "--creator",
                                        "Иванова А. Б."} + args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(r.err.contains("cc0, cc-by или cc-by-nc"), qPrintable(r.err));
        QVERIFY(!QFile::exists(zipPath));
        return;
    }
    QVERIFY2(!r.err.contains("eml.xml"), qPrintable(r.err));
    const DwcArchive a = readDwcArchive(zipPath);
    QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
    QCOMPARE(a.licenceUrl, url);
    QCOMPARE(a.title, QStringLiteral("Луга"));
    QCOMPARE(a.contact, QStringLiteral("Иванова А. Б."));
    QCOMPARE(a.metadataProvider, QStringLiteral("Иванова А. Б."));
}

// The eventIDs come from the descriptions, not from the file names: a renamed copy gives the
// same ones, and two copies in one archive never share one.
void TestExchangeExport::darwinCoreIdentifiersSurviveRename()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("луг.gbo"), renamed = dir.filePath("луг\t.gbo");
    QVERIFY(QFile::copy(Sample, first) && QFile::copy(Sample, renamed));
    // Each call writes to the same archive name, so the previous one is removed first; otherwise a
    // failed export could be mistaken for a success by reading the older file. The run is returned
    // with the ids so that its messages can be checked.
    const auto eventIds = [&](const QStringList &files) {
        const QString zipPath = dir.filePath("a.zip");
        QFile::remove(zipPath);
        const CliRun r = runCli(QStringList{"export"} + files + QStringList{"--dwca", zipPath});
        const DwcArchive a = readDwcArchive(zipPath);
        return std::make_pair(r, a.tables.isEmpty() ? QStringList() : a.tables[0].column("eventID"));
    };
    const auto [one, ids] = eventIds({first});
    const auto [other, sameIds] = eventIds({renamed});
    QCOMPARE(ids.size(), 7);
    QCOMPARE(sameIds, ids);
    const auto [both, bothIds] = eventIds({first, renamed});
    QCOMPARE(both.exitCode, 0);
    QCOMPARE(bothIds.mid(0, 7), ids);
    QCOMPARE(QSet<QString>(bothIds.cbegin(), bothIds.cend()).size(), 14);
    // Index 7 is the first row of the second file. Its identifier is already taken by the first
    // file's row 1, so its own row number, 1, is added. The same happens to all seven rows, which
    // accounts for the seven messages.
    QCOMPARE(bothIds[7], ids[0] + "-1"); // the copy's row appended
    QCOMPARE(both.err.count("уже есть у описания"), 7);
}

// With --library, the five midpoints of each description as event measurements, naming the
// library and the method, and what they rest on.
void TestExchangeExport::darwinCoreEstimates()
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath("a.zip");
    const CliRun r = runCli({"export", Sample, "--dwca", zipPath, "--library", SHIPPED_DATA_DIR "/ScaleRAM.vlb",
                             "--method", "median"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const DwcArchive a = readDwcArchive(zipPath);
    QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
    const DwcArchive::Table &m = a.tables[2];
    // The expected midpoints come from the analyse command, run with the same library and method
    // as the export.
    const testsupport::CsvTable analysis = readCsv(QString::fromUtf8(
        runCli({"analyse", Sample, "--library", SHIPPED_DATA_DIR "/ScaleRAM.vlb", "--method", "median", "--csv"}).out));
    const testsupport::CsvTable sites = readCsv(QString::fromUtf8(runCli({"export", Sample, "--table", "sites"}).out));
    int found = 0;
    for (const QStringList &row : analysis.rows) {
        const QString event = "urn:uuid:" + sites.cell(row[0], "id");
        for (const char *scale : {"moisture", "richness", "variability", "digression", "alluviality"}) {
            const QString id = event + ":scale-" + scale;
            const QString mid = analysis.cell(row[0], QString::fromLatin1(scale) + "_mid");
            // A scale without a midpoint must leave no measurement behind, so the absence of the
            // row is tested before moving on.
            if (mid.isEmpty()) {
                QVERIFY(m.row("measurementID", id).isEmpty());
                continue;
            }
            ++found;
            QCOMPARE(m.value(id, "measurementValue", "measurementID").toDouble(), mid.toDouble());
            QCOMPARE(m.value(id, "occurrenceID", "measurementID"), QString());
            QVERIFY(m.value(id, "measurementMethod", "measurementID").contains("ScaleRAM.vlb"));
            QVERIFY(m.value(id, "measurementMethod", "measurementID").contains("median"));
            // The remark has to begin with how many species were scored out of how many in the
            // description, both taken from the analysis table.
            QVERIFY(m.value(id, "measurementRemarks", "measurementID")
                        .startsWith(analysis.cell(row[0], QStringLiteral("n_scored_") + scale) + " of "
                                    + analysis.cell(row[0], "n_species") + " species"));
        }
    }
    // Without this, an analysis with no midpoints at all would pass, since every scale would take
    // the branch above.
    QVERIFY(found >= 5);
}

// A description's identifier stays through every way a file travels: another name, resave,
// a collection and back, and a change by validation.
void TestExchangeExport::identifiersKept()
{
    QTemporaryDir dir;
    // Pairs each row number with its identifier in one string, so a comparison also notices
    // identifiers that changed rows.
    const auto ids = [](const QString &file) {
        const testsupport::CsvTable t = readCsv(QString::fromUtf8(runCli({"export", file, "--table", "sites"}).out));
        QStringList out;
        for (const QStringList &row : t.rows)
            out << row.value(0) + ' ' + row.value(1);
        return out;
    };
    const QStringList original = ids(Sample);
    QCOMPARE(original.size(), 7);
    const QString renamed = dir.filePath("другое имя.gbo");
    QVERIFY(QFile::copy(Sample, renamed));
    QCOMPARE(ids(renamed), original);

    const QString resaved = dir.filePath("resaved.gbo");
    QCOMPARE(runCli({"resave", Sample, resaved}).exitCode, 0);
    QCOMPARE(ids(resaved), original);

    const QString collection = dir.filePath("c.sqlite"), back = dir.filePath("back.gbo");
    QCOMPARE(runCli({"collection", "import", collection, renamed}).exitCode, 0);
    const CliRun exported = runCli({"collection", "export", collection, "--out", back});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QStringList fromCollection = ids(back);
    QStringList idsOnly, originalIds;
    // The way back from a collection need not keep the row order, so the number before the blank
    // is cut off and the sorted identifiers are compared.
    for (const QString &line : fromCollection)
        idsOnly << line.section(' ', 1);
    for (const QString &line : original)
        originalIds << line.section(' ', 1);
    idsOnly.sort();
    originalIds.sort();
    QCOMPARE(idsOnly, originalIds);

    // Validation changes row 1's line; it keeps the identifier it had.
    const QString list = dir.filePath("SpeciesValid.vlb"), validated = dir.filePath("validated.gbo");
    // The list's one name is spelt with a z at the end so that validation has a name to put into
    // the file. The two checks after the run make sure that a change really happened; otherwise
    // the comparison of identifiers would prove nothing.
    QVERIFY(writeBytes(list, "Список\r\nAlopecurus pratensiz\r\n"));
    const CliRun v = runCli({"validate", renamed, "--list", list, "--out", validated});
    QVERIFY2(v.exitCode == 0 && v.out.contains("Alopecurus pratensiz"), qPrintable(v.err));
    QVERIFY(fileBytes(validated) != fileBytes(renamed));
    QCOMPARE(ids(validated), original);
    // A changed line now carries it in column 52, so later changes keep it too; an unchanged
    // one stays as it was.
    DescriptionTable gbo, before;
    QString error;
    QVERIFY(gbo.readFile(validated, nullptr, &error) && before.readFile(renamed, nullptr, &error));
    int stamped = 0;
    for (int r = 1; r <= 7; ++r) {
        // Compares the raw bytes of the two lines, so any difference counts as a change, including
        // the identifier cell itself.
        const bool changed = gbo.lineBytes(r, record::ColumnCount, true) != before.lineBytes(r, record::ColumnCount, true);
        const QString cell = gbo.cell(record::IdentifierColumn, r).trimmed();
        QCOMPARE(cell, changed ? original[r - 1].section(' ', 1) : QString());
        stamped += changed;
    }
    // Both kinds of line must occur, or one half of the rule above would go untested.
    QVERIFY(stamped > 0 && stamped < 7);
}

// Every value of every woody layer row of the sample, read from the file apart from the
// program, under the column its caption on the panel names ("Interface.vlb": the grids show
// windows of lines 56 to 73, shifted by 8, 1 and 1), in the species table and the archive.
void TestExchangeExport::woodyValuesByCaption_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("base");         // the record column of the grid's row 1, column 0
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstCaption"); // the line of "Interface.vlb" (from 1) over column 0
    // A grid row takes 8 record columns, the species name and seven values. Five rows make 40,
    // which leads from 960 to 1000, 1040 and 1080.
    QTest::newRow("tree layer 1") << "tree1" << 960 << 5 << 56;
    QTest::newRow("tree layer 2") << "tree2" << 1000 << 5 << 64;
    QTest::newRow("tree layer 3") << "tree3" << 1040 << 5 << 65;
    QTest::newRow("shrub layer") << "shrub" << 1080 << 10 << 66;
}

void TestExchangeExport::woodyValuesByCaption()
{
    QFETCH(QString, grid);
    QFETCH(int, base);
    QFETCH(int, rows);
    QFETCH(int, firstCaption);
    // Maps a caption on the panel to its export column. Every caption that stands over a value
    // column needs an entry here, or the check for an empty column name fails and prints it.
    const QHash<QString, QString> columnOfCaption = {
        {"Высота, м", "height_m"},   {"Диаметр, см", "diameter_cm"}, {"Возраст, лет", "age_years"},
        {"Сомкнутость", "closure"},  {"Число стволов", "stems"},     {"Класс бонитета", "site_class"},
        {"Жизненное состояние", "vitality"}, {"III ярус древостоя: порода", "tree3_species"},
        {"Подлесок и подрост: вид", "shrub_species"}};
    const QStringList captions =
        QString(QStringDecoder("windows-1251").decode(fileBytes(SHIPPED_DATA_DIR "/Interface.vlb"))).split(QStringLiteral("\r\n"));
    const QList<QStringList> lines = descriptionLines(Sample);
    const testsupport::CsvTable species = readCsv(QString::fromUtf8(runCli({"export", Sample, "--table", "species"}).out));
    int checked = 0;
    for (qsizetype d = 1; d < lines.size(); ++d) {
        // Lines without the marker, such as an empty one after the last line end, are not
        // descriptions. They are skipped, not removed, so d remains the row number.
        if (lines[d].value(0) != QStringLiteral("Мирвела//Verdanta 1.1"))
            continue;
        for (int n = 1; n <= rows; ++n) {
            // In the shrub layer, row 10 starts at 1080 + 72 = 1152. Its seventh value would fall
            // on 1159, which the loop over c leaves out, so that row has six values.
            const int first = base + 8 * (n - 1);
            const QString name = lines[d].value(first).trimmed();
            if (name.isEmpty())
                continue;
            QStringList row;
            // A row of the species table is found by description, layer and number within the
            // layer. If none matches, `row` stays empty and the comparison of names fails.
            for (const QStringList &r : species.rows)
                if (r.value(0) == QString::number(d) && r.value(2) == grid && r.value(3) == QString::number(n))
                    row = r;
            QCOMPARE(row.value(4), name);
            for (int c = 1; c <= 7 && first + c < 1159; ++c) {
                const QString caption = captions.value(firstCaption - 1 + c);
                const QString column = columnOfCaption.value(caption);
                QVERIFY2(!column.isEmpty(), qPrintable(caption));
                const QString cell = lines[d].value(first + c).trimmed();
                QString expected = cell;
                expected.replace(u',', u'.');
                // Blank cells are compared too, so a value that slipped into a neighbouring column
                // fails twice, where it is missing and where it turns up.
                QCOMPARE(row.value(species.header.indexOf(column)), expected);
                checked += !cell.isEmpty();
            }
        }
    }
    // The sample has no third tree layer.
    QVERIFY(grid == "tree3" || checked > 5);
}

// Two descriptions with one identifier (a copied line, a copied column 52): every export tells
// it, and the later one gets its row appended, never a silent duplicate.
void TestExchangeExport::repeatedIdentifiers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("sites") << QStringList{"--table", "sites"};
    QTest::newRow("species") << QStringList{"--table", "species"};
    QTest::newRow("matrix") << QStringList{"--table", "matrix"};
    QTest::newRow("geojson") << QStringList{"--table", "geojson"};
    // The archive's path is missing here because the test's directory does not exist yet;
    // repeatedIdentifiers() adds it.
    QTest::newRow("dwca") << QStringList{"--dwca"};
}

void TestExchangeExport::repeatedIdentifiers()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString path = dir.filePath("copies.gbo");
    const QString stored = QStringLiteral("0b1e8f4a-6c2d-4d8e-9f3a-1b2c3d4e5f60");
    QVERIFY(writeDescriptions(path, 4, [&](DescriptionTable &gbo) {
        for (int r = 1; r <= 4; ++r) {
            // Rows 1 and 2 are identical, the same species with cover 5, and store no identifier.
            // Rows 3 and 4 differ in cover, 3 and 4, so only the stored identifier set below makes
            // them clash.
            gbo.setCell(record::speciesNameColumn(0), r, r <= 2 ? QStringLiteral("Carex acuta") : QStringLiteral("Poa annua"));
            gbo.setCell(record::speciesCoverColumn(0), r, QString::number(r <= 2 ? 5 : r));
        }
        // Rows 3 and 4 differ but carry one stored identifier.
        gbo.setCell(record::IdentifierColumn, 3, stored);
        gbo.setCell(record::IdentifierColumn, 4, stored);
    }));
    if (args == QStringList{"--dwca"})
        args << dir.filePath("a.zip");
    const CliRun r = runCli(QStringList{"export", path} + args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // One message for row 2 and one for row 4; the first holder of an identifier is not mentioned.
    QCOMPARE(r.err.count("уже есть у описания"), 2);
    QStringList ids;
    if (args.first() == "--dwca") {
        // Cuts off "urn:uuid:", nine characters, so that the ids compare with those of the other
        // exports.
        for (const QString &id : readDwcArchive(args.last()).tables.value(0).column("eventID"))
            ids << id.mid(9);
    } else if (args.last() == "geojson") {
        for (const QJsonValue &f : QJsonDocument::fromJson(r.out).object().value("features").toArray())
            ids << f.toObject().value("id").toString();
    } else {
        const testsupport::CsvTable t = readCsv(QString::fromUtf8(r.out));
        for (const QStringList &row : t.rows)
            if (ids.isEmpty() || ids.last() != row.value(1))
                ids << row.value(1);
    }
    QCOMPARE(ids.size(), 4);
    QCOMPARE(ids[1], ids[0] + "-2");
    // With nothing stored, the identifier is a name-based UUID (version 5, SHA-1), which is why
    // two identical lines arrive at the same one. A random UUID would fail here.
    QCOMPARE(QUuid::fromString(ids[0]).version(), QUuid::Sha1);
    QCOMPARE(ids[2], stored);
    QCOMPARE(ids[3], stored + "-4");
}

void TestExchangeExport::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Code 2 is for arguments that make no sense together or are not accepted, found before any
    // output is written; code 1 is for a file that cannot be read. The message column holds a
    // fragment that must appear on the error stream.
    QTest::newRow("cep without --out") << QStringList{Sample, "--table", "cep"} << 2 << "--out";
    QTest::newRow("cep of two files") << QStringList{Sample, Sample, "--table", "cep", "--out", "x.cep"} << 2 << "один файл";
    QTest::newRow("dwca and table") << QStringList{Sample, "--table", "geojson", "--dwca", "x.zip"} << 2 << "либо";
    QTest::newRow("dwca with an unknown licence") << QStringList{Sample, "--dwca", "x.zip", "--licence", "GPL"} << 2
                                                  << "GPL";
    QTest::newRow("output is the input") << QStringList{Sample, "--table", "geojson", "--out", Sample} << 2 << "входной";
    QTest::newRow("missing file") << QStringList{"nothing.gbo", "--table", "geojson"} << 1 << "nothing.gbo";
    QTest::newRow("second file missing: no cut-off collection")
        << QStringList{Sample, "nothing.gbo", "--table", "geojson", "--out", "x.geojson"} << 1 << "nothing.gbo";
    QTest::newRow("second file missing: no archive") << QStringList{Sample, "nothing.gbo", "--dwca", "x.zip"} << 1
                                                     << "nothing.gbo";
    QTest::newRow("unknown option") << QStringList{Sample, "--dwca", "x.zip", "--colour", "red"} << 2 << "--colour";
}

void TestExchangeExport::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun r = runCli(QStringList{"export"} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The relative names land in the test's working directory, which the started program inherits.
    // All three are looked for after every case, so a partial output left by one case also fails
    // the ones after it.
    QVERIFY(!QFile::exists("x.zip") && !QFile::exists("x.cep") && !QFile::exists("x.geojson"));
}

// The test needs an application object for QProcess but no window system, so it also runs without
// a display. The moc file is included because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestExchangeExport)
#include "tst_exchangeexport.moc"
