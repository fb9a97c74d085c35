// The tab "Шкалы" as a person reads it: numbers rounded in the tables and whole in their tool
// tips, what each estimate rests on, descriptions without data left off the graph, the graph's
// label and axis choices, the size a graph is saved at, and the shipped sample at 1366 x 768.
#include "scalesfixture.h"
#include "scales/shownnumber.h"
#include "store/descriptionrecord.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolTip>

#include <cmath>

using namespace verdanta;
using namespace verdanta::scalestest;

namespace {

// The shipped files, as scripts/run.sh seeds the working folder with them.
Fixture *sample()
{
    return new Fixture(QStringLiteral(VERDANTA_DATA_DIR), QStringLiteral("sample.gbo"), QStringLiteral("ScaleRAM.vlb"),
                       QStringLiteral("Interface.vlb"));
}

// Where the window keeps its settings.
std::unique_ptr<QSettings> verdantaSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("Mirvela"), QStringLiteral("Verdanta"));
}

} // namespace

class TestScalesReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void shownNumber_data();
    void shownNumber();
    void tablesShowRoundedNumbersAndKeepTheFullOnes();
    void decimalsAreKeptInTheSettings();
    void estimatesTellWhatTheyRestOn();
    void textFromFilesInToolTipsIsPlain();
    void descriptionsWithoutDataUnderTheGraph();
    void everyMethodDrawsNoPointWithoutData_data();
    void everyMethodDrawsNoPointWithoutData();
    void graphOptionsRedraw();
    void graphSavedAtTheSizeChosen_data();
    void graphSavedAtTheSizeChosen();
    void sampleTableWholeAt1366();

private:
    QTemporaryDir m_settings;
};

void TestScalesReading::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The page keeps its choice in the user's settings: here in a folder of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QStandardPaths::setTestModeEnabled(true);
}

void TestScalesReading::shownNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mean, one decimal") << "10,3333333333333" << 1 << "10,3";
    QTest::newRow("small mean") << "1,33333333333333" << 1 << "1,3";
    QTest::newRow("three decimals") << "8,16496580927726" << 3 << "8,165";
    QTest::newRow("none") << "8,16496580927726" << 0 << "8";
    QTest::newRow("trailing zeros dropped") << "10,96" << 1 << "11";
    QTest::newRow("half stays") << "52,5" << 1 << "52,5";
    QTest::newRow("whole number") << "50" << 2 << "50";
    QTest::newRow("no group separator") << "1234,56" << 1 << "1234,6";
    QTest::newRow("no minus zero") << "-0,04" << 1 << "0";
    QTest::newRow("no number: as it is") << "много" << 1 << "много";
    QTest::newRow("empty") << "" << 1 << "";
}

void TestScalesReading::shownNumber()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(verdanta::shownNumber(text, decimals, QLocale(QLocale::Russian, QLocale::Russia)), shown);
}

void TestScalesReading::tablesShowRoundedNumbersAndKeepTheFullOnes()
{
    verdantaSettings()->remove(ScalesPage::decimalsKey());
    Fixture f;
    f.press("SpeedButton6");
    ScaleGrid *analysis = f.child<ScaleGrid>("StrGr_ScE");
    QSpinBox *decimals = f.child<QSpinBox>("SpinBoxDecimals");
    QCOMPARE(decimals->value(), 1);
    QCOMPARE(decimals->minimum(), 0);
    QCOMPARE(decimals->maximum(), 3);
    // The table keeps the full value: the export and the graph read it.
    QCOMPARE(f.cell(4, 2), QStringLiteral("51,6666666666667"));
    QCOMPARE(analysis->lookAt(4, 2).text, QStringLiteral("51,7"));
    QVERIFY(analysis->toolTipAt(4, 2).startsWith(QStringLiteral("51,6666666666667\n")));
    QCOMPARE(analysis->lookAt(2, 2).text, f.cell(2, 2)); // the formation as it is

    // The person types another count into the box.
    decimals->setFocus();
    decimals->selectAll();
    QTest::keyClicks(decimals, QStringLiteral("3"));
    QTest::keyClick(decimals, Qt::Key_Enter);
    QCOMPARE(decimals->value(), 3);
    QCOMPARE(analysis->lookAt(4, 2).text, QStringLiteral("51,667"));
    const int widthAtThree = analysis->columnWidth(4);
    QTest::keyClick(decimals, Qt::Key_Down);
    QTest::keyClick(decimals, Qt::Key_Down);
    QTest::keyClick(decimals, Qt::Key_Down);
    QCOMPARE(analysis->lookAt(4, 2).text, QStringLiteral("52"));
    // The columns fit what they show.
    QVERIFY(analysis->columnWidth(4) < widthAtThree);
    QCOMPARE(f.cell(4, 2), QStringLiteral("51,6666666666667"));

    // The species scale table shows its scores the same way.
    ScaleGrid *species = f.child<ScaleGrid>("StrGr_ScD");
    f.page.session().speciesTable().setCell(2, 2, QStringLiteral("45,75"));
    QCOMPARE(species->lookAt(2, 2).text, QStringLiteral("46"));
    QCOMPARE(species->toolTipAt(2, 2), QStringLiteral("45,75"));
}

void TestScalesReading::decimalsAreKeptInTheSettings()
{
    {
        Fixture f;
        f.child<QSpinBox>("SpinBoxDecimals")->setValue(2);
    }
    QCOMPARE(verdantaSettings()->value(ScalesPage::decimalsKey()).toInt(), 2);
    Fixture again;
    QCOMPARE(again.page.decimals(), 2);
    // A value out of range from an edited settings file is brought into it.
    verdantaSettings()->setValue(ScalesPage::decimalsKey(), 9);
    Fixture edited;
    QCOMPARE(edited.page.decimals(), 3);
    verdantaSettings()->remove(ScalesPage::decimalsKey());
}

void TestScalesReading::estimatesTellWhatTheyRestOn()
{
    Fixture f;
    f.press("SpeedButton6");
    ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    // Description 2 (row 3): Festuca ovina (8) and Carex acuta ("+", counted 0,1); moisture rests
    // on Festuca alone, alluviality on Carex alone: both are weak, on one species each.
    const QStringList moisture = grid->toolTipAt(4, 3).split(u'\n');
    QCOMPARE(moisture.size(), 2);
    QCOMPARE(moisture[0], f.cell(4, 3));
    QCOMPARE(moisture[1], QStringLiteral("1 из 2 видов, 99 % покрытия"));
    QCOMPARE(grid->toolTipAt(12, 3).split(u'\n').value(1), QStringLiteral("1 из 2 видов, 1 % покрытия"));
    // The midpoint of a scale rests on what its estimates rest on.
    QCOMPARE(grid->toolTipAt(14, 3).split(u'\n').value(1), QStringLiteral("1 из 2 видов, 99 % покрытия"));
    QVERIFY(grid->lookAt(4, 3).weak);
    QVERIFY(grid->lookAt(18, 3).weak);
    // An empty cell has no tip and no grey.
    QCOMPARE(f.cell(8, 3), QString());
    QCOMPARE(grid->toolTipAt(8, 3), QString());
    QVERIFY(!grid->lookAt(8, 3).weak);

    // The one-line legend under the table says what grey italics mean.
    const QLabel *legend = f.child<QLabel>("LabelWeakEstimates");
    QVERIFY(legend);
    QVERIFY(legend->font().italic());
    QVERIFY(legend->text().contains(QStringLiteral("3 видам")) && legend->text().contains(QStringLiteral("25 %")));

    // A weak estimate is painted in grey italics.
    f.page.resize(1366, 700);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    const QRect cell = grid->visualRect(grid->model()->index(3, 4));
    const QImage shot = grid->viewport()->grab(cell).toImage();
    bool grey = false, black = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            grey = grey || (c.red() == c.green() && c.green() == c.blue() && c.red() > 60 && c.red() < 180);
            black = black || c == Qt::black;
        }
    QVERIFY(grey);
    QVERIFY(!black);
}

void TestScalesReading::textFromFilesInToolTipsIsPlain()
{
    Fixture f;
    f.host.gbo.setCell(record::FormationColumn, 1, QStringLiteral("<b>Луг</b> очень длинное название формации"));
    f.press("SpeedButton6");
    ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    // Too long for its column: the whole text is the tip, as the text it is, never markup.
    QCOMPARE(grid->toolTipAt(2, 2), QStringLiteral("<b>Луг</b> очень длинное название формации"));
    f.page.resize(1366, 700);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    const QPoint at = grid->visualRect(grid->model()->index(2, 2)).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    QVERIFY2(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Луг&lt;/b&gt;")), qPrintable(QToolTip::text()));
}

void TestScalesReading::descriptionsWithoutDataUnderTheGraph()
{
    Fixture f;
    QLabel *note = f.child<QLabel>("LabelGraphNote");
    QVERIFY(note);
    QCOMPARE(note->text(), QString());
    // Description 4 lists only Calluna vulgaris, which the library does not know.
    f.press("SpeedButton6");
    QCOMPARE(note->text(), QStringLiteral("1 описание без данных по шкалам не показано"));
    // Under the graph, not in the status line of the other tab.
    QCOMPARE(note->parentWidget(), f.child<QWidget>("PanelORDINAZII"));
    QVERIFY(note->geometry().top() >= f.child<QLabel>("Image2RamGraf")->geometry().bottom());
    QCOMPARE(f.host.status, QString());
    QCOMPARE(f.page.graph(), f.expectedGraph(f.page.choices()));

    // No axis, no description left out; but every point is at one place, so the labels crowd
    // each other out, and the note counts the ones not written.
    clickItem(f.list("ListBox4GorizOS"), 0);
    clickItem(f.list("ListBox3VertOS"), 0);
    const int labelsLeftOut = OrdinationPainter::layout(f.page.plot()).labelsLeftOut;
    QVERIFY(labelsLeftOut > 0);
    QCOMPARE(note->text(), OrdinationPainter::labelsLeftOutText(labelsLeftOut)
                               + QStringLiteral(" (все показывает \"все подписи\")"));
    f.child<QCheckBox>("CheckBoxAllLabels")->click();
    QCOMPARE(note->text(), QString());
    f.child<QCheckBox>("CheckBoxAllLabels")->click();
    clickItem(f.list("ListBox3VertOS"), 1);
    QCOMPARE(note->text(), QStringLiteral("1 описание без данных по шкалам не показано"));
}

void TestScalesReading::everyMethodDrawsNoPointWithoutData_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("Среднее") << 1;
    QTest::newRow("Смещ Станд Откл") << 2;
    QTest::newRow("Медиана") << 3;
}

void TestScalesReading::everyMethodDrawsNoPointWithoutData()
{
    QFETCH(int, method);
    Fixture f;
    clickItem(f.list("ListBoxRamMethod"), method);
    clickItem(f.list("LstBx_VOr"), 2); // "Только точки": points and corner marks
    f.press("SpeedButton6");
    const OrdinationPlot &plot = f.page.plot();
    QVERIFY(!plot.descriptions.isEmpty());
    // A description is drawn exactly when each axis has an estimate in the table.
    const auto hasCells = [&](int row, std::initializer_list<int> columns) {
        for (int c : columns)
            if (!f.cell(c, row + 1).isEmpty())
                return true;
        return false;
    };
    int leftOut = 0;
    for (const OrdinationPlot::Description &d : plot.descriptions) {
        const bool data = hasCells(d.row, {4, 5, 14}) && hasCells(d.row, {6, 7, 15});
        QCOMPARE(d.drawn, data);
        leftOut += data ? 0 : 1;
    }
    QCOMPARE(plot.leftOut, leftOut);
    QVERIFY(leftOut > 0);
    QCOMPARE(f.child<QLabel>("LabelGraphNote")->text(), OrdinationPainter::leftOutText(leftOut));
    // Nothing at the origin (61, 321): no point, no corner mark, unless a description really
    // lies there (a standard deviation of 0 on both axes is a computed value, not missing data).
    bool atOrigin = false;
    for (const OrdinationPlot::Description &d : plot.descriptions)
        atOrigin = atOrigin || (d.drawn && d.xmin == 0 && d.xmax == 0 && d.ymin == 0 && d.ymax == 0);
    if (atOrigin)
        return;
    const QImage &graph = f.page.graph();
    for (int y = 315; y < 328; ++y)
        for (int x = 55; x < 68; ++x)
            QVERIFY2(graph.pixel(x, y) != qRgb(255, 0, 0) && graph.pixel(x, y) != qRgb(128, 0, 0),
                     qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
}

void TestScalesReading::graphOptionsRedraw()
{
    Fixture f;
    f.press("SpeedButton6");
    QCheckBox *all = f.child<QCheckBox>("CheckBoxAllLabels");
    QCheckBox *fit = f.child<QCheckBox>("CheckBoxFitAxes");
    QCOMPARE(all->text(), QStringLiteral("все подписи"));
    QCOMPARE(fit->text(), QStringLiteral("оси по данным"));
    QVERIFY(!all->isChecked() && !fit->isChecked());
    const QImage placed = f.page.graph();

    // Space on the focused box, as a person toggles it from the keyboard.
    all->setFocus();
    QTest::keyClick(all, Qt::Key_Space);
    QVERIFY(f.page.choices().allLabels);
    QCOMPARE(f.page.graph(), f.expectedGraph(f.page.choices()));
    QVERIFY(f.page.graph() != placed);
    QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(5, fit->height() / 2));
    QVERIFY(f.page.choices().fitAxes);
    QCOMPARE(f.page.graph(), f.expectedGraph(f.page.choices()));
    QCOMPARE(f.host.counts, 1);
}

void TestScalesReading::graphSavedAtTheSizeChosen_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("as on the screen") << 0 << "graph.png" << QSize(681, 361);
    QTest::newRow("twice") << 1 << "graph.png" << QSize(1362, 722);
    QTest::newRow("three times") << 2 << "graph.bmp" << QSize(2043, 1083);
    QTest::newRow("svg, three times") << 2 << "graph.svg" << QSize(2043, 1083);
}

void TestScalesReading::graphSavedAtTheSizeChosen()
{
    QFETCH(int, downs);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    Fixture f;
    f.press("SpeedButton6");
    QComboBox *sizes = f.child<QComboBox>("CmbBx_GraphSize");
    QCOMPARE(sizes->count(), 3);
    QCOMPARE(sizes->itemText(0), QStringLiteral("как на экране"));
    sizes->setFocus();
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(sizes, Qt::Key_Down);
    QCOMPARE(f.page.graphScale(), downs + 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButton5");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".svg"))) {
        // Text stays text, and the picture is as large as chosen.
        QVERIFY(bytes.contains(QStringLiteral(">Ступень увлажнения<").toUtf8()));
        QVERIFY(bytes.contains(QByteArray("<text")));
        // The generator gives the size in millimetres at 96 dots per inch.
        const QRegularExpressionMatch width =
            QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)mm\"")).match(QString::fromUtf8(bytes));
        QVERIFY(width.hasMatch());
        QVERIFY(std::abs(width.captured(1).toDouble() - size.width() * 25.4 / 96) < 0.01);
        return;
    }
    const QImage image = QImage::fromData(bytes);
    QCOMPARE(image.size(), size);
    if (downs == 0)
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), f.page.graph());
}

void TestScalesReading::sampleTableWholeAt1366()
{
    std::unique_ptr<Fixture> f(sample());
    // The tab's part of a 1366 x 768 screen: the window's frame, tab bar and status line take the rest.
    f->page.resize(1366 - 4, 768 - 80);
    f->page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->page));
    f->press("SpeedButton6");
    QCoreApplication::processEvents();
    f->page.resize(1366 - 4, 768 - 80);
    QCoreApplication::processEvents();

    ScaleGrid *grid = f->child<ScaleGrid>("StrGr_ScE");
    // All five scales and the midpoints in view, no sideways scrolling.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(grid->columnViewportPosition(18) + grid->columnWidth(18) <= grid->viewport()->width());
    // The species scale table beside it shows its ten score columns too.
    ScaleGrid *species = f->child<ScaleGrid>("StrGr_ScD");
    QCOMPARE(species->horizontalScrollBar()->maximum(), 0);
    // Three descriptions of the sample have no species of the library.
    QCOMPARE(f->child<QLabel>("LabelGraphNote")->text(), QStringLiteral("3 описания без данных по шкалам не показаны"));
}

QTEST_MAIN(TestScalesReading)
#include "tst_scalesreading.moc"
