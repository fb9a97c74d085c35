// The file commands never lose work: the close query before Open and New, files that hold no
// description or end early at a NUL, a file written by someone else since it was read, and a
// file that another window has open.

#include "formfixture.h"

#include "app/filecommands.h"
#include "app/openfileguard.h"
#include "browse/descriptionbrowser.h"
#include "entry/entrycombobox.h"
#include "entry/entrypanel.h"
#include "entry/sitetable.h"
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "store/textfile.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

namespace {

// Builds one file line for row n. The cells are joined, given a comma after the last one, turned
// into Windows-1251 and ended with CR LF, so tests can count rows by counting "\r\n".
// descriptionLine(2) carries the marker, office number 2 and the author "Автор 2".
QByteArray descriptionLine(int n)
{
    // The list starts as ColumnCount empty cells. With n = 0 nothing is filled in, which makes the
    // header line, row 0.
    QStringList cells(record::ColumnCount);
    if (n > 0) {
        cells[record::MarkerColumn] = record::Marker;
        cells[record::OfficeNumberColumn] = QString::number(n);
        cells[record::AuthorColumn] = QStringLiteral("Автор %1").arg(n);
    }
    return toCp1251(joinCommaText(cells) + u',') + "\r\n";
}

// Row 0 and `count` descriptions whose authors are "Автор 1" and on.
QByteArray filled(int count, int from = 1)
{
    // The header line is always added, so filled(0) is a header alone. filled(3, 11) gives four
    // lines, with the authors 11, 12 and 13 in rows 1 to 3.
    QByteArray bytes = descriptionLine(0);
    for (int n = from; n < from + count; ++n)
        bytes += descriptionLine(n);
    return bytes;
}

// Real PNG bytes, used as input that is not text at all.
QByteArray picture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A second window on the fixture's folder.
std::unique_ptr<TForm1> secondWindow(FormFixture &f)
{
    // The new window shares the fixture's dialogs, so the questions of both windows land in one
    // log and take their answers from one queue. Its settings file is its own, apart from the
    // first window's. The splash timer is started and then fired by hand, so nobody waits for it.
    // The caller owns the window and has to let it go before the fixture.
    auto form = std::make_unique<TForm1>(&f.dialogs, f.dir.path());
    form->setSettingsFile(f.path("layout2.ini"));
    form->startSplashTimer();
    form->Timer1ZastavkaTimer();
    return form;
}

// Looked for as a part of the status line, because the text around it differs between opening and
// saving.
const QString SharedNote = QStringLiteral("открыт и в другом окне");

// Typed character by character to the focus widget, as a person types.
void typeText(const QString &text)
{
    // The focus widget is looked up again for each character, so typing follows the focus if a key
    // moves it.
    for (QChar ch : text) {
        QWidget *target = QApplication::focusWidget();
        // A failed QVERIFY returns from this function only. The test is marked as failed, but the
        // caller runs on.
        QVERIFY(target);
        // The key code is taken from the upper-case letter, as Qt's codes for Latin keys are,
        // while the event's text keeps the character as typed. An "s" is sent as Key_S with the
        // text "s".
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

// These two are pieces of the questions' texts. EditedEntry::questions() searches for them to tell
// the entry's question from the file's.
const QString EntryQuestion = QStringLiteral("Внести описание (Готово)?");
const QString FileQuestion = QStringLiteral("Сохранить докумет?");

} // namespace

// Each test builds a fixture of its own, so no files, windows or queued answers pass from one to
// the next. Dialogs are scripted: answers and file names are queued before the command that will
// ask for them, and what was shown is checked afterwards.
class TestFileSafety : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so every window is built under the Russian locale, whatever
    // the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void openAndNewAskBeforeDiscarding_data();
    void openAndNewAskBeforeDiscarding();
    void openEntryIsAskedAboutBeforeTheFile_data();
    void openEntryIsAskedAboutBeforeTheFile();
    void everyWayOutAsksAboutTheOpenEntry_data();
    void everyWayOutAsksAboutTheOpenEntry();
    void everyQuestionDefaultsToKeepingThings_data();
    void everyQuestionDefaultsToKeepingThings();
    void everyQuestionOfTheProgramIsWalked();
    void fileWithoutDescriptionsIsRefused_data();
    void fileWithoutDescriptionsIsRefused();
    void fileEndingEarlyAtANulDoesNotBecomeCurrent();
    void saveNoticesAFileWrittenBySomeoneElse_data();
    void saveNoticesAFileWrittenBySomeoneElse();
    void twoWindowsKeepEachOthersDescriptions();
    void secondWindowIsToldTheFileIsOpen();
    void staleLockIsTakenOver();
};

// Five outcomes of the question for each of the two commands, ten rows in all. The command goes on
// after "No", and after "Yes" only if the save really succeeded.
void TestFileSafety::openAndNewAskBeforeDiscarding_data()
{
    QTest::addColumn<bool>("viaNew");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveName"); // "" cancels the save dialog; "bad" can't be written
    QTest::addColumn<bool>("goesOn");

    for (const bool viaNew : {false, true}) {
        const char *c = viaNew ? "New: " : "Open: ";
        // The button travels as an int and is cast back to Dialogs::Button in the test.
        QTest::newRow(qPrintable(c + QStringLiteral("Cancel"))) << viaNew << int(Dialogs::Button::Cancel) << "" << false;
        QTest::newRow(qPrintable(c + QStringLiteral("No"))) << viaNew << int(Dialogs::Button::No) << "" << true;
        QTest::newRow(qPrintable(c + QStringLiteral("Yes, saved"))) << viaNew << int(Dialogs::Button::Yes) << "kept.gbo"
                                                                   << true;
        QTest::newRow(qPrintable(c + QStringLiteral("Yes, save cancelled")))
            << viaNew << int(Dialogs::Button::Yes) << "" << false;
        QTest::newRow(qPrintable(c + QStringLiteral("Yes, save failed")))
            << viaNew << int(Dialogs::Button::Yes) << "bad" << false;
    }
}

void TestFileSafety::openAndNewAskBeforeDiscarding()
{
    QFETCH(bool, viaNew);
    QFETCH(int, answer);
    QFETCH(QString, saveName);
    QFETCH(bool, goesOn);

    FormFixture f;
    // The author numbers of the two files do not overlap, so a single cell tells which file the
    // table holds: 1 and 2 come from a.gbo, 11 to 13 from b.gbo.
    f.writeFile("a.gbo", filled(2));
    f.writeFile("b.gbo", filled(3, 11));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();
    // Unsaved work: description 1 deleted.
    form.ButtonUdaliatClick();
    // Without unsaved work there would be no question to test, so this is checked first.
    QVERIFY(form.isUnsaved());
    const QString title = form.windowTitle();
    f.dialogs.shown.clear();

    // With no name queued the save dialog counts as cancelled. The "bad" name lies in a folder
    // that does not exist, so the dialog is answered but the writing fails.
    f.dialogs.answers.enqueue(Dialogs::Button(answer));
    if (!saveName.isEmpty())
        f.dialogs.saveNames.enqueue(saveName == u"bad" ? f.path("no-such-folder/x.gbo") : f.path(saveName));
    // Queued in every row, even where no open dialog should come up. Whether it was used is seen
    // from the count of "open" dialogs below.
    f.dialogs.openNames.enqueue(f.path("b.gbo"));
    if (viaNew)
        form.SpeedButton1Click();
    else
        form.SpeedButton2Click();

    QCOMPARE(f.dialogs.count("question"), 1);
    QCOMPARE(f.dialogs.shown.first().text,
             QStringLiteral("Документ не сохранён! \n\nСохранить докумет? \n\n(Отмена - продолжение работы)  \n\n"));
    // The open dialog comes only after the question has let the command go on.
    QCOMPARE(f.dialogs.count("open"), goesOn && !viaNew ? 1 : 0);
    const DescriptionTable &t = form.descriptionTable();
    // A stopped command must leave the state as it was just after the deletion: row 1 empty,
    // description 2 still in the table and in the list, the same title, and the work still marked
    // as unsaved.
    if (!goesOn) {
        QVERIFY(t.isRowEmpty(1));
        QCOMPARE(t.cell(record::AuthorColumn, 2), QStringLiteral("Автор 2"));
        QCOMPARE(form.browser()->StrGr_TOC->cell(3, 2), QStringLiteral("Автор 2"));
        QCOMPARE(form.windowTitle(), title);
        QVERIFY(form.isUnsaved());
        return;
    }
    // Row 2 held "Автор 2" before, so finding it empty shows that New cleared the table. After
    // Open, row 3 holds the third author of b.gbo, 11 + 2 = 13.
    if (viaNew)
        QVERIFY(t.isRowEmpty(2));
    else
        QCOMPARE(t.cell(record::AuthorColumn, 3), QStringLiteral("Автор 13"));
    if (answer == int(Dialogs::Button::Yes)) {
        // The work that would have been discarded is on disk: one description, in row 2.
        const QByteArray kept = FormFixture::readFile(f.path("kept.gbo"));
        // Three line ends: the header, the emptied row 1 and description 2. Deleting a description
        // leaves its row in place, so description 2 is still in row 2 of the file.
        QCOMPARE(kept.count("\r\n"), 3);
        QVERIFY(kept.contains(toCp1251(QStringLiteral("Автор 2"))));
        QVERIFY(!kept.contains(toCp1251(QStringLiteral("Автор 1"))));
    }
}

void TestFileSafety::fileWithoutDescriptionsIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // This one and the next are comma text in the same code page as a description file. Being
    // readable is therefore not enough; it takes a row that is a description.
    QTest::newRow("scale library") << toCp1251(u"Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,\r\n"
                                               u"РамУвл,0,0,Poa,3,45,60,\r\n");
    QTest::newRow("exported analysis") << toCp1251(u"№,Описание,УВ мин,УВ макс,\r\n1,1,\"45,5\",60,\r\n");
    QTest::newRow("picture") << picture();
    // With no bytes there is not even a header line, so this is refused as well, unlike a lone
    // header that the program wrote.
    QTest::newRow("empty file") << QByteArray();
    // A header line alone opens as an empty table only when it is one this program writes (see
    // tst_filecommands): not with text in it, nor with fewer cells.
    QTest::newRow("header row with a caption") << toCp1251(u"Формация,Ассоциация,\r\n");
    QTest::newRow("header row and a blank line") << descriptionLine(0) + "\r\n";
    // The marker only in the header row, which is never a description.
    QTest::newRow("marker in row 0") << descriptionLine(1);
}

// A refused file must leave the window as it was. The state is recorded with a.gbo open, the
// refused file is opened, and then table, list, widths, title, status, file name and unsaved mark
// are compared.
void TestFileSafety::fileWithoutDescriptionsIsRefused()
{
    QFETCH(QByteArray, bytes);
    FormFixture f;
    f.writeFile("a.gbo", filled(2));
    f.writeFile("junk.vlb", bytes);
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();
    // The mark makes Open ask its question, which is answered "No" below, and lets the test see
    // that a refusal does not clear it.
    form.setUnsaved();
    StringGrid *toc = form.browser()->StrGr_TOC;
    // The widths are compared one by one afterwards, since opening a file must not change the
    // list's layout before the file has been accepted.
    QList<int> widths;
    for (int c = 0; c < toc->model()->columnCount(); ++c)
        widths.append(toc->columnWidth(c));
    const QString title = form.windowTitle();
    const QString status = form.statusText();

    // "No" lets the command go on to the open dialog. The unsaved work still has to survive,
    // because the file chosen there is refused.
    f.dialogs.answers.enqueue(Dialogs::Button::No);
    f.dialogs.openNames.enqueue(f.path("junk.vlb"));
    form.SpeedButton2Click();

    QCOMPARE(f.dialogs.count("message"), 1);
    const QString text = f.dialogs.shown.last().text;
    QVERIFY2(text.contains(f.path("junk.vlb")) && text.contains(QStringLiteral("не содержит описаний")), qPrintable(text));
    QCOMPARE(form.descriptionTable().cell(record::AuthorColumn, 2), QStringLiteral("Автор 2"));
    // The count belongs to the table read from a.gbo: row 0, two descriptions and two further
    // rows.
    QCOMPARE(form.descriptionTable().rowCount(), 5);
    QCOMPARE(toc->cell(3, 1), QStringLiteral("Автор 1"));
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(toc->columnWidth(c), widths[c]);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(form.statusText(), status);
    QCOMPARE(form.currentFileName(), f.path("a.gbo"));
    QVERIFY(form.isUnsaved());

    // Save still writes the open file, and the refused one is never touched.
    form.SpeedButtonSaveClick();
    // No name is asked for, because a.gbo is still the current file.
    QCOMPARE(f.dialogs.count("save"), 0);
    QCOMPARE(FormFixture::readFile(f.path("junk.vlb")), bytes);
    // The header and two descriptions, so three line ends.
    QCOMPARE(FormFixture::readFile(f.path("a.gbo")).count("\r\n"), 3);
}

// A file read only in part is shown, but must not become the file that Save writes to. Otherwise
// one Ctrl+S would replace seven descriptions by the few that were read.
void TestFileSafety::fileEndingEarlyAtANulDoesNotBecomeCurrent()
{
    FormFixture f;
    // Seven descriptions, a NUL inside description 2 (line 3 of the file).
    QByteArray bytes = filled(7);
    // With seven descriptions the text "Автор 2" occurs once, as there is no 20 or 21. The code
    // page has one byte per character, so offset 2 is the third letter, and the author's name is
    // cut after "Ав".
    const qsizetype second = bytes.indexOf(toCp1251(QStringLiteral("Автор 2")));
    bytes[second + 2] = '\0';
    f.writeFile("seven.gbo", bytes);
    f.writeFile("a.gbo", filled(1));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();

    f.dialogs.openNames.enqueue(f.path("seven.gbo"));
    form.SpeedButton2Click();
    QCOMPARE(f.dialogs.count("message"), 1);
    const QString text = f.dialogs.shown.last().text;
    QVERIFY2(text.contains(f.path("seven.gbo")) && text.contains(QStringLiteral("строке 3"))
                 && text.contains(QStringLiteral("не прочитана")),
             qPrintable(text));
    // What was read is shown, as the reading rule says.
    QCOMPARE(form.descriptionTable().cell(record::AuthorColumn, 1), QStringLiteral("Автор 1"));
    // Description 3 lies beyond the NUL and was not read. Row 2, where the reading broke off, is
    // left unchecked.
    QVERIFY(form.descriptionTable().isRowEmpty(3));
    // Neither the file read before nor this one is the current file.
    QCOMPARE(form.currentFileName(), QString());
    QVERIFY(!form.windowTitle().contains(QStringLiteral(".gbo")));
    // Showing a partly read file does not count as a change made by the person.
    QVERIFY(!form.isUnsaved());

    // Ctrl+S asks for a name; cancelled, neither file is written.
    form.setUnsaved();
    form.SpeedButtonSaveClick();
    // No save name was queued, so the dialog that comes up is cancelled. Both files then have to
    // be byte for byte what they were.
    QCOMPARE(f.dialogs.count("save"), 1);
    QCOMPARE(FormFixture::readFile(f.path("seven.gbo")), bytes);
    QCOMPARE(FormFixture::readFile(f.path("a.gbo")), filled(1));
}

// An edited description on the panel, the formation changed with the keys.
struct EditedEntry
{
    // The fixture owns the window; form and panel only point into it and are valid as long as f
    // is.
    FormFixture f;
    TForm1 *form = nullptr;
    EntryPanel *panel = nullptr;

    // Brings a window to the point where description 2 is open on the entry panel with a typed but
    // uncommitted formation. A step that fails ends the program through qFatal: a failed QVERIFY
    // would merely leave the constructor, and the test would go on with a panel pointer that is
    // null or hidden.
    explicit EditedEntry(const QString &formation)
    {
        f.writeFile("a.gbo", filled(2));
        form = &f.start();
        f.dialogs.openNames.enqueue(f.path("a.gbo"));
        form->SpeedButton2Click();
        form->show();
        form->activateWindow();
        // typeText() sends its keys to the application's focus widget, which exists only once the
        // window is active.
        if (!QTest::qWaitForWindowActive(form))
            qFatal("the window did not become active");
        // Column 1, row 2: this selects description 2, the one whose formation the tests look at
        // later.
        form->StrGr_TOCSelectCell(1, 2);
        QTest::mouseClick(form->SpeedButtonRedaktir, Qt::LeftButton);
        panel = form->Panel_Vv1;
        if (!panel->isVisible())
            qFatal("no entry panel");
        QLineEdit *box = panel->site->CmbBx_FRM->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton);
        // With the old text selected, the first typed character replaces it, so the box ends up
        // holding exactly the typed formation.
        box->selectAll();
        typeText(formation);
        // Drops what opening the file has logged, so shown.first() and questions() speak only of
        // the command under test.
        f.dialogs.shown.clear();
    }

    // Reduces the log to the questions in the order asked. The two known ones become their
    // constants, and another one is cut to its first 24 characters, which is the length of "В этих
    // полях есть знаки,", the text expected in the code page row.
    QStringList questions() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : f.dialogs.shown)
            if (s.kind == u"question")
                texts.append(s.text.contains(EntryQuestion) ? EntryQuestion
                             : s.text.contains(FileQuestion) ? FileQuestion : s.text.left(24));
        return texts;
    }
};

void TestFileSafety::openEntryIsAskedAboutBeforeTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("answers"); // the entry's, then the file's
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("panelStays");
    QTest::addColumn<QString>("inTable");  // the formation of description 2 afterwards
    QTest::addColumn<QString>("inFile");   // ... in the file saved on closing; "" when none is

    using B = Dialogs::Button;
    // The order matters: the entry's question comes first, because its answer decides what the
    // file would be saved with.
    const QStringList both = {EntryQuestion, FileQuestion};
    QTest::newRow("Да, then Да: the entry is in the saved file")
        << "Stipetum" << QList<int>{int(B::Yes), int(B::Yes)} << both << true << false << "Stipetum" << "Stipetum";
    QTest::newRow("Да, then Нет: committed, not saved")
        << "Stipetum" << QList<int>{int(B::Yes), int(B::No)} << both << true << false << "Stipetum" << "";
    // An untouched formation cell reads back as a single space. So " " means that the typed text
    // did not get there, while "" in the last column means that no file was written.
    QTest::newRow("Нет, then Да: the file as it was")
        << "Stipetum" << QList<int>{int(B::No), int(B::Yes)} << both << true << false << " " << " ";
    QTest::newRow("Отмена: everything stays open, the file is not asked about")
        << "Stipetum" << QList<int>{int(B::Cancel)} << QStringList{EntryQuestion} << false << true << " " << "";
    QTest::newRow("Да, then Отмена: the entry is in the table, the window stays")
        << "Stipetum" << QList<int>{int(B::Yes), int(B::Cancel)} << both << false << false << "Stipetum" << "";
    // "Нет" does not throw the entry away at once. When the second question is then cancelled, the
    // window stays and the panel still shows the typed text.
    QTest::newRow("Нет, then Отмена: the entry stays on the panel")
        << "Stipetum" << QList<int>{int(B::No), int(B::Cancel)} << both << false << true << " " << "";
    // "Да" runs the checks of "Готово": a refused one keeps everything open.
    QTest::newRow("Да, refused by the code page check")
        << QStringLiteral("Stip\u0101") << QList<int>{int(B::Yes), int(B::No)}
        << QStringList{EntryQuestion, QStringLiteral("В этих полях есть знаки,")} << false << true << " " << "";
}

// Closes the window over an edited entry and compares the questions asked, the panel, the table
// and the saved file with the row's expectations.
void TestFileSafety::openEntryIsAskedAboutBeforeTheFile()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, closes);
    QFETCH(bool, panelStays);
    QFETCH(QString, inTable);
    QFETCH(QString, inFile);

    EditedEntry e(typed);
    for (int a : answers)
        e.f.dialogs.answers.enqueue(Dialogs::Button(a));
    // A name not used before and queued in every row, so the mere existence of this file tells
    // whether the closing saved anything.
    const QString saved = e.f.path("closing.gbo");
    e.f.dialogs.saveNames.enqueue(saved);

    // close() returns whether the window accepted it, which is how a cancelled question shows.
    QCOMPARE(e.form->close(), closes);
    QCOMPARE(e.questions(), asked);
    QCOMPARE(e.f.dialogs.shown.first().title, QStringLiteral("Мирвела // Ввод описания"));
    QCOMPARE(e.panel->isVisible(), panelStays);
    if (panelStays)
        QCOMPARE(e.panel->site->CmbBx_FRM->text(), typed);
    // The table can still be read after closing, because the window belongs to the fixture and is
    // closed, not destroyed.
    QCOMPARE(e.form->descriptionTable().cell(record::FormationColumn, 2), inTable);
    QCOMPARE(QFileInfo::exists(saved), !inFile.isEmpty());
    if (!inFile.isEmpty()) {
        QStringList lines;
        QString error;
        QVERIFY(readTextLines(saved, &lines, &error));
        QCOMPARE(splitCommaText(lines.value(2), record::ColumnCount).value(record::FormationColumn), inFile);
    }
}

void TestFileSafety::everyWayOutAsksAboutTheOpenEntry_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Открыть") << "open";
    QTest::newRow("Создать новый файл") << "new";
    QTest::newRow("a file opened from the collection") << "collection";
    QTest::newRow("Импорт таблицы") << "import";
    QTest::newRow("closing the window") << "close";
}

// The same way out is taken twice in one window. The first time is cancelled, so the panel is
// still there for the second, where the entry is committed and the file's question is cancelled.
void TestFileSafety::everyWayOutAsksAboutTheOpenEntry()
{
    QFETCH(QString, way);
    EditedEntry e(QStringLiteral("Stipetum"));
    // "collection" calls openFile() directly and passes no open dialog, so the entry's question
    // cannot depend on that dialog. The import button is found by its object name.
    const auto run = [&] {
        if (way == u"open")
            e.form->SpeedButton2Click();
        else if (way == u"new")
            e.form->SpeedButton1Click();
        else if (way == u"collection")
            e.form->openFile(e.f.path("a.gbo"));
        else if (way == u"import")
            e.form->findChild<QToolButton *>(QStringLiteral("SpeedButtonImport"))->click();
        else
            e.form->close();
    };
    // Отмена: nothing happens at all.
    e.f.dialogs.answers.enqueue(Dialogs::Button::Cancel);
    run();
    QCOMPARE(e.questions(), QStringList{EntryQuestion});
    QCOMPARE(e.f.dialogs.shown.first().defaultAnswer, Dialogs::Button::Cancel);
    // Open and import would both show an open dialog next, so none may have come up after
    // "Отмена".
    QCOMPARE(e.f.dialogs.count("open"), 0);
    QVERIFY(e.panel->isVisible());
    QVERIFY(e.form->isVisible());

    // Да: the entry goes into the table before the file is asked about (and kept there: Отмена).
    e.f.dialogs.shown.clear();
    e.f.dialogs.answers.enqueue(Dialogs::Button::Yes);
    e.f.dialogs.answers.enqueue(Dialogs::Button::Cancel);
    run();
    // Nothing else was changed since a.gbo was opened, so the file's question appears because
    // committing the entry made the table unsaved.
    QCOMPARE(e.questions(), (QStringList{EntryQuestion, FileQuestion}));
    QVERIFY(!e.panel->isVisible());
    QCOMPARE(e.form->descriptionTable().cell(record::FormationColumn, 2), QStringLiteral("Stipetum"));
    QCOMPARE(e.f.dialogs.count("open"), 0);
}

// Every question Verdanta asks, reached as a person reaches it, with the answer Enter gives. A
// question that would discard, overwrite or store a changed text defaults to the answer that
// leaves things as they are.
namespace {

// One question and what it must look like. The way picks the branch in
// everyQuestionDefaultsToKeepingThings() that leads to it. The texts are UTF-8 and are decoded
// when the test rows are made.
struct Question
{
    const char *name;
    const char *way;
    const char *text; // how the question begins
    int buttons;
    Dialogs::Button defaultAnswer;
};

// The buttons are flags joined with "or", compared as one number, so a missing or an additional
// button both fail the test.
constexpr int YesNo = int(Dialogs::Button::Yes) | int(Dialogs::Button::No);
constexpr int YesNoCancel = YesNo | int(Dialogs::Button::Cancel);

// The number of rows is checked against the program's sources in
// everyQuestionOfTheProgramIsWalked(). A new question needs a row here and a branch that reaches
// it. The text of "save changed" stops at the quote mark, because the file's path, different in
// each run, follows.
const Question Questions[] = {
    {"the file's close query", "close query", "Документ не сохранён!", YesNoCancel, Dialogs::Button::Cancel},
    {"Save over a file written by someone else", "save changed", "Файл \"", YesNoCancel, Dialogs::Button::Cancel},
    {"Esc on a changed entry", "escape", "Отменить ввод описания?", YesNo, Dialogs::Button::No},
    {"Готово with characters outside Windows-1251", "code page", "В этих полях есть знаки", YesNo, Dialogs::Button::No},
    {"closing with the entry open", "entry close", "Внести описание (Готово)?", YesNoCancel, Dialogs::Button::Cancel},
    // Neither answer loses anything: Enter takes the layout the program's own export writes.
    {"import: the table's layout", "import layout", "Площадки в строках", YesNoCancel, Dialogs::Button::Yes},
    {"import: the site table", "import sites", "Добавить поля описаний", YesNoCancel, Dialogs::Button::Yes},
};

} // namespace

void TestFileSafety::everyQuestionDefaultsToKeepingThings_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultAnswer");
    for (const Question &q : Questions)
        QTest::newRow(q.name) << QString::fromUtf8(q.way) << QString::fromUtf8(q.text) << q.buttons
                              << int(q.defaultAnswer);
}

// Reaches one question with clicks and keys, leaves it unanswered, and checks its text, buttons
// and default. The table must then still hold both descriptions, or one in the close query case,
// where the test itself deleted the other.
void TestFileSafety::everyQuestionDefaultsToKeepingThings()
{
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(int, defaultAnswer);

    FormFixture f;
    f.writeFile("a.gbo", filled(2));
    TForm1 &form = f.start();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();
    // Opens an entry and types into its formation box. As in typeText(), a failed QVERIFY leaves
    // just the lambda.
    const auto typeIntoFormation = [&](const QString &typed) {
        QTest::mouseClick(form.InSav, Qt::LeftButton);
        QVERIFY(form.Panel_Vv1->isVisible());
        QTest::mouseClick(form.Panel_Vv1->site->CmbBx_FRM->lineEdit(), Qt::LeftButton);
        typeText(typed);
    };
    f.dialogs.shown.clear();

    // The deletion makes the work unsaved, and New is then the command that has to ask.
    if (way == u"close query") {
        form.ButtonUdaliatClick();
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    } else if (way == u"save changed") {
        // The pause gives the rewritten file a later modification time than the one that was read;
        // the size differs too, three descriptions instead of two. The window has no unsaved work
        // here, yet Save has to ask all the same.
        QTest::qWait(20);
        f.writeFile("a.gbo", filled(3));
        QTest::mouseClick(form.SpeedButtonSave, Qt::LeftButton);
    } else if (way == u"escape") {
        typeIntoFormation(QStringLiteral("Stipetum"));
        // The key goes to the widget that has the focus after typing, as it would from a keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (way == u"code page") {
        // The last letter, "ā", has no place in Windows-1251, so "Готово" has to ask before
        // storing the text.
        typeIntoFormation(QStringLiteral("Stip\u0101"));
        QTest::mouseClick(form.Panel_Vv1->ButtonGotovoPriviazka, Qt::LeftButton);
    } else if (way == u"entry close") {
        typeIntoFormation(QStringLiteral("Stipetum"));
        form.close();
    } else {
        f.dialogs.openNames.enqueue(f.path("covers.csv"));
        // Import asks about the layout first and about the sites second. A "Yes" to the first
        // leads to the second; without it the walk ends at the layout question.
        if (way == u"import sites")
            f.dialogs.answers.enqueue(Dialogs::Button::Yes);
        form.findChild<QToolButton *>(QStringLiteral("SpeedButtonImport"))->click();
    }

    QVERIFY(f.dialogs.count("question") >= 1);
    // The last dialog is the one under test, since the way to the site question passes another
    // question. It also shows that no message followed the question.
    const ScriptedDialogs::Shown &asked = f.dialogs.shown.last();
    QCOMPARE(asked.kind, QStringLiteral("question"));
    QVERIFY2(asked.text.startsWith(text), qPrintable(asked.text));
    QCOMPARE(asked.buttons, buttons);
    QCOMPARE(int(asked.defaultAnswer), defaultAnswer);
    // The empty script answers as a closed box does: nothing was lost on the way.
    QCOMPARE(form.descriptionTable().countDescriptions(), way == u"close query" ? 1 : 2);
}

// The walk above holds every question the program's sources ask (Ambitor's one is checked with
// its code page test).
void TestFileSafety::everyQuestionOfTheProgramIsWalked()
{
    // The path starts from the data folder fixed at build time, so the test needs the source tree
    // in its place beside it.
    const QString sources = QStringLiteral(VERDANTA_APP_DATA "/../../../src");
    // A wrong path would otherwise show up only as a puzzling count of zero.
    QVERIFY(QFileInfo(sources + QStringLiteral("/ui/dialogs.h")).exists());
    // A plain text search: the word "question" followed by a bracket, with or without spaces
    // between. Names such as "questions(" do not match, but a mention of the call inside a comment
    // would be counted.
    static const QRegularExpression call(QStringLiteral("\\bquestion\\s*\\("));
    int calls = 0;
    QStringList where;
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(sources).relativeFilePath(path);
        // Files under ui/ and editor/ are left out of the count, so a question asked from there
        // has to be checked elsewhere.
        if (relative.startsWith(u"ui/") || relative.startsWith(u"editor/"))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The pattern is plain ASCII, which reads the same whatever encoding the other characters
        // of the source have.
        const QString code = fromCp1251(file.readAll());
        // Each match adds its file once, so a file that asks two questions stands twice in the
        // list printed on failure.
        for (auto m = call.globalMatch(code); m.hasNext(); m.next()) {
            ++calls;
            where.append(relative);
        }
    }
    // Only the numbers are compared, seven rows against the calls found. On a mismatch the list of
    // files helps to find the call that has no row.
    QVERIFY2(calls == int(std::size(Questions)), qPrintable(where.join(u' ')));
}

void TestFileSafety::saveNoticesAFileWrittenBySomeoneElse_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::addColumn<bool>("savedElsewhere");
    QTest::newRow("Yes overwrites") << int(Dialogs::Button::Yes) << true << false;
    QTest::newRow("No saves under another name") << int(Dialogs::Button::No) << false << true;
    QTest::newRow("Cancel writes nothing") << int(Dialogs::Button::Cancel) << false << false;
}

// The window has to remember the state of the file it last read or wrote, and compare it with the
// disk before each Save.
void TestFileSafety::saveNoticesAFileWrittenBySomeoneElse()
{
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    QFETCH(bool, savedElsewhere);

    FormFixture f;
    f.writeFile("a.gbo", filled(2));
    TForm1 &form = f.start();
    f.dialogs.openNames.enqueue(f.path("a.gbo"));
    form.SpeedButton2Click();
    // A Save that nobody else interfered with asks nothing, and neither does the next one.
    form.setUnsaved();
    // The first Save changes the file on disk itself. The second must recognise that write as its
    // own and not ask about it.
    form.SpeedButtonSaveClick();
    form.SpeedButtonSaveClick();
    QCOMPARE(f.dialogs.count("question"), 0);
    QCOMPARE(f.dialogs.count("save"), 0);

    // Another program writes the file meanwhile.
    const QByteArray theirs = filled(4, 21);
    f.writeFile("a.gbo", theirs);
    form.setUnsaved();
    f.dialogs.shown.clear();
    f.dialogs.answers.enqueue(Dialogs::Button(answer));
    // Queued for all three answers, but the save dialog should come up, and mine.gbo appear, only
    // after "No".
    f.dialogs.saveNames.enqueue(f.path("mine.gbo"));
    form.SpeedButtonSaveClick();

    QCOMPARE(f.dialogs.count("question"), 1);
    const ScriptedDialogs::Shown &q = f.dialogs.shown.first();
    QVERIFY2(q.text.contains(f.path("a.gbo")) && q.text.contains(QStringLiteral("изменён")), qPrintable(q.text));
    QCOMPARE(f.dialogs.count("save"), savedElsewhere ? 1 : 0);
    const QByteArray onDisk = FormFixture::readFile(f.path("a.gbo"));
    QCOMPARE(onDisk == theirs, !overwritten);
    // The quote marks are part of the search. The other file contains "Автор 21" to "Автор 24",
    // and without the closing quote each of these would match as well.
    QCOMPARE(onDisk.contains(toCp1251(QStringLiteral("\"Автор 2\""))), overwritten);
    QCOMPARE(QFile::exists(f.path("mine.gbo")), savedElsewhere);
    // Only "Cancel" leaves the work unsaved. After "No" the window has moved on to mine.gbo, which
    // is its current file from then on.
    QCOMPARE(form.isUnsaved(), !overwritten && !savedElsewhere);
    QCOMPARE(form.currentFileName(), f.path(savedElsewhere ? "mine.gbo" : "a.gbo"));
    if (overwritten) {
        // What this window wrote is now what it knows: the next Save asks nothing.
        form.setUnsaved();
        form.SpeedButtonSaveClick();
        // The log was not cleared since the first question, so a count of 1 means that no second
        // one was added.
        QCOMPARE(f.dialogs.count("question"), 1);
    }
}

void TestFileSafety::twoWindowsKeepEachOthersDescriptions()
{
    // Double-clicking one file twice: two windows, each enters a description and saves.
    FormFixture f;
    // Both windows read the file before either writes it, so the second window's copy knows
    // nothing of what the first one saves.
    f.writeFile("a.gbo", filled(1));
    TForm1 &first = f.start();
    first.openFile(f.path("a.gbo"));
    std::unique_ptr<TForm1> second = secondWindow(f);
    second->openFile(f.path("a.gbo"));

    // The arguments are column and row; row 2 is the first free one after description 1. Writing
    // straight into the table goes round the entry panel, so the unsaved mark has to be set by
    // hand.
    first.descriptionTable().setCell(0, 2, record::Marker);
    first.descriptionTable().setCell(record::AuthorColumn, 2, QStringLiteral("Первое окно"));
    first.setUnsaved();
    first.SpeedButtonSaveClick();
    second->descriptionTable().setCell(0, 2, record::Marker);
    second->descriptionTable().setCell(record::AuthorColumn, 2, QStringLiteral("Второе окно"));
    second->setUnsaved();
    // "No" sends the second window to another name. Overwriting a.gbo here would lose the first
    // window's description.
    f.dialogs.answers.enqueue(Dialogs::Button::No);
    f.dialogs.saveNames.enqueue(f.path("second.gbo"));
    second->SpeedButtonSaveClick();

    // The first window saved without a question, since the file was then still as it had read it.
    // The one question is the second window's.
    QCOMPARE(f.dialogs.count("question"), 1);
    QVERIFY(FormFixture::readFile(f.path("a.gbo")).contains(toCp1251(QStringLiteral("Первое окно"))));
    QVERIFY(FormFixture::readFile(f.path("second.gbo")).contains(toCp1251(QStringLiteral("Второе окно"))));
}

// Follows one lock through its life: the first window holds it, the second is told so, the second
// takes it over when it is free, a third is told in turn, and closing the holder removes it.
void TestFileSafety::secondWindowIsToldTheFileIsOpen()
{
    FormFixture f;
    f.writeFile("a.gbo", filled(1));
    f.writeFile("b.gbo", filled(1));
    TForm1 &first = f.start();
    first.openFile(f.path("a.gbo"));
    QVERIFY(!first.statusText().contains(SharedNote));
    // The lock is a file of its own, at a path worked out from the name of the opened file.
    QVERIFY(QFile::exists(OpenFileGuard::lockPath(f.path("a.gbo"))));

    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
    std::unique_ptr<TForm1> second = secondWindow(f);
    second->openFile(f.path("a.gbo"));
    QVERIFY2(second->statusText().startsWith(QStringLiteral("Файл ") + f.path("a.gbo"))
                 && second->statusText().contains(SharedNote),
             qPrintable(second->statusText()));
    // Not only in the status line, which the next report replaces: in a box of its own.
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("Мирвела // Внимание"));
    QVERIFY2(f.dialogs.shown.last().text.contains(QStringLiteral("уже открыт в другом окне Verdanta")),
             qPrintable(f.dialogs.shown.last().text));
    QCOMPARE(f.dialogs.shown.last().icon, Dialogs::Icon::Warning);
    // It is only told: the file is open in both.
    QCOMPARE(second->currentFileName(), f.path("a.gbo"));
    second->setUnsaved();
    second->SpeedButtonSaveClick();
    // Saving replaces the status line, so the note has to be part of the new report too for as
    // long as another window holds the lock.
    QVERIFY(second->statusText().contains(SharedNote));
    // Saving is no new opening: the person was told once.
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);

    // The first window moves on to another file: its lock goes, and the second takes it at its
    // next save.
    first.openFile(f.path("b.gbo"));
    second->setUnsaved();
    second->SpeedButtonSaveClick();
    // The whole line is compared, so the note must be gone: at this Save the lock was free and the
    // second window got it.
    QCOMPARE(second->statusText(), QStringLiteral("Введено и сохранено 1 описаний растительности"));
    // The third window is the proof that the second really holds the lock now, and does not merely
    // show a status line without the note.
    auto third = secondWindow(f);
    third->openFile(f.path("a.gbo"));
    QVERIFY(third->statusText().contains(SharedNote));
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 2);

    // Closing the window removes its lock.
    second.reset();
    QVERIFY(!QFile::exists(OpenFileGuard::lockPath(f.path("a.gbo"))));
    first.SpeedButton1Click(); // New: b.gbo is no longer open
    QVERIFY(!QFile::exists(OpenFileGuard::lockPath(f.path("b.gbo"))));
}

// A lock whose process no longer exists must not make the window believe that the file is open
// elsewhere.
void TestFileSafety::staleLockIsTakenOver()
{
    FormFixture f;
    f.writeFile("a.gbo", filled(1));
    // A lock left by a program that has ended: the process id of a finished shell.
    QProcess shell;
    // The shell prints its own process id and ends. Once waitForFinished() has returned, that id
    // belongs to a process that is gone.
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(shell.waitForFinished());
    const QByteArray deadPid = shell.readAllStandardOutput().trimmed();
    QVERIFY(!deadPid.isEmpty());
    const QString lockPath = OpenFileGuard::lockPath(f.path("a.gbo"));
    {
        // A real QLockFile supplies the form of the content, so the test need not know what
        // follows the process id. The file is read while the lock is held, since QLockFile deletes
        // it on release at the end of this block.
        QLockFile model(f.path("model.lock"));
        QVERIFY(model.tryLock(0));
        QByteArray content = FormFixture::readFile(f.path("model.lock"));
        // Only the first line, the process id, is exchanged. mid() starts at the line break
        // itself, so the remaining lines keep their places.
        content = deadPid + content.mid(content.indexOf('\n'));
        // writeFile() takes a name within the fixture's folder, so the full lock path is cut down
        // to its file name.
        f.writeFile(QFileInfo(lockPath).fileName(), content);
    }

    TForm1 &form = f.start();
    form.openFile(f.path("a.gbo"));
    QVERIFY2(!form.statusText().contains(SharedNote), qPrintable(form.statusText()));
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
    // Seeing no warning is not enough: the window must have taken the lock for itself, and the
    // file must now begin with this process's own id.
    QVERIFY(form.fileCommands().holdsFileLock());
    QVERIFY(FormFixture::readFile(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

// Provides the QApplication that the widgets need and runs the private slots as tests. The class
// is declared in a .cpp file, so its generated meta-object code is included below.
QTEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
