// The entry panel against a fake window: its controls, the cycle new / edit / commit / cancel
// through the description record, and the entry history.

#include "entryfixture.h"
#include "entry/entrycombobox.h"
#include "entry/entryhistory.h"
#include "entry/entryhost.h"
#include "entry/entrypanel.h"
#include "entry/legendgrids.h"
#include "entry/photofields.h"
#include "entry/sitetable.h"
#include "entry/soilprofile.h"
#include "entry/specieslist.h"
#include "entry/woodylayer.h"
#include "browse/photoimage.h"
#include "store/descriptionidentifier.h"
#include "store/cp1251.h"
#include "store/datafiles.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/imagecanvas.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QUuid>
#include <QStandardPaths>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::test;

namespace {

// Returns a value, so it can't use QVERIFY, which expands to a bare return on failure. qFatal ends
// the whole program instead, so a data file that can't be read stops the run at once, with the
// reader's own error text, and no test goes on with an empty list.
QStringList fileLines(const QString &path)
{
    QStringList lines;
    QString error;
    if (!readTextLines(path, &lines, &error))
        qFatal("%s", qPrintable(error));
    return lines;
}

// A file that can't be opened gives empty bytes, not an error. The callers compare the result with
// the lines of a filled table, so an unopened fixture still shows up as a failed comparison.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the bytes a saved file would have: each line in Windows-1251, and CR LF after the last
// line too. Comparing bytes instead of lines also catches a change of encoding or line ending.
QByteArray joinedLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toCp1251(line) + "\r\n";
    return bytes;
}

// The colour in the middle of the thumbnail is `colour`, give or take what JPEG makes of it.
bool showsColour(const PhotoImage *image, const QColor &colour)
{
    // Reads back what the thumbnail really shows, after decoding and scaling, not what it was
    // asked to load.
    const QImage shown = image->pixmap().toImage();
    // A thumbnail without a picture counts as the wrong colour. The return also keeps pixelColor
    // from being asked for a point in an image that has none.
    if (shown.isNull())
        return false;
    const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Each channel may be off by up to 15. Pure green and pure blue differ by 255 in two channels,
    // so the tolerance can't take one for the other.
    return qAbs(c.red() - colour.red()) < 16 && qAbs(c.green() - colour.green()) < 16
           && qAbs(c.blue() - colour.blue()) < 16;
}

} // namespace

class TestEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The file dialogs keep their folders in the user's settings: here in the test's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void boxesStartWithTheirListsAndTexts_data();
    void boxesStartWithTheirListsAndTexts();
    void boxesLieOverTheirCells_data();
    void boxesLieOverTheirCells();
    void everyControlIsReachableAt1366x768();

    void commitWritesEveryColumnAsTheFixture();
    void commitRunsTheRefreshThenTheCancelThenTheHistory();
    void rowsFromAFilePassThroughEditAndCommit();
    void dateCellSplitsAndJoins_data();
    void dateCellSplitsAndJoins();
    void datePickedFromTheListsIsStoredWithItsBlanksAndTab();
    void cancelKeepsTheSiteValuesAndTheSoilTableOnly();
    void shrubGridLastCellHasNoColumn();
    void newLeavesTheNumbersEmptyAndNamesWhatItCarriedOver();
    void newOnAnOccupiedRowTakesTheFirstFreeRow_data();
    void newOnAnOccupiedRowTakesTheFirstFreeRow();

    void soilOverlayFollowsTheColumns_data();
    void soilOverlayFollowsTheColumns();
    void soilTableScrollsByTrackBarAndWheel();
    void soilBoxesAndCellsSurviveCommitSaveAndEdit();
    void newRecoloursThreeHorizonCaptions();

    void photoDialogPutsThePathAndShowsThePicture();
    void thumbnailsFollowThePathsToTheFirstFailure_data();
    void thumbnailsFollowThePathsToTheFirstFailure();
    void thumbnailOfAChangedFileShowsTheNewPicture();

    void historyRowsCopyTheirRecordColumns();
    void historyWritesTheFirstFreeRowAndThinsOnlyWhenFull();
    void newRebuildsTheHistoryListsFromTheFile();
    void unwritableHistoryIsReportedAndKeptForTheNextCommit();

    void keysCommitCancelAndMoveOn();
};

// ---------------------------------------------------------------------------------------------
// The panel's controls

void TestEntry::boxesStartWithTheirListsAndTexts_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    const QString thisYear = QString::number(QDate::currentDate().year());
    QTest::newRow("formation: empty, no items") << "CmbBx_FRM" << "" << 0 << "" << "";
    QTest::newRow("author: one empty item") << "CmbBx_AVT" << "" << 1 << "" << "";
    QTest::newRow("source") << "CmbBx_IST" << "Полевой бланк" << 2 << "" << "Полевой бланк";
    QTest::newRow("region: 88 names") << "CmbBx_REG" << "Выберите субъект федерации" << 88 << "Агинский Бурятский АО"
                                       << "Ярославская";
    QTest::newRow("day") << "CmbBx_Den" << "" << 32 << "" << "31";
    QTest::newRow("month with its blanks") << "CmbBx_Mec" << "" << 13 << "" << "Декабрь ";
    QTest::newRow("year from this year to 1899") << "CmbBx_God" << "" << QDate::currentDate().year() - 1899 + 1
                                                 << thisYear << "1899";
    QTest::newRow("natural zone, not sorted") << "CmbBx_NTZ" << "" << 9 << "" << "южная часть лесной зоны";
    QTest::newRow("extra field 10: no items") << "CmbBx_KR0" << "" << 0 << "" << "";
    QTest::newRow("layer 1") << "CmbBx_ya1" << "Травяно-кустарничковый" << 3 << "" << "Травяно-кустарничковый";
    QTest::newRow("layer 3") << "CmbBx_ya3" << "" << 3 << "" << "Травяно-кустарничковый";
    QTest::newRow("phase 4") << "CmbBx_fe4" << "Покой" << 5 << "" << "Ранняя генерация (цветки)";
    QTest::newRow("soil cover") << "CmbBx_PDS" << "" << 4 << "" << "Степной войлок";
    QTest::newRow("soil cover colour") << "CmbBx_CLR" << "" << 19 << "" << "Палевая";
    QTest::newRow("texture of A1") << "CmbBx_M27" << "" << 8 << "" << "Торф";
    QTest::newRow("inclusions of A1") << "CmbBx_V07" << "" << 6 << "" << "Археологические находки";
    QTest::newRow("texture of B1: typed only") << "CmbBx_M21" << "" << 0 << "" << "";
    QTest::newRow("rock") << "CmbBx_DR_" << "" << 0 << "" << "";
    QTest::newRow("taxon box before start-up") << "CmbBx_TKA" << "" << 6 << "1" << "6";
    QTest::newRow("taxon reference") << "CmbBx_TAX" << "М И Р В Е Л А  -  СПРАВОЧНИК ПО ТАКСОНАМ" << 0 << ""
                                     << "";
}

// Looks at the panel as its constructor leaves it. InSavClick isn't called, because it rebuilds
// the lists of the history boxes and would hide their starting items.
void TestEntry::boxesStartWithTheirListsAndTexts()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    Entry e;
    EntryComboBox *b = e.box(box);
    QVERIFY(b->isEditable());
    QCOMPARE(b->text(), text);
    QCOMPARE(b->count(), count);
    // An empty list has no item 0 and no item count - 1, so its ends are looked at only when there
    // are items.
    if (count > 0) {
        QCOMPARE(b->itemText(0), first);
        QCOMPARE(b->itemText(count - 1), last);
    }
}

void TestEntry::boxesLieOverTheirCells_data()
{
    // Each row names a box and a grid cell it must cover, column before row. The row "rock" comes
    // twice, once for column 2 and once for column 10, because that one box spans several columns
    // and both ends have to be covered.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    QTest::newRow("formation") << "CmbBx_FRM" << "StrGr_TRR" << 1 << 0;
    QTest::newRow("cloudiness, last boxed site row") << "CmbBx_OBL" << "StrGr_TRR" << 1 << 25;
    QTest::newRow("extra field name 10") << "CmbBx_KR0" << "StrGr_TRR" << 0 << 35;
    QTest::newRow("layer name 5") << "CmbBx_ya5" << "StrGr_YAR" << 0 << 5;
    QTest::newRow("phase name 1") << "CmbBx_fe1" << "StrGr_FEN" << 0 << 1;
    QTest::newRow("soil cover colour") << "CmbBx_CLR" << "StrGr_Zem" << 3 << 2;
    QTest::newRow("texture of A1") << "CmbBx_M27" << "StrGr_Zem" << 2 << 4;
    QTest::newRow("inclusions of C") << "CmbBx_V05" << "StrGr_Zem" << 10 << 12;
    QTest::newRow("rock, from column 2") << "CmbBx_DR_" << "StrGr_Zem" << 2 << 13;
    QTest::newRow("rock, to column 10") << "CmbBx_DR_" << "StrGr_Zem" << 10 << 13;
    QTest::newRow("shrub species") << "CmbBx_YrK" << "StrGr_YrK" << 0 << 1;
    QTest::newRow("taxon box") << "CmbBx_TKA" << "StrGr_SPE" << 1 << 0;
}

// Box and cell have different parents, so their positions can't be compared directly. The test
// maps both to the window and asks that the middle of the cell lie inside the box. The edges may
// differ by some pixels without a failure.
void TestEntry::boxesLieOverTheirCells()
{
    QFETCH(QString, box);
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(int, row);

    Entry e;
    // The shipped interface texts go in first, so the positions are measured with the captions a
    // person sees, not with the ones the panel was built with.
    e.panel->applyInterfaceTexts(fileLines(QStringLiteral(SHIPPED_DATA_DIR "/Interface.vlb")));
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    // Starting a description shows the panel. The event loop then runs once, so that layout work
    // still waiting in the queue is done before any rectangle is read.
    e.panel->InSavClick();
    QCoreApplication::processEvents();

    StringGrid *g = e.grid(grid);
    EntryComboBox *b = e.box(box);
    // visualRect answers in the coordinates of the grid's viewport, not of the grid itself, which
    // is why the next line maps from the viewport.
    const QRect cell = g->visualRect(g->model()->index(row, column));
    const QPoint centre = g->viewport()->mapTo(&e.window, cell.center());
    const QRect boxRect(b->mapTo(&e.window, QPoint(0, 0)), b->size());
    QVERIFY2(boxRect.contains(centre), qPrintable(QStringLiteral("box %1,%2 %3x%4, cell centre %5,%6")
                                                     .arg(boxRect.x()).arg(boxRect.y()).arg(boxRect.width())
                                                     .arg(boxRect.height()).arg(centre.x()).arg(centre.y())));
    // No taller than the row, so the rows above and below stay readable.
    QVERIFY(b->height() <= g->rowHeight(row) + 2);
}

void TestEntry::everyControlIsReachableAt1366x768()
{
    // Smaller than the 1600 x 1000 the fixture uses by default, so here the panel has to scroll.
    // The other tests keep the larger window.
    Entry e(QSize(1366, 768));
    e.panel->applyInterfaceTexts(fileLines(QStringLiteral(SHIPPED_DATA_DIR "/Interface.vlb")));
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    QCoreApplication::processEvents();

    QScrollArea *area = e.panel->ScrollBoxVv1;
    QWidget *viewport = area->viewport();
    // QRect::bottom is the last row of pixels inside the rectangle, so it has to be strictly less
    // than the height. The button row must fit without any scrolling.
    QVERIFY(e.panel->PanelVv1Buttons->geometry().bottom() < e.panel->height());
    // The scroll bars reach every corner of the surface.
    QWidget *surface = e.panel->PanelVv1Surface;
    // At its maximum a scroll bar shows the surface from maximum to maximum + viewport width. With
    // a surface 1600 wide and a viewport of 1340, for instance, the maximum must be at least 260,
    // or the right edge could not be brought into view.
    QVERIFY(area->horizontalScrollBar()->maximum() + viewport->width() >= surface->width());
    QVERIFY(area->verticalScrollBar()->maximum() + viewport->height() >= surface->height());
    // Scrolls no further than needed. With a viewport 1000 wide standing at 0 and a control from
    // 950 to 1149, the value becomes min(950, max(0, 150)) = 150, and the control just fits. For a
    // control to the left of the view the outer qMin takes over and its left edge is brought in;
    // the same edge wins when a control is wider than the viewport.
    const auto scrollTo = [&](const QRect &rect) {
        QScrollBar *h = area->horizontalScrollBar();
        QScrollBar *v = area->verticalScrollBar();
        h->setValue(qMin(rect.left(), qMax(h->value(), rect.right() + 1 - viewport->width())));
        v->setValue(qMin(rect.top(), qMax(v->value(), rect.bottom() + 1 - viewport->height())));
    };
    int checked = 0;
    const QList<QWidget *> controls = surface->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        // findChildren returns every descendant, including viewports, scroll bars and in-place
        // parts of other controls. The test picks the kinds a person works with; line edits count
        // only when they are photo fields, told by their name.
        const bool control = qobject_cast<EntryComboBox *>(w) || qobject_cast<StringGrid *>(w)
                             || (qobject_cast<QLineEdit *>(w) && w->objectName().startsWith(u"EditFoto"))
                             || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QSlider *>(w);
        // The species panel and the soil table's panel are scrolled by their own track bars.
        if (!control || w->objectName() == u"CmbBx_TAX" || e.panel->species->Panel_SPE->isAncestorOf(w)
            || e.panel->soil->PanelZem->isAncestorOf(w))
            continue;
        scrollTo(QRect(w->mapTo(surface, QPoint(0, 0)), w->size()));
        // Mapped again after the scrolling, since the position relative to the viewport has just
        // changed. The whole control has to be visible, not just a corner.
        const QRect shown(w->mapTo(viewport, QPoint(0, 0)), w->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(w->objectName()));
        ++checked;
    }
    // Without this check the loop would also pass if the conditions above skipped every widget,
    // for example after a renaming.
    QVERIFY(checked > 50);
    // The taxon reference box runs across the top: its start and its button can be reached.
    scrollTo(QRect(QPoint(0, 0), QSize(1, 1)));
    // The loop left this box out. Here its two ends are asked for one by one, each brought in as a
    // rectangle of one pixel, so the box itself may be wider than the view.
    QVERIFY(viewport->rect().contains(e.panel->CmbBx_TAX->mapTo(viewport, QPoint(0, 0))));
    scrollTo(QRect(e.panel->CmbBx_TAX->geometry().topRight(), QSize(1, 1)));
    QVERIFY(viewport->rect().contains(e.panel->CmbBx_TAX->mapTo(viewport, QPoint(e.panel->CmbBx_TAX->width() - 1, 0))));

    // The last species row comes into the species frame at the end of its track bar.
    SpeciesList *species = e.panel->species;
    species->TrackBar1->setValue(species->TrackBar1->maximum());
    // The rectangle is relative to the grid's viewport, so it is mapped to the frame before the
    // comparison. The whole cell must lie inside the frame, not merely touch it.
    const QRect lastRow = species->StrGr_SPE->visualRect(species->StrGr_SPE->model()->index(149, 1));
    const QRect lastShown(species->StrGr_SPE->viewport()->mapTo(species->PanelSpeciesFrame, lastRow.topLeft()),
                          lastRow.size());
    QVERIFY(species->PanelSpeciesFrame->rect().contains(lastShown));

    // The last soil column comes into the soil frame at the end of its track bar.
    SoilProfile *soil = e.panel->soil;
    soil->TrackBar2->setValue(soil->TrackBar2->maximum());
    QVERIFY(soil->TrackBar2->maximum() >= SoilProfile::TrackBarMinimumRange);
    EntryComboBox *lastBox = e.box(QStringLiteral("CmbBx_V05"));
    const QRect boxShown(lastBox->mapTo(soil->PanelZemFrame, QPoint(0, 0)), lastBox->size());
    // The frame is widened by two pixels on the right for this check, so the last box may reach
    // over the edge by that much and still count as shown.
    QVERIFY(soil->PanelZemFrame->rect().adjusted(0, 0, 2, 0).contains(boxShown));
}

// ---------------------------------------------------------------------------------------------
// The entry cycle

void TestEntry::commitWritesEveryColumnAsTheFixture()
{
    Entry e;
    e.host.current = 3;
    e.panel->InSavClick();
    e.fillEveryControl();
    e.panel->ButtonGotovoPriviazkaClick();

    // A new description gets a random identifier in column 52; the fixture holds every other
    // cell.
    const QString fixture = QStringLiteral(ENTRY_DATA_DIR "/filled.gbo");
    const QString id = e.host.table.cell(record::IdentifierColumn, 3);
    QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
    const auto linesWithoutId = [&] {
        QStringList lines = e.host.table.fileLines();
        lines[3].replace(u',' + id + u',', QStringLiteral(",,"));
        return joinedLines(lines);
    };
    QCOMPARE(linesWithoutId(), fileBytes(fixture));
    // The shrub grid's last cell has no column: nothing lies past the record.
    QCOMPARE(e.host.table.cell(record::ColumnCount, 3), QString());

    // Edit and commit without a change: the same file, byte for byte, and no other row written.
    const QStringList committed = e.host.table.fileLines();
    e.panel->SpeedButtonRedaktirClick();
    QVERIFY(!e.panel->isHidden());
    QCOMPARE(e.box(QStringLiteral("CmbBx_Mec"))->text(), QStringLiteral("CmbBx_Mec"));
    QCOMPARE(e.panel->Memo__PrM->toPlainText(), Note);
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.fileLines(), committed);
    QCOMPARE(e.host.table.descriptionRows(), QList<int>{3});

    // An edit that changes the description keeps its identifier.
    e.panel->SpeedButtonRedaktirClick();
    e.panel->Memo__PrM->setPlainText(QStringLiteral("другая заметка"));
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.cell(record::NoteColumn, 3), QStringLiteral("другая заметка"));
    QCOMPARE(e.host.table.cell(record::IdentifierColumn, 3), id);
}

// The commit does its steps within one call, so their order can't be watched from outside.
// FakeHost::refreshView notes what it finds when it runs, and the test reads those notes
// afterwards, next to the final state.
void TestEntry::commitRunsTheRefreshThenTheCancelThenTheHistory()
{
    Entry e;
    e.panel->InSavClick();
    QVERIFY(e.host.unsaved);
    // InSavClick has raised the flag. It is lowered by hand here, so that the check further down
    // tells whether the commit raises it again.
    e.host.unsaved = false;
    e.grid(QStringLiteral("StrGr_TRR"))->setCell(1, 3, QStringLiteral("12"));
    e.panel->ButtonGotovoPriviazkaClick();

    // The refresh saw the panel still shown and the history not yet appended.
    QCOMPARE(e.host.refreshes, 1);
    // Shown at the refresh but hidden now: the cancel that hides the panel ran after the refresh.
    // In the same way history row 0 was free at the refresh and is in use now.
    QVERIFY(e.host.panelShownAtRefresh);
    QVERIFY(!e.host.historyUsedAtRefresh);
    QVERIFY(e.panel->isHidden());
    QVERIFY(EntryHistory(e.host.history).isUsed(0));
    QVERIFY(QFile::exists(e.host.historyPath));
    // The commit leaves the unsaved flag alone and asks nothing.
    QVERIFY(!e.host.unsaved);
    QCOMPARE(e.host.scripted.shown.size(), 0);
    QCOMPARE(e.host.table.cell(record::OfficeNumberColumn, 1), QStringLiteral("12"));
}

void TestEntry::rowsFromAFilePassThroughEditAndCommit()
{
    Entry e;
    const QStringList lines = fileLines(QStringLiteral(ENTRY_DATA_DIR "/fromfile.gbo"));
    e.host.table.fillFromLines(lines);

    // Row 2 carries texts in the spare columns and in slot 150: the line comes back unchanged.
    e.host.current = 2;
    e.panel->SpeedButtonRedaktirClick();
    QCOMPARE(e.grid(QStringLiteral("StrGr_SPE"))->cell(1, 150), QStringLiteral("StrGr_SPE:1:150"));
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.fileLines().at(2), lines.at(2));

    // Row 1 came with every field empty, so every cell holds a blank: the commit writes the
    // blanks back, and the date in the commit's form.
    e.host.current = 1;
    e.panel->SpeedButtonRedaktirClick();
    QCOMPARE(e.box(QStringLiteral("CmbBx_FRM"))->text(), QStringLiteral(" "));
    QCOMPARE(e.panel->Memo__PrM->toPlainText(), QStringLiteral(" "));
    // The date changes, so the line first keeps the identifier it had.
    const QString id = identifier::text(identifier::nameBased(e.host.table, 1));
    e.panel->ButtonGotovoPriviazkaClick();
    for (int c = 1; c < record::ColumnCount; ++c)
        QCOMPARE(e.host.table.cell(c, 1), c == record::DateColumn         ? QStringLiteral("  ")
                                          : c == record::IdentifierColumn ? id
                                                                          : QStringLiteral(" "));
}

void TestEntry::dateCellSplitsAndJoins_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("committed");

    // The year box shows the year without the tab the record keeps after it.
    QTest::newRow("September 2013") << "15 Сентябрь 2013\t" << "15" << "Сентябрь" << "2013"
                                    << "15 Сентябрь 2013\t";
    QTest::newRow("June keeps its blanks") << "15 Июнь        2013\t" << "15" << "Июнь       " << "2013"
                                           << "15 Июнь        2013\t";
    QTest::newRow("no blank: all into the day") << "12.06.2013" << "12.06.2013" << "" << "" << "12.06.2013  ";
    QTest::newRow("one blank: no month") << "5 2013" << "5" << "" << "2013" << "5  2013";
    QTest::newRow("blank from a file") << " " << "" << "" << "" << "  ";
    QTest::newRow("no date") << "" << "" << "" << "" << "  ";
}

// Covers both directions in one pass: the edit splits the stored cell over three boxes, and the
// commit, with nothing changed, joins them again. The last data field is what the join gives,
// which isn't the original cell in every row.
void TestEntry::dateCellSplitsAndJoins()
{
    QFETCH(QString, cell);
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QString, committed);

    Entry e;
    // Row 1 is the fake window's current row from the start. It gets its marker first, so that
    // there is a description for the edit to open.
    e.describe(1);
    e.host.table.setCell(record::DateColumn, 1, cell);
    e.panel->SpeedButtonRedaktirClick();
    QCOMPARE(e.box(QStringLiteral("CmbBx_Den"))->text(), day);
    QCOMPARE(e.box(QStringLiteral("CmbBx_Mec"))->text(), month);
    QCOMPARE(e.box(QStringLiteral("CmbBx_God"))->text(), year);
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.cell(record::DateColumn, 1), committed);
}

void TestEntry::datePickedFromTheListsIsStoredWithItsBlanksAndTab()
{
    Entry e;
    e.panel->InSavClick();
    for (const auto &[name, item] : {std::pair{"CmbBx_Den", QStringLiteral("15")},
                                     std::pair{"CmbBx_Mec", QStringLiteral("Июнь       ")},
                                     std::pair{"CmbBx_God", QStringLiteral("2013")}}) {
        EntryComboBox *b = e.box(QLatin1String(name));
        const int index = b->findText(item);
        QVERIFY(index >= 0);
        b->setCurrentIndex(index);
    }
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.cell(record::DateColumn, 1), QStringLiteral("15 Июнь        2013\t"));

    // A year typed is stored as the list would store it; one the list lacks, as typed.
    for (const auto &[typed, stored] : {std::pair{QStringLiteral("2014"), QStringLiteral("2014\t")},
                                        std::pair{QStringLiteral("1850"), QStringLiteral("1850")}}) {
        Entry typing;
        typing.panel->InSavClick();
        typing.box(QStringLiteral("CmbBx_God"))->setEditText(typed);
        typing.panel->ButtonGotovoPriviazkaClick();
        QCOMPARE(SiteTable::splitDate(typing.host.table.cell(record::DateColumn, 1)).year, stored);
    }
}

void TestEntry::cancelKeepsTheSiteValuesAndTheSoilTableOnly()
{
    Entry e;
    e.panel->InSavClick();
    e.fillEveryControl();
    e.panel->woodyLayers[3]->placeBox(7);
    e.panel->species->moveTaxonBox(40);
    for (ImageCanvas *strip : {e.panel->species->Image_SpY, e.panel->species->Image_SpF}) {
        QPainter p(&strip->image());
        p.fillRect(0, 30, 12, 11, Qt::blue);
    }
    e.panel->Button3Click();
    QVERIFY(e.panel->isHidden());

    // Kept: the site table's values, the soil table, the typed columns of the layer summary, the
    // taxon reference.
    QCOMPARE(e.grid(QStringLiteral("StrGr_TRR"))->cell(1, 2), QStringLiteral("StrGr_TRR:1:2"));
    QCOMPARE(e.grid(QStringLiteral("StrGr_TRR"))->cell(1, 35), QStringLiteral("StrGr_TRR:1:35"));
    QCOMPARE(e.grid(QStringLiteral("StrGr_Zem"))->cell(7, 6), QStringLiteral("StrGr_Zem:7:6"));
    QCOMPARE(e.grid(QStringLiteral("StrGr_YAR"))->cell(1, 2), QStringLiteral("StrGr_YAR:1:2"));
    QCOMPARE(e.grid(QStringLiteral("StrGr_YAR"))->cell(2, 5), QStringLiteral("StrGr_YAR:2:5"));
    QCOMPARE(e.box(QStringLiteral("CmbBx_TAX"))->text(), QStringLiteral("CmbBx_TAX"));

    // Reset: every other box, the marks, the species, the layers, the note and the photos.
    for (EntryComboBox *b : e.panel->findChildren<EntryComboBox *>())
        if (b->objectName() != u"CmbBx_TAX")
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(e.grid(QStringLiteral("StrGr_YAR"))->cell(3, n), QString());
    for (int p = 1; p <= 4; ++p)
        QCOMPARE(e.grid(QStringLiteral("StrGr_FEN"))->cell(1, p), QString());
    for (int s = 0; s <= 150; ++s) {
        for (int g = 1; g <= 4; ++g)
            QCOMPARE(e.grid(QStringLiteral("StrGr_SPE"))->cell(g, s), QString());
        QCOMPARE(e.grid(QStringLiteral("StrGr_SPF"))->cell(0, s), QString());
    }
    QCOMPARE(e.panel->species->taxonBoxRow(), 0);
    for (ImageCanvas *strip : {e.panel->species->Image_SpY, e.panel->species->Image_SpF})
        QCOMPARE(strip->image().pixelColor(5, 35), QColor(Qt::white));
    for (WoodyLayer *layer : e.panel->woodyLayers) {
        QCOMPARE(layer->boxRow(), 1);
        for (int n = 1; n <= layer->lastRow(); ++n)
            for (int c = 0; c < 8; ++c)
                QCOMPARE(layer->grid->cell(c, n), QString());
        QCOMPARE(layer->grid->cell(0, 0), layer->grid->objectName() + QStringLiteral(":0:0"));
    }
    QCOMPARE(e.panel->Memo__PrM->toPlainText(), QStringLiteral("Прим."));
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(e.panel->photos->field(n)->text(), QStringLiteral("Кликните дважды для загрузки фото"));

    // A description begun now starts from those values, but for the two numbers that identify
    // a description; no date chosen gives two blanks.
    e.panel->InSavClick();
    e.panel->ButtonGotovoPriviazkaClick();
    const DescriptionTable &t = e.host.table;
    QCOMPARE(t.cell(record::FieldNumberColumn, 1), QString());
    QCOMPARE(t.cell(record::OfficeNumberColumn, 1), QString());
    QCOMPARE(t.cell(13, 1), QStringLiteral("StrGr_TRR:1:12"));
    QCOMPARE(t.cell(record::SoilCoverColumn1, 1), QStringLiteral("StrGr_Zem:1:2"));
    QCOMPARE(t.cell(record::FormationColumn, 1), QString());
    QCOMPARE(t.cell(record::DateColumn, 1), QStringLiteral("  "));
    QCOMPARE(t.cell(record::photoColumn(1), 1), QStringLiteral("Кликните дважды для загрузки фото"));
    QCOMPARE(t.cell(record::NoteColumn, 1), QStringLiteral("Прим."));
    QCOMPARE(t.cell(record::speciesNameColumn(150), 1), QString());
}

void TestEntry::shrubGridLastCellHasNoColumn()
{
    Entry e;
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    StringGrid *shrub = e.grid(QStringLiteral("StrGr_YrK"));
    // Asks the grid itself whether a cell can be edited: after edit() there is an editor widget on
    // the cell or there isn't. Finishing the edit before returning keeps an open editor from
    // disturbing the next call.
    const auto opensEditor = [shrub](int column, int row) {
        const QModelIndex index = shrub->model()->index(row, column);
        shrub->setCurrentIndex(index);
        shrub->edit(index);
        const bool open = shrub->indexWidget(index) != nullptr;
        shrub->finishEditing();
        return open;
    };
    // Column 6 of the same row does open, so the refusal in column 7 belongs to that one cell and
    // not to the row or to a grid that lets nothing be edited.
    QVERIFY(opensEditor(6, 10));
    QVERIFY(!opensEditor(7, 10));

    // Editing starts it empty for every description, whatever it held.
    shrub->setCell(7, 10, QStringLiteral("left over"));
    e.describe(1);
    e.panel->SpeedButtonRedaktirClick();
    // setCell got a text into the cell although the editor refuses it, so the locked editor alone
    // isn't enough: starting an edit has to clear the cell as well.
    QCOMPARE(shrub->cell(7, 10), QString());
}

void TestEntry::newOnAnOccupiedRowTakesTheFirstFreeRow_data()
{
    // The occupied rows, the row the person stands on, and the row the new description should get.
    // -1 stands for a full table, where no description may begin.
    QTest::addColumn<QList<int>>("occupied");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");

    QTest::newRow("free row stays") << QList<int>{1, 2, 3} << 5 << 5;
    QTest::newRow("occupied row moves to the first free") << QList<int>{1, 2, 3, 5} << 2 << 4;
    // With rows 2 and 3 taken and row 3 current, the answer is 1. The search begins at the top of
    // the table, not at the current row.
    QTest::newRow("occupied row, the free row before it") << QList<int>{2, 3} << 3 << 1;
    // Built up to LastDescriptionRow instead of a written number, so the row stays a full table if
    // that limit changes.
    QList<int> all;
    for (int r = 1; r <= DescriptionTable::LastDescriptionRow; ++r)
        all.append(r);
    QTest::newRow("every row occupied") << all << 7 << -1;
}

void TestEntry::newLeavesTheNumbersEmptyAndNamesWhatItCarriedOver()
{
    Entry e;
    e.panel->applyInterfaceTexts(fileLines(QStringLiteral(SHIPPED_DATA_DIR "/Interface.vlb")));
    e.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&e.window));
    e.panel->InSavClick();
    // Nothing was there to carry: the status line is left alone.
    QCOMPARE(e.host.status, QStringLiteral("greeting"));

    // The first plot of a series, typed as a person types.
    StringGrid *site = e.grid(QStringLiteral("StrGr_TRR"));
    StringGrid *soil = e.grid(QStringLiteral("StrGr_Zem"));
    const auto typeInto = [](StringGrid *grid, int column, int row, const QString &text) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
        typeText(text);
    };
    typeInto(site, 1, 2, QStringLiteral("17"));   // № полевой
    typeInto(site, 1, 3, QStringLiteral("245"));  // № камеральный
    typeInto(site, 1, 12, QStringLiteral("52,5")); // Широта
    typeInto(site, 1, 13, QStringLiteral("38,1")); // Долгота
    typeInto(site, 1, 26, QStringLiteral("да"));  // the first extra field
    typeInto(soil, 1, 2, QStringLiteral("40"));
    QTest::mouseClick(e.panel->ButtonGotovoPriviazka, Qt::LeftButton);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(record::FieldNumberColumn, 1), QStringLiteral("17"));
    QCOMPARE(e.host.table.cell(record::OfficeNumberColumn, 1), QStringLiteral("245"));

    // The next plot: the numbers are its own to type, the rest of the site stays.
    e.panel->InSavClick();
    QCOMPARE(site->cell(1, 2), QString());
    QCOMPARE(site->cell(1, 3), QString());
    QCOMPARE(site->cell(1, 12), QStringLiteral("52,5"));
    QCOMPARE(soil->cell(1, 2), QStringLiteral("40"));
    QCOMPARE(e.host.current, 2);
    QCOMPARE(e.host.status,
             QStringLiteral("Строка 1 занята описанием: новое описание будет записано в строку 2. Из прошлого описания "
                            "перенесено: Широта, Долгота, доп. поле 1, почвенный профиль (№ полевой и № камеральный "
                            "пусты)"));
    // Nothing of this counts as a change of the person's: Esc closes at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.scripted.count(QStringLiteral("question")), 0);
}

void TestEntry::newOnAnOccupiedRowTakesTheFirstFreeRow()
{
    QFETCH(QList<int>, occupied);
    QFETCH(int, current);
    QFETCH(int, expected);

    Entry e;
    for (int r : occupied)
        e.describe(r);
    e.host.current = current;
    e.panel->InSavClick();

    // With no free row nothing may move: the current row, the hidden panel and the unsaved flag
    // stay as they were, and the person gets one message with one beep. The return skips the
    // commit below, since no description was begun.
    if (expected < 0) {
        QCOMPARE(e.host.current, current);
        QVERIFY(e.panel->isHidden());
        QVERIFY(!e.host.unsaved);
        QCOMPARE(e.host.scripted.count(QStringLiteral("message")), 1);
        QVERIFY(e.host.scripted.shown.first().text.contains(QStringLiteral("заняты")));
        QCOMPARE(e.host.scripted.beeps, 1);
        return;
    }
    QCOMPARE(e.host.current, expected);
    QVERIFY(!e.panel->isHidden());
    QVERIFY(e.host.unsaved);
    QCOMPARE(e.host.scripted.shown.size(), 0);
    // "greeting" is the text the fake window starts with, so finding it again proves that no
    // status was written. After a move the status has to name both rows, the one left and the one
    // taken.
    if (expected == current) {
        QCOMPARE(e.host.status, QStringLiteral("greeting"));
    } else {
        QVERIFY(e.host.status.contains(QString::number(current)));
        QVERIFY(e.host.status.contains(QString::number(expected)));
    }
    // The commit goes into that row and leaves the others as they were.
    e.panel->ButtonGotovoPriviazkaClick();
    // descriptionRows gives the rows in ascending order, and the new one may lie before the
    // others: {2, 3} with 1 added has to become {1, 2, 3} before the two lists can be compared.
    QList<int> rows = occupied;
    rows.append(expected);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QCOMPARE(e.host.table.descriptionRows(), rows);
}

// ---------------------------------------------------------------------------------------------
// Soil profile

namespace {

// The soil-table column a box of the soil profile covers (its first for the rock box).
int soilColumnOf(const SoilProfile *soil, const EntryComboBox *box)
{
    if (box == soil->CmbBx_PDS)
        return 0;
    if (box == soil->CmbBx_CLR)
        return 3;
    if (box == soil->CmbBx_DR_)
        return 2;
    // The remaining boxes are found by pointer in the grid of horizons and columns; the second
    // index of horizonBox is already the column of the soil table.
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int c = 0; c < SoilProfile::Columns; ++c)
            if (soil->horizonBox(h, c) == box)
                return c;
    // No column belongs to this box. The caller checks for a negative result, so a box that was
    // added to boxes() but is unknown here fails the test instead of being compared with column 0.
    return -1;
}

} // namespace

void TestEntry::soilOverlayFollowsTheColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("drag"); // by the grid line; otherwise set, then a mouse move

    QTest::newRow("column 3 widened by 20, then a move") << 3 << 20 << false;
    QTest::newRow("column 3 widened by 20 by its grid line") << 3 << 20 << true;
    QTest::newRow("column 1 narrowed by 15 by its grid line") << 1 << -15 << true;
    QTest::newRow("column 0 widened by 12, then a move") << 0 << 12 << false;
    QTest::newRow("column 10 narrowed by 30, then a move") << 10 << -30 << false;
}

// Notes where each box and caption lies, changes the width of one column, and works out each new
// place from the old one: a box to the right of the column moves by the change, a box in the
// column grows by it, the others stay. The width is changed either by a real drag or without any
// signal, because the layout is reached by a different way in each case.
void TestEntry::soilOverlayFollowsTheColumns()
{
    QFETCH(int, column);
    QFETCH(int, change);
    QFETCH(bool, drag);

    Entry e;
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    SoilProfile *soil = e.panel->soil;
    StringGrid *zem = soil->StrGr_Zem;
    const QList<EntryComboBox *> boxes = soil->boxes();
    QHash<QWidget *, QRect> before;
    for (EntryComboBox *b : boxes)
        before[b] = b->geometry();
    for (QLabel *caption : soil->rowCaptions)
        before[caption] = caption->geometry();
    const int width = zem->columnWidth(column);

    QWidget *viewport = zem->viewport();
    if (drag) {
        // The first pixel after the column, on the border that can be dragged, at a height of 5
        // within the top row.
        const QPoint line(zem->columnViewportPosition(column) + width, 5);
        // A move without a button comes first, as with a real mouse. The cursor check after it
        // proves that the point is on the grid line; a press beside the line would start a
        // selection, not a resize.
        QMouseEvent hover(QEvent::MouseMove, line, viewport->mapToGlobal(line), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &hover);
        QCOMPARE(viewport->cursor().shape(), Qt::SplitHCursor);
        QTest::mousePress(viewport, Qt::LeftButton, {}, line);
        // Two steps, the second to the full distance. For 20 they are +10 and +20, for -15 they
        // are -7 and -15. The width checked below is the old one plus the change, so a resize has
        // to count from the point of the press and not add the steps up.
        QTest::mouseMove(viewport, line + QPoint(change / 2, 0));
        QTest::mouseMove(viewport, line + QPoint(change, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, line + QPoint(change, 0));
        // The press on the line selected no cell.
        QVERIFY(!zem->currentIndex().isValid());
    } else {
        // Widths set behind the table's back: only a mouse move over it lays the boxes out.
        zem->horizontalHeader()->blockSignals(true);
        // With its signals blocked the header tells nobody of the new width, so the boxes still
        // lie in their old places until the move sent below reaches the viewport.
        zem->setColumnWidth(column, width + change);
        zem->horizontalHeader()->blockSignals(false);
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 100), viewport->mapToGlobal(QPointF(40, 100)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QCOMPARE(zem->columnWidth(column), width + change);

    for (EntryComboBox *b : boxes) {
        const QRect was = before[b];
        const QRect now = b->geometry();
        const int c = soilColumnOf(soil, b);
        QVERIFY(c >= 0);
        const QByteArray name = b->objectName().toUtf8();
        // The rock box has its own rule and leaves the loop early. It starts at column 2, so just
        // columns 0 and 1 shift it. Its right end stays at 1335 until the table reaches further,
        // and then follows the table.
        if (b == soil->CmbBx_DR_) {
            // From column 2 to the end of the table's panel, x 1335, and never short of the table.
            QCOMPARE(now.left(), was.left() + (column < 2 ? change : 0));
            const int tableEnd = zem->viewport()
                                     ->mapTo(soil->PanelZem, QPoint(zem->columnViewportPosition(10) + zem->columnWidth(10), 0))
                                     .x();
            QCOMPARE(now.left() + now.width(), qMax(1335, tableEnd));
            continue;
        }
        if (b == soil->CmbBx_PDS) {
            // In front of the frame: its place stays, its width follows column 0.
            QCOMPARE(now.topLeft(), was.topLeft());
        } else {
            // Widening column 3 by 20 moves the boxes of columns 4 to 10 by 20 and leaves the left
            // edge of those in columns 0 to 3 alone. The colour box in column 3 gets wider
            // instead, which the width check below covers.
            QVERIFY2(now.left() == was.left() + (column < c ? change : 0), name);
        }
        QVERIFY2(now.top() == was.top(), name);
        QVERIFY2(now.width() == was.width() + (column == c ? change : 0), name);
        // Still over its own cell.
        const int row = b == soil->CmbBx_PDS ? 1 : b == soil->CmbBx_CLR ? 2 : 4 + (b->objectName().back().digitValue() + 3) % 10;
        // For the horizon boxes the row comes from the last digit of the name: "CmbBx_M27" gives
        // (7 + 3) % 10 = 0 and so row 4, "CmbBx_M21" gives 4 and row 8, "CmbBx_V05" gives 8 and
        // row 12. A new box has to keep to this numbering, or the test looks for it over the wrong
        // cell.
        const QRect cell = zem->visualRect(zem->model()->index(row, c));
        // Mapped to the box's own parent, since the litter box doesn't lie on the same panel as
        // the others and its geometry counts from another corner.
        const QPoint centre = zem->viewport()->mapTo(b->parentWidget(), cell.center());
        QVERIFY2(now.contains(centre), name);
    }
    for (QLabel *caption : soil->rowCaptions) {
        QCOMPARE(caption->pos(), before[caption].topLeft());
        // "Горизонт" keeps its width until a move lays it out; the horizon captions follow column 0.
        if (caption != soil->rowCaptions.first() || !drag)
            QCOMPARE(caption->width(), before[caption].width() + (column == 0 ? change : 0));
    }
    // The whole table is on its panel and the track bar reaches its end.
    QVERIFY(soil->PanelZem->width() >= zem->geometry().right() + 1);
    // The range is the part of the panel that doesn't fit the frame, but no less than
    // TrackBarMinimumRange, so narrowing a column can't shrink the bar below that.
    QCOMPARE(soil->TrackBar2->maximum(),
             qMax(SoilProfile::TrackBarMinimumRange, soil->PanelZem->width() - SoilProfile::FrameWidth));
}

void TestEntry::soilTableScrollsByTrackBarAndWheel()
{
    Entry e;
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    SoilProfile *soil = e.panel->soil;
    // These two lie outside the scrolled panel. Their positions are kept to show that they stand
    // still while the table slides by beneath them.
    const QPoint cover = soil->CmbBx_PDS->pos();
    const QPoint caption = soil->rowCaptions.last()->pos();

    // The panel moves against the bar: value 650 puts its left edge at -650. The test goes back to
    // 0 before the wheel is tried, so the wheel steps count from the start.
    soil->TrackBar2->setValue(650);
    QCOMPARE(soil->PanelZem->x(), -650);
    QCOMPARE(soil->CmbBx_PDS->pos(), cover);
    QCOMPARE(soil->rowCaptions.last()->pos(), caption);
    soil->TrackBar2->setValue(0);
    QCOMPARE(soil->PanelZem->x(), 0);

    // The wheel over the table scrolls it sideways, down to the right.
    const auto wheel = [](QWidget *w, int notches) {
        const QPointF at(w->width() / 2, w->height() / 2);
        // Qt counts one notch of a common wheel as 120, negative when it turns towards the person.
        // Two notches therefore send -240, and the bar has to go up by two WheelStep.
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &event);
    };
    wheel(soil->StrGr_Zem->viewport(), 2);
    QCOMPARE(soil->TrackBar2->value(), 2 * SoilProfile::WheelStep);
    QCOMPARE(soil->PanelZem->x(), -2 * SoilProfile::WheelStep);
    wheel(soil->StrGr_Zem->viewport(), -1);
    QCOMPARE(soil->TrackBar2->value(), SoilProfile::WheelStep);
    // Over a box it scrolls as well, and the box keeps its value.
    EntryComboBox *texture = soil->horizonBox(0, 2);
    // An editable box with the focus would normally take the wheel to change its item. Here the
    // text must stay, or scrolling across the table would alter a description unnoticed.
    texture->setText(QStringLiteral("Песок"));
    wheel(texture, 1);
    QCOMPARE(texture->text(), QStringLiteral("Песок"));
    QCOMPARE(soil->TrackBar2->value(), 2 * SoilProfile::WheelStep);
    // No further than the ends.
    wheel(soil->StrGr_Zem->viewport(), 100);
    // A hundred notches ask for far more than the table has. The bar stops at its maximum,
    // whatever that is for the current widths.
    QCOMPARE(soil->TrackBar2->value(), soil->TrackBar2->maximum());
}

// Follows the soil data all the way: from the boxes to the record, to a file, into a second panel
// and back to a record. Each stage is compared with the text typed at the start, so a failure
// shows which step lost it.
void TestEntry::soilBoxesAndCellsSurviveCommitSaveAndEdit()
{
    Entry e;
    e.host.current = 2;
    e.panel->InSavClick();
    SoilProfile *soil = e.panel->soil;
    StringGrid *zem = soil->StrGr_Zem;
    // A distinct text in every box and typed cell; a comma, a quote and a blank where a file
    // would split them. The texture of row 8 has no list: typed text is kept as typed.
    QHash<int, QString> expected;
    for (EntryComboBox *b : soil->boxes())
        b->setText(b->objectName() + QStringLiteral(", \"к\""));
    // Replaces the general text in CmbBx_M21, the box without a list. That is why this box is
    // treated apart when the second panel is read.
    soil->horizonBox(4, 2)->setText(QStringLiteral("Суглинок с дресвой"));
    // In these points x is the column and y the row, the same order as in setCell.
    const QList<QPoint> typed = {{1, 2}, {2, 2}, {4, 2}, {1, 13}};
    // Columns 1, 7 and 8 of each horizon are typed straight into the grid. The text holds the
    // horizon and the column, so "3 см; 7" can have come from one cell alone.
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int c : {1, 7, 8})
            zem->setCell(c, 4 + h, QStringLiteral("%1 см; %2").arg(h).arg(c));
    for (const QPoint &cell : typed)
        zem->setCell(cell.x(), cell.y(), QStringLiteral("cell %1,%2").arg(cell.x()).arg(cell.y()));
    e.panel->ButtonGotovoPriviazkaClick();

    const DescriptionTable &t = e.host.table;
    QCOMPARE(t.cell(record::LitterColumn, 2), QStringLiteral("CmbBx_PDS, \"к\""));
    QCOMPARE(t.cell(record::SoilCoverColumn2, 2), QStringLiteral("cell 2,2"));
    QCOMPARE(t.cell(record::SoilColourColumn, 2), QStringLiteral("CmbBx_CLR, \"к\""));
    // The second argument of horizonColumn counts from 0 where the table's columns count from 1:
    // the texture in table column 2 is 1, the inclusions in column 10 are 9, and the typed column
    // 7 is 6.
    QCOMPARE(t.cell(record::horizonColumn(0, 1), 2), QStringLiteral("CmbBx_M27, \"к\""));
    QCOMPARE(t.cell(record::horizonColumn(4, 1), 2), QStringLiteral("Суглинок с дресвой"));
    QCOMPARE(t.cell(record::horizonColumn(8, 9), 2), QStringLiteral("CmbBx_V05, \"к\""));
    QCOMPARE(t.cell(record::horizonColumn(3, 6), 2), QStringLiteral("3 см; 7"));
    QCOMPARE(t.cell(record::HorizonDRColumn1, 2), QStringLiteral("cell 1,13"));
    QCOMPARE(t.cell(record::HorizonDRTextColumn, 2), QStringLiteral("CmbBx_DR_, \"к\""));

    // Saved, opened in another window, edited there.
    const QString file = e.dir.filePath(QStringLiteral("soil.gbo"));
    QString error;
    QVERIFY2(writeTextLines(file, t.fileLines(), &error), qPrintable(error));
    // A second panel with its own table, so nothing can get there except through the file.
    Entry other;
    other.host.table.fillFromLines(fileLines(file));
    other.host.current = 2;
    other.panel->SpeedButtonRedaktirClick();
    SoilProfile *shown = other.panel->soil;
    const QList<EntryComboBox *> written = soil->boxes();
    const QList<EntryComboBox *> read = shown->boxes();
    // The loop walks both lists by one index. It has to be known first that they are equally long.
    QCOMPARE(read.size(), written.size());
    // The expected texts are built again from the names. The first panel can't serve for the
    // comparison, because its commit has already emptied its boxes.
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(read[i]->text(), written[i]->objectName() == u"CmbBx_M21" ? QStringLiteral("Суглинок с дресвой")
                                                                          : written[i]->objectName() + QStringLiteral(", \"к\""));
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int c : {1, 7, 8})
            QCOMPARE(shown->StrGr_Zem->cell(c, 4 + h), QStringLiteral("%1 см; %2").arg(h).arg(c));
    for (const QPoint &cell : typed)
        QCOMPARE(shown->StrGr_Zem->cell(cell.x(), cell.y()), QStringLiteral("cell %1,%2").arg(cell.x()).arg(cell.y()));
    // And back: the same soil columns (855 to 859 are spare: the file's blank stays there).
    other.panel->ButtonGotovoPriviazkaClick();
    // An empty cell is saved as an empty field and comes back from a file as a blank. The spare
    // columns have no control that would write over it, so there the two tables differ by that
    // blank, while the other columns must be equal.
    for (int c = record::LitterColumn; c <= record::HorizonDRTextColumn; ++c)
        QCOMPARE(other.host.table.cell(c, 2), c >= 855 && c <= 859 ? QStringLiteral(" ") : t.cell(c, 2));
}

void TestEntry::newRecoloursThreeHorizonCaptions()
{
    Entry e;
    SoilProfile *soil = e.panel->soil;
    // Taken before InSavClick, since the test is about the change and not about fixed colours.
    QList<QColor> before;
    for (QLabel *caption : soil->rowCaptions)
        before.append(caption->palette().color(QPalette::Window));
    // The list of captions begins at table row 3, so row r has index r - 3: row 4 is the second
    // caption and row 13 the last.
    QCOMPARE(before[4 - 3], QColor(Qt::black));
    QCOMPARE(before[13 - 3], QColor(0, 128, 128));
    e.panel->InSavClick();
    for (int row = 3; row <= 13; ++row) {
        // Tested both ways: the three named rows must change colour and the other eight must not.
        const bool recoloured = row == 9 || row == 10 || row == 12; // "B1/B2", "B2", "C"
        QCOMPARE(soil->rowCaptions[row - 3]->palette().color(QPalette::Window) != before[row - 3], recoloured);
    }
}

// ---------------------------------------------------------------------------------------------
// Photos

void TestEntry::photoDialogPutsThePathAndShowsThePicture()
{
    Entry e;
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    PhotoFields *photos = e.panel->photos;
    const QString chosen = e.picture(QStringLiteral("участок 1.jpg"), QSize(60, 40), Qt::green);

    e.host.scripted.openNames.enqueue(chosen);
    QTest::mouseDClick(photos->EditFoto2, Qt::LeftButton);
    QCOMPARE(photos->EditFoto2->text(), chosen);
    QCOMPARE(photos->EditFoto1->text(), record::NoPhotoPrompt);
    QCOMPARE(e.host.scripted.count(QStringLiteral("open")), 1);
    const ScriptedDialogs::Shown &dialog = e.host.scripted.shown.first();
    QCOMPARE(dialog.fileOptions.filters,
             QStringList({"Все файлы (*)", "JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)",
                          "Icons (*.ico)", "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)",
                          "All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"}));
    // The picture chosen shows at once, though photo 1 is none.
    QTRY_VERIFY(photos->Image_2VF->hasPicture());
    QVERIFY(showsColour(photos->Image_2VF, Qt::green));
    QVERIFY(!photos->Image_1VF->hasPicture());

    // The next double click is cancelled: the path stays; the dialog opened beside it.
    QTest::mouseDClick(photos->EditFoto2, Qt::LeftButton);
    QCOMPARE(photos->EditFoto2->text(), chosen);
    QCOMPARE(e.host.scripted.count(QStringLiteral("open")), 2);
    QCOMPARE(e.host.scripted.shown.last().fileOptions.directory, e.dir.path());

    // The path is what the commit stores.
    e.panel->ButtonGotovoPriviazkaClick();
    QCOMPARE(e.host.table.cell(record::photoColumn(2), 1), chosen);
    QCOMPARE(e.host.table.cell(record::photoColumn(1), 1), record::NoPhotoPrompt);
}

void TestEntry::thumbnailsFollowThePathsToTheFirstFailure_data()
{
    // File names in the temporary folder ("-" the prompt, "C:\\..." a path of another computer);
    // the thumbnails that show the new files; the others keep what they showed.
    QTest::addColumn<QStringList>("paths");
    // How many thumbnails, counted from the first, change to the new files. It isn't the number of
    // readable files, since the walk ends at the first one that fails.
    QTest::addColumn<int>("shown");

    QTest::newRow("prompt in photo 1: none") << QStringList{"-", "a.jpg", "b.bmp", "c.jpeg"} << 0;
    QTest::newRow("photos 1 and 2 chosen") << QStringList{"a.jpg", "b.bmp", "-", "-"} << 2;
    QTest::newRow("all four") << QStringList{"a.jpg", "b.bmp", "c.jpeg", "d.ico"} << 4;
    // Files c.jpeg and d.ico exist and could be read, but photo 2 can't, so photos 3 and 4 keep
    // the old picture and one thumbnail changes.
    QTest::newRow("missing file in the middle") << QStringList{"a.jpg", "gone.jpg", "c.jpeg", "d.ico"} << 1;
    // The file e.png is a real picture, yet its extension isn't among the accepted ones. As it
    // stands first, the three good files behind it aren't shown either.
    QTest::newRow("no photo format by extension") << QStringList{"e.png", "a.jpg", "a.jpg", "a.jpg"} << 0;
    QTest::newRow("a JPEG name on other bytes") << QStringList{"a.jpg", "b.bmp", "fake.jpg", "d.ico"} << 2;
    QTest::newRow("Windows path, found beside the description file")
        << QStringList{"C:\\Фото\\a.jpg", "b.bmp", "C:\\Фото\\nowhere.jpg", "d.ico"} << 2;
}

// The four thumbnails are first filled with one blue picture, then the paths of the row are set
// and a mouse move starts the next refresh. The new pictures are green, so colour and path
// together tell for each thumbnail whether it was replaced or left alone.
void TestEntry::thumbnailsFollowThePathsToTheFirstFailure()
{
    QFETCH(QStringList, paths);
    QFETCH(int, shown);

    Entry e;
    // Gives the place of the description file, which is where a path from another computer is
    // looked up by its file name. The file itself isn't created; its folder is what counts here.
    e.host.descriptionFile = e.dir.filePath(QStringLiteral("field.gbo"));
    // A wide, a square and a tall picture, so that the scaling is limited once by the width and
    // once by the height.
    e.picture(QStringLiteral("a.jpg"), QSize(200, 100), Qt::green);
    e.picture(QStringLiteral("b.bmp"), QSize(60, 60), Qt::green, "BMP");
    e.picture(QStringLiteral("c.jpeg"), QSize(100, 200), Qt::green);
    e.picture(QStringLiteral("d.ico"), QSize(32, 32), Qt::green, "ICO");
    e.picture(QStringLiteral("e.png"), QSize(32, 32), Qt::green, "PNG");
    const QString old = e.picture(QStringLiteral("old.jpg"), QSize(40, 40), Qt::blue);
    QFile fake(e.dir.filePath(QStringLiteral("fake.jpg")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();

    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    PhotoFields *photos = e.panel->photos;
    // The thumbnails of the description before.
    for (int n = 1; n <= 4; ++n)
        photos->field(n)->setText(old);
    e.moveOverBarePanel();
    // Proves the starting point. If the blue pictures had not arrived, "kept the old one" below
    // would mean nothing.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(photos->thumbnail(n)->picturePath(), old);

    for (int n = 1; n <= 4; ++n) {
        const QString p = paths[n - 1];
        // Turns the short form of the data into field texts: "-" becomes the prompt, a text with a
        // backslash goes in unchanged, and a bare name gets the temporary folder in front.
        photos->field(n)->setText(p == u"-" ? record::NoPhotoPrompt : p.contains(u'\\') ? p : e.dir.filePath(p));
    }
    e.moveOverBarePanel();
    for (int n = 1; n <= 4; ++n) {
        const PhotoImage *thumbnail = photos->thumbnail(n);
        // The part after the last backslash: "C:\\Фото\\a.jpg" gives "a.jpg", and a name without
        // one stays whole. A thumbnail found through a Windows path has to report the local file,
        // not the path in the field.
        const QString name = QString(paths[n - 1]).section(u'\\', -1);
        QCOMPARE(thumbnail->picturePath(), n <= shown ? e.dir.filePath(name) : old);
        QVERIFY(showsColour(thumbnail, n <= shown ? QColor(Qt::green) : QColor(Qt::blue)));
        // Scaled to fit, proportions kept.
        QVERIFY(thumbnail->pixmap().width() <= PhotoFields::ThumbnailWidth);
        QVERIFY(thumbnail->pixmap().height() <= PhotoFields::ThumbnailHeight);
    }
    // The fields keep what the person chose: a resolved path is only read.
    QCOMPARE(photos->field(1)->text(), paths[0] == u"-" ? record::NoPhotoPrompt
                                                        : paths[0].contains(u'\\') ? paths[0] : e.dir.filePath(paths[0]));

    // The cancel puts the prompt back and leaves the thumbnails as they are.
    e.panel->Button3Click();
    // The pictures stay although the fields show the prompt again, so the state of a thumbnail
    // says nothing about the text in its field.
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(photos->field(n)->text(), record::NoPhotoPrompt);
        QVERIFY(photos->thumbnail(n)->hasPicture());
    }
}

// The path and the size in pixels stay the same and just the content changes. A thumbnail that
// went by the path alone would go on showing the green picture.
void TestEntry::thumbnailOfAChangedFileShowsTheNewPicture()
{
    Entry e;
    const QString path = e.picture(QStringLiteral("a.jpg"), QSize(200, 100), Qt::green);
    e.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.window));
    e.panel->InSavClick();
    PhotoFields *photos = e.panel->photos;
    photos->EditFoto1->setText(path);
    e.moveOverBarePanel();
    QVERIFY(showsColour(photos->Image_1VF, Qt::green));

    // Rewritten in place, a second later by its date.
    const QDateTime before = QFileInfo(path).lastModified();
    e.picture(QStringLiteral("a.jpg"), QSize(200, 100), Qt::red);
    QFile file(path);
    // setFileTime needs an open file, and ReadWrite opens it without cutting off its content. The
    // date is moved on by hand because both pictures may be written within one tick of the file
    // system's clock.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime));
    file.close();
    e.moveOverBarePanel();
    QVERIFY(showsColour(photos->Image_1VF, Qt::red));
}

// ---------------------------------------------------------------------------------------------
// The entry history

void TestEntry::historyRowsCopyTheirRecordColumns()
{
    // Works on bare tables, without a panel. Each cell of the description holds the number of its
    // own column, so the history row spells out which columns it was copied from.
    StringTable history(historyfile::ColumnCount, 100);
    DescriptionTable table;
    for (int c = 0; c < record::ColumnCount; ++c)
        table.setCell(c, 4, QStringLiteral("c%1").arg(c));
    // append returns the history row it wrote, here the first one. The description lies in row 4,
    // so the two row numbers can't be mixed up unnoticed.
    QCOMPARE(EntryHistory(history).append(table, 4), 0);
    // 26 fields: the marker and 25 copied columns. The first is the history's own marker and not
    // "c0", and "c951" at the end is the one the rock box learns from.
    const QStringList expected = {"YGREKA", "c1",  "c2",  "c6",  "c8",  "c9",  "c10", "c11", "c12",
                                  "c16",    "c19", "c21", "c22", "c23", "c37", "c60", "c64", "c68",
                                  "c72",    "c76", "c80", "c82", "c84", "c86", "c850", "c951"};
    QCOMPARE(history.rowItems(0), expected);
}

void TestEntry::historyWritesTheFirstFreeRowAndThinsOnlyWhenFull()
{
    StringTable history(historyfile::ColumnCount, 100);
    DescriptionTable table;
    EntryHistory h(history);
    // Writes one description again and again with a new author. The number in the name tells later
    // which commit a history row came from.
    const auto commit = [&](int i) {
        table.setCell(record::AuthorColumn, 1, QStringLiteral("автор %1").arg(i));
        return h.append(table, 1);
    };
    const auto used = [&] {
        int n = 0;
        for (int r = 0; r < EntryHistory::RowCount; ++r)
            n += h.isUsed(r) ? 1 : 0;
        return n;
    };
    // While there is room, commit i lands in row i and nothing is freed.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(commit(i), i);
    QCOMPARE(used(), 100);

    // The 101st commit finds no free row: 34 rows are freed (99 and every third from 0), and the
    // first of them is written.
    QCOMPARE(commit(100), 0);
    // Rows 0, 3, 6 up to 99 make 34, so 66 stay in use, and the new entry in row 0 makes 67. The
    // checks below take one freed and one kept row from the end of the range.
    QCOMPARE(used(), 67);
    QVERIFY(!h.isUsed(99));
    QVERIFY(!h.isUsed(96));
    QVERIFY(h.isUsed(97));
    QCOMPARE(history.cell(3, 0), QStringLiteral("автор 100"));
    // Only the markers went: the cells of a freed row stay until it is written again.
    QCOMPARE(history.cell(3, 3), QStringLiteral("автор 3"));
    // Later commits keep learning: each takes the next free row.
    QCOMPARE(commit(101), 3);
    // Rows 1, 2, 4 and 5 survived the thinning, so the free places come three apart: 0, 3, then 6.
    // With these two commits the count goes from 67 to 69.
    QCOMPARE(commit(102), 6);
    QCOMPARE(used(), 69);
    // Rows 100 and 101 are never written.
    QCOMPARE(history.cell(0, 100), QString());
}

void TestEntry::newRebuildsTheHistoryListsFromTheFile()
{
    Entry e;
    QString error;
    // Loaded straight into the host's history table, as the panel reads the table and not the
    // file. The text typed into the author box next is there to show that a new list leaves the
    // text alone.
    QVERIFY(historyfile::fillFromLines(e.host.history, fileLines(QStringLiteral(ENTRY_DATA_DIR "/history.Vrd")),
                                       QStringLiteral("history.Vrd"), &error));
    e.box(QStringLiteral("CmbBx_AVT"))->setText(QStringLiteral("typed"));
    e.panel->InSavClick();

    // Row 0 too; consecutive repeats once, the same name in rows apart twice, rows not in use (a
    // free row 5, a row 101 whose marker differs in case) never; sorted.
    QCOMPARE(e.box(QStringLiteral("CmbBx_AVT"))->items(), QStringList({"Абрамов", "Иванов", "Петров", "Петров"}));
    // A blank (an empty field of the file) in row 0 or after a value is offered like any text,
    // and sorts first.
    QCOMPARE(e.box(QStringLiteral("CmbBx_FRM"))->items(),
             QStringList({" ", " ", "Ковыльники", "Ковыльники", "Типчаковые"}));
    QCOMPARE(e.box(QStringLiteral("CmbBx_OBJ"))->items(), QStringList({" ", " ", "Балка"}));
    // The rock box learns from the 26th field.
    QCOMPARE(e.box(QStringLiteral("CmbBx_DR_"))->items(), QStringList({" ", " ", "Известняк"}));
    // History boxes lose their starting items; the others keep theirs; texts stay.
    // (the file has nothing but row 0's blank for them).
    QCOMPARE(e.box(QStringLiteral("CmbBx_STR"))->items(), QStringList({" "}));
    // The three starting items are gone and one blank is left, but the text the box began with is
    // still shown. A box can therefore show a text that its list no longer offers.
    QCOMPARE(e.box(QStringLiteral("CmbBx_ya1"))->items(), QStringList({" "}));
    QCOMPARE(e.box(QStringLiteral("CmbBx_ya1"))->text(), QStringLiteral("Травяно-кустарничковый"));
    QCOMPARE(e.box(QStringLiteral("CmbBx_NTZ"))->count(), 9);
    QCOMPARE(e.box(QStringLiteral("CmbBx_VLA"))->count(), 5);
    QCOMPARE(e.box(QStringLiteral("CmbBx_AVT"))->text(), QStringLiteral("typed"));
}

void TestEntry::unwritableHistoryIsReportedAndKeptForTheNextCommit()
{
    Entry e;
    // A folder where the history file should be: the file can't be written.
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("YGREKA.Vrd")));
    e.panel->InSavClick();
    e.box(QStringLiteral("CmbBx_AVT"))->setText(QStringLiteral("Первый"));
    e.panel->ButtonGotovoPriviazkaClick();

    // One message and one beep for the failed write. The checks below show that the commit still
    // ran to its end, so a history that can't be saved doesn't cost the person the description.
    QCOMPARE(e.host.scripted.count(QStringLiteral("message")), 1);
    const ScriptedDialogs::Shown &shown = e.host.scripted.shown.first();
    QCOMPARE(shown.title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY(shown.text.contains(e.host.historyPath));
    QCOMPARE(e.host.scripted.beeps, 1);
    // The description is in the table, the panel is reset, the entry is in memory.
    QVERIFY(e.host.table.isDescription(1));
    QCOMPARE(e.host.table.cell(record::AuthorColumn, 1), QStringLiteral("Первый"));
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.history.cell(3, 0), QStringLiteral("Первый"));

    // Once the file can be written, the next commit writes both entries.
    QVERIFY(QDir(e.dir.path()).rmdir(QStringLiteral("YGREKA.Vrd")));
    // A new row for the second commit, since the first description is in row 1 in spite of the
    // message.
    e.host.current = 2;
    e.panel->InSavClick();
    e.box(QStringLiteral("CmbBx_AVT"))->setText(QStringLiteral("Второй"));
    e.panel->ButtonGotovoPriviazkaClick();
    // Still the one message from before: the second commit wrote without complaint.
    QCOMPARE(e.host.scripted.count(QStringLiteral("message")), 1);
    const QStringList lines = fileLines(e.host.historyPath);
    // The file gets a line for each of the RowCount rows, used or not, so a line's place in the
    // file is its row. The two entries stand on the first two lines, each with the marker, two
    // empty fields and the author.
    QCOMPARE(lines.size(), EntryHistory::RowCount);
    QVERIFY(lines[0].startsWith(QStringLiteral("YGREKA,,,Первый,")));
    QVERIFY(lines[1].startsWith(QStringLiteral("YGREKA,,,Второй,")));
}

// ---------------------------------------------------------------------------------------------
// Keys

void TestEntry::keysCommitCancelAndMoveOn()
{
    Entry e;
    e.window.show();
    // hasFocus is true just in an active window, and keys sent to the focus widget need one, so
    // the test waits here until the window has been activated.
    e.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.window));

    // Enter in the formation box moves the focus on to the association box.
    e.panel->InSavClick();
    EntryComboBox *formation = e.box(QStringLiteral("CmbBx_FRM"));
    formation->setFocus();
    // Typed to whatever has the focus at that moment and not to the box by name, since the focus
    // may sit in a part of a control.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Stipetum"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(e.box(QStringLiteral("CmbBx_ASS"))->hasFocus());

    // Ctrl+Enter presses "Готово", also while a cell is being typed into.
    StringGrid *site = e.grid(QStringLiteral("StrGr_TRR"));
    site->setFocus();
    site->setCurrentIndex(site->model()->index(2, 1));
    // The first key opens the in-place editor and is its first character. The second goes to the
    // editor, which has taken the focus, and together they make the "17" checked below.
    QTest::keyClick(site, Qt::Key_1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    // Makes sure that the editor is still open when Ctrl+Enter comes. Without it the test could
    // pass with the text already in the grid, and the case of a half-typed cell would go untested.
    QVERIFY(site->indexWidget(site->currentIndex()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(e.panel->isHidden());
    QCOMPARE(e.host.table.cell(record::FormationColumn, 1), QStringLiteral("Stipetum"));
    QCOMPARE(e.host.table.cell(record::FieldNumberColumn, 1), QStringLiteral("17"));

    // Esc presses "Отмена": nothing is written.
    e.host.current = 2;
    e.panel->InSavClick();
    e.panel->Memo__PrM->setFocus();
    QTest::keyClick(e.panel->Memo__PrM, Qt::Key_Escape);
    QVERIFY(e.panel->isHidden());
    // Row 2 stays free after Esc, so the next InSavClick begins in it again and the note is looked
    // for there.
    QVERIFY(!e.host.table.isDescription(2));

    // The note is one line: Enter adds nothing, Ctrl+Enter commits from inside it.
    e.panel->InSavClick();
    e.panel->Memo__PrM->setFocus();
    e.panel->Memo__PrM->clear();
    QTest::keyClicks(e.panel->Memo__PrM, QStringLiteral("a"));
    QTest::keyClick(e.panel->Memo__PrM, Qt::Key_Return);
    QTest::keyClicks(e.panel->Memo__PrM, QStringLiteral("b"));
    QTest::keyClick(e.panel->Memo__PrM, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(e.panel->isHidden());
    // "a", Enter, "b" gives "ab" with nothing between. A line break kept in the note would end up
    // in a cell of a table that is saved line by line.
    QCOMPARE(e.host.table.cell(record::NoteColumn, 2), QStringLiteral("ab"));

    QCOMPARE(e.panel->ButtonGotovoPriviazka->toolTip(), QStringLiteral("Готово (Ctrl+Enter)"));
    QCOMPARE(e.panel->Buttn_Otm->toolTip(), QStringLiteral("Отмена (Esc)"));
}

// Makes the main function with a QApplication, which the widgets need. The include after it brings
// in the code that moc generates; it belongs at the end because the class is declared in this
// source and not in a header.
QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
