// The everyday gestures on the entry panel that must neither lose nor alter what the person
// entered: pasted line breaks, the wheel, completion, a name left in a box, Esc, a re-click, Enter
// in the formation box, characters outside Windows-1251, and the shared history file.

#include "entryfixture.h"
#include "entry/entrycombobox.h"
#include "entry/entryhistory.h"
#include "entry/entrypanel.h"
#include "entry/legendgrids.h"
#include "entry/photofields.h"
#include "entry/sitetable.h"
#include "entry/soilprofile.h"
#include "entry/specieslist.h"
#include "entry/woodylayer.h"
#include "store/datafiles.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::test;

namespace {

// The entry panel shown for a new description in an active window.
struct Shown : Entry
{
    explicit Shown(QSize size = QSize(1600, 1000)) : Entry(size)
    {
        window.show();
        panel->InSavClick();
        // Focus exists only in the active window, and the helpers below send keys to whatever has
        // it. A failed QVERIFY would merely leave this constructor and let the test run on, so
        // qFatal ends the whole run instead.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    }
};

// The target is looked up anew for each press, so a sequence of keys follows the focus as it
// moves. A failed QVERIFY returns from this helper only; the calling test carries on, already
// marked as failed.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(k), modifiers);
}

// Replaces the clipboard and pastes by keyboard, so the text takes the same way into the focused
// widget as a person's paste. The caller has to put the focus there first.
void paste(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
}

// A negative x stands for the centre of the widget. The event is handed straight to the widget,
// past any open popup, which is why the test about clicks beside the suggestions sends its click
// to a window instead.
void click(QWidget *w, QPoint at = QPoint(-1, -1))
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
}

// Takes column before row, the order of StringGrid::cell(), while the model index wants row first.
// visualRect() is in viewport coordinates, so the viewport is what gets clicked.
void clickCell(StringGrid *grid, int column, int row)
{
    click(grid->viewport(), grid->visualRect(grid->model()->index(row, column)).center());
}

// Clicks into a box, as a person does before typing into it.
void clickInto(EntryComboBox *box)
{
    // The inner line edit receives the click, but the focus is asked of the box: for the focus the
    // two have to count as one.
    click(box->lineEdit());
    QVERIFY(box->hasFocus());
}

// A turn of the wheel as the window system delivers it, one notch down.
void turnWheel(QWidget *over, int notches = 1)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    // One notch is 120 units of angle, and the negative sign turns towards the person, that is,
    // down the page or the list.
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Qt hands out focus by wheel only for events marked as coming from the window system. Without
    // the mark, the check that the wheel leaves the focus alone would prove nothing.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Going through notify() lets a wheel event that the widget ignores climb to its parents,
    // which is how it can reach the scroll area.
    QApplication::instance()->notify(over, &wheel);
}

QStringList historyFileLines(const QString &path)
{
    // QVERIFY needs a function that returns void, so a read error ends the run through qFatal.
    QStringList lines;
    QString error;
    if (!readTextLines(path, &lines, &error))
        qFatal("%s", qPrintable(error));
    return lines;
}

} // namespace

// Holds no data members: each test builds its own panel, tables and files, and only the clipboard
// and the default locale outlive a test. A slot whose name ends in _data fills the table for its
// namesake, which then runs once for each row.
class TestEntryGuards : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the first test, so every widget is created under the Russian locale whatever the
    // machine is set to. The tests type numbers with a decimal comma, such as 52,5.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void pastedLineBreaksBecomeBlanksAndTheFileKeepsOneDescription();
    void copyAndPasteACellWithoutItsEditor_data();
    void copyAndPasteACellWithoutItsEditor();
    void wheelOverAControlWithoutFocusScrollsThePanel_data();
    void wheelOverAControlWithoutFocusScrollsThePanel();
    void typedNameIsStoredAsTyped_data();
    void typedNameIsStoredAsTyped();
    void suggestionPickedWithTheArrowKeysIsTaken();
    void woodyLayerNameLeftWithoutEnterIsKept_data();
    void woodyLayerNameLeftWithoutEnterIsKept();
    void escClosesOnlyWhatIsOpen();
    void escAsksBeforeDiscardingChanges_data();
    void escAsksBeforeDiscardingChanges();
    void escAfterTheDefaultMarksCancelsAtOnce();
    void reclickOnTheSelectedCoverCellChecksNothing();
    void enterInTheFormationBoxMovesOn();
    void tabWalksEveryFieldOfTheSiteTable();
    void charactersOutsideTheCodePageAreShownBeforeTheyAreStored();
    void everyCommittedEntryIsOffered();
    void twoPanelsOnOneHistoryFileKeepEveryEntry();
    void lockedHistoryFileKeepsTheEntryForTheNextCommit();
    void clickOutsideTheSuggestionsReachesWhatWasClicked_data();
    void clickOutsideTheSuggestionsReachesWhatWasClicked();
};

// ---------------------------------------------------------------------------------------------
// Line breaks

void TestEntryGuards::pastedLineBreaksBecomeBlanksAndTheFileKeepsOneDescription()
{
    Shown e;
    // An author box, a site-table cell, a soil box, a shrub cell and a photo path.
    clickInto(e.box(QStringLiteral("CmbBx_AVT")));
    // A carriage return with its line feed counts as one break and gives one blank, not two.
    paste(QStringLiteral("Иванов\r\nПетров"));

    // A digit typed opens the cell, the paste goes on after it.
    const auto intoCell = [](StringGrid *grid, int column, int row, const QString &typed, const QString &pasted) {
        clickCell(grid, column, row);
        typeText(typed);
        paste(pasted);
        key(Qt::Key_Return);
    };
    // The typed 1 and the pasted 7, break, 8 have to come out as "17 8": the paste neither
    // replaces the typed digit nor loses what follows the break.
    intoCell(e.grid(QStringLiteral("StrGr_TRR")), 1, 2, QStringLiteral("1"), QStringLiteral("7\n8"));
    clickInto(e.panel->soil->horizonBox(4, 2));
    // A carriage return on its own is a break as well.
    paste(QStringLiteral("Суглинок\rтяжёлый"));
    // The break stands first in the pasted text but after the typed 2 in the cell, so it has to
    // survive as the blank in "2 5" and must not be trimmed away.
    intoCell(e.grid(QStringLiteral("StrGr_YrK")), 3, 2, QStringLiteral("2"), QStringLiteral("\n5"));

    QLineEdit *photo = e.panel->photos->field(1);
    click(photo);
    photo->selectAll();
    paste(QStringLiteral("/фото/a\nb.jpg"));

    // QAbstractButton::click() does not move the focus, so the photo path has to be stored while
    // its field still has the cursor.
    e.panel->ButtonGotovoPriviazka->click();
    QVERIFY(e.panel->isHidden());

    const QString path = e.dir.filePath(QStringLiteral("one.gbo"));
    QString error;
    // The bytes are written out and read back because a break left inside a value might show as a
    // second description only in the file, not in the table in memory.
    QVERIFY2(writeTextBytes(path, e.host.table.fileBytes(), &error), qPrintable(error));
    DescriptionTable reread;
    QVERIFY2(reread.readFile(path, nullptr, &error), qPrintable(error));
    QCOMPARE(reread.countDescriptions(), 1);
    QCOMPARE(reread.cell(record::AuthorColumn, 1), QStringLiteral("Иванов Петров"));
    QCOMPARE(reread.cell(record::FieldNumberColumn, 1), QStringLiteral("17 8"));
    // The second index of the record column is one lower than that of the box: horizonBox(4, 2) is
    // stored in horizonColumn(4, 1).
    QCOMPARE(reread.cell(record::horizonColumn(4, 1), 1), QStringLiteral("Суглинок тяжёлый"));
    // layerGridColumn() takes the row before the column, so the cell at column 3, row 2 is written
    // here as 2, 3.
    QCOMPARE(reread.cell(record::layerGridColumn(record::LayerGrid::Shrub, 2, 3), 1), QStringLiteral("2 5"));
    QCOMPARE(reread.cell(record::photoColumn(1), 1), QStringLiteral("/фото/a b.jpg"));

    // The history file keeps its 102 lines.
    QCOMPARE(historyFileLines(e.host.historyPath).size(), EntryHistory::RowCount);
    QVERIFY(historyFileLines(e.host.historyPath).at(0).contains(QStringLiteral("Иванов Петров")));
}

// ---------------------------------------------------------------------------------------------
// The wheel

void TestEntryGuards::copyAndPasteACellWithoutItsEditor_data()
{
    QTest::addColumn<QString>("grid");
    // Both points hold a cell, with the column in x and the row in y.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("column"); // the record column of `to`

    QTest::newRow("site: latitude to longitude") << "StrGr_TRR" << QPoint(1, 12) << "52,5" << QPoint(1, 13) << 14;
    QTest::newRow("species: a cover to the next row") << "StrGr_SPE" << QPoint(2, 3) << "0,5" << QPoint(2, 4)
                                                      << record::speciesCoverColumn(4);
    QTest::newRow("species: a name, which the taxon box shows") << "StrGr_SPE" << QPoint(1, 0) << "Poa annua"
                                                                << QPoint(1, 1) << record::speciesNameColumn(1);
    QTest::newRow("soil table") << "StrGr_Zem" << QPoint(1, 2) << "40" << QPoint(2, 2) << record::SoilCoverColumn2;
}

void TestEntryGuards::copyAndPasteACellWithoutItsEditor()
{
    QFETCH(QString, grid);
    QFETCH(QPoint, from);
    QFETCH(QString, text);
    QFETCH(QPoint, to);
    QFETCH(int, column);

    Shown e;
    StringGrid *g = e.grid(grid);
    // Filling the cell from code opens no editor, so the copy below starts from a cell that is
    // merely selected.
    g->setCell(from.x(), from.y(), text);
    // An empty clipboard makes sure that the comparison below sees this copy and not a text left
    // by an earlier row.
    QGuiApplication::clipboard()->clear();
    clickCell(g, from.x(), from.y());
    QVERIFY(g->hasFocus());
    key(Qt::Key_C, Qt::ControlModifier);
    // indexWidget() also returns an open editor, so null means that the shortcut was handled by
    // the grid itself.
    QVERIFY(!g->indexWidget(g->currentIndex()));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    clickCell(g, to.x(), to.y());
    QVERIFY(g->hasFocus());
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!g->indexWidget(g->currentIndex()));
    QCOMPARE(g->cell(to.x(), to.y()), text);
    // The taxon box shows the name of the selected row, so a paste into the grid has to reach the
    // box too, or the two would disagree about the same name.
    if (grid == u"StrGr_SPE" && to.x() == SpeciesList::SpeciesColumn)
        QCOMPARE(e.panel->species->CmbBx_TKA->text(), text);

    // A text with line breaks goes in as one line, as typed.
    QGuiApplication::clipboard()->setText(QStringLiteral("первая\r\nвторая\nтретья"));
    // The cell already holds the first text, and the paste has to replace it as a whole, not add
    // to it.
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->cell(to.x(), to.y()), QStringLiteral("первая вторая третья"));
    // Words are no valid cover: on leaving, such a cell would be emptied with a message, as
    // reclickOnTheSelectedCoverCellChecksNothing shows. The first text therefore goes back in
    // before the description is saved.
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
    click(e.panel->ButtonGotovoPriviazka);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(column, 1), text);
}

void TestEntryGuards::wheelOverAControlWithoutFocusScrollsThePanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("soil moisture") << "CmbBx_VLA";
    QTest::newRow("cloudiness") << "CmbBx_OBL";
    QTest::newRow("year") << "CmbBx_God";
    QTest::newRow("layer name") << "CmbBx_ya3";
}

void TestEntryGuards::wheelOverAControlWithoutFocusScrollsThePanel()
{
    QFETCH(QString, name);
    // At 1366 x 768 the panel is taller than the window and scrolls.
    Shown e(QSize(1366, 700));
    QScrollBar *bar = e.panel->ScrollBoxVv1->verticalScrollBar();
    // Without a range to scroll, the check for a moved scroll bar could not succeed, so the small
    // window is confirmed first.
    QVERIFY(bar->maximum() > 0);
    EntryComboBox *box = e.box(name);
    // From the second item one notch down leads to the third, so in a list of three or more a box
    // that wrongly took the wheel would show another text. A box with fewer than two items starts
    // empty.
    box->setText(box->count() > 1 ? box->itemText(1) : QString());
    const QString before = box->text();
    // The focus is parked on a button, so that the box is certain not to have it when the wheel
    // turns.
    e.panel->Buttn_Otm->setFocus();

    turnWheel(box->lineEdit());
    QCOMPARE(box->text(), before);
    QVERIFY(!box->hasFocus());
    QVERIFY2(bar->value() > 0, "the panel did not scroll");

    // Once clicked into, the box takes the wheel.
    if (box->count() > 2) {
        clickInto(box);
        // The panel is already scrolled by now. The same value after the turn shows that the box
        // kept the event and did not also pass it on to the panel.
        const int scrolled = bar->value();
        turnWheel(box->lineEdit());
        QVERIFY(box->text() != before);
        QCOMPARE(bar->value(), scrolled);
    }
}

// ---------------------------------------------------------------------------------------------
// Completion

void TestEntryGuards::typedNameIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("column");
    // Each text is one that completion could alter. "Poa" begins both names put into the list, and
    // "poa annua" differs from "Poa annua" only in its capital, so a box that completed or
    // corrected on its own would store something else.
    QTest::newRow("genus in the taxon box") << "CmbBx_TKA" << "Poa" << record::speciesNameColumn(0);
    QTest::newRow("other case in the taxon box") << "CmbBx_TKA" << "poa annua" << record::speciesNameColumn(0);
    QTest::newRow("tree box") << "CmbBx_Yr1" << "Pinus" << record::layerGridColumn(record::LayerGrid::Tree1, 1, 0);
    QTest::newRow("natural zone") << "CmbBx_NTZ" << "Сте" << 18;
}

void TestEntryGuards::typedNameIsStoredAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(int, column);
    Shown e;
    e.panel->setTaxonBoxList({QStringLiteral("Poa angustifolia"), QStringLiteral("Poa annua")});
    e.panel->setTreeSpeciesList({QStringLiteral("Pinus sylvestris"), QStringLiteral("Picea abies")});
    EntryComboBox *box = e.box(name);
    // The taxon box and the tree box write into the selected row of their grid, so a row has to be
    // chosen first: row 0 for the species and row 1 for the trees, matching the record columns in
    // the data.
    if (name == u"CmbBx_TKA")
        clickCell(e.panel->species->StrGr_SPE, 1, 0);
    if (name == u"CmbBx_Yr1")
        clickCell(e.panel->woodyLayers[0]->grid, 0, 1);
    clickInto(box);
    box->lineEdit()->selectAll();
    typeText(typed);
    // The list may suggest; Enter and leaving take what was typed.
    QCOMPARE(box->text(), typed);
    key(Qt::Key_Return);
    // Moving the focus to the note tests leaving the box on top of the Enter before it; neither
    // may swap the typed text for a suggestion.
    click(e.panel->Memo__PrM);
    e.panel->ButtonGotovoPriviazka->click();
    QCOMPARE(e.host.table.cell(column, 1), typed);
}

void TestEntryGuards::suggestionPickedWithTheArrowKeysIsTaken()
{
    Shown e;
    e.panel->setTaxonBoxList({QStringLiteral("Poa angustifolia"), QStringLiteral("Poa annua")});
    clickCell(e.panel->species->StrGr_SPE, 1, 0);
    EntryComboBox *taxon = e.panel->species->CmbBx_TKA;
    clickInto(taxon);
    // Both names in the list begin with "Poa an", so the popup holds two suggestions.
    typeText(QStringLiteral("Poa an"));
    QAbstractItemView *popup = taxon->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    // The first Down goes to "Poa angustifolia", the second to "Poa annua", the name expected in
    // the cell.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    // One Enter takes the suggestion and writes the row, as Enter in the box does.
    QCOMPARE(e.panel->species->StrGr_SPE->cell(1, 0), QStringLiteral("Poa annua"));
    // Row 0 was written and the box now serves row 1. A larger number would mean that the one
    // Enter had been handled twice, by the popup and by the box.
    QCOMPARE(e.panel->species->taxonBoxRow(), 1);
}

// ---------------------------------------------------------------------------------------------
// A name left in a woody layer box

void TestEntryGuards::woodyLayerNameLeftWithoutEnterIsKept_data()
{
    QTest::addColumn<int>("leave"); // 0: "Готово", 1: another cell, 2: Ctrl+Enter
    QTest::newRow("Готово") << 0;
    QTest::newRow("a click on another cell") << 1;
    QTest::newRow("Ctrl+Enter") << 2;
}

void TestEntryGuards::woodyLayerNameLeftWithoutEnterIsKept()
{
    QFETCH(int, leave);
    Shown e;
    // The fourth woody layer is the one stored under LayerGrid::Shrub.
    WoodyLayer *layer = e.panel->woodyLayers[3];
    clickCell(layer->grid, 0, 2);
    clickInto(layer->box);
    typeText(QStringLiteral("Salix"));
    if (leave == 1)
        clickCell(layer->grid, 0, 4);
    // The click on another cell saves nothing by itself, so that case goes on to the button in the
    // else branch, just like the plain "Готово" case.
    if (leave == 2)
        key(Qt::Key_Return, Qt::ControlModifier);
    else
        click(e.panel->ButtonGotovoPriviazka);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(record::layerGridColumn(record::LayerGrid::Shrub, 2, 0), 1), QStringLiteral("Salix"));
    // Row 4 was selected after the name was typed. It has to stay empty: the name belongs to row
    // 2, which was selected when the typing began.
    QCOMPARE(e.host.table.cell(record::layerGridColumn(record::LayerGrid::Shrub, 4, 0), 1), QString());
}

// ---------------------------------------------------------------------------------------------
// Esc

void TestEntryGuards::escClosesOnlyWhatIsOpen()
{
    Shown e;
    EntryComboBox *moisture = e.box(QStringLiteral("CmbBx_VLA"));
    clickInto(moisture);
    // No item begins so: no suggestions open.
    typeText(QStringLiteral("абв"));

    // An open list.
    moisture->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    key(Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(!e.panel->isHidden());

    // A cell editor.
    StringGrid *site = e.grid(QStringLiteral("StrGr_TRR"));
    clickCell(site, 1, 3);
    // Typing into the selected cell opens its editor, and the next check makes sure that there is
    // one for Esc to close.
    typeText(QStringLiteral("12"));
    QVERIFY(site->indexWidget(site->currentIndex()));
    key(Qt::Key_Escape);
    QVERIFY(!site->indexWidget(site->currentIndex()));
    QVERIFY(!e.panel->isHidden());

    // Suggestions of a box.
    e.panel->setTaxonBoxList({QStringLiteral("Poa angustifolia"), QStringLiteral("Poa annua")});
    clickCell(e.panel->species->StrGr_SPE, 1, 0);
    clickInto(e.panel->species->CmbBx_TKA);
    typeText(QStringLiteral("Poa"));
    QTRY_VERIFY(e.panel->species->CmbBx_TKA->completer()->popup()->isVisible());
    key(Qt::Key_Escape);
    QTRY_VERIFY(!e.panel->species->CmbBx_TKA->completer()->popup()->isVisible());
    QVERIFY(!e.panel->isHidden());

    // The typed "абв" already counts as a change, so an Esc that got through to the panel would
    // have asked about it. No question means that each of the three was used up by what was open.
    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), 0);
    // Closing the list with Esc neither picks an item nor clears a text that is not in the list.
    QCOMPARE(moisture->text(), QStringLiteral("абв"));
}

void TestEntryGuards::escAsksBeforeDiscardingChanges_data()
{
    QTest::addColumn<bool>("change");
    // -1 queues no answer, because no question is expected.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("nothing changed: cancelled at once") << false << -1 << true;
    QTest::newRow("changed, Нет: the panel stays") << true << int(Dialogs::Button::No) << false;
    QTest::newRow("changed, closed: the panel stays") << true << int(Dialogs::Button::Cancel) << false;
    QTest::newRow("changed, Да: cancelled") << true << int(Dialogs::Button::Yes) << true;
}

void TestEntryGuards::escAsksBeforeDiscardingChanges()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, cancelled);
    // Editing a stored description: the loaded values are no change.
    Shown e;
    e.panel->Button3Click();
    // A stored description is made by hand in row 1, with the marker and an author, and then
    // opened for editing. Loading it fills the boxes, which must not be mistaken for input by the
    // person.
    e.host.table.setCell(record::MarkerColumn, 1, record::Marker);
    e.host.table.setCell(record::AuthorColumn, 1, QStringLiteral("Петров"));
    e.panel->SpeedButtonRedaktirClick();
    // Gives the focus to a field of the panel without changing anything, so that Esc has somewhere
    // to arrive in the unchanged case as well.
    clickInto(e.box(QStringLiteral("CmbBx_AVT")));
    if (change) {
        // One letter into the taxon box is a change too, though its row lags a keystroke.
        clickCell(e.panel->species->StrGr_SPE, 1, 5);
        clickInto(e.panel->species->CmbBx_TKA);
        typeText(QStringLiteral("P"));
    }
    // The answer has to be waiting before Esc is pressed, as the question is asked and answered
    // within that one key press.
    if (answer >= 0)
        e.host.scripted.answers.enqueue(Dialogs::Button(answer));
    key(Qt::Key_Escape);

    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), change ? 1 : 0);
    if (change) {
        const ScriptedDialogs::Shown &asked = e.host.scripted.shown.last();
        QCOMPARE(asked.text, QStringLiteral("Отменить ввод описания? Введённые данные будут потеряны."));
        QVERIFY(asked.title.startsWith(QStringLiteral("Мирвела // ")));
    }
    QCOMPARE(e.panel->isHidden(), cancelled);
    // The table is never touched by the cancel.
    QCOMPARE(e.host.table.cell(record::AuthorColumn, 1), QStringLiteral("Петров"));
}

void TestEntryGuards::escAfterTheDefaultMarksCancelsAtOnce()
{
    Shown e;
    // The starting layer and phase names get their marks from a mouse move: no change of the
    // person's.
    e.moveOverBarePanel();
    // Confirms that the mouse move really set the default marks; otherwise the Esc below would
    // only test an untouched panel.
    QCOMPARE(e.panel->legend->StrGr_YAR->cell(3, 1), QStringLiteral("1"));
    clickInto(e.box(QStringLiteral("CmbBx_AVT")));
    key(Qt::Key_Escape);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), 0);
}

// ---------------------------------------------------------------------------------------------
// The selection step, Enter

void TestEntryGuards::reclickOnTheSelectedCoverCellChecksNothing()
{
    Shown e;
    StringGrid *spe = e.panel->species->StrGr_SPE;
    clickCell(spe, 2, 3);
    // No valid cover, so the moment at which the cell is checked shows as a message and an emptied
    // cell.
    typeText(QStringLiteral("abc"));
    // The note takes the focus; the typed cover goes into the cell, which stays selected.
    click(e.panel->Memo__PrM);
    QCOMPARE(spe->cell(2, 3), QStringLiteral("abc"));
    clickCell(spe, 2, 3);
    QCOMPARE(e.host.scripted.count(QStringLiteral("message")), 0);
    QCOMPARE(spe->cell(2, 3), QStringLiteral("abc"));
    // Leaving it checks it.
    clickCell(spe, 3, 3);
    QCOMPARE(e.host.scripted.count(QStringLiteral("message")), 1);
    QCOMPARE(spe->cell(2, 3), QString());
    // Layer clicks on one cell still cycle.
    clickCell(spe, 4, 3);
    clickCell(spe, 4, 3);
    QCOMPARE(spe->cell(4, 3), QStringLiteral("2"));
}

void TestEntryGuards::enterInTheFormationBoxMovesOn()
{
    Shown e;
    EntryComboBox *formation = e.box(QStringLiteral("CmbBx_FRM"));
    clickInto(formation);
    typeText(QStringLiteral("Stipetum"));
    // Enter has to do two things here: pass the focus on to the association box and leave the name
    // as it was typed.
    key(Qt::Key_Return);
    QVERIFY(e.box(QStringLiteral("CmbBx_ASS"))->hasFocus());
    QCOMPARE(formation->text(), QStringLiteral("Stipetum"));
}

// ---------------------------------------------------------------------------------------------
// A click while a box suggests

void TestEntryGuards::clickOutsideTheSuggestionsReachesWhatWasClicked_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target"); // a box, or a grid and its cell "grid:column:row"
    QTest::addColumn<QString>("typedThere");
    QTest::addColumn<int>("boxColumn");
    QTest::addColumn<QString>("boxStored");
    QTest::addColumn<int>("targetColumn");
    QTest::addColumn<bool>("throughThePopup"); // the click reaches the popup's window (a grab)

    // Every case runs twice, once with the click sent to the main window and once to the popup,
    // since window systems differ in which of the two receives it.
    for (const bool popup : {false, true}) {
        const QString how = popup ? QStringLiteral(", delivered to the popup") : QString();
        QTest::newRow(qPrintable(QStringLiteral("year, then the longitude") + how))
            // A year of the list is stored as the list holds it, with its tab.
            << "CmbBx_God" << "2024" << "StrGr_TRR:1:13" << "34" << record::DateColumn << "  2024\t" << 14 << popup;
        QTest::newRow(qPrintable(QStringLiteral("soil moisture, then the soil type") + how))
            << "CmbBx_VLA" << "Свежая" << "CmbBx_TPV" << "Дерново-подзолистая" << record::SoilMoistureColumn
            << "Свежая" << 23 << popup;
        // The date is day, month and year with a blank between each. With only the month typed,
        // "Ма" is stored as " Ма "; with only the year, two blanks come before it.
        QTest::newRow(qPrintable(QStringLiteral("month, then a cover") + how))
            << "CmbBx_Mec" << "Ма" << "StrGr_SPE:2:0" << "5" << record::DateColumn << " Ма " << record::speciesCoverColumn(0)
            << popup;
    }
}

void TestEntryGuards::clickOutsideTheSuggestionsReachesWhatWasClicked()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QFETCH(QString, typedThere);
    QFETCH(int, boxColumn);
    QFETCH(QString, boxStored);
    QFETCH(int, targetColumn);
    QFETCH(bool, throughThePopup);

    Shown e;
    EntryComboBox *first = e.box(box);
    clickInto(first);
    first->lineEdit()->selectAll();
    typeText(typed);
    QAbstractItemView *suggestions = first->completer()->popup();
    // The click must fall while the suggestions are open, so the test waits for them and fails if
    // they do not appear.
    QTRY_VERIFY(suggestions->isVisible());
    // The person reads the suggestions before clicking: what showing them does has happened.
    QTest::qWait(20);

    // Where the pointer goes: the middle of a cell or of the other box's text.
    QWidget *aimed = nullptr;
    QPoint at;
    StringGrid *grid = nullptr;
    QModelIndex cell;
    // Three parts name a grid, a column and a row; a name without colons is a box.
    const QStringList parts = target.split(u':');
    if (parts.size() == 3) {
        grid = e.grid(parts[0]);
        // The target is written with the column first, the model takes the row first, hence the
        // swapped parts.
        cell = grid->model()->index(parts[2].toInt(), parts[1].toInt());
        aimed = grid->viewport();
        at = grid->visualRect(cell).center();
    } else {
        aimed = e.box(target)->lineEdit();
        at = aimed->rect().center();
    }
    const QPoint global = aimed->mapToGlobal(at);
    // A real click, as the window system delivers it while a popup is open: to the window under
    // the pointer, or to the popup that grabbed the mouse.
    QWindow *window = throughThePopup ? suggestions->window()->windowHandle() : e.window.windowHandle();
    QVERIFY(window);
    // Clicking a QWindow sends the event through Qt's own delivery, including its handling of open
    // popups. The point is mapped into the receiving window, so for the popup it may lie outside
    // its rectangle, as with a grabbed mouse.
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));

    QTRY_VERIFY(!suggestions->isVisible());
    // The keys go to the window clicked, and there to what was clicked.
    QTRY_COMPARE(QGuiApplication::focusWindow(), e.window.windowHandle());
    if (grid) {
        // The one click has to close the suggestions and select the cell as well; a click used up
        // by the popup would leave the old cell current.
        QCOMPARE(grid->currentIndex(), cell);
        QVERIFY(grid->hasFocus());
    } else {
        QVERIFY(e.box(target)->hasFocus());
        e.box(target)->lineEdit()->selectAll();
    }
    typeText(typedThere);
    // The keys went to the new target, so the first box still reads as typed. For the year this is
    // "2024" without the tab, which comes in only with the stored value.
    QCOMPARE(first->text(), typed);

    click(e.panel->ButtonGotovoPriviazka);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(boxColumn, 1), boxStored);
    QCOMPARE(e.host.table.cell(targetColumn, 1), typedThere);
}

// Where the keys are: a box's name, or "cell N" for the value cell of site-table row N.
QString whereTheKeysAre(const StringGrid *site)
{
    // Gives the focus a name that can be compared in a list. The grid itself yields column and
    // row, such as "cell 1:3", an open editor only its row, such as "editor 2".
    QWidget *focus = QApplication::focusWidget();
    if (focus == site)
        return QStringLiteral("cell %1:%2").arg(site->currentIndex().column()).arg(site->currentIndex().row());
    // A cell editor is a child of the viewport, which tells it apart from the grid having the
    // focus itself.
    if (focus && focus->parentWidget() == site->viewport())
        return QStringLiteral("editor %1").arg(site->currentIndex().row());
    // In a box the focus sits on the inner line edit, so the search climbs the parents until it
    // meets the box that carries the name.
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (qobject_cast<EntryComboBox *>(w))
            return w->objectName();
    return focus ? focus->objectName() : QStringLiteral("none");
}

void TestEntryGuards::tabWalksEveryFieldOfTheSiteTable()
{
    Shown e;
    StringGrid *site = e.grid(QStringLiteral("StrGr_TRR"));
    const SiteTable *table = e.panel->site;
    // Row by row: each row's box or value cell, the date's three boxes, an extra field's name
    // before its value.
    QStringList expected;
    for (int row = 0; row < SiteTable::Rows; ++row) {
        // The date row has three boxes and no stop of its own, so the loop goes on before a cell
        // could be added for it.
        if (row == SiteTable::DateRow) {
            expected << "CmbBx_Den" << "CmbBx_Mec" << "CmbBx_God";
            continue;
        }
        // Rows from 26 on are the extra fields, and their name boxes count from zero: row 26 uses
        // box 0.
        if (row > 25)
            expected << table->extraNameBoxes[row - 26]->objectName();
        // A row without a box is reached through its value cell, which is in column 1.
        expected << (table->boxOnRow(row) ? table->boxOnRow(row)->objectName() : QStringLiteral("cell 1:%1").arg(row));
    }
    // The walk starts on the first expected field, which is why it takes one Tab fewer than there
    // are fields.
    clickInto(e.box(QStringLiteral("CmbBx_FRM")));
    QStringList walked{whereTheKeysAre(site)};
    for (int i = 1; i < expected.size(); ++i) {
        key(Qt::Key_Tab);
        walked << whereTheKeysAre(site);
    }
    QCOMPARE(walked, expected);
    // The way back starts where the way forward ended, so its first entry is the last field.
    QStringList back{whereTheKeysAre(site)};
    for (int i = 1; i < expected.size(); ++i) {
        // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        back << whereTheKeysAre(site);
    }
    // Turned round so that the same expected list serves both directions.
    std::reverse(back.begin(), back.end());
    QCOMPARE(back, expected);

    // Typing on the way: Tab from an open cell editor goes on as well, into the box of the next
    // row, and everything typed is stored.
    clickInto(e.box(QStringLiteral("CmbBx_ASS")));
    key(Qt::Key_Tab);
    // The first digit opens an editor on row 2, the field number. The Tab after it leads to row 3,
    // the office number, and the one after that to a box.
    typeText(QStringLiteral("17"));
    QCOMPARE(whereTheKeysAre(site), QStringLiteral("editor 2"));
    key(Qt::Key_Tab);
    typeText(QStringLiteral("245"));
    key(Qt::Key_Tab);
    QTRY_COMPARE(whereTheKeysAre(site), QStringLiteral("CmbBx_PRV"));
    typeText(QStringLiteral("пойма"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Going back lands on the cell and not in an editor: moving onto a cell opens nothing, only
    // typing does.
    QCOMPARE(whereTheKeysAre(site), QStringLiteral("cell 1:3"));
    click(e.panel->ButtonGotovoPriviazka);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(record::FieldNumberColumn, 1), QStringLiteral("17"));
    QCOMPARE(e.host.table.cell(record::OfficeNumberColumn, 1), QStringLiteral("245"));
    QCOMPARE(e.host.table.cell(record::KeywordsColumn, 1), QStringLiteral("пойма"));
}

// ---------------------------------------------------------------------------------------------
// Characters outside Windows-1251

void TestEntryGuards::charactersOutsideTheCodePageAreShownBeforeTheyAreStored()
{
    Shown e;
    clickInto(e.box(QStringLiteral("CmbBx_AVT")));
    typeText(QStringLiteral("Łódź Müller"));
    clickCell(e.panel->species->StrGr_SPE, 1, 2);
    clickInto(e.panel->species->CmbBx_TKA);
    typeText(QStringLiteral("Salix × rubens"));
    key(Qt::Key_Return);
    WoodyLayer *shrubs = e.panel->woodyLayers[3];
    clickCell(shrubs->grid, 0, 1);
    clickInto(shrubs->box);
    typeText(QStringLiteral("× Sorbaronia"));
    key(Qt::Key_Return);

    // "Нет": back to the panel, nothing written.
    e.host.scripted.answers.enqueue(Dialogs::Button::No);
    e.panel->ButtonGotovoPriviazka->click();
    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), 1);
    const QString text = e.host.scripted.shown.last().text;
    QVERIFY2(text.contains(QStringLiteral("Автор: «??d? M?ller»")), qPrintable(text));
    // A taxon name takes the usual stand-in of the hybrid sign; an author has none.
    QVERIFY2(text.contains(QStringLiteral("Вид 3: название: «Salix x rubens»")), qPrintable(text));
    QVERIFY(!e.panel->isHidden());
    QVERIFY(!e.host.table.isDescription(1));
    // Refusing leaves the original characters in the box, so the person can choose a replacement.
    QCOMPARE(e.box(QStringLiteral("CmbBx_AVT"))->text(), QStringLiteral("Łódź Müller"));

    // "Да": stored as the file holds it.
    e.host.scripted.answers.enqueue(Dialogs::Button::Yes);
    e.panel->ButtonGotovoPriviazka->click();
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(record::AuthorColumn, 1), QStringLiteral("??d? M?ller"));
    QCOMPARE(e.host.table.cell(record::speciesNameColumn(2), 1), QStringLiteral("Salix x rubens"));
    QCOMPARE(e.host.table.cell(record::layerGridColumn(record::LayerGrid::Shrub, 1, 0), 1), QStringLiteral("x Sorbaronia"));

    // A description the code page holds whole asks nothing.
    e.host.current = 2;
    e.panel->InSavClick();
    e.panel->ButtonGotovoPriviazka->click();
    // The count runs over the whole test: one question for "Нет", one for "Да", and none added by
    // this last save.
    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), 2);
}

// ---------------------------------------------------------------------------------------------
// The history

void TestEntryGuards::everyCommittedEntryIsOffered()
{
    StringTable history(historyfile::ColumnCount, EntryHistory::RowCount);
    DescriptionTable table;
    EntryHistory h(history);
    // Commits one author through row 1 of the table and returns the offered authors, which are
    // list 2 because the author is field 2 of an entry.
    const auto commit = [&](int i) {
        table.setCell(record::AuthorColumn, 1, QStringLiteral("автор %1").arg(i));
        h.append(table, 1);
        return h.listItems().at(2);
    };
    // The first entry of a fresh history.
    QVERIFY(commit(0).contains(QStringLiteral("автор 0")));
    for (int i = 1; i < 100; ++i)
        commit(i);
    // The one after a thinning, and the next ones.
    QVERIFY(commit(100).contains(QStringLiteral("автор 100")));
    QVERIFY(commit(101).contains(QStringLiteral("автор 101")));
    // What the thinning freed is gone; the rest stays.
    const QStringList offered = h.listItems().at(2);
    QVERIFY(!offered.contains(QStringLiteral("автор 3")));
    QVERIFY(offered.contains(QStringLiteral("автор 4")));
    // Of the 100 entries numbered 0 to 99, 66 outlast the thinning and 34 are freed. Entries 100
    // and 101 came after it, which makes 68.
    QCOMPARE(offered.size(), 66 + 2);
}

void TestEntryGuards::twoPanelsOnOneHistoryFileKeepEveryEntry()
{
    Entry a;
    Entry b;
    // Each panel keeps its own table and its own history in memory; only the file is shared.
    b.host.historyPath = a.host.historyPath;
    QString error;
    const StringTable empty(historyfile::ColumnCount, EntryHistory::RowCount);
    QVERIFY(writeTextLines(a.host.historyPath, historyfile::fileLines(empty), &error));
    // The saves alternate: a-0, b-0, a-1, b-1 and so on. Each panel therefore writes after the
    // other has changed the file, and one that wrote only what it had in memory would wipe out the
    // other's entries.
    for (int i = 0; i < 3; ++i)
        for (Entry *e : {&a, &b}) {
            // Both panels can use the same row numbers, as each has its own table.
            e->host.current = i + 1;
            e->panel->InSavClick();
            e->box(QStringLiteral("CmbBx_AVT"))->setText(QStringLiteral("%1-%2").arg(e == &a ? QStringLiteral("a") : QStringLiteral("b")).arg(i));
            e->panel->ButtonGotovoPriviazkaClick();
        }
    QCOMPARE(a.host.scripted.count(QStringLiteral("message")) + b.host.scripted.count(QStringLiteral("message")), 0);

    StringTable onDisk(historyfile::ColumnCount, EntryHistory::RowCount);
    QVERIFY(historyfile::fillFromLines(onDisk, historyFileLines(a.host.historyPath), a.host.historyPath, &error));
    QStringList authors = EntryHistory(onDisk).listItems().at(2);
    // Sorted because the test is about which entries are there, not about the order in which they
    // are offered.
    authors.sort();
    const QStringList all = {"a-0", "a-1", "a-2", "b-0", "b-1", "b-2"};
    QCOMPARE(authors, all);
    // The window that wrote last offers every entry from its next new description on.
    b.panel->InSavClick();
    authors = b.box(QStringLiteral("CmbBx_AVT"))->items();
    authors.sort();
    QCOMPARE(authors, all);
}

void TestEntryGuards::lockedHistoryFileKeepsTheEntryForTheNextCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("YGREKA.Vrd"));
    StringTable history(historyfile::ColumnCount, EntryHistory::RowCount);
    EntryHistory h(history);
    // Entries that are not yet in the file. A failed save has to leave them here, and a successful
    // one empties the list.
    QList<QStringList> pending;
    // Each entry goes both into the history in memory and into the waiting list, with only the
    // author field filled.
    const auto add = [&](const QString &author) {
        QStringList entry(EntryHistory::FieldCount);
        entry[2] = author;
        h.append(entry);
        pending.append(entry);
    };

    // Stands for another program that is writing the history. It must use the very lock file that
    // saveShared() uses, the history path with ".lock" added.
    QLockFile other(path + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    add(QStringLiteral("Первый"));
    QString error;
    QVERIFY(!h.saveShared(path, &pending, &error, 100));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(pending.size(), 1);
    // Without the lock nothing may be written, so the file does not even come into being.
    QVERIFY(!QFile::exists(path));

    other.unlock();
    add(QStringLiteral("Второй"));
    // One save now brings both entries into the file, the one held back and the new one.
    QVERIFY2(h.saveShared(path, &pending, &error, 100), qPrintable(error));
    QVERIFY(pending.isEmpty());
    const QStringList lines = historyFileLines(path);
    // The file did not exist before, yet it is written at its full number of lines, as a reader of
    // the history expects.
    QCOMPARE(lines.size(), EntryHistory::RowCount);
    // The line starts with its tag, then come the fields: 0 and 1 are empty and field 2 is the
    // author, hence the three commas before the name. The entry that had to wait keeps its place
    // ahead of the later one.
    QVERIFY(lines[0].startsWith(QStringLiteral("YGREKA,,,Первый,")));
    QVERIFY(lines[1].startsWith(QStringLiteral("YGREKA,,,Второй,")));
    // The lock has to be given up after the save, or the next panel would be kept out.
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

// Supplies main() with an application object and runs the slots. The class is declared in a source
// file, so its moc output has to be included after it for the program to link.
QTEST_MAIN(TestEntryGuards)
#include "tst_entryguards.moc"
