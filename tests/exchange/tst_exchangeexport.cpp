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
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testsupport;

namespace {

const QString Sample = QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo");

// Four places: degrees-minutes-seconds in WGS-84, decimal south-west with a blank system, an
// unreadable latitude, and a system other than WGS-84.
bool writePlaces(const QString &path)
{
    return writeDescriptions(path, 4, [](DescriptionTable &gbo) {
        const QStringList lat{"54°24'35\"", "-12,5", "где-то", "54°01'37\""};
        const QStringList lon{"40°22'50\"", "47°15' W", "37,1", "37°29'05\""};
        const QStringList sys{"WGS-84", " ", "WGS-84", "СК-42"};
        for (int r = 1; r <= 4; ++r) {
            gbo.setCell(13, r, lat[r - 1]);
            gbo.setCell(14, r, lon[r - 1]);
            gbo.setCell(16, r, sys[r - 1]);
            gbo.setCell(record::DateColumn, r, QStringLiteral("15 Сентябрь 2013\t"));
            gbo.setCell(15, r, QStringLiteral("120,5"));
            gbo.setCell(record::speciesNameColumn(0), r, QStringLiteral("Carex acuta"));
            gbo.setCell(record::speciesCoverColumn(0), r, QStringLiteral("+"));
        }
        gbo.setCell(record::speciesNameColumn(1), 1, QStringLiteral("Poa annua"));
        gbo.setCell(record::speciesCoverColumn(1), 1, QStringLiteral("Ед."));
        gbo.setCell(record::speciesLayerColumn(1), 1, QStringLiteral("1"));
        gbo.setCell(record::layerNameColumn(1), 1, QStringLiteral("Травяно-кустарничковый"));
        gbo.setCell(record::speciesHeightColumn(1), 1, QStringLiteral("12,5"));
        gbo.setCell(record::speciesNameColumn(2), 1, QStringLiteral("Carex acutiformis"));
        gbo.setCell(record::speciesCoverColumn(2), 1, QStringLiteral("0,5"));
        gbo.setCell(20, 1, QStringLiteral("5"));
        gbo.setCell(15, 2, QStringLiteral("около 200 м"));
        gbo.setCell(17, 2, QStringLiteral("10 x 10"));
        gbo.setCell(17, 3, QStringLiteral("100"));
    });
}

// RFC 7946: a FeatureCollection of Features, each with a geometry that is null or a Point of
// [longitude, latitude] within range, and an object of properties. Empty when the text complies.
QString rfc7946Problem(const QJsonDocument &doc)
{
    if (!doc.isObject() || doc.object().value("type") != "FeatureCollection")
        return "not a FeatureCollection";
    for (const QJsonValue &f : doc.object().value("features").toArray()) {
        const QJsonObject feature = f.toObject();
        if (feature.value("type") != "Feature" || !feature.value("properties").isObject())
            return "a feature without type or properties";
        const QJsonValue g = feature.value("geometry");
        if (g.isNull())
            continue;
        const QJsonArray c = g.toObject().value("coordinates").toArray();
        if (g.toObject().value("type") != "Point" || c.size() != 2 || !c[0].isDouble() || !c[1].isDouble())
            return "a geometry that is no Point of two numbers";
        if (std::abs(c[0].toDouble()) > 180 || std::abs(c[1].toDouble()) > 90)
            return "a position out of range (latitude first?)";
    }
    return QString();
}

// The Cornell condensed form as vegan's read.cep documents it: title, format, couplets per line,
// fixed-column data lines up to a site number 0, then the species and the site names in 10A8.
struct Cep
{
    QStringList species, sites;
    QMap<QPair<int, int>, double> cells; // (site, species) from 1
    QString problem;
};

Cep readCep(const QByteArray &bytes)
{
    Cep cep;
    if (!bytes.endsWith("\r\n"))
        cep.problem = "no CR LF at the end";
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    static const QRegularExpression format(R"(^\(I(\d+),(\d+)X,(\d+)\(I(\d+),F(\d+)\.(\d+)\)\)$)");
    const auto m = format.match(lines.value(1));
    if (!m.hasMatch())
        return {{}, {}, {}, "format line " + lines.value(1)};
    const int siteWidth = m.captured(1).toInt(), skip = m.captured(2).toInt(), perLine = m.captured(3).toInt();
    const int speciesWidth = m.captured(4).toInt(), coverWidth = m.captured(5).toInt();
    if (lines.value(2).trimmed().toInt() != perLine)
        cep.problem = "couplets per line";
    int i = 3, nsp = 0, nst = 0;
    for (;; ++i) {
        const QString &line = lines.value(i);
        const int site = line.left(siteWidth).trimmed().toInt();
        if (site <= 0)
            break;
        nst = qMax(nst, site);
        for (int k = 0, pos = siteWidth + skip; k < perLine && pos < line.size(); ++k) {
            const int sp = line.mid(pos, speciesWidth).trimmed().toInt();
            cep.cells[{site, sp}] = line.mid(pos + speciesWidth, coverWidth).trimmed().toDouble();
            nsp = qMax(nsp, sp);
            pos += speciesWidth + coverWidth;
        }
    }
    // Names: ceiling(n / 10) lines of ten eight-column fields.
    const auto readNames = [&](int count) {
        QStringList out;
        while (out.size() < count) {
            const QString line = lines.value(++i);
            for (int k = 0; k < 10 && out.size() < count; ++k)
                out << line.mid(8 * k, 8).remove(u' ');
        }
        return out;
    };
    cep.species = readNames(nsp);
    cep.sites = readNames(nst);
    return cep;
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
    void errors_data();
    void errors();

private:
    QTemporaryDir m_dir;
};

void TestExchangeExport::geoJson()
{
    const QString places = m_dir.filePath("places.gbo");
    QVERIFY(writePlaces(places));
    const CliRun r = runCli({"export", places, Sample, "--table", "geojson"});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &parseError);
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(rfc7946Problem(doc), QString());

    const QJsonArray features = doc.object().value("features").toArray();
    QCOMPARE(features.size(), 4 + 7); // every description, with a position or not
    const auto geometry = [&](int i) { return features[i].toObject().value("geometry"); };
    QCOMPARE(geometry(0).toObject().value("coordinates").toArray(), QJsonArray({40.3805556, 54.4097222}));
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
    QVERIFY(QFile::copy(places, renamed));
    const QJsonArray again =
        QJsonDocument::fromJson(runCli({"export", renamed, "--table", "geojson"}).out).object().value("features").toArray();
    QCOMPARE(again.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(again[i].toObject().value("id"), features[i].toObject().value("id"));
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
            if (v == 0)
                continue;
            ++nonZero;
            qsizetype sp = -1;
            for (qsizetype k = 0; k < codes.rows.size(); ++k)
                if (codes.rows[k].value(1) == matrix.header[j])
                    sp = k;
            QVERIFY2(sp >= 0, qPrintable(matrix.header[j]));
            QCOMPARE(cep.species[sp], codes.rows[sp][0]);
            QCOMPARE(cep.cells.value({int(i + 1), int(sp + 1)}), v);
        }
    }
    QCOMPARE(cep.cells.size(), nonZero);
    QVERIFY(cep.cells.values().contains(0.2)); // "+" as --plus says
}

void TestExchangeExport::cepCodesNeverMerge()
{
    const QString gboPath = m_dir.filePath("carex.gbo");
    const QStringList names{"Carex acuta", "Carex acutiformis", "Carex acutissima", "Carex", "Carex sp.",
                            "Осока острая", "Poa annua", "Poa annua subsp. supina"};
    QVERIFY(writeDescriptions(gboPath, 1, [&](DescriptionTable &gbo) {
        for (int s = 0; s < names.size(); ++s) {
            gbo.setCell(record::speciesNameColumn(s), 1, names[s]);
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
        distinct.insert(code.toLower());
    }
    QCOMPARE(distinct.size(), names.size());
    QVERIFY(cep.species.contains("Careacut"));
    QVERIFY(cep.species.contains("Poaannu"));
    // Each species keeps its own cover.
    const CsvTable codes = readCsv(QString::fromUtf8(fileBytes(m_dir.filePath("carex.cep.codes.csv"))));
    for (const QStringList &row : codes.rows) {
        const int sp = int(cep.species.indexOf(row[0])) + 1;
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
    if (cepIsFolder)
        QVERIFY(QDir(dir.path()).mkdir("X.cep"));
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
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains("eml.xml: лицензия не задана"));

    QuaZip zip(zipPath);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QHash<QString, QByteArray> files;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        files.insert(zip.getCurrentFileName(), f.readAll());
    }
    QVERIFY(files.contains("meta.xml") && files.contains("eml.xml"));

    struct Table
    {
        QString rowType;
        QStringList header;
        QList<QStringList> rows;
        QMap<int, QString> terms;
    };
    QList<Table> tables;
    QXmlStreamReader meta(files.value("meta.xml"));
    while (!meta.atEnd()) {
        if (meta.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = meta.name().toString();
        if (name == "core" || name == "extension") {
            QCOMPARE(meta.attributes().value("fieldsTerminatedBy").toString(), QStringLiteral("\\t"));
            QCOMPARE(meta.attributes().value("ignoreHeaderLines").toString(), QStringLiteral("1"));
            tables.append({meta.attributes().value("rowType").toString(), {}, {}, {}});
        } else if (name == "location") {
            const QString text = QString::fromUtf8(files.value(meta.readElementText()));
            QVERIFY(!text.isEmpty() && text.endsWith('\n') && !text.contains('\r'));
            QStringList lines = text.split('\n');
            lines.removeLast();
            tables.last().header = lines.takeFirst().split('\t');
            for (const QString &line : lines)
                tables.last().rows << line.split('\t');
        } else if (name == "field") {
            tables.last().terms.insert(meta.attributes().value("index").toInt(),
                                       meta.attributes().value("term").toString());
        } else if (name == "id" || name == "coreid") {
            QCOMPARE(meta.attributes().value("index").toInt(), 0);
        }
    }
    QVERIFY2(!meta.hasError(), qPrintable(meta.errorString()));
    QCOMPARE(tables.size(), 3);
    QCOMPARE(tables[0].rowType, QStringLiteral("http://rs.tdwg.org/dwc/terms/Event"));
    QCOMPARE(tables[1].rowType, QStringLiteral("http://rs.tdwg.org/dwc/terms/Occurrence"));

    // Each table: as many columns in every row as the header, each index naming its column.
    QList<QHash<QString, int>> columns;
    for (const Table &t : tables) {
        QHash<QString, int> byTerm;
        for (auto it = t.terms.cbegin(); it != t.terms.cend(); ++it) {
            QVERIFY(it.key() < t.header.size());
            QCOMPARE(t.header[it.key()], it.value().section('/', -1));
            byTerm.insert(it.value().section('/', -1), it.key());
        }
        QCOMPARE(t.terms.size(), t.header.size());
        for (const QStringList &row : t.rows)
            QCOMPARE(row.size(), t.header.size());
        columns << byTerm;
    }
    for (const char *term : {"eventID", "eventDate", "decimalLatitude", "decimalLongitude", "geodeticDatum",
                             "verbatimCoordinates", "sampleSizeValue", "sampleSizeUnit", "samplingProtocol"})
        QVERIFY2(columns[0].contains(term), term);
    for (const char *term : {"occurrenceID", "eventID", "basisOfRecord", "scientificName", "occurrenceStatus",
                             "organismQuantity", "organismQuantityType"})
        QVERIFY2(columns[1].contains(term), term);
    for (const char *term : {"measurementID", "measurementType", "measurementValue"})
        QVERIFY2(columns[2].contains(term), term);

    QSet<QString> events;
    for (const QStringList &row : tables[0].rows) {
        QVERIFY2(!events.contains(row[0]), qPrintable(row[0]));
        events.insert(row[0]);
    }
    QCOMPARE(events.size(), 7 + 4);
    for (int t = 1; t < 3; ++t) {
        QSet<QString> ids;
        const int idColumn = columns[t].value(t == 1 ? "occurrenceID" : "measurementID");
        for (const QStringList &row : tables[t].rows) {
            QVERIFY2(events.contains(row[0]), qPrintable(row[0]));
            QVERIFY2(!ids.contains(row[idColumn]), qPrintable(row[idColumn]));
            ids.insert(row[idColumn]);
        }
    }

    // Values: positions where known, covers as written with their own type, measurements.
    const auto event = [&](const QString &id, const char *term) {
        for (const QStringList &row : tables[0].rows)
            if (row[0] == id)
                return row[columns[0].value(term)];
        return QStringLiteral("<none>");
    };
    QCOMPARE(event("places.gbo:1", "decimalLatitude"), QStringLiteral("54.4097222"));
    QCOMPARE(event("places.gbo:1", "eventDate"), QStringLiteral("2013-09-15"));
    QCOMPARE(event("places.gbo:2", "decimalLongitude"), QStringLiteral("-47.25"));
    QCOMPARE(event("places.gbo:2", "geodeticDatum"), QStringLiteral("not recorded"));
    QCOMPARE(event("places.gbo:4", "decimalLatitude"), QString());
    QCOMPARE(event("places.gbo:4", "verbatimCoordinates"), QStringLiteral("54°01'37\", 37°29'05\""));
    QCOMPARE(event("places.gbo:4", "verbatimSRS"), QStringLiteral("СК-42"));
    QCOMPARE(event("places.gbo:1", "minimumElevationInMeters"), QStringLiteral("120.5"));
    const auto occurrence = [&](const QString &id) {
        for (const QStringList &row : tables[1].rows)
            if (row[1] == id)
                return row;
        return QStringList();
    };
    const QStringList plus = occurrence("places.gbo:1:1"), solitary = occurrence("places.gbo:1:2");
    QCOMPARE(plus.value(columns[1].value("organismQuantity")), QStringLiteral("+"));
    QCOMPARE(solitary.value(columns[1].value("organismQuantity")), QStringLiteral("Ед."));
    QVERIFY(plus.value(columns[1].value("organismQuantityType")) != solitary.value(columns[1].value("organismQuantityType")));
    QCOMPARE(occurrence("places.gbo:1:3").value(columns[1].value("organismQuantity")), QStringLiteral("0.5"));
    QCOMPARE(plus.value(columns[1].value("basisOfRecord")), QStringLiteral("HumanObservation"));
    bool height = false, layer = false, slope = false;
    for (const QStringList &row : tables[2].rows) {
        if (row[columns[2].value("measurementID")] == "places.gbo:1:2:height")
            height = row[columns[2].value("measurementValue")] == "12.5";
        if (row[columns[2].value("measurementID")] == "places.gbo:1:2:layer")
            layer = row[columns[2].value("measurementRemarks")] == QStringLiteral("Травяно-кустарничковый");
        if (row[columns[2].value("measurementID")] == "places.gbo:1:slope")
            slope = row[columns[2].value("occurrenceID")].isEmpty();
    }
    QVERIFY(height && layer && slope);

    // eml.xml: the required fields, from the options when given, without warnings then.
    const CliRun named = runCli({"export", Sample, "--dwca", zipPath, "--title", "Луга Оки", "--creator",
                                 "Иванова А. Б.", "--licence", "CC0 1.0"});
    QCOMPARE(named.exitCode, 0);
    QVERIFY(!named.err.contains("eml.xml"));
    QuaZip again(zipPath);
    QVERIFY(again.open(QuaZip::mdUnzip) && again.setCurrentFile("eml.xml"));
    QuaZipFile emlFile(&again);
    QVERIFY(emlFile.open(QIODevice::ReadOnly));
    const QString eml = QString::fromUtf8(emlFile.readAll());
    for (const QString &part : {QStringLiteral("<title>Луга Оки</title>"), QStringLiteral("<surName>Иванова А. Б.</surName>"),
                                QStringLiteral("<para>CC0 1.0</para>")})
        QVERIFY2(eml.contains(part), qPrintable(eml));

    // The same file gives the same events in every export.
    QuaZipFile events2(&again);
    QVERIFY(again.setCurrentFile("event.txt") && events2.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = events2.readAll().split('\n');
    QCOMPARE(QString::fromUtf8(lines.value(1)).section('\t', 0, 0), QStringLiteral("sample.gbo:1"));
    QCOMPARE(QString::fromUtf8(lines.value(1)), tables[0].rows[0].join('\t'));
}

void TestExchangeExport::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("cep without --out") << QStringList{Sample, "--table", "cep"} << 2 << "--out";
    QTest::newRow("cep of two files") << QStringList{Sample, Sample, "--table", "cep", "--out", "x.cep"} << 2 << "один файл";
    QTest::newRow("dwca and table") << QStringList{Sample, "--table", "geojson", "--dwca", "x.zip"} << 2 << "либо";
    QTest::newRow("dwca of one name twice") << QStringList{Sample, Sample, "--dwca", "x.zip"} << 1 << "sample.gbo";
    QTest::newRow("output is the input") << QStringList{Sample, "--table", "geojson", "--out", Sample} << 2 << "входной";
    QTest::newRow("missing file") << QStringList{"nothing.gbo", "--table", "geojson"} << 1 << "nothing.gbo";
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
    QVERIFY(!QFile::exists("x.zip") && !QFile::exists("x.cep"));
}

QTEST_GUILESS_MAIN(TestExchangeExport)
#include "tst_exchangeexport.moc"
