// What each estimate rests on: species counted, species scored per scale and their share of the
// cover, hand-computed for a small file with the cover marks "+" and "Ед.".
#include "analysis/analysissession.h"
#include "analysis/estimatebasis.h"
#include "testdata.h"

#include <QtTest>

#include <cmath>

using namespace verdanta;
using namespace verdanta::testdata;

namespace {

// One locale for both uses: it is handed to the session and set as the default, so numbers read
// and written agree on the decimal comma.
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// Festuca ovina is scored on moisture in classes 5 and 4, Carex acuta ("+", class 2) on moisture
// and alluviality and in class 1 on richness, Poa pratensis ("Ед.", class 1) and Achillea
// millefolium (class 4) on moisture; Nardus stricta is not in the library. Names with a blank
// are quoted, as the library's comma text has them.
QStringList library()
{
    // Each cover selects the line of its class. In description 1 the moisture minima are 45 for
    // Festuca ovina (class 5), 70 for Carex acuta and 50 for Poa pratensis, and their mean is the
    // 55 that handComputed() expects.
    return libraryWithHeader({
        QStringLiteral("РамУвл,0,0,\"Festuca ovina\",5,45,60"),
        QStringLiteral("РамУвл,0,0,\"Festuca ovina\",4,40,55"),
        QStringLiteral("РамУвл,0,0,\"Carex acuta\",2,70,80"),
        QStringLiteral("РамАлл,0,0,\"Carex acuta\",2,3,5"),
        QStringLiteral("РамБЗ,0,0,\"Carex acuta\",1,10,12"),
        QStringLiteral("РамУвл,0,0,\"Poa pratensis\",1,50,62"),
        QStringLiteral("РамУвл,0,0,\"Achillea millefolium\",4,30,50"),
    });
}

// A ready table with a session on it. Each test, and each data row, makes its own, so a
// calculation or a clearScores() in one cannot affect another.
struct Fixture
{
    DescriptionTable gbo;
    // The session is built on gbo, so gbo has to be declared before it: members are constructed in
    // this order and destroyed in reverse.
    AnalysisSession session{gbo, Russian};

    // The rows are filled after the session exists, which is fine because it reads them when it
    // calculates. Briza media has no cover and no library line: it adds 0 to the cover but still
    // counts as a species, which makes five in description 1.
    Fixture()
    {
        // Covers 50 + 0,1 + 0,1 + 30 + 0 = 80,2; moisture rests on 50,2 of them.
        putDescription(gbo, 1,
                       {{"Festuca ovina", "50"},
                        {"Carex acuta", "+"},
                        {"Poa pratensis", "Ед."},
                        {"Nardus stricta", "30"},
                        {"Briza media", ""}});
        // No cover given at all.
        putDescription(gbo, 2, {{"Festuca ovina", ""}, {"Carex acuta", ""}});
        // Covers 5 + 0,1 + 0,1 + 4,9 + 90 = 100,1; moisture rests on four species, 10,1 of them.
        putDescription(gbo, 3,
                       {{"Festuca ovina", "5"},
                        {"Carex acuta", "+"},
                        {"Poa pratensis", "Ед."},
                        {"Achillea millefolium", "4,9"},
                        {"Nardus stricta", "90"}});
    }

    // Runs the default method. The caller sees only true or false, so the reason for a failure is
    // written to the test log here.
    bool calculate()
    {
        QString error;
        const bool ok = session.calculate(-1, library(), nullptr, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
};

} // namespace

// The rules for weak bases and for the wording are tested on an EstimateBasis filled by hand. The
// numbers themselves are tested through a calculation on the Fixture, once from bases() and once
// from the tidy table.
class TestEstimateBasis : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(Russian); }

    void handComputed_data();
    void handComputed();
    void weakBelowThreeSpeciesOrAQuarterOfTheCover_data();
    void weakBelowThreeSpeciesOrAQuarterOfTheCover();
    void tidyTableCarriesTheBases();
    void summaryAgreesWithTheCount_data();
    void summaryAgreesWithTheCount();
    void openOrNewForgetsTheBases();
};

// The noun follows the total, not the number scored: 1, 21 and 101 take "вида", the other totals
// here "видов". 11 ends in 1 as well but takes "видов", so the last digit alone does not decide.
void TestEstimateBasis::summaryAgreesWithTheCount_data()
{
    QTest::addColumn<int>("scored");
    QTest::addColumn<int>("species");
    QTest::addColumn<QString>("summary");
    QTest::newRow("1 of 21") << 1 << 21 << "1 из 21 вида, покрытие не указано";
    QTest::newRow("1 of 1") << 1 << 1 << "1 из 1 вида, покрытие не указано";
    QTest::newRow("2 of 5") << 2 << 5 << "2 из 5 видов, покрытие не указано";
    QTest::newRow("3 of 3") << 3 << 3 << "3 из 3 видов, покрытие не указано";
    QTest::newRow("5 of 11") << 5 << 11 << "5 из 11 видов, покрытие не указано";
    QTest::newRow("30 of 101") << 30 << 101 << "30 из 101 вида, покрытие не указано";
}

void TestEstimateBasis::summaryAgreesWithTheCount()
{
    QFETCH(int, scored);
    QFETCH(int, species);
    QFETCH(QString, summary);
    EstimateBasis basis;
    basis.known = true;
    basis.species = species;
    basis.scored[0] = scored;
    // NaN says that no cover was given, and summary() then writes words in place of a percentage.
    basis.coverShare[0] = std::nan("");
    QCOMPARE(basis.summary(0), summary);
}

void TestEstimateBasis::handComputed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("species");
    QTest::addColumn<int>("scored");
    QTest::addColumn<double>("share"); // NaN: no cover that counts
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("weak");
    const double nan = std::nan("");
    // 50 + 0,1 + 0,1 = 50,2 of 80,2 is 62,6 percent, shown as 63. Three species and more than a
    // quarter of the cover are enough not to be weak.
    QTest::newRow("1 moisture") << 1 << 0 << 5 << 3 << 50.2 / 80.2 << "3 из 5 видов, 63 % покрытия" << false;
    // Cover was given, but none of it belongs to a scored species, so the share is a true 0 and
    // not NaN.
    QTest::newRow("1 richness: none") << 1 << 1 << 5 << 0 << 0.0 << "0 из 5 видов, 0 % покрытия" << true;
    // 0,1 of 80,2 is about 0,12 percent and rounds to 0 in the text, while the share itself stays
    // above 0.
    QTest::newRow("1 alluviality: the \"+\" alone") << 1 << 4 << 5 << 1 << 0.1 / 80.2 << "1 из 5 видов, 0 % покрытия"
                                                    << true;
    // Carex acuta is scored on richness even without a cover. One species is below three, so the
    // basis is weak whatever the share.
    QTest::newRow("2 richness, no cover") << 2 << 1 << 2 << 1 << nan << "1 из 2 видов, покрытие не указано" << true;
    // Four species would do, but 10,1 of 100,1 is about 10 percent and below a quarter. One of the
    // two limits missed is enough.
    QTest::newRow("3 moisture, a tenth of the cover") << 3 << 0 << 5 << 4 << 10.1 / 100.1
                                                      << "4 из 5 видов, 10 % покрытия" << true;
}

void TestEstimateBasis::handComputed()
{
    QFETCH(int, row);
    QFETCH(int, scale);
    QFETCH(int, species);
    QFETCH(int, scored);
    QFETCH(double, share);
    QFETCH(QString, summary);
    QFETCH(bool, weak);
    Fixture f;
    QVERIFY(f.calculate());
    // of() takes the number of the description, 1 for the first, not the row of the analysis
    // table.
    const EstimateBasis &b = f.session.bases().of(row);
    QVERIFY(b.known);
    QCOMPARE(b.species, species);
    QCOMPARE(b.scored[scale], scored);
    // NaN is not equal to itself, so the missing share needs a check of its own.
    if (std::isnan(share))
        QVERIFY(std::isnan(b.coverShare[scale]));
    else
        QVERIFY2(std::abs(b.coverShare[scale] - share) < 1e-12, qPrintable(QString::number(b.coverShare[scale])));
    QCOMPARE(b.summary(scale), summary);
    QCOMPARE(b.weak(scale), weak);
    // Whether a scale has data depends on the scored species alone; a missing share does not take
    // it away.
    QCOMPARE(b.hasData(scale), scored > 0);
    // The estimates themselves are those of the same scores.
    if (row == 1 && scale == 0)
        QCOMPARE(f.session.analysisTable().cell(4, 2), QStringLiteral("55"));
}

void TestEstimateBasis::weakBelowThreeSpeciesOrAQuarterOfTheCover_data()
{
    QTest::addColumn<int>("scored");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("weak");
    QTest::newRow("2 species, 90 %") << 2 << 0.9 << true;
    // The limit itself is still good enough. 0,25 is exact in binary, so the row really tests the
    // boundary.
    QTest::newRow("3 species, exactly 25 %") << 3 << 0.25 << false;
    QTest::newRow("3 species, just under 25 %") << 3 << 0.2499 << true;
    // With no cover given, the number of species decides alone.
    QTest::newRow("10 species, no cover given") << 10 << std::nan("") << false;
    QTest::newRow("40 species, 95 %") << 40 << 0.95 << false;
}

void TestEstimateBasis::weakBelowThreeSpeciesOrAQuarterOfTheCover()
{
    QFETCH(int, scored);
    QFETCH(double, share);
    QFETCH(bool, weak);
    EstimateBasis b;
    b.known = true;
    // The total covers the largest scored count in the rows, 40. Only scale 2 is filled, and only
    // that scale is asked.
    b.species = 40;
    b.scored[2] = scored;
    b.coverShare[2] = share;
    QCOMPARE(b.weak(2), weak);
    // An unknown basis is never called weak.
    EstimateBasis unknown = b;
    // Everything else is copied, so in the rows that are weak it is this flag alone that changes
    // the answer.
    unknown.known = false;
    QVERIFY(!unknown.weak(2));
}

void TestEstimateBasis::tidyTableCarriesTheBases()
{
    Fixture f;
    // Before a calculation the columns are there, all missing.
    TidyTable before = f.session.tidyAnalysisTable();
    const int nSpecies = int(before.header.indexOf(QStringLiteral("n_species")));
    // The bases start at column 20. From there the scored counts are at +1 to +5 and the cover
    // shares at +6 to +10, both in the order of the scales; the offsets below rely on this.
    QCOMPARE(nSpecies, 20);
    QCOMPARE(before.header.mid(20, 11), QStringList({"n_species", "n_scored_moisture", "n_scored_richness",
                                                 "n_scored_variability", "n_scored_digression",
                                                 "n_scored_alluviality", "cover_share_moisture",
                                                 "cover_share_richness", "cover_share_variability",
                                                 "cover_share_digression", "cover_share_alluviality"}));
    QVERIFY(!before.rows[0][nSpecies].isValid());

    QVERIFY(f.calculate());
    const TidyTable t = f.session.tidyAnalysisTable();
    QCOMPARE(t.rows.size(), 3);
    const QVariantList &one = t.rows[0];
    QCOMPARE(one[nSpecies].toInt(), 5);
    QCOMPARE(one[nSpecies + 1].toInt(), 3);
    QCOMPARE(one[nSpecies + 5].toInt(), 1);
    QVERIFY(std::abs(one[nSpecies + 6].toDouble() - 50.2 / 80.2) < 1e-12);
    // No species of description 1 is scored on richness, so the share is 0, in contrast to the
    // missing one in the next row.
    QCOMPARE(one[nSpecies + 7].toDouble(), 0.0);
    // No cover given: the share is missing, not 0.
    QVERIFY(!t.rows[1][nSpecies + 7].isValid());
    // The count is there although the share beside it is missing: Carex acuta is scored without a
    // cover.
    QCOMPARE(t.rows[1][nSpecies + 2].toInt(), 1);
}

void TestEstimateBasis::openOrNewForgetsTheBases()
{
    Fixture f;
    QVERIFY(f.calculate());
    QVERIFY(f.session.bases().of(1).known);
    // The bases describe the scores, so they must go with them; otherwise a newly opened table
    // would show the support of the previous one.
    f.session.clearScores(10);
    QVERIFY(!f.session.bases().of(1).known);
    // Column 20 is n_species. The row is still there, as gbo was not touched, but its basis is
    // missing.
    QVERIFY(!f.session.tidyAnalysisTable().rows[0][20].isValid());
}

QTEST_MAIN(TestEstimateBasis)
#include "tst_estimatebasis.moc"
