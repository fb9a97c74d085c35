// Scale refresh: abundance classes, candidate selection, the override order, conditions and the
// conversion failures, each checked on both the taxon index and the plain every-line scan.
#include "analysis/abundanceclass.h"
#include "analysis/librarytable.h"
#include "analysis/scalescorer.h"
#include "analysis/scorestore.h"
#include "testdata.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testdata;

namespace {

// Checks how ScaleScorer turns a description table and a library of scale lines into scores, by
// running it on small hand-built inputs. runScorer performs one run and bundles the store, the
// outcome, the message and the gauge steps in a Run, and scoresOf turns one row of that store into
// text that a test compares with its expectation. The rule, failure and random tests run the taxon
// index and the plain scan on the same input, so a difference between the two paths shows up as
// well as a wrong score. The random test needs inputs without conversion errors, while the failure
// test compares what both paths leave behind after one.
struct Run
{
    ScoreStore store;
    bool ok = false;
    QString error;
    // Percentages in the order reported, with neighbouring repeats collapsed by the callback in
    // runScorer.
    QList<int> gauge;
};

Run runScorer(ScaleScorer::Selection selection, const DescriptionTable &gbo, const QStringList &libraryLines)
{
    // Each run begins with an empty store, so no score can come from an earlier run.
    Run run;
    ScaleScorer scorer;
    scorer.setSelection(selection);
    const LibraryTable library(libraryLines);
    run.ok = scorer.score(gbo, gbo.descriptionRows(), library, run.store,
                          [&run](int percent) {
                              // Reports of 10, 10, 11 are kept as 10, 11, so two selections that
                              // call back a different number of times still compare equal if they
                              // pass through the same values.
                              if (run.gauge.isEmpty() || run.gauge.last() != percent)
                                  run.gauge.append(percent);
                          },
                          &run.error);
    return run;
}

// "set:slot=value ..." for every non-zero score of the row.
QString scoresOf(const ScoreStore &store, int row)
{
    QStringList parts;
    // The set is the outer loop, so the text lists all slots of set 0 before set 1, as in "0:0=60
    // 0:1=20 1:0=70". Expected strings must keep that order, because they are compared as plain
    // text.
    for (int k = 0; k < ScoreStore::SetCount; ++k)
        for (int s = 0; s < ScoreStore::SlotCount; ++s)
            if (store.score(k, row, s) != 0)
                parts << QStringLiteral("%1:%2=%3").arg(k).arg(s).arg(double(store.score(k, row, s)));
    return parts.join(u' ');
}

QList<Species> speciesList(const QStringList &items)
{
    QList<Species> list;
    for (const QString &item : items) {
        // An item needs its bar: without one indexOf gives -1, and left(-1) and mid(0) both return
        // the whole text, so name and cover would be the same. A lone "|" gives an empty name and
        // an empty cover.
        const qsizetype bar = item.indexOf(u'|');
        list.append({item.left(bar), item.mid(bar + 1)});
    }
    return list;
}

} // namespace

// QtTest runs the private slots as tests, and a slot with a partner ending in _data runs once per
// row that the partner adds. A new test must therefore be a private slot, and its data slot must
// carry exactly the same name.
class TestScaleScoring : public QObject
{
    Q_OBJECT
private slots:
    // The cover rows write decimals with a comma and expect "0.5" to be refused, so the outcome
    // depends on this locale being set before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void coverClass_data();
    void coverClass();
    void rules_data();
    void rules();
    void descriptionsAnywhereInTheTable();
    void conversionFailures_data();
    void conversionFailures();
    void indexMatchesPlainScan_data();
    void indexMatchesPlainScan();
};

void TestScaleScoring::coverClass_data()
{
    QTest::addColumn<QString>("cover");
    QTest::addColumn<int>("expected");
    QTest::newRow("8,5") << "8,5" << 5;
    QTest::newRow("100") << "100" << 5;
    QTest::newRow("5") << "5" << 4;
    QTest::newRow("1") << "1" << 3;
    // The float nearest to 0.3 is about 0.30000001, just above the double 0.3, so this cover lands
    // in class 3 while 0,25 stays in 2. Reading covers in double precision could move it.
    QTest::newRow("0,3 is 3 in single precision") << "0,3" << 3;
    // The same effect one class lower: 0.1 as a float is slightly more than the double 0.1, which
    // lifts it out of class 1, where 0,05 stays.
    QTest::newRow("0,1 is 2 in single precision") << "0,1" << 2;
    QTest::newRow("0,15") << "0,15" << 2;
    QTest::newRow("0,05") << "0,05" << 1;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("plus mark") << "+" << 2;
    QTest::newRow("solitary mark") << "Ед." << 1;
    QTest::newRow("empty") << "" << 1;
    // What an empty cover holds after its file was saved and opened again.
    QTest::newRow("single blank") << " " << 1;
    // The strict bounds of the table leave these out; they take Ramensky's classes.
    QTest::newRow("exactly 8") << "8" << 4;
    QTest::newRow("exactly 2,5") << "2,5" << 4;
    QTest::newRow("0,2") << "0,2" << 2;
    QTest::newRow("0,25") << "0,25" << 2;
    QTest::newRow("trailing blank") << "5 " << 4;
    QTest::newRow("other text") << "много" << abundance::NoClass;
    QTest::newRow("leading blank is text") << " 5" << abundance::NoClass;
    QTest::newRow("negative is text") << "-1" << abundance::NoClass;
    // Text that starts with a digit but does not convert gives NotANumber, and other unknown text
    // gives NoClass. The difference matters to a run: "1,5," stops it with an error in
    // conversionFailures, while "много" in rules merely leaves the species without a score.
    QTest::newRow("digit then text") << "5x" << abundance::NotANumber;
    QTest::newRow("point in a comma locale") << "0.5" << abundance::NotANumber;
}

void TestScaleScoring::coverClass()
{
    QFETCH(QString, cover);
    QFETCH(int, expected);
    QCOMPARE(abundance::classOfCover(cover), expected);
}

void TestScaleScoring::rules_data()
{
    // A library line holds key, soil, zone, taxon, class, minimum and maximum. "0" for both soil
    // and zone means the line applies to any description, and "0" as a value writes no score.
    QTest::addColumn<QStringList>("library");
    QTest::addColumn<QStringList>("species"); // "name|cover" per slot
    QTest::addColumn<QString>("soil");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected"); // "set:slot=value", every non-zero score of the row

    QTest::newRow("later line overrides only the minimum")
        << QStringList{"РамУвл,0,0,\"Carex acuta\",3,45,60,", "РамБЗ,0,0,\"Carex acuta\",3,10,14,",
                       "РамУвл,0,0,\"Carex acuta\",3,50,0,"}
        << QStringList{"Carex acuta|1"} << "" << "" << "0:0=50 1:0=60 2:0=10 3:0=14";
    // The second line has the same key, taxon and class as its neighbour, so it is passed over
    // although its soil holds, and 20 and 30 stay instead of 90 and 99.
    QTest::newRow("line repeating the one just before is never used")
        << QStringList{"РамУвл,0,0,A,3,20,30,", "РамУвл,Песок,0,A,3,90,99,"} << QStringList{"A|1"} << "Песок"
        << "" << "0:0=20 1:0=30";
    // With a line of another scale in between, the third line no longer follows its own repeat.
    // Its soil holds, so it overrides 20 and 30 with 90 and 99.
    QTest::newRow("same line further down is used")
        << QStringList{"РамУвл,0,0,A,3,20,30,", "РамБЗ,0,0,A,3,5,6,", "РамУвл,Песок,0,A,3,90,99,"}
        << QStringList{"A|1"} << "Песок" << "" << "0:0=90 1:0=99 2:0=5 3:0=6";
    // Taxon A with class 13 and taxon A1 with class 3 both join to "A13", so the second line
    // counts as a repeat and A1 gets no score. Comparing the fields one by one would give 40 and
    // 50 here.
    QTest::newRow("repeat decided by the joined text")
        << QStringList{"РамУвл,0,0,A,13,20,30,", "РамУвл,0,0,A1,3,40,50,"} << QStringList{"A1|1"} << "" << "" << "";
    // Soil and zone on one line are alternatives: the matching soil is enough, although the zone
    // differs.
    QTest::newRow("sandy soil in any zone")
        << QStringList{"РамУвл,Песок,степная,A,3,40,50,"} << QStringList{"A|1"} << "Песок" << "лесная" << "0:0=40 1:0=50";
    QTest::newRow("steppe zone on any soil")
        << QStringList{"РамУвл,Песок,степная,A,3,40,50,"} << QStringList{"A|1"} << "Глина" << "степная"
        << "0:0=40 1:0=50";
    QTest::newRow("neither soil nor zone")
        << QStringList{"РамУвл,Песок,степная,A,3,40,50,"} << QStringList{"A|1"} << "Глина" << "лесная" << "";
    // A "0" beside a named zone does not hold by itself. The soil is Песок in both cases, yet only
    // the line whose zone is лесная scores.
    QTest::newRow("zone condition alone")
        << QStringList{"РамУвл,0,степная,A,3,40,50,", "РамБЗ,0,лесная,A,3,7,8,"} << QStringList{"A|1"} << "Песок"
        << "лесная" << "2:0=7 3:0=8";
    // Each scale fills two neighbouring sets, the even one with the minimum and the odd one with
    // the maximum, so the five keys cover sets 0 to 9.
    QTest::newRow("every scale in its sets")
        << QStringList{"РамУвл,0,0,A,3,1,2,", "РамБЗ,0,0,A,3,3,4,", "РамПер,0,0,A,3,5,6,", "РамДиг,0,0,A,3,7,8,",
                       "РамАлл,0,0,A,3,9,10,"}
        << QStringList{"A|1"} << "" << "" << "0:0=1 1:0=2 2:0=3 3:0=4 4:0=5 5:0=6 6:0=7 7:0=8 8:0=9 9:0=10";
    QTest::newRow("key with a small letter is no key")
        << QStringList{"РамБз,0,0,A,3,10,14,"} << QStringList{"A|1"} << "" << "" << "";
    QTest::newRow("class must match") << QStringList{"РамУвл,0,0,A,4,40,50,"} << QStringList{"A|1"} << "" << ""
                                      << "";
    // The three covers have classes 5, 2 and 1, so each slot takes a different line. The last line
    // has maximum 0, which is why no 1:2 is expected.
    QTest::newRow("class picks the line")
        << QStringList{"РамУвл,0,0,A,5,60,70,", "РамУвл,0,0,A,2,20,30,", "РамУвл,0,0,A,1,10,0,"}
        << QStringList{"A|8,5", "A|+", "A|Ед."} << "" << "" << "0:0=60 0:1=20 0:2=10 1:0=70 1:1=30";
    QTest::newRow("taxon compared exactly")
        << QStringList{"РамУвл,0,0,\"carex acuta\",3,40,50,"} << QStringList{"Carex acuta|1"} << "" << "" << "";
    // Empty and single-blank covers are class 1, which is the class of both lines, so the blank
    // name is the one thing that keeps these species from scoring.
    QTest::newRow("blank taxon never matches")
        << QStringList{"РамУвл,0,0,,1,40,50,", "РамБЗ,0,0,\"\",1,5,6,"} << QStringList{"|", " | "} << "" << "" << "";
    // B would get 60 and 70 if class 3 were carried over from the slot before it.
    QTest::newRow("text cover gets no class, not the previous slot's")
        << QStringList{"РамУвл,0,0,A,3,40,50,", "РамУвл,0,0,B,3,60,70,"} << QStringList{"A|1", "B|много"} << ""
        << "" << "0:0=40 1:0=50";
    QTest::newRow("no species of the library") << QStringList{"РамУвл,0,0,A,3,40,50,"}
                                                << QStringList{"B|1", "C|5"} << "" << "" << "";
    // A blank condition is one that no description meets, empty in memory or a single blank
    // after Save and Open, on either side.
    QTest::newRow("blank soil and zone never hold")
        << QStringList{"РамУвл,,,A,3,40,50,", "РамБЗ,\" \",\" \",A,3,5,6,"} << QStringList{"A|1"} << "" << "" << "";
    QTest::newRow("blank zone beside a soil that holds")
        << QStringList{"РамУвл,Песок,,A,3,40,50,"} << QStringList{"A|1"} << "Песок" << "" << "0:0=40 1:0=50";
    // The zone is blank on both sides, but two blanks do not count as a match.
    QTest::newRow("blank zone beside a soil that does not hold")
        << QStringList{"РамУвл,Песок,,A,3,40,50,"} << QStringList{"A|1"} << "" << "" << "";
    QTest::newRow("no soil given meets no soil condition")
        << QStringList{"РамУвл,Песок,0,A,3,40,50,", "РамБЗ,0,степная,A,3,5,6,"} << QStringList{"A|1"} << "" << ""
        << "";
    // The values are converted when a line is applied, not when the library is read: "abc" belongs
    // to class 4, the cover 1 is class 3, and the run succeeds.
    QTest::newRow("bad value of a line that never applies")
        << QStringList{"РамУвл,0,0,A,4,abc,50,", "РамУвл,0,0,A,3,40,0,"} << QStringList{"A|1"} << "" << ""
        << "0:0=40";
}

void TestScaleScoring::rules()
{
    QFETCH(QStringList, library);
    QFETCH(QStringList, species);
    QFETCH(QString, soil);
    QFETCH(QString, zone);
    QFETCH(QString, expected);

    DescriptionTable gbo;
    putDescription(gbo, 1, speciesList(species), soil, zone);
    // A second description with the same species elsewhere must not disturb row 1.
    putDescription(gbo, 2, speciesList(species), QStringLiteral("Торф"), QStringLiteral("пустыни"));

    for (auto selection : {ScaleScorer::Selection::Indexed, ScaleScorer::Selection::Literal}) {
        const Run run = runScorer(selection, gbo, libraryWithHeader(library));
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(scoresOf(run.store, 1), expected);
    }

    // The same after Save and Open, where every empty cell comes back as a single blank.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("описания.gbo"));
    QString error;
    QVERIFY2(gbo.writeFile(path, &error), qPrintable(error));
    DescriptionTable reopened;
    QVERIFY2(reopened.readFile(path, nullptr, &error), qPrintable(error));
    const Run run = runScorer(ScaleScorer::Selection::Indexed, reopened, libraryWithHeader(library));
    QVERIFY2(run.ok, qPrintable(run.error));
    QCOMPARE(scoresOf(run.store, 1), expected);
}

void TestScaleScoring::descriptionsAnywhereInTheTable()
{
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,"});
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    putDescription(gbo, 2, {{"A", "1"}});
    putDescription(gbo, 4, {{"A", "1"}});
    putDescription(gbo, 5, {{"A", "1"}});
    // A row far beyond the others, which a search that stopped at the first gap would miss.
    putDescription(gbo, 1001, {{"A", "1"}});
    // Row 3 was deleted: it still holds species, but no marker.
    gbo.setCell(record::speciesNameColumn(0), 3, QStringLiteral("A"));

    const Run first = runScorer(ScaleScorer::Selection::Indexed, gbo, library);
    QVERIFY(first.ok);
    for (int row : {1, 2, 4, 5, 1001})
        QCOMPARE(scoresOf(first.store, row), QStringLiteral("0:0=40 1:0=50"));
    // Row 3 has no marker, so descriptionRows() does not hand it to the scorer, whatever its
    // species cells hold.
    QCOMPARE(scoresOf(first.store, 3), QString());

    // Deleting row 5 and refreshing again leaves nothing of it in the store.
    gbo.clearRow(5);
    const Run second = runScorer(ScaleScorer::Selection::Indexed, gbo, library);
    QCOMPARE(scoresOf(second.store, 5), QString());
    QCOMPARE(scoresOf(second.store, 1001), QStringLiteral("0:0=40 1:0=50"));
}

void TestScaleScoring::conversionFailures_data()
{
    QTest::addColumn<QStringList>("library");
    QTest::addColumn<QString>("failingCover");
    QTest::addColumn<QStringList>("messageParts");
    // Row 2 has A, the failing B and A again in slots 0 to 2. The scores of slot 0 are expected to
    // stay, and those of slot 2 must not appear.
    QTest::addColumn<QString>("scoresOfFailingRow");

    QTest::newRow("cover that is no number")
        << QStringList{"РамУвл,0,0,A,3,40,50,"} << "1,5,"
        << QStringList{"строке 2", "№ 2", "\"1,5,\""} << "0:0=40 1:0=50";
    QTest::newRow("minimum that is no integer")
        << QStringList{"РамУвл,0,0,A,3,40,50,", "РамБЗ,0,0,B,3,4x,9,"} << "1"
        << QStringList{"строка 3", "\"B\"", "\"4x\"", "\"Мин\""} << "0:0=40 1:0=50";
    // The minimum 4 is stored before the empty maximum fails, which leaves 2:1=4 behind.
    // Converting both values before storing either would change this result.
    QTest::newRow("empty maximum of a line that applies")
        << QStringList{"РамУвл,0,0,A,3,40,50,", "РамБЗ,0,0,B,3,4,,"} << "1"
        << QStringList{"строка 3", "\"B\"", "\"Макс\""} << "0:0=40 1:0=50 2:1=4";
}

void TestScaleScoring::conversionFailures()
{
    QFETCH(QStringList, library);
    QFETCH(QString, failingCover);
    QFETCH(QStringList, messageParts);
    QFETCH(QString, scoresOfFailingRow);

    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    putDescription(gbo, 2, {{"A", "1"}, {"B", failingCover}, {"A", "1"}});
    putDescription(gbo, 3, {{"A", "1"}});

    const Run indexed = runScorer(ScaleScorer::Selection::Indexed, gbo, libraryWithHeader(library));
    const Run literal = runScorer(ScaleScorer::Selection::Literal, gbo, libraryWithHeader(library));
    QVERIFY(!indexed.ok);
    for (const QString &part : messageParts)
        QVERIFY2(indexed.error.contains(part), qPrintable(indexed.error));
    // Everything scored before the failure stays; nothing after it is scored.
    QCOMPARE(scoresOf(indexed.store, 1), QStringLiteral("0:0=40 1:0=50"));
    QCOMPARE(scoresOf(indexed.store, 2), scoresOfFailingRow);
    QCOMPARE(scoresOf(indexed.store, 3), QString());

    QVERIFY(!literal.ok);
    QCOMPARE(literal.error, indexed.error);
    // Both paths must stop at the same place with the same text, so even the partial scores have
    // to be equal.
    QVERIFY(literal.store == indexed.store);
}

void TestScaleScoring::indexMatchesPlainScan_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds repeat the same libraries and descriptions on each run, so a failing row can be
    // run again by its name.
    for (quint32 seed : {1u, 7u, 42u, 2024u, 99991u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random libraries full of the awkward cases (repeats, conditions, bad keys and classes, "0"
// values, blank taxa) against random descriptions: the index gives the plain scan's scores and
// drives the gauge the same way.
void TestScaleScoring::indexMatchesPlainScan()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    const auto pick = [&rng](const QStringList &items) { return items[int(rng.bounded(quint32(items.size())))]; };

    QStringList taxa;
    for (int i = 0; i < 25; ++i)
        taxa << QStringLiteral("Taxon %1").arg(i);
    taxa << QString() << QStringLiteral(" ");
    const QStringList keys = {"РамУвл", "РамБЗ", "РамПер", "РамДиг", "РамАлл", "РамБз"};
    // Repeated entries weight the draw: "0" is three of six, so about half the lines carry no soil
    // condition.
    const QStringList soils = {"0", "0", "0", "Песок", "Глина", ""};
    const QStringList zones = {"0", "0", "0", "степная", "лесная", ""};
    const QStringList classes = {"1", "2", "3", "4", "5", "03"};
    const QStringList values = {"0", "0", "12", "30", "55", "7", "100"};
    // None of these covers is a malformed number, and the library values are all integers, so both
    // runs must succeed. Adding something like "5x" would make them stop early.
    const QStringList covers = {"", " ", "+", "Ед.", "0,1", "0,2", "0,3", "1", "2,5", "5", "8", "8,5", "много"};

    QStringList entries;
    QStringList previous;
    for (int i = 0; i < 400; ++i) {
        QStringList e = {pick(keys), pick(soils), pick(zones), pick(taxa), pick(classes), pick(values), pick(values)};
        // About one line in five copies key, taxon and class from the line before, which makes it
        // a repeat. Soil, zone and values stay freshly drawn, so using such a line by mistake can
        // change the scores.
        if (!previous.isEmpty() && rng.bounded(5) == 0) {
            e[0] = previous[0];
            e[3] = previous[3];
            e[4] = previous[4];
        }
        previous = e;
        QString line;
        // Cells that are empty or hold a blank are quoted, so "Taxon 3" stays one cell, and each
        // cell is closed by a comma, the last one too.
        for (const QString &cell : e)
            line += (cell.contains(u' ') || cell.isEmpty() ? u'"' + cell + u'"' : cell) + u',';
        entries << line;
    }
    DescriptionTable gbo;
    for (int row = 1; row <= 30; ++row) {
        if (rng.bounded(6) == 0)
            continue; // a gap
        QList<Species> species;
        for (int s = 0; s < 151; ++s)
            species.append({pick(taxa), pick(covers)});
        putDescription(gbo, row, species, pick(soils), pick(zones));
    }

    const Run indexed = runScorer(ScaleScorer::Selection::Indexed, gbo, libraryWithHeader(entries));
    const Run literal = runScorer(ScaleScorer::Selection::Literal, gbo, libraryWithHeader(entries));
    QVERIFY2(indexed.ok, qPrintable(indexed.error));
    QVERIFY(literal.ok);
    QVERIFY(indexed.store == literal.store);
    QCOMPARE(indexed.gauge, literal.gauge);
    // Two empty stores would also be equal, so at least one description must have scored for the
    // comparison to mean anything.
    int scored = 0;
    for (int row : gbo.descriptionRows())
        scored += scoresOf(indexed.store, row).isEmpty() ? 0 : 1;
    QVERIFY(scored > 0);
}

QTEST_GUILESS_MAIN(TestScaleScoring)
#include "tst_scalescoring.moc"
