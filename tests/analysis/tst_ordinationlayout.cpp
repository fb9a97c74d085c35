// How the ordination graph stays readable: labels that never cover each other or the axis texts,
// descriptions without data left out, and axes fitted to the data on request.
#include "analysis/analysistable.h"
#include "analysis/labelplacer.h"
#include "analysis/ordinationaxes.h"
#include "analysis/ordinationpainter.h"
#include "testdata.h"

#include <QImage>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testdata;

Q_DECLARE_METATYPE(verdanta::OrdinationChoices)

namespace {

const QStringList Formations = {QStringLiteral("Ковыльники"), QStringLiteral("Лугаохвостники"),
                                QStringLiteral("Камышовники"), QStringLiteral("Ельники"), QStringLiteral("Сосняки")};

// 60 descriptions of 5 formations crowded into a small part of the default axes (moisture 40..75,
// richness 8..20), as real files of one region are: many would share a label's place.
struct Crowd
{
    DescriptionTable gbo;
    AnalysisTable analysis;

    Crowd()
    {
        for (int d = 1; d <= 60; ++d) {
            putDescription(gbo, d, {}, {}, {}, Formations[d % 5]);
            const int r = d + 1;
            // Deterministic scatter: every scale gets min < mid < max.
            for (int i = 0; i < 5; ++i) {
                const int base = i == 0 ? 40 + (d * 7) % 30 : i == 1 ? 8 + (d * 5) % 10 : 1 + (d * 3) % 6;
                const int width = i == 0 ? 6 + d % 9 : 1 + d % 3;
                analysis.setCell(AnalysisTable::estimateColumn(2 * i), r, QString::number(base));
                analysis.setCell(AnalysisTable::estimateColumn(2 * i + 1), r, QString::number(base + width));
                analysis.setCell(AnalysisTable::midpointColumn(i), r, QLocale().toString(base + width / 2.0));
            }
        }
    }

    OrdinationPlot plot(const OrdinationChoices &choices) const
    {
        OrdinationPlot p;
        QString error;
        if (!OrdinationPainter(analysis, gbo).plot(choices, &p, &error))
            qWarning("%s", qPrintable(error));
        return p;
    }
};

OrdinationChoices choicesOf(int horizontal, int vertical, int view, bool fit, bool all = false)
{
    OrdinationChoices c;
    c.horizontal = horizontal;
    c.vertical = vertical;
    c.view = view;
    c.fitAxes = fit;
    c.allLabels = all;
    return c;
}

} // namespace

class TestOrdinationLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void placedLabelsNeverOverlap_data();
    void placedLabelsNeverOverlap();
    void allLabelsAsTheSystemAlwaysWroteThem();
    void placerTriesRightLeftAboveBelow_data();
    void placerTriesRightLeftAboveBelow();
    void descriptionsWithoutDataAreLeftOut();
    void axisTextsLeaveEachOtherWhole_data();
    void axisTextsLeaveEachOtherWhole();
    void leftOutText_data();
    void leftOutText();
    void labelsLeftOutText_data();
    void labelsLeftOutText();
    void fittedAxes_data();
    void fittedAxes();
    void fittedGraphPlacesTheDataOnItsTicks();
};

void TestOrdinationLayout::placedLabelsNeverOverlap_data()
{
    QTest::addColumn<OrdinationChoices>("choices");
    QTest::newRow("default axes, intervals and points") << choicesOf(-1, -1, -1, false);
    QTest::newRow("points only") << choicesOf(-1, -1, 2, false);
    QTest::newRow("intervals only") << choicesOf(-1, -1, 3, false);
    QTest::newRow("digression x alluviality") << choicesOf(4, 4, 1, false);
    QTest::newRow("fitted, intervals and points") << choicesOf(-1, -1, 1, true);
    QTest::newRow("fitted, variability x digression") << choicesOf(3, 3, 2, true);
}

void TestOrdinationLayout::placedLabelsNeverOverlap()
{
    QFETCH(OrdinationChoices, choices);
    const Crowd crowd;
    const OrdinationPlot plot = crowd.plot(choices);
    QCOMPARE(plot.descriptions.size(), 60);
    const OrdinationLayout layout = OrdinationPainter::layout(plot);
    const QRect surface(0, 0, OrdinationPainter::Width, OrdinationPainter::Height);

    QVERIFY(!layout.axisTexts.isEmpty());
    for (qsizetype i = 0; i < layout.labels.size(); ++i) {
        const QRect &a = layout.labels[i];
        QVERIFY(surface.contains(a));
        for (qsizetype j = i + 1; j < layout.labels.size(); ++j)
            QVERIFY2(!a.intersects(layout.labels[j]), qPrintable(QStringLiteral("labels %1 and %2").arg(i).arg(j)));
        // No label covers a tick, a title or the caption, nor any point or mark.
        for (const QRect &t : layout.axisTexts)
            QVERIFY(!a.intersects(t));
        for (const QRect &m : layout.marks)
            QVERIFY(!a.intersects(m));
    }
    // One label per description at most; the crowded ones are left out, never half drawn.
    QCOMPARE(layout.labels.size() + layout.labelsLeftOut, 60);
    QVERIFY(layout.labels.size() >= 5);
    QVERIFY(layout.labelsLeftOut > 0);
}

void TestOrdinationLayout::allLabelsAsTheSystemAlwaysWroteThem()
{
    const Crowd crowd;
    const OrdinationLayout all = OrdinationPainter::layout(crowd.plot(choicesOf(-1, -1, 1, false, true)));
    // Two labels per description (interval corner and point), overlapping as they fall.
    QCOMPARE(all.labels.size(), 120);
    QCOMPARE(all.labelsLeftOut, 0);
    int overlaps = 0;
    for (qsizetype i = 0; i < all.labels.size(); ++i)
        for (qsizetype j = i + 1; j < all.labels.size(); ++j)
            overlaps += all.labels[i].intersects(all.labels[j]);
    QVERIFY(overlaps > 60);
}

void TestOrdinationLayout::placerTriesRightLeftAboveBelow_data()
{
    QTest::addColumn<QList<QRect>>("obstacles");
    QTest::addColumn<QRect>("expected");
    const QPoint anchor(100, 100);
    const QSize size(40, 12);
    const QList<QRect> places = LabelPlacer::candidates(anchor, size);
    QCOMPARE(places.size(), 4);
    QCOMPARE(places[0], QRect(104, 94, 40, 12));
    QTest::newRow("free: right") << QList<QRect>{} << places[0];
    QTest::newRow("right taken: left") << QList<QRect>{QRect(110, 97, 5, 5)} << places[1];
    QTest::newRow("right and left taken: above") << QList<QRect>{QRect(110, 97, 5, 5), QRect(70, 97, 5, 5)}
                                                 << places[2];
    QTest::newRow("only below free") << QList<QRect>{QRect(60, 80, 100, 24)} << places[3];
    QTest::newRow("all taken: left out") << QList<QRect>{QRect(50, 70, 110, 60)} << QRect();
    QTest::newRow("an obstacle elsewhere") << QList<QRect>{QRect(0, 0, 1, 1)} << places[0];
}

void TestOrdinationLayout::placerTriesRightLeftAboveBelow()
{
    QFETCH(QList<QRect>, obstacles);
    QFETCH(QRect, expected);
    LabelPlacer placer(QRect(0, 0, 681, 361), obstacles);
    const std::optional<QRect> place = placer.place(QPoint(100, 100), QSize(40, 12));
    QCOMPARE(place.value_or(QRect()), expected);
    // A placed label takes its place from the next one at the same anchor.
    if (place)
        QVERIFY(placer.place(QPoint(100, 100), QSize(40, 12)).value_or(QRect()) != expected);

    // Near the edge: right would leave the surface, so the label goes left.
    LabelPlacer edge(QRect(0, 0, 681, 361), {});
    QCOMPARE(edge.place(QPoint(670, 100), QSize(40, 12)).value_or(QRect()), QRect(626, 94, 40, 12));
}

void TestOrdinationLayout::descriptionsWithoutDataAreLeftOut()
{
    Crowd crowd;
    // Description 7 loses its richness data, 8 and 9 everything: three are not drawn on the
    // default axes, and description 7 still is with richness on neither axis.
    for (int c = AnalysisTable::FirstEstimateColumn; c <= AnalysisTable::LastColumn; ++c) {
        crowd.analysis.setCell(c, 9, QString());
        crowd.analysis.setCell(c, 10, QString());
    }
    for (int c : {6, 7, 15})
        crowd.analysis.setCell(c, 8, QString());
    const OrdinationPlot plot = crowd.plot(choicesOf(-1, -1, 2, false, true));
    QCOMPARE(plot.leftOut, 3);
    for (const OrdinationPlot::Description &d : plot.descriptions)
        QCOMPARE(d.drawn, d.row < 7 || d.row > 9);
    // Nothing at the origin: no mark, no label there.
    const QImage image = OrdinationPainter::image(plot);
    const OrdinationLayout layout = OrdinationPainter::layout(plot);
    for (int y = 315; y < 328; ++y)
        for (int x = 55; x < 68; ++x)
            QVERIFY(image.pixel(x, y) != qRgb(255, 0, 0) && image.pixel(x, y) != qRgb(128, 0, 0));
    QCOMPARE(layout.marks.size(), 57);
    QCOMPARE(crowd.plot(choicesOf(4, 0, 2, false)).leftOut, 2);
    QCOMPARE(crowd.plot(choicesOf(0, 0, 2, false)).leftOut, 0);
}

void TestOrdinationLayout::axisTextsLeaveEachOtherWhole_data()
{
    QTest::addColumn<int>("vertical");
    QTest::newRow("richness-salinity, up to 100") << 1;
    QTest::newRow("variability, up to 20") << 2;
    QTest::newRow("digression, up to 10") << 3;
    QTest::newRow("alluviality, up to 10") << 4;
}

void TestOrdinationLayout::axisTextsLeaveEachOtherWhole()
{
    QFETCH(int, vertical);
    // No tick text, title or caption covers another: the vertical title stands beside the top
    // tick text, whatever its width.
    for (const bool fit : {false, true}) {
        const OrdinationLayout layout = OrdinationPainter::layout(Crowd().plot(choicesOf(-1, vertical, 1, fit)));
        const QRect surface(0, 0, OrdinationPainter::Width, OrdinationPainter::Height);
        for (qsizetype i = 0; i < layout.axisTexts.size(); ++i) {
            // The top tick text stands at y = -1, as the graph always placed it.
            const QRect &r = layout.axisTexts[i];
            QVERIFY(surface.contains(r) || (r.top() == -1 && surface.contains(r.adjusted(0, 1, 0, 0))));
            // A title is written again with every tick, over itself.
            for (qsizetype j = i + 1; j < layout.axisTexts.size(); ++j)
                QVERIFY2(layout.axisTexts[i] == layout.axisTexts[j] || !layout.axisTexts[i].intersects(layout.axisTexts[j]),
                         qPrintable(QStringLiteral("texts %1 and %2, fitted %3").arg(i).arg(j).arg(fit)));
        }
    }
}

void TestOrdinationLayout::leftOutText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "1 описание без данных по шкалам не показано";
    QTest::newRow("3") << 3 << "3 описания без данных по шкалам не показаны";
    QTest::newRow("5") << 5 << "5 описаний без данных по шкалам не показаны";
    QTest::newRow("11") << 11 << "11 описаний без данных по шкалам не показаны";
    QTest::newRow("12") << 12 << "12 описаний без данных по шкалам не показаны";
    QTest::newRow("21") << 21 << "21 описание без данных по шкалам не показано";
    QTest::newRow("104") << 104 << "104 описания без данных по шкалам не показаны";
}

void TestOrdinationLayout::leftOutText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(OrdinationPainter::leftOutText(count), text);
}

void TestOrdinationLayout::labelsLeftOutText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "1 подпись не поместилась";
    QTest::newRow("2") << 2 << "2 подписи не поместились";
    QTest::newRow("5") << 5 << "5 подписей не поместились";
    QTest::newRow("11") << 11 << "11 подписей не поместились";
    QTest::newRow("21") << 21 << "21 подпись не поместилась";
    QTest::newRow("112") << 112 << "112 подписей не поместились";
}

void TestOrdinationLayout::labelsLeftOutText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(OrdinationPainter::labelsLeftOutText(count), text);
}

void TestOrdinationLayout::fittedAxes_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("loHiStep");
    // Richness 8..20: margin 1, steps of 2 (a divisor of 10) give 6..22 in 8 steps.
    QTest::newRow("richness 8..20") << false << 1 << QList<int>{8, 20, 14} << QList<int>{6, 22, 2};
    // Moisture 39..92: margin 3, steps of 6 (half of 12) give 36..96 in 10 steps.
    QTest::newRow("moisture 39..92") << true << 1 << QList<int>{39, 92} << QList<int>{36, 96, 6};
    QTest::newRow("moisture 5..110: the tick step itself") << true << 1 << QList<int>{5, 110} << QList<int>{0, 120, 12};
    QTest::newRow("one value") << false << 3 << QList<int>{5} << QList<int>{4, 6, 1};
    QTest::newRow("never below 0") << true << 4 << QList<int>{1, 3} << QList<int>{0, 4, 1};
    QTest::newRow("zeros are missing values") << false << 2 << QList<int>{0, 10, 12} << QList<int>{9, 13, 1};
    QTest::newRow("beyond ten steps of the tick: its multiples") << true << 5 << QList<int>{1, 30}
                                                                 << QList<int>{0, 35, 5};
    QTest::newRow("no values: the fixed range") << true << 1 << QList<int>{0, 0} << QList<int>{};
}

void TestOrdinationLayout::fittedAxes()
{
    QFETCH(bool, horizontal);
    QFETCH(int, index);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, loHiStep);
    OrdinationAxis axis = horizontal ? horizontalAxis(index) : verticalAxis(index);
    const OrdinationAxis fixed = axis;
    fitAxis(&axis, values, 600);
    if (loHiStep.isEmpty()) {
        QVERIFY(!axis.fitted);
        QCOMPARE(axis.offset(50), fixed.offset(50));
        return;
    }
    QVERIFY(axis.fitted);
    QCOMPARE((QList<int>{axis.lo, axis.hi, axis.step}), loHiStep);
    QCOMPARE(axis.offset(axis.lo), 0);
    QCOMPARE(axis.offset(axis.hi), 600);
    QCOMPARE(axis.ticks().first(), axis.lo);
    QCOMPARE(axis.ticks().last(), axis.hi);
    QVERIFY(axis.ticks().size() <= 11);
}

void TestOrdinationLayout::fittedGraphPlacesTheDataOnItsTicks()
{
    // The case: richness between 8 and 20 fills the height rather than its bottom fifth.
    DescriptionTable gbo;
    AnalysisTable analysis;
    putDescription(gbo, 1, {}, {}, {}, QStringLiteral("Луг"));
    putDescription(gbo, 2, {}, {}, {}, QStringLiteral("Степь"));
    const QMap<int, QString> cells1 = {{4, "45"}, {5, "60"}, {6, "8"}, {7, "12"}, {14, "52,5"}, {15, "10"}};
    const QMap<int, QString> cells2 = {{4, "70"}, {5, "90"}, {6, "16"}, {7, "20"}, {14, "80"}, {15, "18"}};
    for (auto it = cells1.cbegin(); it != cells1.cend(); ++it)
        analysis.setCell(it.key(), 2, it.value());
    for (auto it = cells2.cbegin(); it != cells2.cend(); ++it)
        analysis.setCell(it.key(), 3, it.value());
    OrdinationPlot plot;
    QString error;
    QVERIFY(OrdinationPainter(analysis, gbo).plot(choicesOf(-1, -1, 2, true), &plot, &error));
    const QImage image = OrdinationPainter::image(plot);
    // Vertical 6..22 over 280 pixels from y = 321: richness 10 at 321 - 70, 18 at 321 - 210.
    // Horizontal: moisture 45..90, margin 3, steps of 6: 42..96 over 600 pixels from x = 61.
    const auto red = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
    QVERIFY(red(61 + qRound(10 * 600 / 54.0), 321 - 70));
    QVERIFY(red(61 + qRound(38 * 600 / 54.0), 321 - 210));
    const OrdinationLayout layout = OrdinationPainter::layout(plot);
    // Ticks 6, 8, ..., 22 on the vertical axis and 42, 48, ..., 96 on the horizontal one, two
    // titles and the caption.
    QCOMPARE(layout.axisTexts.size(), 9 + 10 + 2 + 1);
    QCOMPARE(layout.labels.size(), 2);
    // Without the choice the same data sit low on the fixed 0..100 axis.
    plot.choices.fitAxes = false;
    const QImage fixed = OrdinationPainter::image(plot);
    QCOMPARE(fixed.pixel(61 + 5 * 80, 321 - 3 * 18), qRgb(255, 0, 0));
}

QTEST_MAIN(TestOrdinationLayout)
#include "tst_ordinationlayout.moc"
