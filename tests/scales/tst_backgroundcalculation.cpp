// "Рассчитать!" computed on a worker thread while the window answers: the page ends with exactly
// the tables, scores, graph and messages of the calculation run on the window's own thread, as
// it was before, and a press meanwhile starts no second calculation. The tables' columns are
// fitted from a bounded sample of their texts and still show every number whole.
#include "scalesfixture.h"
#include "store/descriptionrecord.h"
#include "store/stringtable.h"

#include <QTimer>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::scalestest;

namespace {

// The same start as the page's session: the header cells and the numbered species table.
struct Reference
{
    AnalysisSession session;
    explicit Reference(FakeHost &host) : session(host.gbo)
    {
        session.setInterfaceLines(host.interface);
        session.speciesTable().numberRows();
    }
};

void compareTables(const StringTable &shown, const StringTable &expected, const char *name)
{
    QCOMPARE(shown.usedRowCount(), expected.usedRowCount());
    for (int row = 0; row < expected.usedRowCount(); ++row)
        QVERIFY2(shown.commaText(row) == expected.commaText(row),
                 qPrintable(QStringLiteral("%1, row %2: %3 / %4")
                                .arg(QLatin1String(name))
                                .arg(row)
                                .arg(shown.commaText(row), expected.commaText(row))));
}

void compareSessions(const AnalysisSession &shown, const AnalysisSession &expected)
{
    compareTables(shown.analysisTable(), expected.analysisTable(), "analysis table");
    compareTables(shown.speciesTable(), expected.speciesTable(), "species table");
    QVERIFY(shown.scores() == expected.scores());
    QCOMPARE(shown.refreshDone(), expected.refreshDone());
    QCOMPARE(shown.scoresCurrent(), expected.scoresCurrent());
    QCOMPARE(shown.resultsStale(), expected.resultsStale());
    QCOMPARE(int(shown.lastMethod()), int(expected.lastMethod()));
    QCOMPARE(shown.exportLines(), expected.exportLines());
    // What every estimate rests on, as the tidy table gives it.
    QCOMPARE(shown.tidyAnalysisTable().rows, expected.tidyAnalysisTable().rows);
}

// Rows 1..count hold the fixture's descriptions over and over: a table the size of a real one.
void fillWithCopies(DescriptionTable &gbo, int count)
{
    const QList<int> rows = gbo.descriptionRows();
    QList<QStringList> items;
    for (int r : rows)
        items << gbo.rowItems(r);
    for (int d = 1; d <= count; ++d) {
        QStringList row = items[(d - 1) % items.size()];
        row[record::OfficeNumberColumn] = QString::number(d);
        gbo.setRowItems(d, row);
    }
}

} // namespace

class TestBackgroundCalculation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void sameResultAsOnTheWindowsThread_data();
    void sameResultAsOnTheWindowsThread();
    void aPressDuringTheCalculationStartsNoSecondOne();
    void fittedColumnsShowEveryNumberWhole_data();
    void fittedColumnsShowEveryNumberWhole();
};

void TestBackgroundCalculation::sameResultAsOnTheWindowsThread_data()
{
    // Each press chooses an item of the method list first (-1: none chosen, 0: the display slot,
    // which computes nothing and keeps the old numbers), and may change the file before it.
    QTest::addColumn<QList<int>>("methods");
    QTest::addColumn<int>("descriptions");
    QTest::addColumn<QString>("badCover");
    QTest::newRow("first press, with the refresh") << QList<int>{-1} << 0 << QString();
    // The intersection's support and conflicts come back with its tidy table's columns.
    QTest::newRow("every method in turn") << QList<int>{-1, 3, 2, 1, 4, 0} << 0 << QString();
    QTest::newRow("a thousand descriptions") << QList<int>{-1, 3} << 1001 << QString();
    QTest::newRow("a cover that is no number") << QList<int>{-1} << 0 << QStringLiteral("3%");
}

void TestBackgroundCalculation::sameResultAsOnTheWindowsThread()
{
    QFETCH(QList<int>, methods);
    QFETCH(int, descriptions);
    QFETCH(QString, badCover);
    Fixture f;
    if (descriptions > 0)
        fillWithCopies(f.host.gbo, descriptions);
    if (!badCover.isEmpty())
        f.host.gbo.setCell(record::speciesCoverColumn(1), 2, badCover);
    Reference expected(f.host);
    CollapsibleList *list = f.list("ListBoxRamMethod");
    for (int method : methods) {
        if (method >= 0)
            clickItem(list, method);
        // A number the display slot must leave as it is.
        f.page.session().analysisTable().setCell(5, 2, QStringLiteral("61"));
        expected.session.analysisTable().setCell(5, 2, QStringLiteral("61"));
        const int messages = f.host.scripted.count("message");

        f.press("SpeedButton6");
        QString error;
        const bool calculated = expected.session.calculate(list->selectedIndex(), f.host.library, nullptr, &error);

        compareSessions(f.page.session(), expected.session);
        if (calculated) {
            QCOMPARE(f.host.scripted.count("message"), messages);
            QCOMPARE(f.page.graph(), f.expectedGraph(f.page.choices()));
        } else {
            QCOMPARE(f.host.scripted.count("message"), messages + 1);
            QCOMPARE(f.host.scripted.shown.last().text, error);
        }
        QVERIFY(!f.host.progressVisible);
    }
    QCOMPARE(f.host.counts, 1);
}

void TestBackgroundCalculation::aPressDuringTheCalculationStartsNoSecondOne()
{
    Fixture f;
    fillWithCopies(f.host.gbo, 1001);
    // The window's loop runs while the worker calculates: a press that reaches the button then
    // (as a click delivered at once would) finds the first calculation still running.
    int pressesDuring = 0;
    QTimer presser;
    presser.setInterval(0);
    connect(&presser, &QTimer::timeout, this, [&] {
        if (!f.cell(4, 2).isEmpty())
            return;
        ++pressesDuring;
        f.press("SpeedButton6");
    });
    presser.start();
    f.press("SpeedButton6");
    presser.stop();

    QVERIFY(pressesDuring > 0);
    QCOMPARE(f.host.counts, 1);
    QCOMPARE(f.host.flashes, 1);
    Reference expected(f.host);
    QString error;
    QVERIFY(expected.session.calculate(-1, f.host.library, nullptr, &error));
    compareSessions(f.page.session(), expected.session);

    // Once it is done, the button calculates again.
    f.press("SpeedButton6");
    QCOMPARE(f.host.flashes, 2);
}

void TestBackgroundCalculation::fittedColumnsShowEveryNumberWhole_data()
{
    // Column 2 of a grid whose cells are shown as they stand: more rows than the sample holds,
    // texts of many lengths, the widest one rare.
    QTest::addColumn<QStringList>("cells");
    QStringList numbers;
    for (int i = 0; i < 1000; ++i)
        numbers << QString::number(i % 37) + u',' + QString::number(i % 10);
    numbers[613] = QStringLiteral("-104,7");
    QTest::newRow("numbers, one wider than the rest") << numbers;
    QStringList lengths;
    for (int i = 0; i < 1000; ++i)
        lengths << QString(1 + i % 25, QChar(u'0' + i % 10));
    QTest::newRow("more lengths than the sample holds") << lengths;
    QStringList digits;
    for (int d = 0; d <= 9; ++d)
        for (int i = 0; i < 100; ++i)
            digits << QString(6, QChar(u'0' + d));
    QTest::newRow("every digit, in runs of the same length") << digits;
}

void TestBackgroundCalculation::fittedColumnsShowEveryNumberWhole()
{
    QFETCH(QStringList, cells);
    StringTable table(3, int(cells.size()) + 2);
    table.setCell(2, 0, QStringLiteral("мин"));
    for (int i = 0; i < cells.size(); ++i)
        table.setCell(2, i + 2, cells[i]);
    ScaleGrid grid(&table, 2, {20, 20, 10});
    grid.setFittedColumns({2});
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString text = table.cell(2, row);
        QVERIFY2(text.isEmpty() || grid.widthToShow(text) <= grid.columnWidth(2), qPrintable(text));
    }
    // No wider than the widest text needs with its digits made the widest digit.
    const QFontMetrics metrics(grid.font());
    int narrowest = metrics.horizontalAdvance(QChar(u'0')), widestDigit = narrowest;
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        narrowest = qMin(narrowest, metrics.horizontalAdvance(QChar(d)));
        widestDigit = qMax(widestDigit, metrics.horizontalAdvance(QChar(d)));
    }
    int widest = 0;
    for (const QString &text : std::as_const(cells))
        widest = qMax(widest, grid.widthToShow(text));
    QVERIFY2(grid.columnWidth(2) <= widest + 25 * (widestDigit - narrowest),
             qPrintable(QStringLiteral("%1 > %2").arg(grid.columnWidth(2)).arg(widest)));
}

QTEST_MAIN(TestBackgroundCalculation)
#include "tst_backgroundcalculation.moc"
