// New, Open, Save, Save as, the description count and the close query.

#include "formfixture.h"

#include "analysis/analysissession.h"
#include "scales/scalespage.h"

#include "browse/descriptionbrowser.h"
#include "browse/photoimage.h"
#include "browse/photopanel.h"
#include "entry/entrypanel.h"
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "store/textfile.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QFileInfo>
#include <QSettings>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <sys/stat.h>
#include <cstdio>

using namespace verdanta;

namespace {

// A description file written as the program writes it: `rows` maps a row to its cells.
QByteArray descriptionFile(int lastRow, const QMap<int, QMap<int, QString>> &rows)
{
    // Row 0 is the header line, so a file up to lastRow has lastRow + 1 lines. Rows missing from
    // the map become lines of empty cells.
    QByteArray bytes;
    for (int r = 0; r <= lastRow; ++r) {
        QStringList cells(record::ColumnCount);
        for (auto it = rows.value(r).cbegin(); it != rows.value(r).cend(); ++it)
            cells[it.key()] = it.value();
        // The comma after the joined cells closes the last one, so a line of empty cells is one
        // comma per column. Text is stored in code page 1251 with CRLF line ends.
        bytes += toCp1251(joinCommaText(cells) + u',') + "\r\n";
    }
    return bytes;
}

// The marker is what makes a row count as a description. The other cells carry n, so a test can
// tell from a cell which row it came from.
QMap<int, QString> description(int n)
{
    return {{record::MarkerColumn, record::Marker},
            {record::FieldNumberColumn, QStringLiteral("П%1").arg(n)},
            {record::OfficeNumberColumn, QString::number(n)},
            {record::AuthorColumn, QStringLiteral("Автор %1").arg(n)}};
}

// Descriptions fill rows 1 to count without gaps and the header row stays empty, so the file has
// count + 1 lines.
QByteArray filled(int count)
{
    QMap<int, QMap<int, QString>> rows;
    for (int r = 1; r <= count; ++r)
        rows[r] = description(r);
    return descriptionFile(count, rows);
}

// A library that scores one species and "one.gbo", whose one description holds that species.
void writeOneSpeciesLibraryAndFile(const FormFixture &f)
{
    // Callers run this before start(), so that the window begins with this library. A failed write
    // ends the whole program through qFatal, since the tests that follow would have nothing to
    // score.
    QString error;
    if (!writeTextLines(f.path("ScaleRAM.vlb"),
                        {QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,"),
                         QStringLiteral("РамУвл,0,0,\"Festuca pratensis\",3,45,60,"),
                         // Richness too, so that the default graph (moisture by richness) draws it.
                         QStringLiteral("РамБЗ,0,0,\"Festuca pratensis\",3,10,14,")},
                        &error))
        qFatal("%s", qPrintable(error));
    QMap<int, QString> first = description(1);
    first[record::speciesNameColumn(0)] = QStringLiteral("Festuca pratensis");
    // Cover 1 is class 3, the class both library lines ask for. Another cover here could leave the
    // species without scores.
    first[record::speciesCoverColumn(0)] = QStringLiteral("1");
    f.writeFile("one.gbo", descriptionFile(1, {{1, first}}));
}

} // namespace

// Each test drives a real window through a FormFixture of its own, with a temporary folder and
// scripted dialogs. File names and answers are queued before the click that needs them, because
// the dialog runs inside that click. An open or save dialog with nothing queued behaves as
// cancelled, and several tests rely on that.
class TestFileCommands : public QObject
{
    Q_OBJECT
private slots:
    // The calculated means are compared as text with a decimal comma, such as "52,5", so the
    // default locale must be Russian.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void openShowsTheFirstFortyNineDescriptions();
    void openFirstClearsTheTableAndTheContents();
    void theWindowGoesOnWithThePreviousFileWhileOpenReads();
    void openOfAnUnreadableFileKeepsEverything_data();
    void openOfAnUnreadableFileKeepsEverything();
    void cancelledOpenChangesNothing();
    void saveOfAWrittenFileIsAFixedPoint();
    void saveWritesRowsUpToTheLastDescription();
    void saveWithoutAFileNameFallsBackToSaveAs();
    void saveToAnUnwritableFileFallsBackToSaveAs();
    void saveAsToAnUnwritableFileReportsIt();
    void newEmptiesTheTablesAndForgetsTheFile();
    void newOnAFreshTableReportsZero();
    void theFileOfAnEmptyTableOpens_data();
    void theFileOfAnEmptyTableOpens();
    void countDescriptions();
    void closeQuery_data();
    void closeQuery();
    void openAndNewMakeTheNextCalculationRefresh();
    void commitAndDeletionMakeTheNextCalculationRefresh();
    void fileDialogsStartWhereThePersonWorks();
    void aLibrarySavedMeanwhileIsUsedByTheNextCalculation_data();
    void aLibrarySavedMeanwhileIsUsedByTheNextCalculation();
    void openAndNewLeaveNoResultOfThePreviousFile();
    void saveAfterSaveAsWritesTheNewFile();
    void openWarnsOfDescriptionsBeyondTheLastRow();
};

void TestFileCommands::openShowsTheFirstFortyNineDescriptions()
{
    FormFixture f;
    f.writeFile("sixty.gbo", filled(60));
    TForm1 &form = f.start();
    const QString name = f.path("sixty.gbo");
    f.dialogs.openNames.enqueue(name);
    form.SpeedButton2Click();

    const FileDialogOptions &open = f.dialogs.shown.last().fileOptions;
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(open.filters, QStringList({"Геоботаническое описание (*.gbo)", "Текстовый файл (*.txt)", "Все файлы (*)",
                                        "Библиотеки Verdanta (*.vlb)"}));

    QCOMPARE(form.statusText(), QStringLiteral("Файл ") + name + QStringLiteral(" (содержит 60 записи (записей)) загружен !"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Verdanta // Мирвела          ") + name);
    QCOMPARE(form.currentFileName(), name);
    QCOMPARE(form.currentDescription(), 1);
    QVERIFY(!form.isUnsaved());
    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
    QCOMPARE(form.CGaugeStatus->value(), 98);

    StringGrid *toc = form.browser()->StrGr_TOC;
    QCOMPARE(toc->cell(0, 0), QStringLiteral("Строка 3"));
    for (int r = 1; r <= 49; ++r) {
        QCOMPARE(toc->cell(0, r), QStringLiteral("П%1").arg(r));
        QCOMPARE(toc->cell(1, r), QString::number(r));
        QCOMPARE(toc->cell(3, r), QStringLiteral("Автор %1").arg(r));
        // Column 2 was empty in the file, and an empty cell comes back from reading as a single
        // blank.
        QCOMPARE(toc->cell(2, r), QStringLiteral(" "));
    }
    // The contents list stops at row 49, but the description table holds all sixty, as the last
    // two checks show.
    for (int r = 50; r <= 60; ++r)
        QVERIFY(toc->table()->isRowEmpty(r));
    QCOMPARE(form.descriptionTable().cell(record::OfficeNumberColumn, 60), QStringLiteral("60"));
    // Sixty descriptions and the header row.
    QCOMPARE(form.descriptionTable().rowCount(), 61);
}

void TestFileCommands::openFirstClearsTheTableAndTheContents()
{
    FormFixture f;
    f.writeFile("five.gbo", filled(5));
    f.writeFile("two.gbo", filled(2));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("five.gbo"));
    form.SpeedButton2Click();
    f.dialogs.openNames.enqueue(f.path("two.gbo"));
    form.SpeedButton2Click();

    // Rows 3 to 5 held descriptions of the first file, and the second file has only two, so
    // anything left here would be the old data.
    for (int r = 3; r <= 5; ++r) {
        QVERIFY(form.descriptionTable().isRowEmpty(r));
        QVERIFY(form.browser()->StrGr_TOC->table()->isRowEmpty(r));
    }
    QCOMPARE(form.browser()->StrGr_TOC->cell(4, 0), QStringLiteral("Строка 7"));
    f.dialogs.saveNames.enqueue(f.path("out.gbo"));
    QVERIFY(form.SpeedButton3Click());
    // Three line ends are the header and two descriptions. Rows left over from the first file
    // would have made the output longer.
    QCOMPARE(FormFixture::readFile(f.path("out.gbo")).count("\r\n"), 3);
    QCOMPARE(form.statusText(), QStringLiteral("Введено и сохранено 2 описаний растительности"));
}

void TestFileCommands::theWindowGoesOnWithThePreviousFileWhileOpenReads()
{
    FormFixture f;
    f.writeFile("five.gbo", filled(5));
    f.writeFile("sixty.gbo", filled(60));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("five.gbo"));
    form.SpeedButton2Click();

    // A timer due before Open starts fires while Open runs, and what it sees then is the
    // previous file whole: the new one is read apart from the table the window shows.
    bool inOpen = false;
    // Records whether the timer fired inside the click or only later, when the test itself
    // returned to the event loop. Without it the checks below could pass for the wrong moment.
    bool firedInOpen = false;
    int descriptionsSeen = -1;
    QString titleSeen;
    // A zero timer waits for the event loop, so it can fire during the click only if Open
    // processes events while it reads. The values are captured there and compared afterwards.
    QTimer::singleShot(0, &form, [&] {
        firedInOpen = inOpen;
        descriptionsSeen = form.descriptionTable().countDescriptions();
        titleSeen = form.windowTitle();
    });
    f.dialogs.openNames.enqueue(f.path("sixty.gbo"));
    inOpen = true;
    form.SpeedButton2Click();
    inOpen = false;

    QVERIFY(firedInOpen);
    QCOMPARE(descriptionsSeen, 5);
    QVERIFY(titleSeen.endsWith(f.path("five.gbo")));
    // Open still returns only when it is done.
    QCOMPARE(form.descriptionTable().countDescriptions(), 60);
    QCOMPARE(form.currentFileName(), f.path("sixty.gbo"));
    QCOMPARE(form.browser()->StrGr_TOC->cell(0, 49), QStringLiteral("П49"));
}

void TestFileCommands::openOfAnUnreadableFileKeepsEverything_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("missing file") << false;
    // A named pipe that nobody writes to: opening it must not freeze the window.
    QTest::newRow("named pipe") << true;
}

void TestFileCommands::openOfAnUnreadableFileKeepsEverything()
{
    QFETCH(bool, pipe);
    FormFixture f;
    f.writeFile("two.gbo", filled(2));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("two.gbo"));
    form.SpeedButton2Click();
    // Description 1 is the current one after Open, so this removes row 1 and leaves row 2 for the
    // check of the author below.
    form.ButtonUdaliatClick(); // sets the unsaved flag
    const QString title = form.windowTitle();

    const QString missing = f.path("missing.gbo");
    // The pipe takes the place of the missing file under the same name, so both rows run the same
    // steps from here on. mkfifo returns 0 on success.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(missing).constData(), 0600), 0);
    // The table is unsaved, so Open asks about that first and shows its file dialog second. Both
    // replies have to be queued before the click.
    f.dialogs.answers.enqueue(Dialogs::Button::No); // the close query: go on without saving
    f.dialogs.openNames.enqueue(missing);
    form.SpeedButton2Click();

    QCOMPARE(f.dialogs.count("message"), 1);
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY(f.dialogs.shown.last().text.contains(missing));
    QCOMPARE(form.windowTitle(), title);
    QVERIFY(form.isUnsaved());
    QCOMPARE(form.descriptionTable().cell(record::AuthorColumn, 2), QStringLiteral("Автор 2"));
    // The file that was not read is not the current file: Save writes the loaded one.
    QCOMPARE(form.currentFileName(), f.path("two.gbo"));
    form.SpeedButtonSaveClick();
    // Save must neither create the missing file nor remove the pipe, so the path exists afterwards
    // exactly when the test made a pipe there.
    QCOMPARE(QFileInfo::exists(missing), pipe);
    QVERIFY(!form.isUnsaved());
}

void TestFileCommands::cancelledOpenChangesNothing()
{
    FormFixture f;
    TForm1 &form = f.start();
    const QString status = form.statusText();
    form.SpeedButton2Click();
    // The dialog did appear: the empty queue counts as a cancel, not as Open doing nothing.
    QCOMPARE(f.dialogs.count("open"), 1);
    QCOMPARE(form.statusText(), status);
    QCOMPARE(form.currentFileName(), QString());
}

void TestFileCommands::saveOfAWrittenFileIsAFixedPoint()
{
    FormFixture f;
    const QByteArray fixture = FormFixture::readFile(QStringLiteral(VERDANTA_APP_DATA "/fixedpoint.gbo"));
    QVERIFY(!fixture.isEmpty());
    f.writeFile("fixed.gbo", fixture);
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("fixed.gbo"));
    form.SpeedButton2Click();
    // Open leaves the table saved, so the flag is raised by hand to make its clearing by Save
    // visible.
    form.setUnsaved();
    form.SpeedButtonSaveClick();

    QCOMPARE(f.dialogs.count("save"), 0);
    QVERIFY(!form.isUnsaved());
    QCOMPARE(form.statusText(), QStringLiteral("Введено и сохранено 3 описаний растительности"));
    // The bytes are compared, not the cells, so quoting, trailing commas, line ends and encoding
    // all have to survive a round of Open and Save.
    QCOMPARE(FormFixture::readFile(f.path("fixed.gbo")), fixture);
}

void TestFileCommands::saveWritesRowsUpToTheLastDescription()
{
    FormFixture f;
    TForm1 &form = f.start();
    DescriptionTable &t = form.descriptionTable();
    // Rows 3 and 4 are left empty on purpose: they must be written as empty lines, so that row 5
    // keeps its place.
    for (int r : {1, 2, 5})
        t.setCell(0, r, record::Marker);
    t.setCell(0, 7, record::Marker + u' '); // not a description
    // The table has no file yet, so the Save button goes on to Save as and takes this name.
    f.dialogs.saveNames.enqueue(f.path("rows.gbo"));
    form.SpeedButtonSaveClick();

    const QByteArray bytes = FormFixture::readFile(f.path("rows.gbo"));
    // Six lines are the header and rows 1 to 5. Row 7 has a blank after the marker, is no
    // description and does not extend the file.
    QCOMPARE(bytes.count("\r\n"), 6);
    // The header row has no text, so its line is nothing but the commas that close its cells.
    QVERIFY(bytes.startsWith(QByteArray(1159, ',') + "\r\n"));
    QCOMPARE(form.statusText(), QStringLiteral("Введено и сохранено 3 описаний растительности"));
}

void TestFileCommands::saveWithoutAFileNameFallsBackToSaveAs()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.setUnsaved();
    const QString status = form.statusText();
    form.SpeedButtonSaveClick(); // the dialog is cancelled

    QCOMPARE(f.dialogs.count("save"), 1);
    QCOMPARE(f.dialogs.count("message"), 0);
    // This refers to an entry inside the list of shown dialogs. The checks through it come before
    // the next click, which adds to that list.
    const ScriptedDialogs::Shown &save = f.dialogs.shown.last();
    QCOMPARE(save.title, QStringLiteral("Не забывайте предохраняться!"));
    QCOMPARE(save.fileOptions.filters, QStringList({"Геоботаническое описание (*.gbo)", "Библиотеки Verdanta (*.vlb)",
                                                    "Изображения Verdanta (*.vli)"}));
    QCOMPARE(save.fileOptions.defaultSuffix, QStringLiteral("gbo"));
    QVERIFY(save.fileOptions.confirmOverwrite);
    QVERIFY(form.isUnsaved());
    QCOMPARE(form.statusText(), status);

    // The file written by Save as becomes the current file, and the title names it.
    f.dialogs.saveNames.enqueue(f.path("named.gbo"));
    form.SpeedButtonSaveClick();
    QVERIFY(QFileInfo::exists(f.path("named.gbo")));
    // A table without descriptions is still saved as one line, the empty header.
    QCOMPARE(FormFixture::readFile(f.path("named.gbo")), QByteArray(1159, ',') + "\r\n");
    QCOMPARE(form.currentFileName(), f.path("named.gbo"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Verdanta // Мирвела          ") + f.path("named.gbo"));
    QVERIFY(!form.isUnsaved());
}

void TestFileCommands::saveToAnUnwritableFileFallsBackToSaveAs()
{
    FormFixture f;
    QVERIFY(QDir(f.dir.path()).mkdir("sub"));
    f.writeFile("sub/two.gbo", filled(2));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("sub/two.gbo"));
    form.SpeedButton2Click();
    // The file's folder disappears: the file can't be written any more.
    QVERIFY(QDir(f.path("sub")).removeRecursively());

    form.setUnsaved();
    f.dialogs.saveNames.enqueue(f.path("rescued.gbo"));
    form.SpeedButtonSaveClick();
    // The failed write leads straight to the Save as dialog without an error message, and the
    // queued name then takes the whole table.
    QCOMPARE(f.dialogs.count("save"), 1);
    QCOMPARE(f.dialogs.count("message"), 0);
    const QByteArray rescued = FormFixture::readFile(f.path("rescued.gbo"));
    QCOMPARE(rescued.count("\r\n"), 3);
    QVERIFY(rescued.contains(toCp1251(QStringLiteral("Автор 2"))));
    QVERIFY(!form.isUnsaved());
}

void TestFileCommands::saveAsToAnUnwritableFileReportsIt()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.setUnsaved();
    const QString status = form.statusText();
    // The parent folder does not exist, so the file can't be created. Unlike a failed Save, a
    // failed Save as shows the error and does not ask for another name.
    f.dialogs.saveNames.enqueue(f.path("no-such-folder/out.gbo"));
    QVERIFY(!form.SpeedButton3Click());
    QCOMPARE(f.dialogs.count("message"), 1);
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY(f.dialogs.shown.last().text.contains(QStringLiteral("out.gbo")));
    // The old status text and the unsaved flag stay, so the window does not claim a save that did
    // not happen.
    QCOMPARE(form.statusText(), status);
    QVERIFY(form.isUnsaved());
}

void TestFileCommands::newEmptiesTheTablesAndForgetsTheFile()
{
    FormFixture f;
    f.writeFile("two.gbo", filled(2));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("two.gbo"));
    form.SpeedButton2Click();
    const QByteArray before = FormFixture::readFile(f.path("two.gbo"));
    // New is expected to keep the number of the current description, although its row is empty
    // afterwards.
    const int currentBefore = form.currentDescription();

    form.SpeedButton1Click();
    // Two descriptions went; the header row is no description.
    QCOMPARE(form.statusText(), QStringLiteral("Удалено 2 описаний растительности"));
    QVERIFY(form.descriptionTable().isRowEmpty(0));
    QVERIFY(form.descriptionTable().isRowEmpty(1));
    StringGrid *toc = form.browser()->StrGr_TOC;
    QVERIFY(toc->table()->isRowEmpty(1));
    // The contents header returns to its default labels, which run from "Строка 3" in column 0 to
    // "Строка 7" in column 4.
    for (int c = 0; c < 5; ++c)
        QCOMPARE(toc->cell(c, 0), QStringLiteral("Строка %1").arg(c + 3));
    QVERIFY(!form.browser()->PanelfurFoto->ImageFoto1->hasPicture());
    // New marks the empty table as unsaved, which is why the close query further down has
    // something to ask.
    QVERIFY(form.isUnsaved());
    QCOMPARE(form.currentDescription(), currentBefore);
    // The previous file is no longer the current one: Save asks for a name.
    QCOMPARE(form.currentFileName(), QString());
    QVERIFY(!form.windowTitle().contains(QStringLiteral("two.gbo")));
    form.SpeedButtonSaveClick();
    QCOMPARE(f.dialogs.count("save"), 1);
    // The save dialog was cancelled, and the file on disk must still be as it was before New.
    QCOMPARE(FormFixture::readFile(f.path("two.gbo")), before);
    // Closing after New asks.
    QVERIFY(!form.FormCloseQuery());
    QCOMPARE(f.dialogs.count("question"), 1);
}

void TestFileCommands::newOnAFreshTableReportsZero()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.SpeedButton1Click();
    QCOMPARE(form.statusText(), QStringLiteral("Удалено 0 описаний растительности"));
}

void TestFileCommands::theFileOfAnEmptyTableOpens_data()
{
    QTest::addColumn<bool>("afterOpen");
    // Saved after New (empty header cells), or after deleting every description of an opened
    // file (header cells that read back as single blanks).
    QTest::newRow("saved after New") << false;
    QTest::newRow("saved after deleting every description") << true;
}

void TestFileCommands::theFileOfAnEmptyTableOpens()
{
    QFETCH(bool, afterOpen);
    FormFixture f;
    f.writeFile("two.gbo", filled(2));
    TForm1 &form = f.start();
    if (afterOpen) {
        f.dialogs.openNames.enqueue(f.path("two.gbo"));
        form.SpeedButton2Click();
        for (int row : {1, 2}) {
            // The row is selected first because the delete button works on the current
            // description.
            form.StrGr_TOCSelectCell(0, row);
            form.ButtonUdaliatClick();
        }
    } else {
        form.SpeedButton1Click();
    }
    QCOMPARE(form.descriptionTable().countDescriptions(), 0);
    f.dialogs.saveNames.enqueue(f.path("empty.gbo"));
    QVERIFY(form.SpeedButton3Click());
    // Both ways of emptying the table must give the same shape of file: the header line alone,
    // with no lines for the deleted rows.
    QCOMPARE(FormFixture::readFile(f.path("empty.gbo")).count("\r\n"), 1);

    // Loads two descriptions again, so that opening the empty file has something to clear. On an
    // already empty table the checks below would prove nothing.
    f.dialogs.openNames.enqueue(f.path("two.gbo"));
    form.SpeedButton2Click();
    QCOMPARE(form.descriptionTable().countDescriptions(), 2);
    // Counted just before the step under test, so only a message caused by opening empty.gbo makes
    // the comparison fail.
    const int messages = f.dialogs.count("message");
    f.dialogs.openNames.enqueue(f.path("empty.gbo"));
    form.SpeedButton2Click();

    QCOMPARE(f.dialogs.count("message"), messages);
    QCOMPARE(form.descriptionTable().countDescriptions(), 0);
    QVERIFY(form.descriptionTable().isRowEmpty(1));
    QCOMPARE(form.browser()->StrGr_TOC->cell(3, 1), QString());
    QCOMPARE(form.currentFileName(), f.path("empty.gbo"));
    QVERIFY(!form.isUnsaved());
    QCOMPARE(form.statusText(),
             QStringLiteral("Файл ") + f.path("empty.gbo") + QStringLiteral(" загружен: в нём нет описаний растительности, таблица пуста"));
}

void TestFileCommands::countDescriptions()
{
    FormFixture f;
    TForm1 &form = f.start();
    DescriptionTable &t = form.descriptionTable();
    // Five rows get the marker and four are expected to be counted. The text put in row 4 below
    // ends in a blank and must not add to the number.
    for (int r : {0, 1, 3, 1001, 1002})
        t.setCell(0, r, record::Marker);
    t.setCell(0, 4, QStringLiteral("Мирвела//Verdanta 1.1 "));
    form.Button1Click();
    QCOMPARE(form.descriptionCount(), 4);
}

void TestFileCommands::closeQuery_data()
{
    QTest::addColumn<bool>("unsaved");
    // The number 0 stands for no queued answer, so the first row also shows that a saved table
    // closes without asking.
    QTest::addColumn<int>("answer"); // Dialogs::Button, 0 when no question
    QTest::addColumn<QString>("saveName"); // "" cancels the save dialog; "bad" can't be written
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");

    QTest::newRow("saved: no question") << false << 0 << "" << true << false;
    QTest::newRow("Cancel keeps the window") << true << int(Dialogs::Button::Cancel) << "" << false << false;
    QTest::newRow("No closes without saving") << true << int(Dialogs::Button::No) << "" << true << false;
    QTest::newRow("Yes and saved closes") << true << int(Dialogs::Button::Yes) << "closing.gbo" << true << true;
    QTest::newRow("Yes and save cancelled stays") << true << int(Dialogs::Button::Yes) << "" << false << false;
    QTest::newRow("Yes and save failed stays") << true << int(Dialogs::Button::Yes) << "bad" << false << false;
}

void TestFileCommands::closeQuery()
{
    QFETCH(bool, unsaved);
    QFETCH(int, answer);
    QFETCH(QString, saveName);
    QFETCH(bool, closes);
    QFETCH(bool, written);

    FormFixture f;
    TForm1 &form = f.start();
    form.descriptionTable().setCell(0, 1, record::Marker);
    if (unsaved)
        form.setUnsaved();
    if (answer)
        f.dialogs.answers.enqueue(Dialogs::Button(answer));
    // "bad" is turned into a path in a folder that does not exist, which makes the write fail
    // after the dialog was accepted. Other names lie in the fixture's folder.
    const QString path = saveName == u"bad" ? f.path("no-such-folder/x.gbo") : f.path(saveName);
    if (!saveName.isEmpty())
        f.dialogs.saveNames.enqueue(path);

    // The window has to be visible first, or isVisible() would be false after close() whether or
    // not the close was refused.
    form.show();
    QCOMPARE(form.close(), closes);
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(f.dialogs.count("question"), unsaved ? 1 : 0);
    if (unsaved) {
        // The question comes before any save dialog or error message, so it is the first entry and
        // not the last.
        const ScriptedDialogs::Shown &q = f.dialogs.shown.first();
        // A title is one line: a line break in it shows as a box.
        QCOMPARE(q.title, QStringLiteral("МИРВЕЛА"));
        QCOMPARE(q.text, QStringLiteral("Документ не сохранён! \n\nСохранить докумет? \n\n(Отмена - продолжение работы)  \n\n"));
        QCOMPARE(q.icon, Dialogs::Icon::Question);
        QVERIFY(f.dialogs.beeps >= 1);
    }
    // With an empty saveName the path is the fixture's folder itself, which exists, so the name
    // has to be tested before the file.
    QCOMPARE(!saveName.isEmpty() && QFileInfo::exists(path), written);
}



void TestFileCommands::openAndNewMakeTheNextCalculationRefresh()
{
    FormFixture f;
    writeOneSpeciesLibraryAndFile(f);
    QMap<int, QString> other = description(1);
    // The library has lines for Festuca pratensis only, so this description can't get a score of
    // its own and any number shown for it would be left over.
    other[record::speciesNameColumn(0)] = QStringLiteral("Poa annua");
    other[record::speciesCoverColumn(0)] = QStringLiteral("1");
    f.writeFile("other.gbo", descriptionFile(1, {{1, other}}));

    TForm1 &form = f.start();
    ScalesPage *scales = form.scalesPage();
    AnalysisSession &session = scales->session();
    f.dialogs.openNames.enqueue(f.path("one.gbo"));
    form.SpeedButton2Click();
    scales->SpeedButton6Click();
    QVERIFY(session.refreshDone());
    // Description 1 is analysis row 2: the mean moisture minimum and maximum of its one species.
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("45"));
    QCOMPARE(session.analysisTable().cell(5, 2), QStringLiteral("60"));
    // The mean of minimum and maximum: (45 + 60) / 2 = 52.5, written with the decimal comma of the
    // locale.
    QCOMPARE(session.analysisTable().cell(14, 2), QStringLiteral("52,5"));

    // Another file: its species are not in the library, so no stale number may remain.
    f.dialogs.openNames.enqueue(f.path("other.gbo"));
    form.SpeedButton2Click();
    // Open has to drop the finished refresh itself. If the flag stayed set, the next calculation
    // could go on using the scores of the previous file.
    QVERIFY(!session.refreshDone());
    scales->SpeedButton6Click();
    QCOMPARE(session.analysisTable().cell(4, 2), QString());
    QCOMPARE(session.analysisTable().cell(14, 2), QString());

    form.SpeedButton1Click();
    QVERIFY(!session.refreshDone());
}

void TestFileCommands::commitAndDeletionMakeTheNextCalculationRefresh()
{
    FormFixture f;
    writeOneSpeciesLibraryAndFile(f);
    QString error;
    // Replaces the library just written with one that also knows Poa annua, so that the edit below
    // moves from one known score to another.
    QVERIFY(writeTextLines(f.path("ScaleRAM.vlb"),
                           {QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,"),
                            QStringLiteral("РамУвл,0,0,\"Festuca pratensis\",3,45,60,"),
                            QStringLiteral("РамУвл,0,0,\"Poa annua\",3,70,80,")},
                           &error));
    TForm1 &form = f.start();
    ScalesPage *scales = form.scalesPage();
    AnalysisSession &session = scales->session();
    f.dialogs.openNames.enqueue(f.path("one.gbo"));
    form.SpeedButton2Click();
    scales->SpeedButton6Click();
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("45"));

    // An edit committed from the entry panel: "Рассчитать!" alone shows the new scores.
    form.StrGr_TOCSelectCell(0, 1);
    form.SpeedButtonRedaktirClick();
    EntryPanel *panel = form.Panel_Vv1;
    // Only the name is changed. The cover stays 1, class 3, so the line with 70 and 80 applies and
    // the mean becomes 75.
    panel->findChild<StringGrid *>(QStringLiteral("StrGr_SPE"))->setCell(1, 0, QStringLiteral("Poa annua"));
    panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(form.descriptionTable().cell(record::speciesNameColumn(0), 1), QStringLiteral("Poa annua"));
    // The commit marks the results as stale, and one click on the calculation has to be enough to
    // bring the new scores.
    QVERIFY(session.resultsStale());
    scales->SpeedButton6Click();
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("70"));
    QCOMPARE(session.analysisTable().cell(14, 2), QStringLiteral("75"));

    // Deleted: the row goes from the table and the export, whatever the next method.
    form.StrGr_TOCSelectCell(0, 1);
    form.ButtonUdaliatClick();
    // The check is repeated while the event loop runs, so the row may leave the analysis table
    // shortly after the click instead of within it.
    QTRY_VERIFY(session.analysisTable().isRowEmpty(2));
    // A further calculation must not bring the deleted row back from scores kept earlier.
    scales->SpeedButton6Click();
    QVERIFY(session.analysisTable().isRowEmpty(2));
    // The first two exported lines are headings. An empty row is exported as 19 commas, one for
    // each of the columns 0 to 18.
    for (const QString &line : session.exportLines().mid(2))
        QCOMPARE(line, QString(19, u','));
}

void TestFileCommands::fileDialogsStartWhereThePersonWorks()
{
    FormFixture f;
    QVERIFY(QDir(f.dir.path()).mkpath("field/2024"));
    QVERIFY(QDir(f.dir.path()).mkpath("exports"));
    f.writeFile("field/2024/plots.gbo", filled(2));
    TForm1 &form = f.start();
    // Reads the start folder from the latest dialog, so it has to be called after the click in
    // question and before another dialog appears.
    const auto lastDirectory = [&] { return f.dialogs.shown.last().fileOptions.directory; };

    // Nothing open, nothing used yet: the home folder, never the working folder with the
    // reference files.
    form.SpeedButton2Click();
    QCOMPARE(lastDirectory(), QDir::homePath());
    QVERIFY(lastDirectory() != f.dir.path());

    f.dialogs.openNames.enqueue(f.path("field/2024/plots.gbo"));
    form.SpeedButton2Click();
    QCOMPARE(form.currentFileName(), f.path("field/2024/plots.gbo"));
    // The open file's folder.
    form.SpeedButton2Click();
    QCOMPARE(lastDirectory(), f.path("field/2024"));
    // An export starts beside it too until one is written elsewhere; then there.
    QAction *sites = form.findChild<QAction *>("ActionExportSites");
    // The name is queued for the first export only. The second one is cancelled and serves to show
    // where its dialog starts.
    f.dialogs.saveNames.enqueue(f.path("exports/plots.csv"));
    sites->trigger();
    // The start folder was chosen before anything had been exported, so it is still that of the
    // descriptions. The name accepted in this dialog affects the next one.
    QCOMPARE(lastDirectory(), f.path("field/2024"));
    QVERIFY(QFile::exists(f.path("exports/plots.csv")));
    sites->trigger();
    QCOMPARE(lastDirectory(), f.path("exports"));

    // New forgets the file, not the folder: Open and Save as start where descriptions were.
    form.SpeedButton1Click();
    QVERIFY(form.currentFileName().isEmpty());
    // New left the table unsaved, so Open asks first. Without this answer the file dialog would
    // not be reached.
    f.dialogs.answers.enqueue(Dialogs::Button::No); // "Сохранить докумет?" for the new table
    form.SpeedButton2Click();
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(lastDirectory(), f.path("field/2024"));
    form.SpeedButton3Click();
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(lastDirectory(), f.path("field/2024"));

    // Kept with the window's settings, for the next run.
    QSettings settings(f.path("layout.ini"), QSettings::IniFormat);
    // QSettings objects on the same file share their values within one process, so this one sees
    // what the window has stored even if it has not reached the disk yet.
    QCOMPARE(settings.value("folders/descriptions").toString(), f.path("field/2024"));
    QCOMPARE(settings.value("folders/exports").toString(), f.path("exports"));
}

void TestFileCommands::aLibrarySavedMeanwhileIsUsedByTheNextCalculation_data()
{
    QTest::addColumn<bool>("renamedOver");
    // Ambitor writes aside and renames over the library; another editor may write in place, with
    // the same size, and a copy may even keep the time.
    QTest::newRow("written aside and renamed over") << true;
    QTest::newRow("rewritten in place, same size and time") << false;
}

void TestFileCommands::aLibrarySavedMeanwhileIsUsedByTheNextCalculation()
{
    QFETCH(bool, renamedOver);
    FormFixture f;
    writeOneSpeciesLibraryAndFile(f);
    TForm1 &form = f.start();
    ScalesPage *scales = form.scalesPage();
    AnalysisSession &session = scales->session();
    // Looks the label up by name at each call. It exists from the start but stays hidden until a
    // library has been read again.
    const auto reloaded = [&] { return scales->findChild<QLabel *>(QStringLiteral("LabelReferenceReloaded")); };
    QVERIFY(reloaded());
    f.dialogs.openNames.enqueue(f.path("one.gbo"));
    form.SpeedButton2Click();
    scales->SpeedButton6Click();
    QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("45"));
    QVERIFY(!reloaded()->isVisibleTo(scales));

    // The same length, so that only the content tells.
    const QStringList changed = {QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,"),
                                 QStringLiteral("РамУвл,0,0,\"Festuca pratensis\",3,47,66,"),
                                 QStringLiteral("РамБЗ,0,0,\"Festuca pratensis\",3,10,14,")};
    const QString library = f.path("ScaleRAM.vlb");
    // Taken before the change, so that the rewrite in place can put the old time back and leave
    // neither size nor time as a sign of it.
    const QDateTime before = QFileInfo(library).lastModified();
    QString error;
    if (renamedOver) {
        QVERIFY2(writeTextLines(f.path("ScaleRAM.vlb.new"), changed, &error), qPrintable(error));
        // The system's rename replaces an existing file in one step, while QFile::rename refuses
        // when the target exists.
        QVERIFY(::rename(QFile::encodeName(f.path("ScaleRAM.vlb.new")).constData(), QFile::encodeName(library).constData())
                == 0);
    } else {
        QFile file(library);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // "45,60" and "47,66" are equally long, so the rewritten bytes cover the old ones exactly
        // and nothing has to be cut off at the end.
        const QByteArray bytes = file.readAll().replace("45,60", "47,66");
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing writes out the buffered bytes. The time is set only after that, through a second
        // open, because a later write would change it again.
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
    }
    // The window learns of it while it waits for the person.
    QTRY_COMPARE(([&] {
                     // The click is part of the repeated expression, so each attempt calculates
                     // anew while the event loop runs in between. A single click before the wait
                     // could come too early and leave 45 in the table.
                     scales->SpeedButton6Click();
                     return session.analysisTable().cell(4, 2);
                 }()),
                 QStringLiteral("47"));
    QCOMPARE(session.analysisTable().cell(5, 2), QStringLiteral("66"));
    QVERIFY(reloaded()->isVisibleTo(scales));
    QVERIFY2(reloaded()->text().startsWith(QStringLiteral("ScaleRAM.vlb прочитан заново (")), qPrintable(reloaded()->text()));
    QVERIFY(reloaded()->toolTip().startsWith(QStringLiteral("Изменились на диске")));
    // The window must hold the whole new library, header line included, and not just the two
    // changed values.
    QCOMPARE(form.scaleLibrary(), changed);

    // Watched still after the replace: a second save is seen as well.
    QVERIFY2(writeTextLines(f.path("ScaleRAM.vlb.new"),
                            {changed[0], QStringLiteral("РамУвл,0,0,\"Festuca pratensis\",3,50,70,"), changed[2]}, &error),
             qPrintable(error));
    QVERIFY(::rename(QFile::encodeName(f.path("ScaleRAM.vlb.new")).constData(), QFile::encodeName(library).constData()) == 0);
    QTRY_COMPARE(([&] {
                     scales->SpeedButton6Click();
                     return session.analysisTable().cell(4, 2);
                 }()),
                 QStringLiteral("50"));
    // Reading the library again is announced by the label alone. A message box would interrupt the
    // person at each save made elsewhere.
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
}

void TestFileCommands::openAndNewLeaveNoResultOfThePreviousFile()
{
    FormFixture f;
    writeOneSpeciesLibraryAndFile(f);
    // These descriptions have no species, so every number or name under them after the change
    // could only come from one.gbo.
    f.writeFile("three.gbo", filled(3));

    TForm1 &form = f.start();
    ScalesPage *scales = form.scalesPage();
    AnalysisSession &session = scales->session();
    // Taken before any calculation, this picture and the species row below are the reference for
    // "nothing left" at the end of each pass.
    const QImage emptyGraph = scales->graph();
    const QStringList freshSpeciesRow = session.speciesTable().rowItems(2);

    // The first pass replaces the file through Open and the second through New. Each begins by
    // loading and calculating one.gbo, so there are results to lose both times.
    for (const bool viaNew : {false, true}) {
        f.dialogs.openNames.enqueue(f.path("one.gbo"));
        form.SpeedButton2Click();
        scales->SpeedButton6Click();
        QCOMPARE(session.analysisTable().cell(4, 2), QStringLiteral("45"));
        QCOMPARE(session.speciesTable().cell(1, 2), QStringLiteral("Festuca pratensis"));
        // Proves that something was drawn. Without it, the later comparison with the empty graph
        // would pass even if nothing had ever been plotted.
        QVERIFY(scales->graph() != emptyGraph);

        if (viaNew) {
            form.SpeedButton1Click();
        } else {
            f.dialogs.openNames.enqueue(f.path("three.gbo"));
            form.SpeedButton2Click();
        }
        // Nothing of one.gbo is shown, drawn or exported under the new table.
        for (int c = 0; c <= 18; ++c)
            QCOMPARE(session.analysisTable().cell(c, 2), QString());
        QCOMPARE(session.speciesTable().rowItems(2), freshSpeciesRow);
        QCOMPARE(scales->graph(), emptyGraph);
        const QStringList exported = session.exportLines();
        // The heading lines alone remain, so an export made before the next calculation carries no
        // row of the previous file.
        QCOMPARE(exported.size(), 2);
        QCOMPARE(exported, session.analysisTable().commaTextLines(1, true));
    }
}

void TestFileCommands::saveAfterSaveAsWritesTheNewFile()
{
    FormFixture f;
    f.writeFile("a.gbo", filled(3));
    const QByteArray original = FormFixture::readFile(f.path("a.gbo"));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();
    f.dialogs.saveNames.enqueue(f.path("b.gbo"));
    QVERIFY(form.SpeedButton3Click());
    QCOMPARE(form.currentFileName(), f.path("b.gbo"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Verdanta // Мирвела          ") + f.path("b.gbo"));

    // Row 2 is emptied in the middle, so the saved file must show the gap and not move row 3 up.
    form.descriptionTable().clearRow(2);
    form.setUnsaved();
    form.SpeedButtonSaveClick();
    // The one dialog is that of Save as. The Save after it used the new name without asking, and
    // a.gbo keeps its original bytes.
    QCOMPARE(f.dialogs.count("save"), 1);
    QCOMPARE(FormFixture::readFile(f.path("a.gbo")), original);
    QCOMPARE(form.statusText(), QStringLiteral("Введено и сохранено 2 описаний растительности"));
    QStringList saved;
    QString error;
    QVERIFY(readTextLines(f.path("b.gbo"), &saved, &error));
    // The header and rows 1 to 3: row 3 is still a description, so the empty row 2 is written as a
    // line of its own, at index 2.
    QCOMPARE(saved.size(), 4);
    QVERIFY(!saved[2].startsWith(record::Marker));
}

void TestFileCommands::openWarnsOfDescriptionsBeyondTheLastRow()
{
    FormFixture f;
    f.writeFile("long.gbo", filled(1100));
    // Exactly as many descriptions as the table takes. It checks the limit from below: a full
    // table opens without a warning.
    f.writeFile("full.gbo", filled(1001));
    TForm1 &form = f.start();

    f.dialogs.openNames.enqueue(f.path("full.gbo"));
    form.SpeedButton2Click();
    QCOMPARE(f.dialogs.count("message"), 0);

    f.dialogs.openNames.enqueue(f.path("long.gbo"));
    form.SpeedButton2Click();
    QCOMPARE(f.dialogs.count("message"), 1);
    const ScriptedDialogs::Shown &m = f.dialogs.shown.last();
    // Of 1100 descriptions 1001 fit, which leaves 99. The blanks around the number keep it from
    // matching inside a longer one.
    QVERIFY2(m.text.contains(f.path("long.gbo")) && m.text.contains(QStringLiteral(" 99 "))
                 && m.text.contains(QStringLiteral("1001")),
             qPrintable(m.text));
    // Opened all the same, and Save keeps the 1001 rows it can.
    QCOMPARE(form.currentFileName(), f.path("long.gbo"));
    form.SpeedButtonSaveClick();
    QStringList saved;
    QString error;
    QVERIFY(readTextLines(f.path("long.gbo"), &saved, &error));
    // The header line and 1001 descriptions.
    QCOMPARE(saved.size(), 1002);
}

// The tests show real windows, so they need the full application object and not the one without a
// GUI that serves the scoring tests.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
