// The row layouts of the grids against the shipped files: every value column under the caption
// the panel shows over it, and the sample file's known woody layer values under their names.
#include "store/descriptiontable.h"
#include "store/gridlayout.h"
#include "store/textfile.h"

#include <QtTest>

using namespace verdanta;
using namespace verdanta::record;

// Checks that the row layouts, the caption lines and the record's columns agree with each other.
// The captions and the sample table are loaded once, and the tests after that only read them. One
// path goes from a layout value to its caption line, another from a grid row and value name
// through the layout to a record column and the sample's cell. The last test needs no file: it
// compares layouts with the record's own column functions.
class TestGridLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captionsNameTheValues();
    void sampleValues_data();
    void sampleValues();
    void everyColumnOnce();

private:
    QStringList m_interface;
    DescriptionTable m_sample;
};

void TestGridLayout::initTestCase()
{
    // Both reads share this text. A failure here makes Qt Test skip the tests that follow, so none
    // runs on half-loaded data.
    QString error;
    QVERIFY2(readTextLines(QStringLiteral(SHIPPED_DATA_DIR "/Interface.vlb"), &m_interface, &error), qPrintable(error));
    QVERIFY2(m_sample.readFile(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), nullptr, &error), qPrintable(error));
}

// The caption of each value, read from the shipped "Interface.vlb" through the grid's window of
// lines, is the one its name stands for.
void TestGridLayout::captionsNameTheValues()
{
    // Two of these names stand for species headings, not measurements: a grid's window of lines
    // can run on into such a heading, and the layout still has to name what stands there.
    const QHash<QString, QString> captionOf = {
        {"height_m", "Высота, м"},         {"diameter_cm", "Диаметр, см"},
        {"age_years", "Возраст, лет"},     {"closure", "Сомкнутость"},
        {"stems", "Число стволов"},        {"site_class", "Класс бонитета"},
        {"vitality", "Жизненное состояние"}, {"tree3_species", "III ярус древостоя: порода"},
        {"shrub_species", "Подлесок и подрост: вид"}};
    for (const GridRowLayout *grid : woodyLayouts()) {
        QCOMPARE(grid->values.size(), LayerGridColumnCount - 1);
        for (const GridValue &v : grid->values) {
            // The window is contiguous: the value in grid column 3 has its caption three lines
            // below the grid's first caption line.
            QCOMPARE(v.captionLine, grid->firstCaptionLine + v.gridColumn);
            QVERIFY2(m_interface.value(v.captionLine) == captionOf.value(v.name),
                     qPrintable(grid->name + " " + v.name + ": " + m_interface.value(v.captionLine)));
        }
        // Column 0 holds the species name and is not among the values, so its caption is checked
        // apart.
        QVERIFY(m_interface.value(grid->firstCaptionLine).contains(grid->name == "shrub" ? "вид" : "порода"));
    }
    const GridRowLayout &layers = layerSummaryLayout();
    for (const GridValue &v : layers.values)
        QCOMPARE(m_interface.value(v.captionLine),
                 QString(v.name == "cover" ? "Покрытие, %" : v.name == "height_m" ? "Высота, м" : "Знак"));
}

void TestGridLayout::sampleValues_data()
{
    // The grid travels as an int and is cast back to LayerGrid in the test; names and types here
    // must match the QFETCH lines there.
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("description");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<QString>("species");
    QTest::addColumn<QStringList>("values"); // name=value
    // Description 5 of the sample: spruce forest; 6: oak and lime.
    QTest::newRow("tree layer 1") << int(LayerGrid::Tree1) << 5 << 1 << "Picea abies"
                                  << QStringList{"height_m=24", "diameter_cm=30", "age_years=85", "closure=0,6",
                                                 "stems=42", "site_class=II", "vitality=хорошее"};
    // No site_class is listed, since this layer's layout has no such value.
    QTest::newRow("tree layer 2") << int(LayerGrid::Tree2) << 5 << 1 << "Picea abies"
                                  << QStringList{"height_m=12", "diameter_cm=14", "age_years=50", "closure=0,2",
                                                 "stems=15"};
    QTest::newRow("tree layer 2, second row") << int(LayerGrid::Tree2) << 6 << 2 << "Acer platanoides"
                                              << QStringList{"height_m=12", "diameter_cm=12", "age_years=40",
                                                             "closure=0,1", "stems=7"};
    QTest::newRow("shrub layer") << int(LayerGrid::Shrub) << 6 << 4 << "Acer platanoides"
                                 << QStringList{"height_m=1,5", "diameter_cm=1", "age_years=8", "stems=20",
                                                "vitality=хорошее"};
}

void TestGridLayout::sampleValues()
{
    QFETCH(int, grid);
    QFETCH(int, description);
    QFETCH(int, gridRow);
    QFETCH(QString, species);
    QFETCH(QStringList, values);
    const GridRowLayout &layout = layerGridLayout(LayerGrid(grid));
    // The name cell is checked first, which shows that the grid row leads to the right plant
    // before its values are compared.
    QCOMPARE(m_sample.cell(layout.rowColumn(gridRow) + layout.nameColumn, description), species);
    for (const QString &pair : values) {
        const QString name = pair.section(u'=', 0, 0);
        // An unknown name would give column -1, so it is reported by name before the cell is read.
        QVERIFY2(layout.value(name), qPrintable(name));
        // Compared as text, decimal comma included: "closure=0,6" splits into closure and 0,6.
        QCOMPARE(m_sample.cell(layout.valueColumn(gridRow, name), description), pair.section(u'=', 1));
    }
}

// Each grid's columns 1..7 have one value each, and the rows tile the record as the record says.
void TestGridLayout::everyColumnOnce()
{
    for (const GridRowLayout *grid : woodyLayouts()) {
        // A set drops repeats, so two values on one grid column would leave it one short of the
        // expected size.
        QSet<int> columns;
        for (const GridValue &v : grid->values)
            columns.insert(v.gridColumn);
        QCOMPARE(columns.size(), LayerGridColumnCount - 1);
        QVERIFY(!columns.contains(0));
    }
    QCOMPARE(layerGridLayout(LayerGrid::Tree3).valueColumn(2, u"site_class"), layerGridColumn(LayerGrid::Tree3, 2, 7));
    QCOMPARE(layerGridLayout(LayerGrid::Tree2).valueColumn(1, u"site_class"), -1);
    // The species grid's row runs one ahead of the record's index, 151 against 150; the layer
    // summary below uses 5 on both sides.
    QCOMPARE(speciesRowLayout().valueColumn(151, u"phase"), speciesPhaseColumn(150));
    QCOMPARE(layerSummaryLayout().valueColumn(5, u"mark"), layerSummaryColumn(5, 3));
}

QTEST_GUILESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
