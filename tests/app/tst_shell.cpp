// The top bar and the maintenance mode: status line codes, the panel switch, the interface file
// converter, the row count, the companion programs and the tool button hints.

#include "formfixture.h"

#include "app/companionprograms.h"
#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "browse/photopanel.h"
#include "browse/photoimage.h"
#include "entry/entrycombobox.h"
#include "entry/entrypanel.h"
#include "store/textfile.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

// Drives the main window through its top bar, status line, maintenance tabs and keys, and checks
// what the user would see. A test that needs a window builds its own FormFixture, so no window
// state passes from one test or data row to the next. Handlers are called directly or reached by
// simulated mouse and key events; results are read from widget visibility, grid cells, files in
// the fixture's folder and the dialogs the fixture recorded. The companion program lookup needs no
// window and works on a temporary folder tree instead.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The default locale applies to QLocale objects
    // made after the call, so it has to be set before a window exists; the comma is then the
    // decimal sign, whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void maintenanceCodes_data();
    void maintenanceCodes();
    void maintenanceTabSetKeepsItsPlace();
    void panelSwitchOpensAndCollapses();
    void panelSwitchChecksFollowWhatIsVisible();
    void panelSwitchClicksShowAndHide();
    void panelSwitchFromTheKeyboard();
    void pressInTheContentsHidesTheConfirmation();
    void escapeOrLeavingTheTabKeepsTheDescription_data();
    void escapeOrLeavingTheTabKeepsTheDescription();
    void converterWritesTheInterfaceFile();
    void converterWithoutTextFileReports();
    void rowCountPicture_data();
    void rowCountPicture();
    void companionLookup_data();
    void companionLookup();
    void missingCompanionIsToldOf();
    void toolButtonsHaveHintsAndIcons_data();
    void toolButtonsHaveHintsAndIcons();
    void entryPanelThroughTheWindowKeys();
    void contentsHighlightTheCurrentDescription();
    void keys_data();
    void keys();
};

// The rejected rows differ from a valid code by one trailing blank or by letter case, so they fail
// if the comparison is ever made to trim its input or ignore case.
void TestShell::maintenanceCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("tabsShown");
    QTest::addColumn<bool>("panelShown");

    QTest::newRow("ПЖДВ shows the tab set") << "ПЖДВ" << true << false;
    QTest::newRow("РУЛМЕТ shows the maintenance panel") << "РУЛМЕТ" << false << true;
    QTest::newRow("trailing blank does nothing") << "ПЖДВ " << false << false;
    QTest::newRow("lower case does nothing") << "пждв" << false << false;
    QTest::newRow("other text") << "Здравствуйте" << false << false;
}

void TestShell::maintenanceCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, tabsShown);
    QFETCH(bool, panelShown);

    FormFixture f;
    TForm1 &form = f.start();
    form.EditProsmotr->setText(code);
    // A real click, so the connection from the status line to its handler is tested too; the off
    // codes below call the handler directly.
    QTest::mouseClick(form.EditProsmotr, Qt::LeftButton);
    // isVisibleTo answers relative to the form, so the result does not depend on whether the
    // window itself is on the screen.
    QCOMPARE(form.PageControl2->isVisibleTo(&form), tabsShown);
    QCOMPARE(form.Panel78->isVisibleTo(&form), panelShown);

    // The matching "off" codes hide them again.
    form.EditProsmotr->setText(QStringLiteral("ПЖДН"));
    // The off codes are sent in the rejected rows as well, where nothing was opened: hiding what
    // is already hidden must do no harm.
    form.EditProsmotrClick();
    form.EditProsmotr->setText(QStringLiteral("РУЛМЕН"));
    form.EditProsmotrClick();
    QVERIFY(!form.PageControl2->isVisibleTo(&form));
    QVERIFY(!form.Panel78->isVisibleTo(&form));
}

void TestShell::maintenanceTabSetKeepsItsPlace()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    // Opened twice with a close in between, so a position that shifts from one opening to the next
    // fails the checks below.
    for (const char *code : {"ПЖДВ", "ПЖДН", "ПЖДВ"}) {
        form.EditProsmotr->setText(QString::fromUtf8(code));
        form.EditProsmotrClick();
    }
    QVERIFY(form.PageControl2->isVisibleTo(&form));
    // QRect::bottom() is top + height - 1, so equal bottoms mean that the tab set ends on the last
    // pixel row of the tab. The check against the status line allows the two to touch: if the line
    // ends at y = 30, top has to be greater than 29, so 30 passes and 29 fails.
    const QRect area = form.PageControl2->geometry();
    QCOMPARE(area.width(), form.TabSheet1->width());
    QCOMPARE(area.bottom(), form.TabSheet1->rect().bottom());
    // The status line stays above it, so that "ПЖДН" can be typed.
    QVERIFY(area.top() > form.EditProsmotr->mapTo(form.TabSheet1, QPoint(0, form.EditProsmotr->height())).y() - 1);
    QCOMPARE(form.PageControl2->count(), 4);
    QCOMPARE(form.PageControl2->tabText(0), QStringLiteral("GBO"));
    QCOMPARE(form.PageControl2->tabText(3), QStringLiteral("YGREKA"));
}

void TestShell::panelSwitchOpensAndCollapses()
{
    FormFixture f;
    TForm1 &form = f.start();
    QListWidget *sw = form.CheckListBoxDannue;
    QCOMPARE(sw->size(), QSize(185, 21));
    QCOMPARE(sw->count(), 3);
    QCOMPARE(sw->item(0)->text(), QStringLiteral("Таблица содержания"));
    QCOMPARE(sw->item(1)->text(), QStringLiteral("2 Ярус"));
    QCOMPARE(sw->item(2)->text(), QStringLiteral("3 Ярус"));

    // With x = 0 the closed height of 21 stays; with x = 5 the list opens to 95. A pointer that
    // just grazes the left edge must not open it.
    form.CheckListBoxDannueMouseMove(0, 5);
    QCOMPARE(sw->height(), 21);
    form.CheckListBoxDannueMouseMove(5, 5);
    QCOMPARE(sw->height(), 95);

    // Moving over the top bar, the status line, the tab or a photo collapses it.
    form.show();
    QWidget *collapsing[] = {form.Panel1, form.EditProsmotr, form.TabSheet1, form.browser()->PanelfurFoto,
                             form.browser()->PanelfurFoto->ImageFoto3};
    // The switch is opened again for each widget. Without that the first collapse would leave it
    // at 21, and the remaining widgets would pass without doing anything.
    for (QWidget *w : collapsing) {
        form.CheckListBoxDannueMouseMove(5, 5);
        // The move is built by hand and sent straight to the widget, with no button down, so the
        // position of the real pointer and of other widgets on top does not matter.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QCOMPARE(sw->height(), 21);
    }
}

void TestShell::panelSwitchChecksFollowWhatIsVisible()
{
    FormFixture f;
    TForm1 &form = f.start();
    QListWidget *sw = form.CheckListBoxDannue;
    // At the start nothing is checked, although the table of contents shows.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(sw->item(i)->checkState(), Qt::Unchecked);
    // The marks and the screen disagree here on purpose: item 0 is unchecked while the contents it
    // stands for are shown.
    QVERIFY(!form.browser()->StrGr_TOC->isHidden());

    form.CheckListBoxDannueMouseMove(5, 5);
    // Moving over the contents collapses the switch and also brings the marks into line with the
    // screen. The contents are visible, so item 0 becomes checked, while items 1 and 2 stay
    // unchecked.
    form.StrGr_TOCMouseMove();
    QCOMPARE(sw->height(), 21);
    QCOMPARE(sw->item(0)->checkState(), Qt::Checked);
    QCOMPARE(sw->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(sw->item(2)->checkState(), Qt::Unchecked);
}

void TestShell::panelSwitchClicksShowAndHide()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    QListWidget *sw = form.CheckListBoxDannue;
    // Resized directly to the open height, because a click can hit a row only if it lies inside
    // the viewport; at the closed height of 21 the lower rows would not.
    sw->resize(185, 95);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list. It lands in the middle of the row, which means the whole row toggles the mark, not
    // just its check box.
    const auto click = [&](int item) {
        QTest::mouseClick(sw->viewport(), Qt::LeftButton, {}, sw->visualItemRect(sw->item(item)).center());
    };
    DescriptionView *view = form.browser()->view;

    // The first click leaves item 0 unchecked (it was never checked): the contents hide.
    click(1);
    QCOMPARE(sw->item(1)->checkState(), Qt::Checked);
    QVERIFY(!view->StrGr_YP2->isHidden());
    QVERIFY(form.browser()->StrGr_TOC->isHidden());
    QVERIFY(view->StrGr_YP3->isHidden());

    // A click applies the three marks together. Written as contents, layer 2, layer 3, the first
    // click made them 0 1 0. The next ones give 1 1 0, then 1 1 1, then 1 0 1, and the last click
    // 0 0 1, which hides the contents again.
    click(0);
    QVERIFY(!form.browser()->StrGr_TOC->isHidden());
    click(2);
    QVERIFY(!view->StrGr_YP3->isHidden());
    click(1);
    QVERIFY(view->StrGr_YP2->isHidden());
    click(0);
    QVERIFY(form.browser()->StrGr_TOC->isHidden());
}

void TestShell::panelSwitchFromTheKeyboard()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    QApplication::setActiveWindow(&form);
    // Key events and focus need an active window. Without this wait the focus checks could run
    // before the window system has activated the form.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QListWidget *sw = form.CheckListBoxDannue;
    DescriptionView *view = form.browser()->view;

    // Tab from the last button of the top bar reaches the switch, which opens.
    form.SpeedButtonAmbitor->setFocus();
    QTest::keyClick(form.SpeedButtonAmbitor, Qt::Key_Tab);
    QTRY_VERIFY(sw->hasFocus());
    QCOMPARE(sw->height(), 95);

    // The switch is entered with item 0 current, so one Down reaches item 1 and the Space that
    // follows shows layer 2.
    QTest::keyClick(sw, Qt::Key_Down);
    QTest::keyClick(sw, Qt::Key_Space);
    QCOMPARE(sw->item(1)->checkState(), Qt::Checked);
    QVERIFY(!view->StrGr_YP2->isHidden());
    QTest::keyClick(sw, Qt::Key_Down);
    // Return toggles a mark just as Space does: here it shows layer 3, and the Space after it
    // hides the same layer again.
    QTest::keyClick(sw, Qt::Key_Return);
    QVERIFY(!view->StrGr_YP3->isHidden());
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(view->StrGr_YP3->isHidden());
    // Toggling must not close the list while it still has the focus, or the person at the keyboard
    // would lose sight of the items.
    QCOMPARE(sw->height(), 95);

    // Leaving closes it.
    QTest::keyClick(sw, Qt::Key_Tab);
    QTRY_VERIFY(!sw->hasFocus());
    QCOMPARE(sw->height(), 21);
}

void TestShell::pressInTheContentsHidesTheConfirmation()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    StringGrid *toc = form.browser()->StrGr_TOC;
    QWidget *panel = form.findChild<QWidget *>(QStringLiteral("PanelUdalitOpisanie"));
    QVERIFY(panel);

    form.SpeedButtonUdalitOpisanieClick();
    QVERIFY(panel->isVisible());
    // Placed from the left tool bar: its left edge, 24 pixels below its top.
    QCOMPARE(panel->geometry().topLeft(), form.Panel5->mapTo(&form, QPoint(0, 24)));
    // The right button comes first at the same point, to show that the button decides and not the
    // position. For the left one the press is enough; no release is sent.
    QTest::mousePress(toc->viewport(), Qt::RightButton, {}, QPoint(5, 30));
    QVERIFY(panel->isVisible());
    QTest::mousePress(toc->viewport(), Qt::LeftButton, {}, QPoint(5, 30));
    QVERIFY(!panel->isVisible());
}

void TestShell::escapeOrLeavingTheTabKeepsTheDescription_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc on the panel") << "escape";
    QTest::newRow("Esc with the focus in the contents") << "escape in contents";
    QTest::newRow("Enter, then Esc") << "enter";
    QTest::newRow("another tab") << "tab";
}

void TestShell::escapeOrLeavingTheTabKeepsTheDescription()
{
    QFETCH(QString, how);
    FormFixture f;
    // A copy in the fixture's own folder is opened, so the shipped sample cannot be changed, even
    // if the description were deleted and saved.
    f.writeFile("two.gbo", FormFixture::readFile(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo")));
    TForm1 &form = f.start();
    form.openFile(f.path("two.gbo"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int before = form.descriptionTable().countDescriptions();
    QWidget *panel = form.findChild<QWidget *>(QStringLiteral("PanelUdalitOpisanie"));
    form.findChild<QToolButton *>(QStringLiteral("SpeedButtonUdalitOpisanie"))->click();
    QVERIFY(panel->isVisible());
    // Takes the focus out of the question, so Escape has to work from the grid beside it and not
    // just from the panel's own buttons.
    if (how == QLatin1String("escape in contents"))
        form.browser()->StrGr_TOC->setFocus();
    if (how == QLatin1String("tab")) {
        form.PageControl1->setCurrentWidget(form.TabSheet2);
    } else {
        // The focus may arrive a little later than the panel. The keys below are sent to the focus
        // widget, so there has to be one first.
        QTRY_VERIFY(QApplication::focusWidget());
        if (how == QLatin1String("enter")) {
            // The focus is on "Отмена", never on the deleting button: Enter out of habit deletes
            // nothing.
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ButtonNeUdaliat"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(form.descriptionTable().countDescriptions(), before);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QVERIFY(!panel->isVisible());
    QCOMPARE(form.descriptionTable().countDescriptions(), before);
    // Asking and then cancelling is no change, so the file just opened still counts as saved.
    QVERIFY(!form.isUnsaved());
    // Back on the tab, the question is not there waiting.
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    QVERIFY(!panel->isVisible());
}

void TestShell::converterWritesTheInterfaceFile()
{
    FormFixture f;
    const QByteArray text = FormFixture::readFile(QStringLiteral(VERDANTA_APP_DATA "/Interface.txt"));
    // The converter reads its text file from the fixture's folder, so the file is placed there
    // before the window is made.
    f.writeFile("Interface.txt", text);
    TForm1 &form = f.start();
    form.EditProsmotr->setText(QStringLiteral("ПЖДВ"));
    form.EditProsmotrClick();
    form.PageControl2->setCurrentIndex(2);
    // In a QPlainTextEdit the mouse events arrive at the viewport; a click sent to the memo itself
    // would not take the path of a real one.
    QTest::mouseClick(form.Memo1->viewport(), Qt::LeftButton);
    QCOMPARE(f.dialogs.shown.size(), 0);
    // The interface file has to be byte for byte the text file, so encoding and line ends pass
    // through unchanged. The memo shows the decoded text, with its lines joined by a single line
    // feed.
    QCOMPARE(FormFixture::readFile(f.path("Interface.vlb")), text);
    QVERIFY(form.Memo1->toPlainText().startsWith(QStringLiteral("Текст 0\nТекст 1\n")));
    // The new texts take effect at the next start only.
    QCOMPARE(form.windowTitle(), QStringLiteral("Строка 0"));
}

void TestShell::converterWithoutTextFileReports()
{
    FormFixture f;
    TForm1 &form = f.start();
    // Kept for comparison: a conversion that finds no input must leave the existing interface file
    // as it was, not empty it first.
    const QByteArray before = FormFixture::readFile(f.path("Interface.vlb"));
    form.Memo1Click();
    QCOMPARE(f.dialogs.count("message"), 1);
    QVERIFY(f.dialogs.shown.first().text.contains(QStringLiteral("Interface.txt")));
    QCOMPARE(FormFixture::readFile(f.path("Interface.vlb")), before);
}

void TestShell::rowCountPicture_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("rows"); // -1: a conversion error, the count stays
    QTest::newRow("initial text") << "5" << 5;
    QTest::newRow("first line only") << "12\n40" << 12;
    QTest::newRow("not a number") << "abc" << -1;
    // With the Russian locale this is a well formed number but not a whole one, so it must be
    // refused and not cut down to 5.
    QTest::newRow("decimal") << "5,5" << -1;
}

void TestShell::rowCountPicture()
{
    QFETCH(QString, memo);
    QFETCH(int, rows);

    FormFixture f;
    TForm1 &form = f.start();
    QCOMPARE(form.Memo2->toPlainText(), QStringLiteral("5"));
    // 30 differs from the counts expected in the data rows (5 and 12), so a count that was kept
    // cannot be mistaken for one that was set.
    form.descriptionTable().setRowCount(30);
    form.Memo2->setPlainText(memo);
    form.Image3Click();
    // On a conversion error the old count stays and one message is shown. A valid text such as
    // "12" followed by a second line "40" sets 12, silently.
    if (rows < 0) {
        QCOMPARE(form.descriptionTable().rowCount(), 30);
        QCOMPARE(f.dialogs.count("message"), 1);
    } else {
        QCOMPARE(form.descriptionTable().rowCount(), rows);
        QCOMPARE(f.dialogs.count("message"), 0);
    }
}

void TestShell::companionLookup_data()
{
    QTest::addColumn<QStringList>("ownFiles");   // executables in Verdanta's own folder
    QTest::addColumn<QStringList>("pathFiles");  // executables in a folder of the search path
    QTest::addColumn<QStringList>("workFiles");  // executables in the working folder (a relative path entry)
    QTest::addColumn<QString>("expected");       // "own/NAME", "path/NAME" or ""

    QTest::newRow("own folder first") << QStringList{"Ambitor.exe"} << QStringList{"Ambitor.exe"} << QStringList{}
                                      << "own/Ambitor.exe";
    // The lookup is asked for "Ambitor.exe" in each row, yet a program without the extension has
    // to be found as well, and the result must carry the name it has on disk.
    QTest::newRow("name without .exe") << QStringList{"Ambitor"} << QStringList{} << QStringList{} << "own/Ambitor";
    QTest::newRow("then the search path") << QStringList{} << QStringList{"Ambitor"} << QStringList{} << "path/Ambitor";
    QTest::newRow("never the working folder") << QStringList{} << QStringList{} << QStringList{"Ambitor.exe"} << "";
    QTest::newRow("nowhere") << QStringList{} << QStringList{} << QStringList{} << "";
}

void TestShell::companionLookup()
{
    QFETCH(QStringList, ownFiles);
    QFETCH(QStringList, pathFiles);
    QFETCH(QStringList, workFiles);
    QFETCH(QString, expected);

    // The temporary folder and its contents are removed when this object goes out of scope, also
    // when a check fails and returns early.
    QTemporaryDir root;
    QDir(root.path()).mkpath("own");
    QDir(root.path()).mkpath("path");
    QDir(root.path()).mkpath("work");
    const auto place = [&](const QString &folder, const QStringList &names) {
        for (const QString &name : names) {
            QFile file(root.filePath(folder + u'/' + name));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\n");
            file.close();
            // On Unix the execute permission makes a file a program, not its name. Without it the
            // planted files would be passed over like the plain file below.
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
    };
    place("own", ownFiles);
    place("path", pathFiles);
    place("work", workFiles);
    // A plain file that is not a program is never taken.
    QFile plain(root.filePath("path/Ambitor.exe"));
    // Where the row has put a real program of this name, it is left alone. In the row "then the
    // search path" the folder ends up with a plain Ambitor.exe beside an executable Ambitor, and
    // the lookup must skip the first and return the second.
    if (!plain.exists()) {
        plain.open(QIODevice::WriteOnly);
        plain.close();
    }

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root.filePath("work"));
    // The search path begins with "." and an empty entry, which on Unix both mean the working
    // folder, at this point "work". A program there must not be taken, so that row expects an
    // empty result.
    const QString found = CompanionPrograms::find(QStringLiteral("Ambitor.exe"), root.filePath("own"),
                                                  {QStringLiteral("."), QString(), root.filePath("path")});
    // The working folder belongs to the whole process. It is put back before the comparison,
    // because a failing QCOMPARE returns at once and would leave later tests in a folder that is
    // being removed.
    QDir::setCurrent(cwd);
    QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
}

void TestShell::missingCompanionIsToldOf()
{
    FormFixture f;
    TForm1 &form = f.start();
    // No "Rederirod.exe" next to the test program nor on the search path: the button says so
    // rather than doing nothing.
    form.findChild<QToolButton *>(QStringLiteral("SpeedButtonRedTaxon"))->click();
    // Nothing may be started. The single message has to name the program and both places that were
    // searched, and to show as a warning.
    QCOMPARE(f.dialogs.started.size(), 0);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
    QCOMPARE(f.dialogs.shown.last().text,
             QStringLiteral("Программа редактирования списков таксонов (Rederirod.exe) не установлена: её нет ни "
                            "рядом с Verdanta, ни в папках поиска программ (PATH)."));
    QCOMPARE(f.dialogs.shown.last().icon, Dialogs::Icon::Warning);
}

void TestShell::toolButtonsHaveHintsAndIcons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("new file") << "SpeedButton1" << "Создать новый файл";
    QTest::newRow("open") << "SpeedButton2" << "Открыть (Ctrl+O)";
    QTest::newRow("save as") << "SpeedButton3" << "Сохранить как ... (Ctrl+Shift+S)";
    QTest::newRow("save") << "SpeedButtonSave" << "Сохранить (Ctrl+S)";
    QTest::newRow("new description") << "InSav" << "Новое описание (Ctrl+N)";
    QTest::newRow("edit") << "SpeedButtonRedaktir" << "Редактировать (Ctrl+E)";
    QTest::newRow("delete") << "SpeedButtonUdalitOpisanie" << "Удалить описание";
    QTest::newRow("refresh") << "SpeedButtonOSWEGIT" << "Обновить данные (F5)";
    QTest::newRow("validation") << "SpeedButtonRederirod" << "Валидизация";
    QTest::newRow("taxon lists") << "SpeedButtonRedTaxon" << "Запустить программу редактирования списков таксонов";
    QTest::newRow("scales") << "SpeedButtonAmbitor" << "Запустить программу редактирования экологических шкал";
}

void TestShell::toolButtonsHaveHintsAndIcons()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    FormFixture f;
    // make() is enough here: hints and icons have to be in place before the start-up step has run.
    TForm1 &form = f.make();
    auto *b = form.findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
    QVERIFY(!b->icon().isNull());
}

void TestShell::entryPanelThroughTheWindowKeys()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    EntryPanel *panel = form.Panel_Vv1;
    QVERIFY(!panel->isVisible());

    // Ctrl+N: "Новое описание" over the whole window (a key presses a tool button as an animated
    // click).
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), form.rect());
    QVERIFY(form.isUnsaved());
    // setCell takes the column first, then the row. The 42 from row 3 of this grid and the text of
    // the box have to appear in columns 1 and 3 of row 1 of the table of contents.
    panel->findChild<StringGrid *>(QStringLiteral("StrGr_TRR"))->setCell(1, 3, QStringLiteral("42"));
    panel->findChild<EntryComboBox *>(QStringLiteral("CmbBx_AVT"))->setText(QStringLiteral("Белозёрова"));

    // Ctrl+Enter: "Готово". The view refresh has written the row of the table of contents, and
    // the history file in the working folder holds the entry.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Return,
                    Qt::ControlModifier);
    // Checked without waiting: unlike Ctrl+N, this key has to close the panel before keyClick
    // returns.
    QVERIFY(!panel->isVisible());
    QVERIFY(form.descriptionTable().isDescription(1));
    QCOMPARE(form.browser()->StrGr_TOC->cell(1, 1), QStringLiteral("42"));
    QCOMPARE(form.browser()->StrGr_TOC->cell(3, 1), QStringLiteral("Белозёрова"));
    QStringList history;
    QString error;
    QVERIFY(readTextLines(f.path(QStringLiteral("YGREKA.Vrd")), &history, &error));
    // The file keeps rows 0 to 101, hence 102 lines. The number matters at the next start, since
    // the start-up step stops on a history file of 101 lines.
    QCOMPARE(history.size(), 102);
    QVERIFY(history.at(0).startsWith(QStringLiteral("YGREKA,")));

    // Ctrl+E: "Редактировать" loads the row back.
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->findChild<EntryComboBox *>(QStringLiteral("CmbBx_AVT"))->text(), QStringLiteral("Белозёрова"));
    // While the panel is shown, Ctrl+N does not start another description behind it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_N,
                    Qt::ControlModifier);
    // A tool button pressed by key acts after a short delay, so a second description would appear
    // late. QTRY_COMPARE would not help, because the expected state already holds; the test has to
    // wait and then look.
    QTest::qWait(300);
    QCOMPARE(form.currentDescription(), 1);

    // Esc: "Отмена".
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    // Cancelling the edit drops neither the description saved before nor adds another, so the
    // count stays at 1.
    QCOMPARE(form.descriptionTable().countDescriptions(), 1);
}

void TestShell::contentsHighlightTheCurrentDescription()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int r = 1; r <= 3; ++r)
        form.descriptionTable().setCell(0, r, record::Marker);
    // The answer to the Save as dialog is taken from this queue, so the name has to be in it
    // before the button is pressed.
    f.dialogs.saveNames.enqueue(f.path("three.gbo"));
    QVERIFY(form.SpeedButton3Click());
    StringGrid *toc = form.browser()->StrGr_TOC;
    // selectedRows() returns the rows whose columns are all selected, so a selection of single
    // cells would give an empty list and fail the comparisons.
    const auto highlighted = [toc] {
        QList<int> rows;
        for (const QModelIndex &i : toc->selectionModel()->selectedRows())
            rows.append(i.row());
        return rows;
    };

    // Open leaves the current description at 1.
    form.openFile(f.path("three.gbo"));
    QCOMPARE(form.currentDescription(), 1);
    QCOMPARE(highlighted(), QList<int>{1});

    // The person clicks row 2; "Новое описание" finds it taken and moves on to row 4.
    QTest::mouseClick(toc->viewport(), Qt::LeftButton, {}, toc->visualRect(toc->model()->index(2, 1)).center());
    QCOMPARE(form.currentDescription(), 2);
    form.InSav->click();
    QVERIFY(form.Panel_Vv1->isVisible());
    QCOMPARE(form.currentDescription(), 4);
    QCOMPARE(highlighted(), QList<int>{4});
    // The current index is separate from the selection and is where the arrow keys start from, so
    // it has to move to row 4 as well.
    QCOMPARE(toc->currentIndex().row(), 4);
}

// An empty dialog name means that no dialog may appear. The tab column shows which keys work from
// another tab (Ctrl+O, Ctrl+Shift+S) and which depend on the data tab (F5).
void TestShell::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("refreshed");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << ctrl << 0 << "open" << false;
    QTest::newRow("Ctrl+O from the scales tab") << int(Qt::Key_O) << ctrl << 1 << "open" << false;
    // No file yet: Save falls back to Save as.
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << ctrl << 0 << "save" << false;
    QTest::newRow("Ctrl+Shift+S saves as") << int(Qt::Key_S) << (ctrl | int(Qt::ShiftModifier)) << 1 << "save" << false;
    QTest::newRow("F5 refreshes the view") << int(Qt::Key_F5) << 0 << 0 << "" << true;
    QTest::newRow("F5 on another tab does nothing") << int(Qt::Key_F5) << 0 << 1 << "" << false;
}

void TestShell::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, tab);
    QFETCH(QString, dialog);
    QFETCH(bool, refreshed);
    FormFixture f;
    TForm1 &form = f.start();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.PageControl1->setCurrentIndex(tab);
    // Written to the table alone, without a refresh. The contents show 17 later only if the key
    // has refreshed the view, which makes this cell the sign of a working F5.
    form.descriptionTable().setCell(record::OfficeNumberColumn, 1, QStringLiteral("17"));

    const auto press = [&] {
        QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };
    // While the entry panel covers the window the keys do nothing.
    form.Panel_Vv1->show();
    press();
    QVERIFY(f.dialogs.shown.isEmpty());
    form.Panel_Vv1->hide();

    // The same key again with the panel hidden: now it has to act, which shows that the silence
    // before came from the panel and not from a dead key.
    press();
    QCOMPARE(f.dialogs.shown.size(), dialog.isEmpty() ? 0 : 1);
    if (!dialog.isEmpty())
        QCOMPARE(f.dialogs.shown.first().kind, dialog);
    QCOMPARE(form.browser()->StrGr_TOC->cell(1, 1), refreshed ? QStringLiteral("17") : QString());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
