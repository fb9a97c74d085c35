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

using namespace verdanta;
using namespace verdanta::testdata;

namespace {

// Stands in for the progress panel and records what the session does to it. hide() leaves the
// value alone, so a test can read the last percentage after the work has ended.
class FakeProgress : public RefreshProgress
{
public:
    bool visible = false;
    int value = 0;
    void show() override { visible = true; }
    void setPercent(int percent) override { value = qBound(0, percent, 100); }
    int percent() const override { return value; }
    void hide() override { visible = false; }
};

// An unreadable fixture ends the whole run: the tests that use it would otherwise fail on empty
// tables with misleading messages.
QStringList fixtureLines(const QString &name)
{
    QStringList lines;
    QString error;
    if (!readTextLines(QStringLiteral(ANALYSIS_DATA_DIR "/") + name, &lines, &error))
        qFatal("%s", qPrintable(error));
    return lines;
}

// Cells first..last of one row, both ends included; cell() takes the column before the row.
QStringList cells(const AnalysisTable &table, int row, int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << table.cell(c, row);
    return out;
}

} // namespace

// Most tests fill a DescriptionTable, run a session on it with library lines written inline, and
// read the cells of the analysis table. Two heading rows come first there, and descriptions start
// at row 1 of their own table, so description n is found on analysis row n + 1.
class TestAnalysisSession : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots. The sessions here are built without a locale and
    // the expected numbers have decimal commas, so the default must be Russian on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void estimates_data();
    void estimates();
    void methodsInTheTable_data();
    void methodsInTheTable();
    void noValueEmptiesStaleCells();
    void midpoints_data();
    void midpoints();
    void refreshOnlyOnFirstCalculation();
    void refreshEmptiesRowsWithoutDescription();
    void exportOfFixtureFile();
    void speciesScaleTable();
    void progressPanel();
};

// The deviation divides by the number of values, not by one less: 40, 50, 60 lie 10, 0 and 10 from
// their mean, and the root of 200 / 3 is 8,16.
void TestAnalysisSession::estimates_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("deviation");
    QTest::addColumn<QString>("median");
    QTest::newRow("45 and 60") << QList<double>{45, 60} << "52,5" << "7,5" << "52,5";
    QTest::newRow("40, 50, 60") << QList<double>{40, 50, 60} << "50" << "8,16496580927726" << "50";
    // A single value is its own mean and median and has deviation 0; nothing is divided by zero.
    QTest::newRow("one value") << QList<double>{40} << "40" << "0" << "40";
    // Sorted this is 10, 20, 30, 70, 90 with 30 in the middle; taking the middle without sorting
    // would also give 30, so the next row is the one that tells them apart.
    QTest::newRow("unsorted, odd") << QList<double>{70, 10, 30, 20, 90} << "44" << "30,7245829914744" << "30";
    // Sorted 1, 2, 7, 8: the median is the half-sum of 2 and 7. Unsorted, the middle pair 1 and 2
    // would give 1,5.
    QTest::newRow("unsorted, even") << QList<double>{7, 1, 2, 8} << "4,5" << "3,04138126514911" << "4,5";
    QTest::newRow("deviation below 1") << QList<double>{1, 2} << "1,5" << "0,5" << "1,5";
}

void TestAnalysisSession::estimates()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, mean);
    QFETCH(QString, deviation);
    QFETCH(QString, median);
    const std::vector<double> v(values.begin(), values.end());
    // Compared as formatted text, so differences beyond the printed digits do not matter.
    QCOMPARE(formatNumber(estimates::mean(v)), mean);
    QCOMPARE(formatNumber(estimates::standardDeviation(v)), deviation);
    QCOMPARE(formatNumber(estimates::median(v)), median);
}

// Traced for "deviation", description 1: minima 45 and 60 give 7,5, maxima 60 and 70 give 5, and
// their midpoint is 6,25. Richness minima 10 and 20 give 5, but 14 is the only maximum, so that
// cell is emptied and the midpoint is the 5 that remains.
void TestAnalysisSession::methodsInTheTable_data()
{
    QTest::addColumn<int>("methodIndex");
    QTest::addColumn<QStringList>("row2"); // moisture min, max, richness min, max; midpoints of both
    QTest::addColumn<QStringList>("row3");
    // Description 1: moisture minima 45 and 60, maxima 60 and 70; richness 10 and 20 / 14.
    // Description 2: one value per set.
    QTest::newRow("no selection: mean, with clean-up")
        << -1 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
        << QStringList{"40", "50", "", "", "45", ""};
    // Index 1 must give the same cells as -1, no selection.
    QTest::newRow("mean item") << 1 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
                               << QStringList{"40", "50", "", "", "45", ""};
    // A deviation of 0 (one value) starts with "0" and is emptied.
    QTest::newRow("deviation") << 2 << QStringList{"7,5", "5", "5", "", "6,25", "5"}
                               << QStringList{"", "", "", "", "", ""};
    // The median of two values is their mean, and no set here has more than two, so this row
    // repeats the mean's numbers.
    QTest::newRow("median") << 3 << QStringList{"52,5", "65", "15", "14", "58,75", "14,5"}
                            << QStringList{"40", "50", "", "", "45", ""};
}

void TestAnalysisSession::methodsInTheTable()
{
    QFETCH(int, methodIndex);
    QFETCH(QStringList, row2);
    QFETCH(QStringList, row3);

    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}, {"B", "1"}});
    putDescription(gbo, 2, {{"C", "1"}});
    // Fields are scale, soil, zone, species, cover class, minimum and maximum. The maximum 0 of
    // B's richness line means no value: it is left out, and the mean of the maxima is 14, not 7.
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,45,60,", "РамУвл,0,0,B,3,60,70,",
                                                   "РамБЗ,0,0,A,3,10,14,", "РамБЗ,0,0,B,3,20,0,",
                                                   "РамУвл,0,0,C,3,40,50,"});
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(session.calculate(methodIndex, library, nullptr, &error));
    const AnalysisTable &t = session.analysisTable();
    // Columns 4..7 are moisture and richness min/max, 14 and 15 their midpoints.
    QCOMPARE(cells(t, 2, 4, 7) + cells(t, 2, 14, 15), row2);
    QCOMPARE(cells(t, 3, 4, 7) + cells(t, 3, 14, 15), row3);
    // Scales without any score stay empty.
    QCOMPARE(cells(t, 2, 8, 13) + cells(t, 2, 16, 18), QStringList(9, QString()));
}

// Calculates once with a known species, then again after replacing it by one the library lacks.
void TestAnalysisSession::noValueEmptiesStaleCells()
{
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(session.calculate(-1, libraryWithHeader({"РамАлл,0,0,A,3,2,6,"}), nullptr, &error));
    QCOMPARE(cells(session.analysisTable(), 2, 12, 13), (QStringList{"2", "6"}));
    QCOMPARE(session.analysisTable().cell(18, 2), QStringLiteral("4"));

    // The description loses its species: the next results must not show the old numbers.
    gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("B"));
    // Needed for the second calculation to see the edit: without it the session would keep the
    // scores of the last refresh, and with them the numbers of A.
    session.clearScores(gbo.countNonEmptyRows());
    QVERIFY(session.calculate(-1, libraryWithHeader({"РамАлл,0,0,A,3,2,6,"}), nullptr, &error));
    QCOMPARE(cells(session.analysisTable(), 2, 4, 18), QStringList(15, QString()));
}

// Each library line carries one bound and a 0 for the missing one. With both bounds the midpoint
// is (5 + 12) / 2 = 8,5; with one it is that bound itself; with none it is empty.
void TestAnalysisSession::midpoints_data()
{
    QTest::addColumn<QString>("minimumLine");
    QTest::addColumn<QString>("maximumLine");
    QTest::addColumn<QStringList>("expected"); // min, max, midpoint
    QTest::newRow("both") << "РамПер,0,0,A,3,5,0," << "РамПер,0,0,B,3,0,12," << QStringList{"5", "12", "8,5"};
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
    // An empty line stands for a bound left out, so in the last case the library is just its
    // header.
    for (const QString &line : {minimumLine, maximumLine})
        if (!line.isEmpty())
            entries << line;
    QString error;
    QVERIFY(session.calculate(1, libraryWithHeader(entries), nullptr, &error));
    // The third scale: its pair is at 4 + 2 * 2 = 8 and 9, its midpoint at 14 + 2 = 16.
    QCOMPARE((QStringList{session.analysisTable().cell(8, 2), session.analysisTable().cell(9, 2),
                          session.analysisTable().cell(16, 2)}),
             expected);
}

// Follows the flag refreshDone() through its life: down in a new session, raised by the first
// calculation, lowered by clearScores(), and left down by a refresh that fails.
void TestAnalysisSession::refreshOnlyOnFirstCalculation()
{
    DescriptionTable gbo;
    putDescription(gbo, 1, {{"A", "1"}});
    const QStringList library = libraryWithHeader({"РамУвл,0,0,A,3,40,50,", "РамУвл,0,0,B,3,60,70,"});
    AnalysisSession session(gbo);
    QString error;
    QVERIFY(!session.refreshDone());
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QVERIFY(session.refreshDone());
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("40"));

    // An edit is not picked up by "Рассчитать!" alone: the store keeps the last refresh.
    gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("B"));
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("40"));

    // Open and New empty the store and make the next calculation refresh first.
    session.clearScores(gbo.countNonEmptyRows());
    QVERIFY(!session.refreshDone());
    // An emptied store reads 0, the same value that stands for no score.
    QCOMPARE(session.scores().score(0, 1, 0), 0.0f);
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("60"));

    // A failed refresh leaves the flag down, so the next press tries again.
    gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("1x"));
    session.clearScores(gbo.countNonEmptyRows());
    // "1x" is no number, so the refresh inside calculate() fails and calculate() passes the
    // failure on.
    QVERIFY(!session.calculate(-1, library, nullptr, &error));
    QVERIFY(!session.refreshDone());
}

// Rows in both tables keep a fixed relation, so a gap among the descriptions must stay a gap in
// the analysis table and not move later rows up.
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
    // Description 5 has its formation in column 2 of analysis row 6.
    QCOMPARE(session.analysisTable().cell(2, 6), QStringLiteral("Ф5"));

    // Row 3 is deleted and row 5 moves out: after the refresh neither leaves a row behind, and
    // the description after the gap is still analysed.
    gbo.clearRow(3);
    gbo.clearRow(5);
    // Called directly: the flag is still up, so calculate() alone would keep the old rows.
    QVERIFY(session.refresh(library, nullptr, &error));
    QVERIFY(session.analysisTable().isRowEmpty(4));
    QVERIFY(session.analysisTable().isRowEmpty(6));
    QCOMPARE(cells(session.analysisTable(), 5, 0, 3), (QStringList{"4", "", "Ф4", ""}));
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(session.analysisTable().cell(4, 5), QStringLiteral("40"));
    QVERIFY(session.analysisTable().isRowEmpty(4));
    QCOMPARE(session.exportLines().size(), 7); // rows 0..6: headers, up to row 5, and row 6
}

// The whole path from files to file: description lines, library and interface headings in, export
// out. Comparing raw bytes also covers the encoding and the line ends.
void TestAnalysisSession::exportOfFixtureFile()
{
    DescriptionTable gbo;
    gbo.fillFromLines(fixtureLines(QStringLiteral("descriptions.gbo")));
    AnalysisSession session(gbo);
    session.setInterfaceLines(fixtureLines(QStringLiteral("interface.vlb")));
    QString error;
    QVERIFY2(session.calculate(-1, fixtureLines(QStringLiteral("library.vlb")), nullptr, &error), qPrintable(error));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    QVERIFY(writeTextLines(path, session.exportLines(), &error));
    QFile written(path), golden(QStringLiteral(ANALYSIS_DATA_DIR "/export-mean.txt"));
    QVERIFY(written.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), golden.readAll());
}

void TestAnalysisSession::speciesScaleTable()
{
    DescriptionTable gbo;
    // 120 species, more than the 100 the scale table shows, so that the cut can be seen.
    QList<Species> many;
    for (int s = 0; s < 120; ++s)
        many.append({QStringLiteral("T%1").arg(s), QStringLiteral("1")});
    putDescription(gbo, 1, {{"A", "1"}, {"B", "1"}});
    putDescription(gbo, 2, many);
    const QStringList library = libraryWithHeader({"РамУвл,0,0,B,3,40,50,", "РамАлл,0,0,T99,3,1,9,",
                                                   "РамАлл,0,0,T100,3,2,8,"});
    AnalysisSession session(gbo);
    session.setInterfaceLines(fixtureLines(QStringLiteral("interface.vlb")));
    // A reference to the session's own table, so each later check sees its current contents.
    const SpeciesScaleTable &t = session.speciesTable();
    // Two naming columns and five min/max pairs: the first minimum is in column 2, the last
    // maximum in column 11.
    QCOMPARE(t.cell(2, 1), QStringLiteral("мин"));
    QCOMPARE(t.cell(11, 1), QStringLiteral("макс"));

    QString error;
    QVERIFY(session.refresh(library, nullptr, &error));
    // The refresh shows row 1, and its numbers are gone until "Рассчитать!".
    QCOMPARE(t.rowItems(3), (QStringList{"", "B", "40", "50", "", "", "", "", "", "", "", ""}));
    QCOMPARE(t.cell(0, 2), QString());
    QVERIFY(session.calculate(-1, library, nullptr, &error));
    QCOMPARE(t.cell(0, 2), QStringLiteral("1"));
    // The numbering runs over the 100 species rows, although description 1 has only two species.
    QCOMPARE(t.cell(0, 101), QStringLiteral("100"));

    // Selecting analysis row 3 shows description 2: its first 100 species only.
    session.showSpeciesOfAnalysisRow(3);
    // Species s is on row s + 2, so T99 is the hundredth and the last one shown. T100 also has a
    // library entry, but no row.
    QCOMPARE(t.rowItems(101), (QStringList{"100", "T99", "", "", "", "", "", "", "", "", "1", "9"}));
    QCOMPARE(t.cell(1, 2), QStringLiteral("T0"));
    // Two heading rows and 100 species rows.
    QCOMPARE(t.rowCount(), 102);
    // Back to description 1: nothing of description 2 is left over.
    session.showSpeciesOfAnalysisRow(2);
    QCOMPARE(t.cell(1, 101), QString());
    QCOMPARE(t.cell(11, 101), QString());
}

// Runs three refreshes with one fake panel: without a description, with one, and with a cover that
// cannot be read. After each the panel must be hidden.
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
    // Checked before the value: a gauge that ends below 100 must not keep the panel open.
    QVERIFY(!progress.visible);
    QCOMPARE(progress.value, 75);

    putDescription(gbo, 1, {{"A", "1"}});
    QVERIFY(session.refresh(library, &progress, &error));
    QVERIFY(!progress.visible);
    QCOMPARE(progress.value, 100);

    // A failure ends the work too: the panel goes, the message is the caller's.
    gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("2x"));
    QVERIFY(!session.refresh(library, &progress, &error));
    QVERIFY(!progress.visible);
    QVERIFY(!error.isEmpty());
}

// Nothing here draws, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestAnalysisSession)
#include "tst_analysissession.moc"
