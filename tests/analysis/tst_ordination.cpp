// The ordination graph, checked on the pixels of the drawn image.
#include "analysis/analysistable.h"
#include "analysis/graphfile.h"
#include "analysis/ordinationpainter.h"
#include "../common/filesizelimit.h"
#include "testdata.h"

#include <QXmlStreamReader>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testdata;
using verdanta::testsupport::FileSizeLimit;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb Green = qRgb(0, 128, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Maroon = qRgb(128, 0, 0);

struct Graph
{
    DescriptionTable gbo;
    AnalysisTable analysis;

    // Cells of analysis row d + 1 from column 4 on: estimates, then midpoints at 14..18.
    void describe(int d, const QMap<int, QString> &cells, const QString &formation = {})
    {
        putDescription(gbo, d, {}, {}, {}, formation);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            analysis.setCell(it.key(), d + 1, it.value());
    }

    QImage draw(const OrdinationChoices &choices) const
    {
        QImage image;
        QString error;
        if (!OrdinationPainter(analysis, gbo).render(&image, choices, &error))
            qWarning("%s", qPrintable(error));
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

// The worked example: moisture 45..60 (midpoint 52,5), richness-salinity 10..14 (midpoint 12).
const QMap<int, QString> Example = {{4, "45"}, {5, "60"}, {6, "10"}, {7, "14"}, {14, "52,5"}, {15, "12"}};

QRect boxOf(const QImage &image, QRgb colour, const QRect &within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

OrdinationChoices noLabels(int view = -1)
{
    OrdinationChoices c;
    c.view = view;
    c.legend = OrdinationChoices::NoLegend;
    return c;
}

} // namespace

class TestOrdination : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void workedExampleRectangleAndPoint();
    void labelsAtTheirCorners();
    void emptyGraphAtStartUp();
    void noAxesNoTexts();
    void axisChoices_data();
    void axisChoices();
    void intervalColourFromDescription11_data();
    void intervalColourFromDescription11();
    void cornerMarksAtOrigin();
    void legendChoices();
    void rowsWithoutDescriptionAreSkipped();
    void cellThatIsNoNumberStops();
    void pictureFormatFollowsTheName_data();
    void pictureFormatFollowsTheName();
    void svgHoldsTheRectangleAndPoint();
    void twiceTheScaleIsTheSamePictureLarger();
    void failedWriteKeepsTheOldPicture_data();
    void failedWriteKeepsTheOldPicture();

private:
    // The worked example without labels, read into `plot` and drawn at `scale`.
    static QImage workedExample(int scale, OrdinationPlot *plot);
};

void TestOrdination::workedExampleRectangleAndPoint()
{
    Graph g;
    g.describe(1, Example);
    const QImage image = g.draw(noLabels());
    QCOMPARE(image.size(), QSize(681, 361));

    // Sides run from x = 286 to 361 and from y = 291 to 279, each line without its end point.
    for (int y = 280; y <= 291; ++y) {
        QCOMPARE(image.pixel(286, y), Green);
        QCOMPARE(image.pixel(361, y), Green);
    }
    for (int x = 286; x <= 360; ++x) {
        QCOMPARE(image.pixel(x, 279), Green);
        QCOMPARE(image.pixel(x, 291), x >= 318 && x <= 323 ? image.pixel(x, 291) : Green);
    }
    QCOMPARE(image.pixel(361, 279), White);
    QCOMPARE(boxOf(image, Green, QRect(270, 260, 120, 50)), QRect(QPoint(286, 279), QPoint(361, 291)));
    QCOMPARE(image.pixel(300, 285), White);

    // The point: 52,5 is cut to 52, box (318, 288)-(324, 282).
    QCOMPARE(boxOf(image, Red, image.rect()), QRect(QPoint(318, 282), QPoint(323, 287)));
    QCOMPARE(image.pixel(321, 285), Red);
    // Both values present on both axes: no corner marks.
    QVERIFY(boxOf(image, Maroon, image.rect()).isNull());
}

void TestOrdination::labelsAtTheirCorners()
{
    Graph g;
    g.describe(1, Example, QStringLiteral("Луг"));
    OrdinationChoices all;
    all.allLabels = true;
    const QImage image = g.draw(all);
    // "все подписи": the interval's label at (361, 279), the point's at (321, 285), black on white.
    const QRect intervalLabel = boxOf(image, Black, QRect(355, 270, 60, 30));
    const QRect pointLabel = boxOf(image, Black, QRect(300, 284, 55, 20));
    QVERIFY(!intervalLabel.isNull() && !pointLabel.isNull());
    QVERIFY(intervalLabel.left() >= 361 && intervalLabel.left() <= 364);
    QVERIFY(intervalLabel.top() >= 279 && intervalLabel.top() <= 284);
    QVERIFY(pointLabel.left() >= 321 && pointLabel.left() <= 324);
    QVERIFY(pointLabel.top() >= 285 && pointLabel.top() <= 290);
    // The opaque label covers the lower right of the point.
    QVERIFY(image.pixel(322, 286) != Red);

    // By default one label, right of the point and clear of it, the point whole.
    const QImage placed = g.draw(OrdinationChoices{});
    const QRect label = boxOf(placed, Black, QRect(300, 270, 100, 30));
    QVERIFY(!label.isNull());
    QVERIFY(label.left() >= 325 && label.top() >= 278 && label.bottom() <= 293);
    QCOMPARE(boxOf(placed, Red, placed.rect()), QRect(QPoint(318, 282), QPoint(323, 287)));
    QVERIFY(boxOf(placed, Black, QRect(355, 270, 60, 8)).isNull());
}

void TestOrdination::emptyGraphAtStartUp()
{
    Graph g;
    const QImage image = g.draw(OrdinationChoices{});
    QCOMPARE(coloursOf(image), (QSet<QRgb>{White, Grey, Black, Green}));

    // Dotted grid: vertical lines at 61k up to y = 331, horizontal ones at 32k from x = 49 to 670.
    for (int k = 1; k <= 10; ++k) {
        const QRect vertical = boxOf(image, Grey, QRect(61 * k, 0, 1, 361));
        QCOMPARE(vertical.top(), 0);
        QVERIFY(vertical.bottom() <= 331 && vertical.bottom() >= 329);
        QVERIFY(image.pixel(61 * k, 1) == White || image.pixel(61 * k, 2) == White);
        const QRect horizontal = boxOf(image, Grey, QRect(0, 32 * k, 681, 1));
        // Tick texts drawn later cover the left ends of some lines; the lowest one is clear.
        QVERIFY(k == 10 ? horizontal.left() == 49 : horizontal.left() >= 49);
        QVERIFY(horizontal.right() <= 670 && horizontal.right() >= 668);
    }
    // Ticks of both axes, their titles and the caption in green.
    QVERIFY(!boxOf(image, Black, QRect(37, 287, 12, 12)).isNull());         // "10" at (37, 287)
    QVERIFY(!boxOf(image, Black, QRect(55, 1, 80, 12)).isNull());           // vertical title
    QVERIFY(!boxOf(image, Black, QRect(519, 340, 100, 12)).isNull());       // horizontal title
    QVERIFY(!boxOf(image, Black, QRect(111, 328, 14, 12)).isNull());        // "12" at (111, 328)
    const QRect caption = boxOf(image, Green, image.rect());
    QVERIFY(caption.left() >= 10 && caption.top() >= 342 && caption.bottom() < 361);
}

void TestOrdination::noAxesNoTexts()
{
    Graph g;
    OrdinationChoices c;
    c.horizontal = 0;
    c.vertical = 0;
    const QImage image = g.draw(c);
    QVERIFY(boxOf(image, Black, image.rect()).isNull());
    QCOMPARE(coloursOf(image), (QSet<QRgb>{White, Grey, Green}));
}

void TestOrdination::axisChoices_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QPoint>("centre");
    // Every scale has min 1, max 19 and midpoint at column 14 + scale: 52,5 / 20 / 10,5 / 5 / 3.
    QTest::newRow("moisture x richness") << 1 << 1 << QPoint(5 * 52 + 61, 321 - 3 * 20);
    QTest::newRow("richness x variability") << 2 << 2 << QPoint(6 * 20 + 61, 321 - 16 * 10);
    QTest::newRow("variability x digression") << 3 << 3 << QPoint(30 * 10 + 61, 321 - 32 * 5);
    QTest::newRow("digression x alluviality") << 4 << 4 << QPoint(61 * 5 + 61, 321 - 32 * 3);
    QTest::newRow("alluviality x none") << 5 << 0 << QPoint(61 * 3 + 61, 321);
    QTest::newRow("none x richness") << 0 << -1 << QPoint(61, 321 - 3 * 20);
}

void TestOrdination::axisChoices()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(QPoint, centre);
    Graph g;
    QMap<int, QString> cells;
    for (int c = 4; c <= 13; ++c)
        cells[c] = c % 2 == 0 ? QStringLiteral("1") : QStringLiteral("19");
    cells[14] = "52,5";
    cells[15] = "20";
    cells[16] = "10,5";
    cells[17] = "5";
    cells[18] = "3";
    g.describe(1, cells);
    OrdinationChoices c = noLabels(2);
    c.horizontal = horizontal;
    c.vertical = vertical;
    const QImage image = g.draw(c);
    QCOMPARE(boxOf(image, Red, image.rect()), QRect(centre - QPoint(3, 3), centre + QPoint(2, 2)));
}

void TestOrdination::intervalColourFromDescription11_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("gapAt10");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("with points: red") << -1 << false << Red;
    QTest::newRow("intervals only: black of description 10") << 3 << false << Black;
    QTest::newRow("intervals only, row 10 empty: fuchsia of 9") << 3 << true << qRgb(255, 0, 255);
}

void TestOrdination::intervalColourFromDescription11()
{
    QFETCH(int, view);
    QFETCH(bool, gapAt10);
    QFETCH(QRgb, colour);
    Graph g;
    for (int d = 1; d <= 10; ++d)
        if (!(gapAt10 && d == 10))
            g.describe(d, {});
    g.describe(11, Example);
    const QImage image = g.draw(noLabels(view));
    QCOMPARE(image.pixel(286, 285), colour);
    QCOMPARE(image.pixel(361, 285), colour);
}

void TestOrdination::cornerMarksAtOrigin()
{
    // A description without estimates is no longer drawn at the origin as if it were data.
    Graph empty;
    empty.describe(1, {}, QStringLiteral("Луг"));
    const QImage nothing = empty.draw(noLabels(2));
    QVERIFY(boxOf(nothing, Maroon, nothing.rect()).isNull());
    QVERIFY(boxOf(nothing, Red, nothing.rect()).isNull());

    // Maxima and midpoints without minima: the corner (xmax, ymax) is marked, as always.
    Graph g;
    g.describe(1, {{5, "60"}, {7, "14"}, {14, "60"}, {15, "14"}}, QStringLiteral("Луг"));
    OrdinationChoices c;
    c.view = 2; // "Только точки"
    c.allLabels = true;
    const QImage withLabels = g.draw(c);
    // Point and mark at (361, 279); the mark's label first, then the maroon mark over it.
    QCOMPARE(withLabels.pixel(361, 279), Maroon);
    QVERIFY(!boxOf(withLabels, Black, QRect(361, 279, 40, 20)).isNull());
    const QImage bare = g.draw(noLabels(2));
    QCOMPARE(boxOf(bare, Maroon, bare.rect()), QRect(QPoint(359, 277), QPoint(362, 280)));
    // Intervals and points: no marks.
    const QImage noMarks = g.draw(noLabels(1));
    QVERIFY(boxOf(noMarks, Maroon, noMarks.rect()).isNull());
}

void TestOrdination::legendChoices()
{
    Graph g;
    g.describe(1, Example, QStringLiteral("Луг"));
    // "Примечание" labels with the note, never with the name of the first extra field.
    g.gbo.setCell(record::NoteColumn, 1, QStringLiteral("Заметка"));
    g.gbo.setCell(record::extraNameColumn(1), 1, QStringLiteral("Экспозиция"));

    // Index i labels with column i: the display slot shows the record marker.
    Graph marker;
    marker.describe(1, Example, record::Marker);
    OrdinationChoices slot;
    slot.legend = 0;
    QCOMPARE(g.draw(slot), marker.draw(OrdinationChoices{}));

    OrdinationChoices note;
    note.legend = 37;
    Graph noted;
    noted.describe(1, Example, QStringLiteral("Заметка"));
    QCOMPARE(g.draw(note), noted.draw(OrdinationChoices{}));

    // "Убрать легенду" draws no label at all.
    Graph unlabelled;
    unlabelled.describe(1, Example);
    QCOMPARE(g.draw(noLabels()), unlabelled.draw(OrdinationChoices{}));
    QVERIFY(g.draw(OrdinationChoices{}) != unlabelled.draw(OrdinationChoices{}));
}

void TestOrdination::rowsWithoutDescriptionAreSkipped()
{
    Graph g;
    g.describe(1, {});
    g.describe(4, Example);
    // Analysis row 4 still holds the numbers of a description deleted from row 3.
    for (auto it = Example.cbegin(); it != Example.cend(); ++it)
        g.analysis.setCell(it.key(), 4, it.value());
    const QImage image = g.draw(noLabels(1));
    // Only description 4 draws an interval: in teal, its own colour.
    QCOMPARE(image.pixel(286, 285), qRgb(0, 128, 128));
    QVERIFY(boxOf(image, Green, QRect(270, 260, 120, 50)).isNull());
}

void TestOrdination::cellThatIsNoNumberStops()
{
    Graph g;
    g.describe(1, Example);
    g.describe(2, {{4, "много"}});
    QImage image;
    QString error;
    QVERIFY(!OrdinationPainter(g.analysis, g.gbo).render(&image, OrdinationChoices{}, &error));
    QVERIFY2(error.contains(QStringLiteral("Строка 3")) && error.contains(QStringLiteral("много")), qPrintable(error));
    // Description 1 was drawn before the failure.
    QCOMPARE(image.pixel(286, 285), Green);
}

QImage TestOrdination::workedExample(int scale, OrdinationPlot *plot)
{
    Graph g;
    g.describe(1, Example);
    QString error;
    OrdinationPainter(g.analysis, g.gbo).plot(noLabels(), plot, &error);
    return OrdinationPainter::image(*plot, scale).convertToFormat(QImage::Format_RGB32);
}

void TestOrdination::pictureFormatFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("png") << "граф.png" << QByteArray("\x89PNG\r\n\x1a\n") << true;
    QTest::newRow("PNG in capitals") << "граф.PNG" << QByteArray("\x89PNG") << true;
    QTest::newRow("jpeg") << "граф.jpeg" << QByteArray("\xff\xd8\xff") << false;
    QTest::newRow("jpg") << "граф.jpg" << QByteArray("\xff\xd8\xff") << false;
    QTest::newRow("bmp") << "граф.bmp" << QByteArray("BM") << true;
    QTest::newRow("svg") << "граф.svg" << QByteArray("<?xml") << false;
    // Names that say no format Qt can write get a Windows bitmap, as every graph used to.
    QTest::newRow("gif") << "граф.gif" << QByteArray("BM") << true;
    QTest::newRow("unknown extension") << "граф.рисунок" << QByteArray("BM") << true;
    QTest::newRow("no extension") << "граф" << QByteArray("BM") << true;
}

void TestOrdination::pictureFormatFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(bool, lossless);
    OrdinationPlot plot;
    const QImage drawn = workedExample(1, &plot);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString error;
    QVERIFY2(graphfile::write(path, plot, 1, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(magic), bytes.left(8).toHex().constData());
    if (magic == "<?xml") {
        QVERIFY(bytes.contains("viewBox=\"0 0 681 361\""));
        return;
    }
    const QImage back = QImage::fromData(bytes);
    QCOMPARE(back.size(), QSize(681, 361));
    if (lossless)
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), drawn);
}

void TestOrdination::svgHoldsTheRectangleAndPoint()
{
    OrdinationPlot plot;
    workedExample(1, &plot);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("граф.svg"));
    QString error;
    QVERIFY2(graphfile::write(path, plot, 1, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    // The lines drawn in the interval colour of description 1 and the circles filled red.
    QStringList greenLines;
    QList<QPointF> redCentres;
    QXmlStreamReader xml(&file);
    QStringList strokes{QString()}, fills{QString()};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            strokes << (a.hasAttribute("stroke") ? a.value("stroke").toString() : strokes.last());
            fills << (a.hasAttribute("fill") ? a.value("fill").toString() : fills.last());
            if (xml.name() == QLatin1String("polyline") && strokes.last() == QLatin1String("#008000"))
                greenLines << a.value("points").toString().simplified();
            if ((xml.name() == QLatin1String("circle") || xml.name() == QLatin1String("ellipse"))
                && fills.last() == QLatin1String("#ff0000"))
                redCentres << QPointF(a.value("cx").toDouble(), a.value("cy").toDouble());
        } else if (xml.isEndElement()) {
            strokes.removeLast();
            fills.removeLast();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The rectangle from x 286 to 361 and y 291 to 279, each side up to its last pixel, as on
    // the screen.
    greenLines.sort();
    QCOMPARE(greenLines, QStringList({"286,279 360,279", "286,291 286,280", "286,291 360,291", "361,291 361,280"}));
    // The point in the box (318, 282)-(323, 287).
    QCOMPARE(redCentres.size(), 1);
    QVERIFY(qAbs(redCentres[0].x() - 320.5) <= 0.5 && qAbs(redCentres[0].y() - 284.5) <= 0.5);
}

void TestOrdination::twiceTheScaleIsTheSamePictureLarger()
{
    OrdinationPlot plot;
    const QImage once = workedExample(1, &plot);
    const QImage twice = workedExample(2, &plot);
    QCOMPARE(twice.size(), QSize(1362, 722));
    // The interval lines: every green pixel of the plot area becomes a green 2 x 2 block, and
    // nothing else is green there (the green caption lies below y = 330).
    int green = 0;
    for (int y = 0; y < 330; ++y) {
        for (int x = 0; x < 681; ++x) {
            const bool isGreen = once.pixel(x, y) == Green;
            green += isGreen ? 1 : 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    QCOMPARE(twice.pixel(2 * x + dx, 2 * y + dy) == Green, isGreen);
        }
    }
    QVERIFY(green > 100);
    // The point: twice the box at twice the place.
    const QRect point = boxOf(once, Red, QRect(300, 270, 40, 30));
    QCOMPARE(boxOf(twice, Red, QRect(600, 540, 80, 60)), QRect(point.topLeft() * 2, point.size() * 2));
}

void TestOrdination::failedWriteKeepsTheOldPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "граф.png";
    QTest::newRow("jpeg") << "граф.jpeg";
    QTest::newRow("bmp") << "граф.bmp";
    QTest::newRow("svg") << "граф.svg";
}

void TestOrdination::failedWriteKeepsTheOldPicture()
{
    QFETCH(QString, name);
    OrdinationPlot plot;
    workedExample(1, &plot);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old("the picture saved before, kept byte for byte");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }

    // A full disk, as a file size limit: every write past 256 bytes fails.
    QString error;
    bool written = true;
    {
        FileSizeLimit limit(256);
        written = graphfile::write(path, plot, 1, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(path), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_MAIN(TestOrdination)
#include "tst_ordination.moc"
