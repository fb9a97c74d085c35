// The start-up step: the file argument, reference files, the interface texts in the grid headers, the failure cases.

#include "formfixture.h"
#include "analysis/analysistable.h"
#include "analysis/ordinationpainter.h"
#include "scales/scalespage.h"

#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "entry/entrypanel.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace verdanta;

namespace {

// Checks the step that takes the main window from the splash screen to its working state. The
// fixture's start() returns a window that has been through the step, while make() leaves it at the
// splash, so a test can start the timer and call its handler itself. The step reads the interface
// texts, then the lists, then the history, writes the headers and at last opens a file argument. A
// missing list cuts the list loading short but lets the step finish; a missing interface file or a
// missing or short history stops it with one message.
QStringList items(const QComboBox *box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

// What CmbBx_TKA holds before its list is loaded. Seeing these items after the start means that
// its file was not read.
const QStringList DesignTkaItems = {"1", "2", "3", "4", "5", "6"};

// A grid of the entry panel, by its name.
const StringGrid *grid(const TForm1 &form, const char *name)
{
    // The search starts at the entry panel, so a grid of the same name elsewhere in the window is
    // not picked up. qFatal ends the whole run on a wrong name, which lets callers use the result
    // without a null check; box() below works the same way.
    auto *g = form.Panel_Vv1->findChild<StringGrid *>(QLatin1String(name));
    if (!g)
        qFatal("no grid %s", name);
    return g;
}

// A box of the entry panel, by its name.
const QComboBox *box(const TForm1 &form, const char *name)
{
    auto *b = form.Panel_Vv1->findChild<QComboBox *>(QLatin1String(name));
    if (!b)
        qFatal("no box %s", name);
    return b;
}

} // namespace

// A test with a matching _data slot runs once per data row, with a new window each time. Apart
// from the locale set first, no test relies on what an earlier one left behind.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void splashStateBeforeTheTimer();
    void startupLoadsEveryStore();
    void interfaceTextTable_data();
    void interfaceTextTable();
    void listFailureEndsTheGuardedBlock_data();
    void listFailureEndsTheGuardedBlock();
    void stoppingFailuresShowOneMessageAndKeepTheSplash_data();
    void stoppingFailuresShowOneMessageAndKeepTheSplash();
    void longHistoryFileLoadsRowsToHundredAndOne();
    void emptyInterfaceFileGivesEmptyTexts();
    void pressingTheStartupButtonAgainRunsTheWholeStep();
    void fileArgumentOpensAfterTheStartup_data();
    void fileArgumentOpensAfterTheStartup();
};

void TestStartup::splashStateBeforeTheTimer()
{
    FormFixture f;
    TForm1 &form = f.make();
    QCOMPARE(form.size(), QSize(562, 296));
    QCOMPARE(form.windowTitle(), QStringLiteral("Verdanta 1.1  //  Мирвела"));
    QVERIFY(!form.PageControl1->isVisibleTo(&form));
    QVERIFY(form.Panel4->isVisibleTo(&form));
    QVERIFY(!form.Timer1Zastavka->isActive());
    QCOMPARE(form.Timer1Zastavka->interval(), 800);
    // Making the window does not start the timer; this call does. The loading therefore cannot
    // begin before the caller has finished its preparations, such as naming a file to open.
    form.startSplashTimer();
    QVERIFY(form.Timer1Zastavka->isActive());
    // Descriptions are numbered from 1, so the current one is 1 even while the count is 0.
    QCOMPARE(form.currentDescription(), 1);
    QVERIFY(!form.isUnsaved());
    QCOMPARE(form.descriptionCount(), 0);
    QVERIFY(form.scaleLibraryList().isEmpty());
    QVERIFY(form.statusText().startsWith(
        QStringLiteral("Здравствуйте :-) !!! Программа для обработки геоботанических данных \"Verdanta 1.1\"")));
}

void TestStartup::startupLoadsEveryStore()
{
    FormFixture f;
    TForm1 &form = f.start();

    QVERIFY(form.isStarted());
    QVERIFY(!form.Timer1Zastavka->isActive());
    QVERIFY(!form.Panel4->isVisibleTo(&form));
    QVERIFY(form.PageControl1->isVisibleTo(&form));
    QVERIFY(!form.Panel_Vv1->isVisibleTo(&form));
    QCOMPARE(form.Panel_Vv1->geometry(), form.rect());
    // The splash is 562 pixels wide, so a greater width shows that the window has left the splash
    // size.
    QVERIFY(form.size().width() > 562);
    QCOMPARE(form.PageControl1->count(), 4);
    QCOMPARE(form.PageControl1->tabText(0), QStringLiteral("Данные"));
    QCOMPARE(form.PageControl1->tabText(1), QStringLiteral("Шкалы"));
    QCOMPARE(form.PageControl1->tabText(2), QStringLiteral("Таблицы"));
    QCOMPARE(form.PageControl1->tabText(3), QStringLiteral("О программе"));
    QCOMPARE(f.dialogs.shown.size(), 0);

    QCOMPARE(form.windowTitle(), QStringLiteral("Строка 0"));
    QCOMPARE(form.interfaceLines().size(), 102);
    // The maintenance tabs are built when first reached, with the texts the step read.
    QVERIFY(!form.findChild<QTabWidget *>(QStringLiteral("PageControl2")));
    QCOMPARE(form.RchEd_SpV->toPlainText(), QStringLiteral("Achillea millefolium\nТрава луговая"));
    QCOMPARE(form.RchEd_IFS->toPlainText().split(u'\n'), form.interfaceLines());
    // The memo has been used above and so exists by now; the child found by its name has to be the
    // same object that the form's member refers to.
    QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("RchEd_SpV")), form.RchEd_SpV.ifBuilt());
    const QStringList dendro = {"Betula pendula", "Pinus sylvestris", "Quercus robur"};
    QCOMPARE(items(box(form, "CmbBx_Yr1")), dendro);
    QCOMPARE(items(box(form, "CmbBx_Yr2")), dendro);
    QCOMPARE(items(box(form, "CmbBx_Yr3")), dendro);
    QCOMPARE(items(box(form, "CmbBx_YrK")), QStringList({"Corylus avellana", "Salix cinerea"}));
    QCOMPARE(items(box(form, "CmbBx_TKA")), QStringList({"Carex praecox", "Festuca valesiaca", "Stipa capillata", "Salvia nutans"}));
    QCOMPARE(form.scaleLibraryList().size(), 3);
    // The library keeps each line unsplit, with its empty fields and the trailing comma.
    QCOMPARE(form.scaleLibraryList().at(1), QStringLiteral("УВ,,,Festuca valesiaca,1,30,45,"));
    QCOMPARE(items(box(form, "CmbBx_TAX")).size(), 5);
    QCOMPARE(items(box(form, "CmbBx_TAX")).last(), QStringLiteral("Лютиковые"));
    // The taxon box keeps its caption: loading replaces the items, not the text.
    QCOMPARE(box(form, "CmbBx_TAX")->currentText(), QStringLiteral("М И Р В Е Л А  -  СПРАВОЧНИК ПО ТАКСОНАМ"));

    // The history: comma text per row, an empty field is one blank, fields after the 26th are
    // dropped, rows 100 and 101 are kept beyond the grid's 100 rows.
    StringTable &history = *form.YGREKA->table();
    QCOMPARE(history.cell(0, 0), QStringLiteral("Мирвела//YGREKA"));
    QCOMPARE(history.cell(1, 1), QStringLiteral("Полевой бланк"));
    QCOMPARE(history.cell(2, 1), QStringLiteral(" "));
    // Columns count from 0, so the 25th and 26th fields of the line are in columns 24 and 25. A
    // 27th would be in column 26, which has to be blank.
    QCOMPARE(history.cell(24, 2), QStringLiteral("п25"));
    QCOMPARE(history.cell(25, 2), QStringLiteral("п26"));
    QCOMPARE(history.cell(26, 2), QString());
    // The table reports 100 rows, 0 to 99, yet cells 100 and 101 still hold their text. Code that
    // walks up to rowCount() does not see these two.
    QCOMPARE(history.rowCount(), 100);
    QCOMPARE(history.cell(0, 100), QStringLiteral("Строка100"));
    QCOMPARE(history.cell(0, 101), QStringLiteral("Строка101"));

    // Row numbers of the species grid and the species view.
    DescriptionView *view = form.browser()->view;
    // These grids have no header row, so number k stands in row k - 1: row 0 shows 1 and row 149
    // shows 150.
    for (int k : {1, 2, 75, 150}) {
        QCOMPARE(grid(form, "StrGr_SPE")->cell(0, k - 1), QString::number(k));
        QCOMPARE(view->StrGr_TKA->cell(0, k - 1), QString::number(k));
    }
    // Hidden rows of the site view: those of record columns 3 to 7 and 17.
    for (int r = 0; r < 37; ++r)
        QCOMPARE(view->StrGr_PRV->isRowHidden(r), r == 2 || r == 3 || r == 4 || r == 5 || r == 6 || r == 16);

    // The ordination button drew the empty graph: no descriptions, no results.
    QImage empty;
    QString error;
    QVERIFY(OrdinationPainter(AnalysisTable(), DescriptionTable()).render(&empty, {}, &error));
    QCOMPARE(form.scalesPage()->graph().size(), QSize(681, 361));
    // The reference image is converted to the pixel format of the graph first, so that the
    // comparison is about the picture and not about how it is stored.
    QCOMPARE(form.scalesPage()->graph(), empty.convertToFormat(form.scalesPage()->graph().format()));
    // The analysis headers come from the interface lines.
    QCOMPARE(form.scalesPage()->session().analysisTable().cell(1, 0), form.interfaceLines().value(79));

    // The tab "О программе" is built when first chosen: its text, and its hidden button counting
    // the descriptions.
    QVERIFY(!form.findChild<QTextBrowser *>(QStringLiteral("RichEditHELP")));
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    const auto *help = form.findChild<QTextBrowser *>(QStringLiteral("RichEditHELP"));
    QVERIFY(help && form.TabSheet3->isAncestorOf(help));
    QVERIFY(help->toPlainText().contains(QStringLiteral("Раменского")));
    auto *count = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(count);
    for (int r : {1, 2})
        form.descriptionTable().setCell(0, r, record::Marker);
    // The count is taken when the button is pressed, not when the cells are set: two markers in
    // column 0 give 2.
    count->click();
    QCOMPARE(form.descriptionCount(), 2);

    // Closing right after the start asks nothing.
    QVERIFY(form.FormCloseQuery());
    QCOMPARE(f.dialogs.count("question"), 0);
}

void TestStartup::interfaceTextTable_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("line");

    // Every row of the interface text table, first and last cell, and the overlaps.
    QTest::newRow("site table first") << "StrGr_TRR" << 0 << 0 << 1;
    QTest::newRow("site table last") << "StrGr_TRR" << 0 << 25 << 26;
    QTest::newRow("site view first") << "StrGr_PRV" << 0 << 0 << 1;
    QTest::newRow("site view overlap with soil") << "StrGr_PRV" << 0 << 23 << 24;
    QTest::newRow("site view last") << "StrGr_PRV" << 0 << 25 << 26;
    QTest::newRow("contents first") << "StrGr_TOC" << 0 << 0 << 3;
    QTest::newRow("contents last") << "StrGr_TOC" << 4 << 0 << 7;
    QTest::newRow("soil rows first, overlap with site") << "StrGr_Zem" << 0 << 0 << 24;
    QTest::newRow("soil rows overlap end") << "StrGr_Zem" << 0 << 2 << 26;
    QTest::newRow("soil rows last") << "StrGr_Zem" << 0 << 13 << 37;
    QTest::newRow("soil cover header first") << "StrGr_Zem" << 1 << 1 << 41;
    QTest::newRow("soil cover header last") << "StrGr_Zem" << 4 << 1 << 44;
    QTest::newRow("soil view cover header") << "StrGr_BOD" << 1 << 1 << 41;
    QTest::newRow("soil view cover header last") << "StrGr_BOD" << 4 << 1 << 44;
    // In this header the line is 44 + column, from 45 in column 1 to 54 in column 10; in the cover
    // header above it is 40 + column, from 41 to 44.
    QTest::newRow("horizon header first") << "StrGr_Zem" << 1 << 3 << 45;
    QTest::newRow("horizon header last") << "StrGr_Zem" << 10 << 3 << 54;
    QTest::newRow("soil view horizon header") << "StrGr_BOD" << 10 << 3 << 54;
    QTest::newRow("tree layer 1 first") << "StrGr_Yr1" << 0 << 0 << 55;
    QTest::newRow("tree layer 1 view last") << "StrGr_YP1" << 7 << 0 << 62;
    QTest::newRow("tree layer 2 first") << "StrGr_Yr2" << 0 << 0 << 63;
    QTest::newRow("tree layer 2 view last") << "StrGr_YP2" << 7 << 0 << 70;
    QTest::newRow("tree layer 3 first, shifted by one") << "StrGr_Yr3" << 0 << 0 << 64;
    QTest::newRow("tree layer 3 view last") << "StrGr_YP3" << 7 << 0 << 71;
    QTest::newRow("shrub layer first, shifted by one more") << "StrGr_YrK" << 0 << 0 << 65;
    QTest::newRow("shrub layer view second") << "StrGr_YPK" << 1 << 0 << 66;
    QTest::newRow("shrub layer view last") << "StrGr_YPK" << 7 << 0 << 72;
    QTest::newRow("layer summary first") << "StrGr_YAR" << 0 << 0 << 96;
    QTest::newRow("layer summary view last") << "StrGr_YRV" << 3 << 0 << 99;
    QTest::newRow("phenology first") << "StrGr_FEN" << 0 << 0 << 100;
    QTest::newRow("phenology view last") << "StrGr_FEV" << 1 << 0 << 101;
}

void TestStartup::interfaceTextTable()
{
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, line);

    FormFixture f;
    TForm1 &form = f.start();
    form.Panel_Vv1.get(); // the entry panel is built when first shown
    // Searched from the form and not from the entry panel, since the table names grids of the
    // entry panel and of the views alike.
    auto *g = form.findChild<StringGrid *>(grid);
    QVERIFY2(g, qPrintable(grid));
    // Line n of the fixture's interface file reads "Строка n", so the cell itself tells which line
    // was used, and an offset wrong by one shows at once.
    QCOMPARE(g->cell(column, row), QStringLiteral("Строка %1").arg(line));
}

void TestStartup::listFailureEndsTheGuardedBlock_data()
{
    QTest::addColumn<QString>("missing");
    // How many of the seven stores (species validation, tree, shrub, taxon box, scale library,
    // taxon reference) are loaded before the missing file.
    QTest::addColumn<int>("loadedBefore");

    QTest::newRow("SpeciesValid.vlb") << "SpeciesValid.vlb" << 0;
    QTest::newRow("SpeciesValidDendro.vlb") << "SpeciesValidDendro.vlb" << 1;
    QTest::newRow("SpeciesValidKust.vlb") << "SpeciesValidKust.vlb" << 2;
    QTest::newRow("SpeciesValidTKA.vlb, in the middle") << "SpeciesValidTKA.vlb" << 3;
    QTest::newRow("ScaleRAM.vlb") << "ScaleRAM.vlb" << 4;
    QTest::newRow("Taxon.vlb") << "Taxon.vlb" << 5;
}

// The lists load in a fixed order, and the first failure skips the rest even though their files
// are there. With SpeciesValidTKA.vlb missing, loadedBefore is 3: the species text and the tree
// and shrub boxes are filled, CmbBx_TKA keeps its design items, and the scale library and the
// taxon box stay empty.
void TestStartup::listFailureEndsTheGuardedBlock()
{
    QFETCH(QString, missing);
    QFETCH(int, loadedBefore);

    FormFixture f({missing});
    TForm1 &form = f.start();

    // No message, and the start-up goes on to its end.
    QCOMPARE(f.dialogs.shown.size(), 0);
    QVERIFY(form.isStarted());
    QVERIFY(form.PageControl1->isVisibleTo(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Строка 0"));
    // The history is read after the lists and has to arrive although their loading was cut short.
    QCOMPARE(form.YGREKA->cell(0, 0), QStringLiteral("Мирвела//YGREKA"));

    QCOMPARE(!form.RchEd_SpV->toPlainText().isEmpty(), loadedBefore > 0);
    // One file, SpeciesValidDendro.vlb, fills the three tree boxes, so they are filled or empty
    // together.
    QCOMPARE(box(form, "CmbBx_Yr1")->count() > 0, loadedBefore > 1);
    QCOMPARE(box(form, "CmbBx_Yr2")->count() > 0, loadedBefore > 1);
    QCOMPARE(box(form, "CmbBx_Yr3")->count() > 0, loadedBefore > 1);
    QCOMPARE(box(form, "CmbBx_YrK")->count() > 0, loadedBefore > 2);
    if (loadedBefore > 3)
        QCOMPARE(items(box(form, "CmbBx_TKA")).first(), QStringLiteral("Carex praecox"));
    else
        QCOMPARE(items(box(form, "CmbBx_TKA")), DesignTkaItems);
    QCOMPARE(!form.scaleLibraryList().isEmpty(), loadedBefore > 4);
    QCOMPARE(box(form, "CmbBx_TAX")->count() > 0, loadedBefore > 5);
}

void TestStartup::stoppingFailuresShowOneMessageAndKeepTheSplash_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QTest::addColumn<bool>("listsLoaded");

    QTest::newRow("no Interface.vlb") << "Interface.vlb" << QByteArray() << false;
    QTest::newRow("no YGREKA.Vrd") << "YGREKA.Vrd" << QByteArray() << true;
    // One line short of the rows 0 to 101 that the step reads, so the file exists but still stops
    // the start.
    QTest::newRow("YGREKA.Vrd of 101 lines") << "YGREKA.Vrd" << QByteArray("x\r\n").repeated(101) << true;
}

void TestStartup::stoppingFailuresShowOneMessageAndKeepTheSplash()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, listsLoaded);

    // The names given to the fixture are the files it leaves out. A row with content keeps the
    // full set and then overwrites the file, before the window is made.
    FormFixture f(content.isEmpty() ? QStringList{file} : QStringList{});
    if (!content.isEmpty())
        f.writeFile(file, content);
    TForm1 &form = f.make();
    form.startSplashTimer();
    // The handler is called directly instead of waiting 800 ms for the timer. The timer was
    // started above, so finding it off later proves that the handler stopped it.
    form.Timer1ZastavkaTimer();

    QCOMPARE(f.dialogs.count("message"), 1);
    QCOMPARE(f.dialogs.shown.first().title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY2(f.dialogs.shown.first().text.contains(file), qPrintable(f.dialogs.shown.first().text));
    QCOMPARE(f.dialogs.beeps, 1);
    // Not repeated every 800 ms: the timer is off.
    QVERIFY(!form.Timer1Zastavka->isActive());

    // The splash state: no header written, the tabs hidden, the splash size.
    QVERIFY(!form.isStarted());
    QVERIFY(!form.PageControl1->isVisibleTo(&form));
    QVERIFY(form.Panel4->isVisibleTo(&form));
    QCOMPARE(form.size(), QSize(562, 296));
    QCOMPARE(form.windowTitle(), QStringLiteral("Verdanta 1.1  //  Мирвела"));
    // The headers are written after the history has been read, so they stay blank even in the rows
    // where the lists did load.
    QCOMPARE(form.browser()->StrGr_TOC->cell(0, 0), QString());
    QCOMPARE(grid(form, "StrGr_TRR")->cell(0, 0), QString());
    QCOMPARE(form.YGREKA->cell(0, 0), QString());

    // Shows how far the step came: the interface file is read before the lists, so they are empty
    // without it, while a history failure comes after them and leaves them loaded.
    QCOMPARE(!form.scaleLibraryList().isEmpty(), listsLoaded);
    QCOMPARE(box(form, "CmbBx_TAX")->count() > 0, listsLoaded);
}

void TestStartup::longHistoryFileLoadsRowsToHundredAndOne()
{
    FormFixture f;
    QByteArray history;
    // 150 lines, h0 to h149. Row 101 is the last one taken; h102 and later are dropped without a
    // message.
    for (int i = 0; i < 150; ++i)
        history += "h" + QByteArray::number(i) + "\r\n";
    f.writeFile("YGREKA.Vrd", history);
    TForm1 &form = f.start();
    QVERIFY(form.isStarted());
    QCOMPARE(form.YGREKA->cell(0, 0), QStringLiteral("h0"));
    QCOMPARE(form.YGREKA->cell(0, 101), QStringLiteral("h101"));
    QCOMPARE(form.YGREKA->cell(0, 102), QString());
}

void TestStartup::emptyInterfaceFileGivesEmptyTexts()
{
    FormFixture f;
    // The file exists but has no lines, which is not the same as a missing file: the start goes
    // through, and each text that would come from a line is empty.
    f.writeFile("Interface.vlb", QByteArray());
    TForm1 &form = f.start();
    QVERIFY(form.isStarted());
    QCOMPARE(f.dialogs.shown.size(), 0);
    QCOMPARE(form.windowTitle(), QString());
    QCOMPARE(form.browser()->StrGr_TOC->cell(0, 0), QString());
    QCOMPARE(form.browser()->view->StrGr_PRV->cell(0, 0), QString());
    QCOMPARE(grid(form, "StrGr_FEN")->cell(1, 0), QString());
}

void TestStartup::pressingTheStartupButtonAgainRunsTheWholeStep()
{
    FormFixture f;
    TForm1 &form = f.start();
    // A changed interface file takes effect when the maintenance button runs the step again.
    f.writeFile("Interface.vlb", toCp1251(QStringLiteral("Новый заголовок\r\n")));
    // The handler reports success through its return value, and it may run again on a window that
    // is already started.
    QVERIFY(form.ButtonZastavkaClick());
    QCOMPARE(form.windowTitle(), QStringLiteral("Новый заголовок"));
    QCOMPARE(grid(form, "StrGr_TRR")->cell(0, 0), QString());
}

// main() needs no more than the class definition above, so the member functions that follow can
// still be defined after it.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

void TestStartup::fileArgumentOpensAfterTheStartup_data()
{
    QTest::addColumn<QString>("leaveOut");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("messages");
    QTest::newRow("opens") << QString() << true << true << 0;
    // Open's own error names the file; the window works on with no file.
    QTest::newRow("missing file") << QString() << false << false << 1;
    // The start-up step stopped with its message: the file waits for no window.
    QTest::newRow("start-up stopped") << QStringLiteral("Interface.vlb") << true << false << 1;
}

void TestStartup::fileArgumentOpensAfterTheStartup()
{
    QFETCH(QString, leaveOut);
    QFETCH(bool, fileExists);
    QFETCH(bool, opened);
    QFETCH(int, messages);
    FormFixture f(leaveOut.isEmpty() ? QStringList() : QStringList{leaveOut});
    // The name has Cyrillic letters and a blank, so the path has to come through unchanged for the
    // file to open and for the messages to show it.
    const QString path = f.path(QStringLiteral("полевые 2024.gbo"));
    if (fileExists)
        QVERIFY(QFile::copy(QStringLiteral(VERDANTA_APP_DATA "/fixedpoint.gbo"), path));
    TForm1 &form = f.make();
    // The path is just remembered here. The file is opened at the end of the start-up step, when
    // the tables it goes into are ready.
    form.setStartupFile(path);
    QVERIFY(form.currentFileName().isEmpty()); // nothing before the window is there
    form.startSplashTimer();
    form.Timer1ZastavkaTimer();

    // The path is already known, so no Open dialog may appear, whether or not the file can be
    // read.
    QCOMPARE(f.dialogs.count(QStringLiteral("open")), 0);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), messages);
    QCOMPARE(form.currentFileName(), opened ? path : QString());
    if (opened) {
        QVERIFY(form.descriptionTable().countDescriptions() > 0);
        QVERIFY2(form.statusText().startsWith(QStringLiteral("Файл ") + path), qPrintable(form.statusText()));
        QVERIFY(!form.isUnsaved());
    } else {
        // A failed start leaves no descriptions behind, and the last message names the file at
        // fault: the argument itself if it is missing, or Interface.vlb if that one stopped the
        // step.
        QCOMPARE(form.descriptionTable().countDescriptions(), 0);
        QVERIFY(f.dialogs.shown.last().text.contains(leaveOut.isEmpty() ? path : leaveOut));
    }
}
