// The estimates, the analysis table, the species scale table and the export, through the
// session that both the tab "Шкалы" and verdanta-cli run.
#include "analysis/analysissession.h"
#include "analysis/estimates.h"
#include "analysis/refreshprogress.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "testdata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace verdanta;
using namespace verdanta::testdata;

namespace {

// Stands in for the progress panel and records what the session does to it. hide() leaves value
// alone, so a test can still read how far the gauge got after the work has ended.
class FakeProgress : public RefreshProgress
{
public:
    bool visible = false;
    int value = 0;
    int shows = 0; // refreshes run
    void show() override
    {
        visible = true;
        ++shows;
    }
    // A percentage outside 0 to 100 is stored as the nearer end, so a reading of 100 means 100 or
    // more was set.
    void setPercent(int percent) override { value = qBound(0, percent, 100); }
    int percent() const override { return value; }
    void hide() override { visible = false; }
};

// Reads a fixture from the directory in ANALYSIS_DATA_DIR, which has to be a string literal
// because it is joined to "/" at compile time. An unreadable fixture ends the whole run through
// qFatal: QVERIFY returns without a value and does not fit a function that returns a list.
QStringList fixtureLines(const QString &name)
{
    QStringList lines;
    QString error;
    if (!readTextLines(QStringLiteral(ANALYSIS_DATA_DIR "/") + name, &lines, &error))
        qFatal("%s", qPrintable(error));
    return lines;
}

// Takes the cells of one row from column first to column last, both included. The row counts table
// rows, not descriptions: description 1 stands in row 2, description 2 in row 3. Note that cell()
// takes the column before the row.
QStringList cells(const AnalysisTable &table, int row, int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << table.cell(c, row);
    return out;
}

} // namespace

// Each test builds its own description table and session, so the tests share only the default
// locale and may run in any selection. The slots ending in _data fill the rows that Qt Test then
// feeds, one at a time, to the slot of the same name.
class TestAnalysisSession : public QObject
{
    Q_OBJECT
private slots:
    // The expected numbers are texts with a decimal comma, such as 52,5, so the Russian locale has
    // to be the default before the first number is formatted.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void estimates_data();
    void estimates();
    void methodsInTheTable_data();
    void methodsInTheTable();
    void noValueEmptiesStaleCells();
    void midpoints_data();
    void midpoints();
    void intersection_data();
    void intersection();
    void intersectionEdges_data();
    void intersectionEdges();
    void calculationRefreshesWhenTheTableChanged();
    void deletedDescriptionLeavesTableAndExport();
    void refreshEmptiesRowsWithoutDescription();
    void exportOfFixtureFile();
    void speciesScaleTable();
    void progressPanel();
};

// The deviation divides by the number of values, not by one less. For 45 and 60 the mean is 52,5,
// both squared distances are 56,25, and the root of their mean is 7,5; dividing by one less would
// give about 10,6.
void TestAnalysisSession::estimates_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("deviation");
    QTest::addColumn<QString>("median");
    QTest::newRow("45 and 60") << QList<double>{45, 60} << "52,5" << "7,5" << "52,5";
    // The squared distances are 100, 0 and 100; the root of 200 / 3 shows with 15 significant
    // digits.
    QTest::newRow("40, 50, 60") << QList<double>{40, 50, 60} << "50" << "8,16496580927726" << "50";
    QTest::newRow("one value") << QList<double>{40} << "40" << "0" << "40";
    QTest::newRow("unsorted, odd") << QList<double>{70, 10, 30, 20, 90} << "44" << "30,7245829914744" << "30";
    // The median needs the values in order: sorted they are 1, 2, 7, 8, and the middle two give
    // 4,5. Taken as listed, the middle two would be 1 and 2 and give 1,5.
    QTest::newRow("unsorted, even") << QList<double>{7, 1, 2, 8} << "4,5" << "3,04138126514911" << "4,5";
    QTest::newRow("deviation below 1") << QList<double>{1, 2} << "1,5" << "0,5" << "1,5";
}

// The results are compared as formatted text, so the test fixes the rounding and the decimal comma
// together with the arithmetic.
void TestAnalysisSession::estimates()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, mean);
    QFETCH(QString, deviation);
    QFETCH(QString, median);
    const std::vector<double> v(values.begin(), values.end());
    QCOMPARE(formatNumber(estimates::mean(v)), mean);
    QCOMPARE(formatNumber(estimates::standardDeviation(v)), deviation);
    QCOMPARE(formatNumber(estimates::median(v)), median);
}

void TestAnalysisSession::methodsInTheTable_data()
{
    // The index picks the method: 0 computes nothing, 1 is the mean, 2 the deviation, 3 the
    // median. With -1, nothing selected, the calculation falls back to the mean.
    QTest::addColumn<int>("methodIndex");
    QTest::addColumn<QStringList>("row2"); // moisture min, max, richness min, max; midpoints of both
    QTest::addColumn<QStringList>("row3");
    // Description 1: moisture minima 45 and 60, maxima 60 and 70; richness 10 and 20 / 14.
    // Description 2: one value per set.
    QTest::newRow("no selection: mean")
        << -1 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
        << QStringList{"40", "50", "", "", "45", ""};
    // The midpoint is taken from the two estimates beside it: (52,5 + 65) / 2 = 58,75. The
    // deviation row follows the same rule, (7,5 + 5) / 2 = 6,25.
    QTest::newRow("mean item") << 1 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
                               << QStringList{"40", "50", "", "", "45", ""};
    // Every number computed shows, a deviation of 0 (one value) too.
    QTest::newRow("deviation") << 2 << QStringList{"7,5", "5", "5", "0", "6,25", "2,5"}
                               << QStringList{"0", "0", "", "", "0", ""};
    // With two values at most in a set the median equals the mean, so these numbers repeat the
    // mean rows. Only the deviation row shows that the index changes the method.
    QTest::newRow("median") << 3 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
                            << QStringList{"40", "50", "", "", "45", ""};
    // No method computes nothing, and keeps nothing of the calculation before.
    QTest::newRow("no method") << 0 << QStringList(6, QString()) << QStringList(6, QString());
}

void TestAnalysisSession::methodsInTheTable()
{
    QFETCH(int, methodIndex);
    QFETCH(QStringList, row2);
    QFETCH(QStringList, row3);

    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}, {"B", "1"}});
    putDescription(gbo, 2, {{"C", "1"}});
    // A library line holds the scale, two further fields, the species, its class, the lower and
    // the upper bound. The lines for moisture and richness fill the first two pairs of columns; C
    // has no richness line, which is why row 3 stays empty there.
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,45,60,", "РамУвл,0,0,B,3,60,70,",
                                                   "РамБЗ,0,0,A,3,10,14,", "РамБЗ,0,0,B,3,20,0,",
                                                   "РамУвл,0,0,C,3,40,50,"});
    AnalysisSession session(gbo);
    QString error;
    // A calculation with another method before: none of its numbers may stay.
    QVERIFY(session.calculate(3, library, nullptr, &error));
    QVERIFY(session.calculate(methodIndex, library, nullptr, &error));
    const AnalysisTable &t = session.analysisTable();
    // Columns 4 to 13 hold a minimum and a maximum for each of the five scales, and columns 14 to
    // 18 their midpoints in the same order. Columns 4 to 7 with 14 and 15 are therefore moisture
    // and richness.
    QCOMPARE(cells(t, 2, 4, 7) + cells(t, 2, 14, 15), row2);
    QCOMPARE(cells(t, 3, 4, 7) + cells(t, 3, 14, 15), row3);
    // Scales without any score stay empty.
    QCOMPARE(cells(t, 2, 8, 13) + cells(t, 2, 16, 18), QStringList(9, QString()));
}

void TestAnalysisSession::noValueEmptiesStaleCells()
{
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    // The session works on this very table, not on a snapshot: the edit made to gbo further down
    // reaches the next calculation without a new session.
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(session.calculate(-1, libraryWithHeader({"РамАлл,0,0,A,3,2,6,"}), nullptr, &error));
    // Alluviality is the last scale, so its bounds are in columns 12 and 13 and its midpoint, (2 +
    // 6) / 2 = 4, in column 18.
    QCOMPARE(cells(session.analysisTable(), 2, 12, 13), (QStringList{"2", "6"}));
    QCOMPARE(session.analysisTable().cell(18, 2), QStringLiteral("4"));

    // The description loses its species: the next results must not show the old numbers.
    gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("B"));
    session.clearScores(gbo.countNonEmptyRows());
    QVERIFY(session.calculate(-1, libraryWithHeader({"РамАлл,0,0,A,3,2,6,"}), nullptr, &error));
    // B is not in the library, so the calculation succeeds with nothing scored. All 15 result
    // columns, ten bounds and five midpoints, must then be written empty; skipping a scale without
    // data would leave 2, 6 and 4 standing.
    QCOMPARE(cells(session.analysisTable(), 2, 4, 18), QStringList(15, QString()));
}

void TestAnalysisSession::midpoints_data()
{
    QTest::addColumn<QString>("minimumLine");
    QTest::addColumn<QString>("maximumLine");
    QTest::addColumn<QStringList>("expected"); // min, max, midpoint
    // A gives only a lower bound and B only an upper one, as a 0 counts as no bound. The two sets
    // are estimated apart, 5 and 12, and meet in the midpoint 17 / 2 = 8,5.
    QTest::newRow("both") << "РамПер,0,0,A,3,5,0," << "РамПер,0,0,B,3,0,12," << QStringList{"5", "12", "8,5"};
    // With one bound the midpoint is that bound itself. Halving against a missing maximum would
    // give 2,5.
    QTest::newRow("minimum only") << "РамПер,0,0,A,3,5,0," << "" << QStringList{"5", "", "5"};
    QTest::newRow("maximum only") << "" << "РамПер,0,0,B,3,0,12," << QStringList{"", "12", "12"};
    QTest::newRow("neither") << "" << "" << QStringList{"", "", ""};
}

void TestAnalysisSession::midpoints()
{
    QFETCH(QString, minimumLine);
    QFETCH(QString, maximumLine);
    QFETCH(QStringList, expected);
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}, {"B", "1"}});
    AnalysisSession session(gbo);
    // Numbers left from an earlier calculation must give way.
    for (int c = 4; c <= 18; ++c)
        session.analysisTable().setCell(c, 2, QStringLiteral("77"));
    QStringList entries;
    // An empty line means that the species has no entry, so it is left out instead of being passed
    // on as a blank library line. In the case "neither" the library consists of its header alone,
    // and the calculation must still succeed.
    for (const QString &line : {minimumLine, maximumLine})
        if (!line.isEmpty())
            entries << line;
    QString error;
    QVERIFY(session.calculate(1, libraryWithHeader(entries), nullptr, &error));
    QCOMPARE((QStringList{session.analysisTable().cell(8, 2), session.analysisTable().cell(9, 2),
                          session.analysisTable().cell(16, 2)}),
             expected);
}

void TestAnalysisSession::intersection_data()
{
    QTest::addColumn<bool>("byCover");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QStringList>("estimate"); // lower, upper, midpoint
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QString>("toolTip");
    // intersection.gbo: 1 five species 55-70, 58-72, 60-75, 52-68, 88-110 with covers 30, 20, 10,
    // 15 and 0,5; 2 Carex praecox 51-83 and Koeleria gracilis 27-47; 3 one species 23-53; 4 one
    // species with no lower bound and an upper 96 on moisture, 20 and no upper on richness.
    QTest::newRow("five species") << false << 1 << 0 << QStringList{"60", "68", "64"} << 0.8 << false
                                  << "опора 4 из 5 видов (80 %)";
    // Weighted by cover the same stretch is held by 30 + 20 + 10 + 15 = 75 of 75,5. The odd
    // species weighs only 0,5, so the support rises from 80 to 99 percent while the bounds stay.
    QTest::newRow("five species by cover") << true << 1 << 0 << QStringList{"60", "68", "64"} << 75 / 75.5 << false
                                           << "опора 99 % покрытия";
    // Neither amplitude overlaps the other, so two stretches tie with one species each. The
    // estimate then runs from the lowest end, 27, to the highest, 83, and the tooltip names both
    // stretches.
    QTest::newRow("disjoint amplitudes") << false << 2 << 0 << QStringList{"27", "83", "55"} << 0.5 << true
                                         << "опора 1 из 2 видов (50 %)\nконфликт: наибольшую опору делят 27–47, 51–83";
    QTest::newRow("one species") << false << 3 << 0 << QStringList{"23", "53", "38"} << 1.0 << false
                                 << "опора 1 из 1 видов (100 %)";
    // A missing lower bound opens the amplitude down to step 1, not to 0, so the midpoint is (1 +
    // 96) / 2 = 48,5.
    QTest::newRow("lower bound 0") << false << 4 << 0 << QStringList{"1", "96", "48,5"} << 1.0 << false
                                   << "опора 1 из 1 видов (100 %)";
    // A missing upper bound opens the amplitude up to the end of the scale, which is 30 for
    // richness: (20 + 30) / 2 = 25.
    QTest::newRow("upper bound 0 on richness") << false << 4 << 1 << QStringList{"20", "30", "25"} << 1.0 << false
                                               << "опора 1 из 1 видов (100 %)";
}

void TestAnalysisSession::intersection()
{
    QFETCH(bool, byCover);
    QFETCH(int, row);
    QFETCH(int, scale);
    QFETCH(QStringList, estimate);
    QFETCH(double, share);
    QFETCH(bool, conflict);
    QFETCH(QString, toolTip);
    DescriptionTable gbo;
    gbo.fillFromLines(fixtureLines(QStringLiteral("intersection.gbo")));
    AnalysisSession session(gbo);
    // The weight is chosen before calculate(), which works out the supports. The same weight goes
    // to summary() later, because the wording depends on it: species are counted in one case,
    // percent of cover given in the other.
    session.setIntersectionWeight(byCover ? intersection::Weight::Cover : intersection::Weight::Count);
    QString error;
    QVERIFY2(session.calculate(4, fixtureLines(QStringLiteral("intersection.vlb")), nullptr, &error), qPrintable(error));
    QCOMPARE(session.lastMethod(), estimates::Method::Intersection);

    const AnalysisTable &t = session.analysisTable();
    const int r = AnalysisTable::rowOfDescription(row);
    QCOMPARE((QStringList{t.cell(AnalysisTable::estimateColumn(scales::minimumSet(scale)), r),
                          t.cell(AnalysisTable::estimateColumn(scales::maximumSet(scale)), r),
                          t.cell(AnalysisTable::midpointColumn(scale), r)}),
             estimate);
    const intersection::Estimate &e = session.intersectionOf(row).scales[std::size_t(scale)];
    // The share is a quotient of doubles, 75 / 75,5 for instance, so it is compared within a
    // tolerance.
    QVERIFY(std::abs(e.share() - share) < 1e-12);
    QCOMPARE(e.conflict(), conflict);
    QCOMPARE(e.summary(session.intersectionWeight()), toolTip);

    // The tidy table carries the same support and mark.
    const TidyTable tidy = session.tidyAnalysisTable();
    const qsizetype supportColumn = tidy.header.indexOf(QStringLiteral("support_") + scales::names()[scale]);
    const qsizetype conflictColumn = tidy.header.indexOf(QStringLiteral("conflict_") + scales::names()[scale]);
    // indexOf gives -1 for a header that is missing. This check comes before the two numbers are
    // used as indexes, and it also fixes that the support stands left of the mark.
    QVERIFY(supportColumn > 0 && conflictColumn > supportColumn);
    // The tidy rows start at 0 with description 1, unlike the analysis table, where two rows of
    // headers come first. The next check confirms that the line belongs to the wanted description.
    const QVariantList &line = tidy.rows[row - 1];
    QCOMPARE(line[0].toInt(), row);
    QVERIFY(std::abs(line[supportColumn].toDouble() - share) < 1e-12);
    QCOMPARE(line[conflictColumn], QVariant(conflict ? 1 : 0));
    // A scale without scored species has no estimate, no support and no mark.
    QVERIFY(!line[tidy.header.indexOf(QStringLiteral("support_alluviality"))].isValid());
    QCOMPARE(t.cell(AnalysisTable::estimateColumn(scales::minimumSet(scales::Alluviality)), r), QString());

    // Another method afterwards: the supports go with the intersection.
    QVERIFY(session.calculate(1, fixtureLines(QStringLiteral("intersection.vlb")), nullptr, &error));
    // A missing value in the tidy table is an invalid QVariant, not 0, so that "not computed"
    // stays distinct from "no support".
    QVERIFY(!session.tidyAnalysisTable().rows[row - 1][supportColumn].isValid());
    QVERIFY(!session.intersectionOf(row).known);
}

void TestAnalysisSession::intersectionEdges_data()
{
    // Each amplitude takes three numbers in a row, so {3, 5, 1, 5, 8, 1} means 3-5 and 5-8 with
    // weight 1 each.
    QTest::addColumn<QList<int>>("bounds"); // low, high, weight per amplitude
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected"); // "low-high runs share", "конфликт" after a conflict, or "unknown"
    QTest::newRow("no species") << QList<int>{} << 120 << "unknown";
    // Both weights are 0, so there is no total to take a share of, and the estimate is unknown
    // although the amplitudes overlap.
    QTest::newRow("no weight (no cover given)") << QList<int>{40, 50, 0, 45, 60, 0} << 120 << "unknown";
    // The upper bound is cut to the last step of the scale, so 25-40 becomes 25-30 when the scale
    // ends at 30.
    QTest::newRow("bounds past the end of the scale") << QList<int>{25, 40, 1} << 30 << "25-30 1 1";
    QTest::newRow("reversed amplitude") << QList<int>{14, 9, 1} << 15 << "9-14 1 1";
    // A 0 on both sides means open on both sides: the amplitude becomes 1 to the end, here 1-10.
    QTest::newRow("no bounds at all: the whole scale") << QList<int>{0, 0, 1} << 10 << "1-10 1 1";
    // Both ends belong to an amplitude. Step 5 is the last of 3-5 and the first of 5-8, so both
    // hold there and the share is full.
    QTest::newRow("touching at one step") << QList<int>{3, 5, 1, 5, 8, 1} << 10 << "5-5 1 1";
    // 1-5 and 3-9 overlap on 3-5 with weight 2 of 3. Step 10 has weight 1 only, so it is no second
    // run and causes no conflict.
    QTest::newRow("one run held by two of three") << QList<int>{1, 5, 1, 3, 9, 1, 10, 10, 1} << 10
                                                  << "3-5 1 0,666666666666667";
    // Three separate runs tie at a third of the weight each. The estimate spans them all, from 1
    // to 8, and includes the steps between them that no amplitude holds.
    QTest::newRow("three runs of one") << QList<int>{1, 2, 1, 4, 5, 1, 7, 8, 1} << 10 << "1-8 3 0,333333333333333 конфликт";
    // On steps 3 and 4 both amplitudes hold, 3 + 1 = 4 of 4, which is more than the 3 that the
    // first has alone on steps 1 and 2.
    QTest::newRow("heavier species decides") << QList<int>{1, 4, 3, 3, 8, 1} << 10 << "3-4 1 1";
    // Each run holds 1 of 2, so neither wins and the span 1-8 is marked.
    QTest::newRow("half the weight is a conflict") << QList<int>{1, 4, 1, 6, 8, 1} << 10 << "1-8 2 0,5 конфликт";
}

void TestAnalysisSession::intersectionEdges()
{
    QFETCH(QList<int>, bounds);
    QFETCH(int, end);
    QFETCH(QString, expected);
    std::vector<intersection::Amplitude> amplitudes;
    // The loop takes whole triples only. For an empty list it does not run, and estimate() gets no
    // amplitudes at all.
    for (qsizetype i = 0; i + 2 < bounds.size(); i += 3)
        amplitudes.push_back({bounds[i], bounds[i + 1], double(bounds[i + 2])});
    const intersection::Estimate e = intersection::estimate(amplitudes, end);
    const QString got = e.known ? QStringLiteral("%1-%2 %3 %4")
                                      .arg(e.low)
                                      .arg(e.high)
                                      .arg(e.runs.size())
                                      .arg(formatNumber(e.share()))
                                : QStringLiteral("unknown");
    // The conflict mark is added outside the choice above, so an unknown estimate that reported a
    // conflict would fail as well.
    QCOMPARE(got + (e.conflict() ? QStringLiteral(" конфликт") : QString()), expected);
}

void TestAnalysisSession::calculationRefreshesWhenTheTableChanged()
{
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,", "РамУвл,0,0,B,3,60,70,"});
    AnalysisSession session(gbo);
    FakeProgress progress;
    // A reference, so each later comparison reads the current count. A refresh calls show() once,
    // which makes the count of shows the count of refreshes.
    const int &refreshes = progress.shows;
    // Library and method are the same in each call, so only an edit of gbo or clearScores() can be
    // the reason for another refresh.
    const auto calculate = [&] {
        QString error;
        return session.calculate(-1, library, &progress, &error);
    };
    QVERIFY(!session.refreshDone());
    QVERIFY(calculate());
    QVERIFY(session.refreshDone());
    QVERIFY(session.scoresCurrent());
    QCOMPARE(refreshes, 1);
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("40"));

    // Nothing changed: the scores are used as they are.
    QVERIFY(calculate());
    QCOMPARE(refreshes, 1);

    // An edit (a commit, a validation, an import) makes the next calculation refresh first.
    gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("B"));
    QVERIFY(!session.scoresCurrent());
    // The edit makes the scores out of date, and with them the numbers on display, which still
    // come from species A. The next calculation refreshes and settles both: the minimum goes from
    // 40 to 60.
    QVERIFY(session.resultsStale());
    QVERIFY(calculate());
    QCOMPARE(refreshes, 2);
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("60"));
    QVERIFY(!session.resultsStale());

    // Open and New empty the store and make the next calculation refresh first.
    session.clearScores(gbo.countNonEmptyRows());
    QVERIFY(!session.refreshDone());
    // The store must really be emptied, not just flagged: the score that the calculation used is
    // back to 0.
    QCOMPARE(session.scores().score(0, 1, 0), 0.0f);
    QVERIFY(calculate());
    QCOMPARE(refreshes, 3);
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("60"));

    // A failed refresh leaves the scores out of date, so the next press tries again.
    gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("1x"));
    // Clearing first sets refreshDone() to false, so the checks below show that the failed refresh
    // did not set it again. The cover "1x" is what makes the refresh fail, as it cannot be read as
    // a cover.
    session.clearScores(gbo.countNonEmptyRows());
    QVERIFY(!calculate());
    QVERIFY(!session.refreshDone());
    QVERIFY(!session.scoresCurrent());
    // Once the cover can be read, the same session recovers by itself; no second clearScores() is
    // needed.
    gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("1"));
    QVERIFY(calculate());
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("60"));
}

void TestAnalysisSession::deletedDescriptionLeavesTableAndExport()
{
    DescriptionTable gbo;
    for (int row : {1, 2, 3}) {
        putDescription(gbo, row, {{"A", "1"}, {"B", "1"}}, {}, {}, QStringLiteral("Ф%1").arg(row));
        gbo.setCell(record::OfficeNumberColumn, row, QString::number(row));
    }
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,", "РамУвл,0,0,B,3,60,70,"});
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(session.calculate(1, library, nullptr, &error));
    // Description 2 is in table row 3, and the mean of the minima 40 and 60 is 50.
    QCOMPARE(session.analysisTable().cell(4, 3), QStringLiteral("50"));

    // Description 2 is deleted: before any calculation the export already leaves it out, and
    // the table drops it when asked.
    gbo.clearRow(2);
    // An exported row with nothing in it keeps its separators, so it is a line of 19 commas and
    // not a blank line.
    const QString empty(19, u',');
    // The export has one line per table row, so index 3 is description 2. value() returns an empty
    // string past the end, so a short export fails the comparison instead of ending the program.
    QCOMPARE(session.exportLines().value(3), empty);
    QVERIFY(session.exportLines().value(2).startsWith(QStringLiteral("1,")));
    // The return value counts the rows emptied by this call. A second call finds nothing left to
    // drop and returns 0.
    QCOMPARE(session.dropGoneDescriptions(), 1);
    QVERIFY(session.analysisTable().isRowEmpty(3));
    QCOMPARE(session.dropGoneDescriptions(), 0);

    // Another method, and the row stays empty in every column, in the table and the export.
    QVERIFY(session.calculate(2, library, nullptr, &error));
    QVERIFY(session.analysisTable().isRowEmpty(3));
    QCOMPARE(session.exportLines().value(3), empty);
    // Description 3 keeps its row 4 although the one above it is gone. The deviation of 40 and 60
    // is 10.
    QCOMPARE(session.analysisTable().cell(4, 4), QStringLiteral("10"));
}

void TestAnalysisSession::refreshEmptiesRowsWithoutDescription()
{
    DescriptionTable gbo;
    for (int row : {1, 2, 3, 4, 5}) {
        putDescription(gbo, row, {{"A", "1"}}, {}, {}, QStringLiteral("Ф%1").arg(row));
        gbo.setCell(record::OfficeNumberColumn, row, QString::number(row));
    }
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,"});
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    // Column 2 shows the name given to putDescription, and description 5 stands in row 6.
    QCOMPARE(session.analysisTable().cell(2, 6), QStringLiteral("Ф5"));

    // Row 3 is deleted and row 5 moves out: after the refresh neither leaves a row behind, and
    // the description after the gap is still analysed.
    gbo.clearRow(3);
    gbo.clearRow(5);
    QVERIFY(session.refresh(library, nullptr, &error));
    // These checks come before any new calculation: refresh() alone has to empty the rows, those
    // inside the table and the last one alike.
    QVERIFY(session.analysisTable().isRowEmpty(4));
    QVERIFY(session.analysisTable().isRowEmpty(6));
    // Rows are not closed up after a deletion. Description 4 stays in row 5, so the row still
    // tells the description number.
    QCOMPARE(cells(session.analysisTable(), 5, 0, 3), (QStringList{"4", "", "Ф4", ""}));
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(session.analysisTable().cell(4, 5), QStringLiteral("40"));
    QVERIFY(session.analysisTable().isRowEmpty(4));
    QCOMPARE(session.exportLines().size(), 7); // rows 0..6: headers, up to row 5, and row 6
}

void TestAnalysisSession::exportOfFixtureFile()
{
    DescriptionTable gbo;
    gbo.fillFromLines(fixtureLines(QStringLiteral("descriptions.gbo")));
    AnalysisSession session(gbo);
    // The headers come from these lines, so they are set before the export is read.
    session.setInterfaceLines(fixtureLines(QStringLiteral("interface.vlb")));
    QString error;
    QVERIFY2(session.calculate(-1, fixtureLines(QStringLiteral("library.vlb")), nullptr, &error), qPrintable(error));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    // The export goes through a real file so that the comparison covers the encoding and the line
    // ends that writeTextLines produces, not just the texts. The directory is removed with its
    // object.
    QVERIFY(writeTextLines(path, session.exportLines(), &error));
    QFile written(path), golden(QStringLiteral(ANALYSIS_DATA_DIR "/export-mean.txt"));
    // Both files are opened without the text flag, so no line end is translated and the bytes are
    // compared as they stand.
    QVERIFY(written.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), golden.readAll());
}

void TestAnalysisSession::speciesScaleTable()
{
    DescriptionTable gbo;
    QList<Species> many;
    // The 120 species exceed the 100 that the table shows. T99 is the hundredth and lands in row
    // 101; T100 is scored in the library too but is already past the limit.
    for (int s = 0; s < 120; ++s)
        many.append({QStringLiteral("T%1").arg(s), QStringLiteral("1")});
    putDescription(gbo, 1, {{"A", "1"}, {"B", "1"}});
    putDescription(gbo, 2, many);
    const QStringList library = libraryWithHeader({"РамУвл,0,0,B,3,40,50,", "РамАлл,0,0,T99,3,1,9,",
                                                   "РамАлл,0,0,T100,3,2,8,"});
    AnalysisSession session(gbo);
    session.setInterfaceLines(fixtureLines(QStringLiteral("interface.vlb")));
    const SpeciesScaleTable &t = session.speciesTable();
    // Row 1 holds the labels of the ten bound columns, 2 to 11. They are there as soon as the
    // interface lines are set, before any refresh.
    QCOMPARE(t.cell(2, 1), QStringLiteral("мин"));
    QCOMPARE(t.cell(11, 1), QStringLiteral("макс"));

    QString error;
    QVERIFY(session.refresh(library, nullptr, &error));
    // The refresh shows row 1, and its numbers are gone until "Рассчитать!".
    QCOMPARE(t.rowItems(3), (QStringList{"", "B", "40", "50", "", "", "", "", "", "", "", ""}));
    QCOMPARE(t.cell(0, 2), QString());
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(t.cell(0, 2), QStringLiteral("1"));
    // Row numbers are written for all 100 species rows, though description 1 has only two species.
    QCOMPARE(t.cell(0, 101), QStringLiteral("100"));

    // Selecting analysis row 3 shows description 2: its first 100 species only.
    session.showSpeciesOfAnalysisRow(3);
    QCOMPARE(t.rowItems(101), (QStringList{"100", "T99", "", "", "", "", "", "", "", "", "1", "9"}));
    QCOMPARE(t.cell(1, 2), QStringLiteral("T0"));
    // Two header rows and 100 species rows; the size does not follow the 120 species of the
    // description.
    QCOMPARE(t.rowCount(), 102);
    // Back to description 1: nothing of description 2 is left over.
    session.showSpeciesOfAnalysisRow(2);
    // Description 1 ends in row 3, so everything below has to be cleared when the table changes
    // from a longer description to a shorter one.
    QCOMPARE(t.cell(1, 101), QString());
    QCOMPARE(t.cell(11, 101), QString());
}

void TestAnalysisSession::progressPanel()
{
    DescriptionTable gbo;
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,", "РамУвл,0,0,B,3,40,50,"});
    AnalysisSession session(gbo);
    FakeProgress progress;
    QString error;

    // No description: with three lines the gauge stops at 3 * 100 div 4, and still the panel
    // goes when the work ends.
    QVERIFY(session.refresh(library, &progress, &error));
    QVERIFY(!progress.visible);
    // The three lines are the header and two entries. The clamp in FakeProgress plays no part
    // here, so 75 is what the session set last.
    QCOMPARE(progress.value, 75);

    // With a description to score the gauge does reach its end, in contrast to the run above.
    putDescription(gbo, 1, {{"A", "1"}});
    QVERIFY(session.refresh(library, &progress, &error));
    QVERIFY(!progress.visible);
    QCOMPARE(progress.value, 100);

    // A failure ends the work too: the panel goes, the message is the caller's.
    gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("2x"));
    // The panel must be hidden on the way out of a failure too, otherwise it would stay on screen
    // with no work behind it.
    QVERIFY(!session.refresh(library, &progress, &error));
    QVERIFY(!progress.visible);
    QVERIFY(!error.isEmpty());
}

// The session is tested without any window, so an application without a GUI is enough. The moc
// output is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestAnalysisSession)
#include "tst_analysissession.moc"
