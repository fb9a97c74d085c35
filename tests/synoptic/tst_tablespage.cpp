// The tab "Таблицы" through a fake host: the grids show the synoptic layer's numbers (the same
// as the CSV and the CLI give), the options and the source, saving, and bad input.
#include "../common/csvreader.h"
#include "../exchange/clirun.h"
#include "store/csvformat.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "synoptic/laidtable.h"
#include "synoptic/tableoutput.h"
#include "tables/tablegrid.h"
#include "tables/tableshost.h"
#include "tables/tablespage.h"
#include "ui/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testsupport;

namespace {

// SYNOPTIC_DATA_DIR has to expand to a string literal, since QStringLiteral accepts nothing else.
// The tests append names that begin with a slash, so the directory needs no trailing one.
const QString DataDir = QStringLiteral(SYNOPTIC_DATA_DIR);

// Its public members are the test's handles on the page's surroundings: a test edits gbo directly,
// queues answers in dialogs_ and reads back the last status text. The page works on the host
// through a reference, so each test declares the host first and the page is destroyed before it.
class FakeHost : public TablesHost
{
public:
    DescriptionTable gbo;
    QString path;
    ScriptedDialogs dialogs_;
    QString status;

    DescriptionTable &descriptionTable() override { return gbo; }
    QString descriptionFilePath() const override { return path; }
    Dialogs &dialogs() override { return dialogs_; }
    void setStatusText(const QString &text) override { status = text; }

    // The path is set before the reading starts, so it stays set even if the reading fails. The
    // error text is dropped; callers only check the returned bool. Tests that fill gbo by hand
    // skip this and leave the path empty.
    bool open(const QString &file)
    {
        DescriptionTable::FileSummary summary;
        QString error;
        path = file;
        return gbo.readFile(file, &summary, &error);
    }
};

// Groups of the given sizes; species "X" in the first `inFirst` of group 0 and the first
// `inSecond` of group 1, "Y" everywhere.
void fillGroups(DescriptionTable &gbo, const QList<int> &sizes, int inFirst, int inSecond)
{
    // Data rows start at 1, and the counter runs on across groups: sizes {4, 6} put group 0 in
    // rows 1 to 4 and group 1 in rows 5 to 10.
    int row = 1;
    for (qsizetype g = 0; g < sizes.size(); ++g) {
        for (int i = 0; i < sizes[g]; ++i, ++row) {
            // A row index needs a count one larger, so writing row 10 asks for 11 rows. qMax keeps
            // a table that is already longer from being cut.
            gbo.setRowCount(qMax(gbo.rowCount(), row + 1));
            // The marker is what makes a row count as a description: changedFileIsRebuilt clears
            // one and the page then finds one description fewer.
            gbo.setCell(record::MarkerColumn, row, record::Marker);
            gbo.setCell(record::AssociationColumn, row, QStringLiteral("Группа %1").arg(g + 1));
            gbo.setCell(record::speciesNameColumn(0), row, QStringLiteral("Y"));
            gbo.setCell(record::speciesCoverColumn(0), row, QStringLiteral("5"));
            // With inFirst 4 and inSecond 1, X lands in rows 1 to 4 and in row 5. It gets a name
            // but no cover, unlike Y.
            if ((g == 0 && i < inFirst) || (g == 1 && i < inSecond))
                gbo.setCell(record::speciesNameColumn(1), row, QStringLiteral("X"));
        }
    }
}

// Gives the first row whose column 0 equals the name exactly, or -1. Heading rows are searched
// too, so a caller that needs a species row compares the answer with fixedRows().
int rowOf(const TableGrid *grid, const QString &species)
{
    for (int r = 0; r < grid->table()->rowCount(); ++r)
        if (grid->cell(0, r) == species)
            return r;
    return -1;
}

} // namespace

// Every test makes its own FakeHost and TablesPage, so the tests share no state and can run in any
// order. The usual course is to fill the host, construct the page, show it, and then compare
// result(), the grids and the dialog log. Options set before show() go into the first build; later
// changes need a rebuild, which some controls start themselves and others leave to the build
// button.
class TestTablesPage : public QObject
{
    Q_OBJECT
private slots:
    void builtOnFirstShow();
    void twoGroupsInTheGrid();
    void gridCsvAndCliAgree();
    void optionsChangeTheCells();
    void save_data();
    void save();
    void saveNeverOverTheInput();
    void emptyTables_data();
    void emptyTables();
    void changedFileIsRebuilt();
    void manyGroupsScroll();
    void collectionQuery();
};

void TestTablesPage::builtOnFirstShow()
{
    FakeHost host;
    QVERIFY(host.open(DataDir + QStringLiteral("/blocks.gbo")));
    TablesPage page(host);
    // Constructing the page must read nothing, although the host already holds an open file.
    QCOMPARE(page.result().releves.size(), 0);
    page.show();
    // The build runs inside show(), so the result can be read on the next line without waiting for
    // events.
    QCOMPARE(page.result().releves.size(), 12);
    QVERIFY(!page.isStale());
    QVERIFY(page.LabelTablesMessage->text().contains(QStringLiteral("Описаний: 12")));
    // What the cover figures leave out is told, in full in the tool tip.
    QVERIFY(page.LabelTablesMessage->text().contains(QStringLiteral("Замечаний о покрытиях: 2")));
    QVERIFY(page.LabelTablesMessage->toolTip().contains(QStringLiteral("строка 3 (Poa angustifolia)")));
    // The extra field of the file is offered as a grouping.
    QVERIFY(page.CmbBx_GroupField->findText(QStringLiteral("Почва")) >= 0);
}

// X stands in 4 of 4 descriptions of the first group and 1 of 6 of the second. Constancy is
// therefore 100 % (class V) and 17 % (class I). With N = 10, group size 4, 5 occurrences in all
// and 4 in the group, φ = (10·4 − 5·4) / √(5·4·5·6) = 20 / √600 = 0.8165. The one-sided Fisher
// probability is 6 / 252 = 0.0238.
void TestTablesPage::twoGroupsInTheGrid()
{
    FakeHost host;
    fillGroups(host.gbo, {4, 6}, 4, 1);
    TablesPage page(host);
    page.CheckBoxFidelity->setChecked(true);
    page.show();
    const TableGrid *grid = page.StrGr_SYN;
    const int x = rowOf(grid, QStringLiteral("X"));
    // This rejects both a missing species (-1) and a match inside the heading rows.
    QVERIFY(x >= grid->fixedRows());
    // Columns: species, then constancy and φ per group.
    QCOMPARE(grid->cell(1, x), QStringLiteral("V¹⁰⁰"));
    QCOMPARE(grid->cell(3, x), QStringLiteral("I¹⁷"));
    QVERIFY(grid->laidCell(1, x).shaded);
    QVERIFY(!grid->laidCell(3, x).shaded);
    // The cell's text is also available in parts; suffix() gives ordinary digits where cell()
    // shows superscript ones.
    QCOMPARE(grid->laidCell(1, x).numeral(), QStringLiteral("V"));
    QCOMPARE(grid->laidCell(1, x).suffix(), QStringLiteral("100"));
    const QString tip = grid->laidCell(1, x).toolTip;
    // The numbers are formatted with the default QLocale, because the decimal separator in the
    // tool tip depends on it.
    QVERIFY2(tip.contains(QStringLiteral("φ = ") + QLocale().toString(0.8165, 'f', 4)), qPrintable(tip));
    QVERIFY2(tip.contains(QLocale().toString(0.0238, 'f', 4)), qPrintable(tip));
    // The heading gives the group sizes, each over its two columns.
    QCOMPARE(grid->cell(1, 1), QStringLiteral("4"));
    QCOMPARE(grid->cell(3, 1), QStringLiteral("6"));
    QCOMPARE(grid->columnSpan(0, 1), 2);

    // A group of one: its constancy, and an empty fidelity with the reason in the tool tip.
    host.gbo.setRowCount(12);
    // fillGroups used rows 1 to 10, so the new description goes into row 11 and its group takes
    // columns 5 and 6.
    host.gbo.setCell(record::MarkerColumn, 11, record::Marker);
    host.gbo.setCell(record::AssociationColumn, 11, QStringLiteral("Одна"));
    host.gbo.setCell(record::speciesNameColumn(0), 11, QStringLiteral("Y"));
    // The page is already visible, so no show() will pick up the edited table; the button builds
    // it again.
    page.SpeedButtonTablesBuildClick();
    const int y = rowOf(grid, QStringLiteral("Y"));
    QCOMPARE(grid->cell(5, 1), QStringLiteral("1"));
    QCOMPARE(grid->cell(5, y), QStringLiteral("V¹⁰⁰"));
    QCOMPARE(grid->cell(6, y), QString());
    QVERIFY(grid->laidCell(6, y).toolTip.contains(QStringLiteral("одно описание")));
}

void TestTablesPage::gridCsvAndCliAgree()
{
    FakeHost host;
    QVERIFY(host.open(DataDir + QStringLiteral("/blocks.gbo")));
    TablesPage page(host);
    page.CmbBx_Suffix->setCurrentIndex(1); // the count
    // Without superscript the class and the suffix are separated by a space, which is the form the
    // expected text below is put together in.
    page.CheckBoxSuperscript->setChecked(false);
    page.show();
    const CliRun run = runCli({QStringLiteral("synoptic"), DataDir + QStringLiteral("/blocks.gbo")});
    QCOMPARE(run.exitCode, 0);
    const CsvTable csv = readCsv(QString::fromUtf8(run.out));
    QVERIFY(csv.wellFormed);
    const TableGrid *grid = page.StrGr_SYN;
    // Columns are found by their header names, so the comparison does not depend on the order in
    // which the CSV has them.
    const auto col = [&](const char *name) { return csv.header.indexOf(QLatin1String(name)); };
    int checked = 0;
    for (const QStringList &row : csv.rows) {
        const int r = rowOf(grid, row[col("species")]);
        QVERIFY(r >= 0);
        // The search starts at column 1 because column 0 holds the species names; c stays -1 if no
        // heading matches the group.
        int c = -1;
        for (int i = 1; i < grid->table()->columnCount(); ++i)
            if (grid->cell(i, 0) == row[col("group")])
                c = i;
        QVERIFY(c > 0);
        // The CSV writes a zero count out, while the grid leaves that cell empty. A class V with
        // count 4 is expected as "V 4".
        const QString expected = row[col("count")] == QLatin1String("0")
                                     ? QString()
                                     : row[col("class")] + u' ' + row[col("count")];
        QCOMPARE(grid->cell(c, r), expected);
        QCOMPARE(grid->laidCell(c, r).shaded, row[col("diagnostic")] == QLatin1String("1"));
        ++checked;
    }
    // The total of 28 compared rows guards against a short or empty CSV, with which the loop would
    // pass without checking enough.
    QCOMPARE(checked, 7 * 4);
    // The relevé grid: the covers as written.
    const TableGrid *rel = page.StrGr_REL;
    const int stipa = rowOf(rel, QStringLiteral("Stipa pennata"));
    QCOMPARE(rel->cell(1, 1), QStringLiteral("1"));           // office number
    QCOMPARE(rel->cell(1, 2), QStringLiteral("12.06.2019"));  // date
    QCOMPARE(rel->cell(1, 3), QStringLiteral("100"));         // plot area
    // The grid neither adds up nor converts covers: "10; 5" stays two values and "Ед." stays a
    // word.
    QCOMPARE(rel->cell(4, stipa), QStringLiteral("10; 5"));
    QCOMPARE(rel->cell(2, rowOf(rel, QStringLiteral("Quercus robur"))), QStringLiteral("Ед."));
}

void TestTablesPage::optionsChangeTheCells()
{
    FakeHost host;
    QVERIFY(host.open(DataDir + QStringLiteral("/blocks.gbo")));
    TablesPage page(host);
    page.show();
    // The first column holds the species, so g groups give g + 1 columns. Fidelity doubles the
    // group columns only: 2g + 1 = 2(g + 1) − 1, for example 5 becomes 9 with four groups.
    const int columns = page.StrGr_SYN->table()->columnCount();
    page.CheckBoxFidelity->setChecked(true);
    // No build click comes before this check, so ticking the box has to rebuild the grid by
    // itself.
    QCOMPARE(page.StrGr_SYN->table()->columnCount(), 2 * columns - 1);
    // Another grouping, by the extra field, typed and entered; the descriptions without it
    // are "без группы".
    page.CheckBoxSkipUngrouped->setChecked(true);
    page.CmbBx_GroupField->setFocus();
    // QTest types only Latin letters: the Cyrillic name goes in as typed text.
    page.CmbBx_GroupField->setEditText(QStringLiteral("почва"));
    QTest::keyClick(page.CmbBx_GroupField, Qt::Key_Return);
    // The file's field is "Почва", so finding its groups from "почва" shows that the name is
    // matched without regard to case, while the caption keeps what was typed.
    QCOMPARE(page.result().fieldCaption, QStringLiteral("почва"));
    QCOMPARE(page.result().groups.size(), 2);
    // Of the 12 descriptions 8 have no value in this field; the remaining 4 form the two groups.
    QCOMPARE(page.result().leftOut, 8);
    page.CheckBoxSkipUngrouped->setChecked(false);
    page.CheckBoxLayers->setChecked(true);
    page.CmbBx_GroupField->setCurrentText(QStringLiteral("Ассоциация"));
    page.SpeedButtonTablesBuildClick();
    // Quercus robur stands in layers 1 and 3.
    int quercus = 0;
    // Each comparison adds 0 or 1. With layers on, a species has one entry per layer it stands in,
    // so the same name occurs more than once.
    for (const auto &s : page.result().species)
        quercus += s.name == QLatin1String("Quercus robur");
    QCOMPARE(quercus, 2);
}

// An empty "expected" means there is no golden file, and save() then judges the content by the
// extension. "tab" picks the table to save: 0 for the synoptic one, 1 for the relevés.
void TestTablesPage::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("expected");
    QTest::newRow("synoptic CSV") << QStringLiteral("s.csv") << 0 << QStringLiteral("blocks.synoptic.csv");
    QTest::newRow("relevé HTML") << QStringLiteral("r.html") << 1 << QString();
    QTest::newRow("synoptic ODF") << QStringLiteral("s.odt") << 0 << QString();
}

void TestTablesPage::save()
{
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    FakeHost host;
    // Named as the fixture's golden files expect.
    QVERIFY(QFile::copy(DataDir + QStringLiteral("/blocks.gbo"), dir.filePath(QStringLiteral("blocks.gbo"))));
    QVERIFY(host.open(dir.filePath(QStringLiteral("blocks.gbo"))));
    TablesPage page(host);
    page.show();
    page.PageControlTables->setCurrentIndex(tab);
    const QString path = dir.filePath(name);
    // The answer must be queued before the click, because the scripted dialog replies during the
    // click itself.
    host.dialogs_.saveNames.enqueue(path);
    page.SpeedButtonTablesSaveClick();
    QCOMPARE(host.dialogs_.count(QStringLiteral("message")), 0);
    QCOMPARE(host.dialogs_.shown.last().fileOptions.filters.size(), 3);
    const QByteArray bytes = fileBytes(path);
    // The golden file is compared byte for byte. An ODF file is a ZIP archive, hence "PK" at the
    // start; its media type is stored uncompressed and can be found in the raw bytes.
    if (!expected.isEmpty())
        QCOMPARE(bytes, fileBytes(DataDir + u'/' + expected));
    else if (name.endsWith(QLatin1String(".html")))
        QVERIFY(bytes.contains("<td class=\"shaded number\">20</td>"));
    else
        QVERIFY(bytes.startsWith("PK") && bytes.contains("application/vnd.oasis.opendocument.text"));
    QVERIFY(host.status.contains(path));
}

void TestTablesPage::saveNeverOverTheInput()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blocks.gbo"));
    QVERIFY(QFile::copy(DataDir + QStringLiteral("/blocks.gbo"), file));
    FakeHost host;
    QVERIFY(host.open(file));
    TablesPage page(host);
    page.show();
    const QByteArray before = fileBytes(file);
    // The "./" makes the text differ from the open file's path while naming the same file, so
    // comparing the two strings alone would not be enough to refuse it.
    host.dialogs_.saveNames.enqueue(dir.filePath(QStringLiteral("./blocks.gbo")));
    page.SpeedButtonTablesSaveClick();
    QCOMPARE(host.dialogs_.count(QStringLiteral("message")), 1);
    QVERIFY(host.dialogs_.shown.last().text.contains(QStringLiteral("файл описаний")));
    QCOMPARE(fileBytes(file), before);
}

void TestTablesPage::emptyTables_data()
{
    QTest::addColumn<bool>("descriptions");
    QTest::addColumn<QString>("message");
    QTest::newRow("no descriptions") << false << QStringLiteral("Нет описаний");
    QTest::newRow("no species") << true << QStringLiteral("нет видов");
}

void TestTablesPage::emptyTables()
{
    QFETCH(bool, descriptions);
    QFETCH(QString, message);
    FakeHost host;
    if (descriptions) {
        // Rows 1 and 2 become descriptions by their markers alone, without any species name.
        host.gbo.setRowCount(3);
        for (int r = 1; r <= 2; ++r)
            host.gbo.setCell(record::MarkerColumn, r, record::Marker);
    }
    TablesPage page(host);
    page.show();
    QVERIFY(page.LabelTablesMessage->text().contains(message));
    // Both grids must have no rows at all, not even headings.
    QCOMPARE(page.StrGr_SYN->table()->rowCount(), 0);
    QCOMPARE(page.StrGr_REL->table()->rowCount(), 0);
    // A name is waiting, so a save dialog would get an answer if it were opened. The zero count of
    // "save" below shows that the page gives its message without asking for a name.
    host.dialogs_.saveNames.enqueue(QDir::temp().filePath(QStringLiteral("never.csv")));
    page.SpeedButtonTablesSaveClick();
    QCOMPARE(host.dialogs_.count(QStringLiteral("save")), 0);
    QCOMPARE(host.dialogs_.count(QStringLiteral("message")), 1);
}

void TestTablesPage::changedFileIsRebuilt()
{
    FakeHost host;
    fillGroups(host.gbo, {4, 6}, 4, 1);
    TablesPage page(host);
    page.show();
    QCOMPARE(page.result().releves.size(), 10);
    // The page is hidden first because the rebuild under test is the one that show() does when the
    // data have changed.
    page.hide();
    // Row 10 is the last of the ten descriptions; without its marker nine remain.
    host.gbo.setCell(record::MarkerColumn, 10, QString());
    QVERIFY(page.isStale());
    page.show();
    QCOMPARE(page.result().releves.size(), 9);
}

void TestTablesPage::manyGroupsScroll()
{
    FakeHost host;
    fillGroups(host.gbo, QList<int>(60, 2), 2, 1);
    TablesPage page(host);
    page.resize(1366, 700);
    page.show();
    // Scroll bar ranges are settled only when the window has been laid out, so the check waits
    // until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.result().groups.size(), 60);
    QVERIFY(page.StrGr_SYN->horizontalScrollBar()->maximum() > 0);
    // The 60 groups have to scroll inside the grid; they must not force the page wider than the
    // size it was given.
    QVERIFY(page.width() <= 1366);
}

void TestTablesPage::collectionQuery()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("blocks.gbo"));
    QVERIFY(QFile::copy(DataDir + QStringLiteral("/blocks.gbo"), source));
    const QString db = dir.filePath(QStringLiteral("c.sqlite"));
    // The collection is made by the command line's own import, so the page is tested on a database
    // of the form the program writes.
    QCOMPARE(runCli({QStringLiteral("collection"), QStringLiteral("import"), db, source}).exitCode, 0);
    FakeHost host;
    // This host has no descriptions and no open file, so whatever the page shows after the query
    // comes from the collection.
    TablesPage page(host);
    page.show();
    page.CmbBx_Source->setCurrentIndex(1);
    QVERIFY(page.Edit_Collection->isVisible());
    page.Edit_Collection->setText(db);
    page.Edit_Species->setText(QStringLiteral("Salvia nutans"));
    page.SpeedButtonTablesBuildClick();
    QCOMPARE(page.result().releves.size(), 3);
    QCOMPARE(page.result().groups.size(), 1);
    QCOMPARE(page.StrGr_SYN->cell(1, 0), QStringLiteral("Salvietum nutantis"));
    // Not a collection: the error, and no table.
    page.Edit_Collection->setText(source);
    page.SpeedButtonTablesBuildClick();
    // A count of exactly one also shows that the earlier builds, including the one on an empty
    // host, opened no message.
    QCOMPARE(host.dialogs_.count(QStringLiteral("message")), 1);
    QCOMPARE(page.StrGr_SYN->table()->rowCount(), 0);
}

QTEST_MAIN(TestTablesPage)
#include "tst_tablespage.moc"
