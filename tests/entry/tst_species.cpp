// The species list, the layers and the phenology of the entry panel, driven as a person does:
// clicks on the grids' cells, keys in the grids and the boxes.

#include "entryfixture.h"
#include "entry/legendgrids.h"
#include "entry/specieslist.h"
#include "entry/woodylayer.h"
#include "store/commatext.h"
#include "store/textfile.h"
#include "ui/stringtablemodel.h"
#include "ui/imagecanvas.h"
#include "ui/rowframe.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWindow>
#include <QStandardPaths>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::test;

namespace {

// Drives the entry panel through simulated clicks, keys, double clicks and wheel turns, then
// compares cells, mark pixels, totals text and shown messages with what is expected. Each test
// builds its own `Panel`, so nothing carries over from one data row to the next. Input goes
// through the panel's child grids and boxes, and results are read from the grids, from the
// scripted dialogs or from the host's table. Order matters within a test: the layer and phase
// clicks share one running count, and a cover is checked only when its cell is left or the
// description is committed.
const QString InputTitle = QStringLiteral("Мирвела // Неверный ввод");
const QString RangeMessage = QStringLiteral("Проективное покрытие измеряется в диапазоне от 0 до 100 %");
// The blank at the end belongs to the text: messages are compared whole, so trimming it here makes
// the number cases fail.
const QString NumberMessage = QStringLiteral("Введите число (например 0,5 или 10), + или Ед. (*) ");
const QString RepeatTitle = QStringLiteral("Мирвела // Повторный ввод");
const QString RepeatMessage = QStringLiteral("Этот вид уже внесён!");

// The text colour of the totals line while its background is red.
const QColor Silver(192, 192, 192);

// The entry panel shown for a new description in an active window.
struct Panel : Entry
{
    // These pointers are short names for parts of the panel, set in the constructor and not
    // deleted here. They are valid only while the panel lives.
    SpeciesList *species;
    LegendGrids *legend;
    StringGrid *spe;
    StringGrid *spf;
    EntryComboBox *taxon;

    // The new description is opened before the pointers are taken, and the window must be active
    // because focus checks and typed text depend on it. `qFatal` ends the whole run on failure; a
    // `QVERIFY` here would only return from the constructor and leave the pointers unset for the
    // test that follows.
    Panel()
    {
        window.show();
        panel->InSavClick();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
        species = panel->species;
        legend = panel->legend;
        spe = species->StrGr_SPE;
        spf = species->StrGr_SPF;
        taxon = species->CmbBx_TKA;
    }

    // `visualRect` gives the cell in viewport coordinates, so the event must go to the viewport
    // and not to the grid. It is delivered straight to that widget, which is why a row outside the
    // list's frame, such as 149, can be clicked without turning the list first.
    static void click(StringGrid *grid, int column, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // "SPE:4:0" is a click on column 4, row 0 of `StrGr_SPE`.
    void click(const QString &where)
    {
        const QStringList parts = where.split(u':');
        click(grid(QStringLiteral("StrGr_") + parts[0]), parts[1].toInt(), parts[2].toInt());
    }
    // The key goes to the named widget whether or not it has the focus.
    static void key(QWidget *target, int key)
    {
        QTest::keyClick(target, Qt::Key(key));
    }
    // Takes no target, so a click or `setFocus` has to put the input in the right place first.
    static void type(const QString &text) { typeText(text); }
    // A cell selected by a click and typed into.
    void enter(StringGrid *grid, int column, int row, const QString &text)
    {
        click(grid, column, row);
        type(text);
    }
    // Gives column first and row second, the reverse of `QModelIndex`. Without a current cell both
    // are -1.
    QPoint current(const StringGrid *grid) const
    {
        return QPoint(grid->currentIndex().column(), grid->currentIndex().row());
    }
    // Joins each dialog as "title|text" in the order shown, so one comparison covers the number,
    // the order and the wording of the messages.
    QStringList messages() const
    {
        QStringList list;
        for (const ScriptedDialogs::Shown &shown : host.scripted.shown)
            list.append(shown.title + u'|' + shown.text);
        return list;
    }
    QString totals() const { return panel->Label3->text(); }
    QColor totalsBackground() const { return panel->Label3->palette().color(QPalette::Window); }
};

// The colour of the pixel (x, y) of the mark box of row `row` on a strip.
QColor markPixel(const ImageCanvas *strip, int row, int x, int y)
{
    return strip->image().pixelColor(x, SpeciesList::RowPitch * row + y);
}

} // namespace

// Qt Test runs the private slots in their order of declaration, and a slot named with `_data`
// fills the table for the slot of the same name. The test body then runs once for each row of that
// table.
class TestSpecies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected texts depend on this locale: "0,5" is a number in it and "0.5" is refused.
        // It has to be set before the first panel is built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The file dialogs keep their folders in the user's settings: here in the test's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void clicksCycleThroughTheSharedCounter_data();
    void clicksCycleThroughTheSharedCounter();
    void quickSecondClickCountsAsAClick_data();
    void quickSecondClickCountsAsAClick();
    void layerAndPhaseMarksFollowTheirCells();
    void coverIsCheckedWhenItsCellIsLeft_data();
    void coverIsCheckedWhenItsCellIsLeft();
    void commitChecksTheCellTypedInAndEveryCover_data();
    void commitChecksTheCellTypedInAndEveryCover();
    void totalsLineSumsTheLayers_data();
    void totalsLineSumsTheLayers();
    void totalsLineWarnsWhenADeclaredCoverExceedsItsSum();
    void taxonBoxFollowsTheSelectedRow();
    void taxonBoxWritesOneKeystrokeBehindAndEnterMovesDown();
    void doubleClickOnASpeciesCellOpensItWhereItIs();
    void taxonBoxStaysOnTheLastRow();
    void taxonBoxReportsDuplicatesCaseSensitively_data();
    void taxonBoxReportsDuplicatesCaseSensitively();
    void nameCompletedFromTheListIsNoDuplicate();
    void nameTypedAndLeftIsKeptWhole();
    void rowFrameMovesWithTheSelection();
    void pagingTurnsAtTheEdgeRows_data();
    void pagingTurnsAtTheEdgeRows();
    void wheelTurnsTheList();
    void fedKeysMoveTheSelection_data();
    void fedKeysMoveTheSelection();

    void woodyLayerBoxFillsRowByRow_data();
    void woodyLayerBoxFillsRowByRow();
    void woodyLayerBoxFollowsTheSelectionAndColumnWidth();
    void defaultLegendMarksOnceOverTheBarePanel_data();
    void defaultLegendMarksOnceOverTheBarePanel();
    void cancelErasesMarksAndFrames();

    void enteredListIsSavedInItsColumns();
};

// ---------------------------------------------------------------------------------------------
// Click cycles

void TestSpecies::clicksCycleThroughTheSharedCounter_data()
{
    QTest::addColumn<QStringList>("clicks");
    // The text of each clicked cell after its click.
    QTest::addColumn<QStringList>("texts");

    const QStringList layer6 = {"SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0"};
    // The sixth click empties the cell and the seventh begins again, so the cycle is six clicks
    // long for a layer. For a phase it is five, since there are four phase marks.
    QTest::newRow("layer cell: 1..5, empty, 1") << layer6 << QStringList{"1", "2", "3", "4", "5", "", "1"};
    const QStringList phase6 = {"SPF:0:2", "SPF:0:2", "SPF:0:2", "SPF:0:2", "SPF:0:2", "SPF:0:2"};
    QTest::newRow("phase cell: 1..4, empty, 1") << phase6 << QStringList{"1", "2", "3", "4", "", "1"};
    QTest::newRow("phase legend: 1..4, empty, 1")
        << QStringList{"FEN:1:3", "FEN:1:3", "FEN:1:3", "FEN:1:3", "FEN:1:3", "FEN:1:3"}
        << QStringList{"1", "2", "3", "4", "", "1"};
    QTest::newRow("layer legend: 1..5, empty")
        << QStringList{"YAR:3:2", "YAR:3:2", "YAR:3:2", "YAR:3:2", "YAR:3:2", "YAR:3:2"}
        << QStringList{"1", "2", "3", "4", "5", ""};
    // The count belongs to the clicks and not to the cell: two clicks on row 0 give 1 and 2, and
    // the first click on row 5 gives 3.
    QTest::newRow("not per cell: the next row continues") << QStringList{"SPE:4:0", "SPE:4:0", "SPE:4:5"}
                                                          << QStringList{"1", "2", "3"};
    QTest::newRow("layer after a phase continues") << QStringList{"SPF:0:0", "SPE:4:0"} << QStringList{"1", "2"};
    // The click on column 2 writes nothing, hence the empty text expected for it, but it sets the
    // count back, so the layer cell that held 2 goes to 1 and not to 3.
    QTest::newRow("another column resets the layer cycle")
        << QStringList{"SPE:4:0", "SPE:4:0", "SPE:2:0", "SPE:4:0"} << QStringList{"1", "2", "", "1"};
    // Moving between the layer column and the phase grid does not reset the count; only another
    // column of the list or of the layer legend does so in these cases.
    QTest::newRow("a phase click keeps the count") << QStringList{"SPE:4:1", "SPF:0:1", "SPF:0:4"}
                                                   << QStringList{"1", "2", "3"};
    QTest::newRow("layer summary after two layer clicks gives 3")
        << QStringList{"SPE:4:0", "SPE:4:0", "YAR:3:1"} << QStringList{"1", "2", "3"};
    QTest::newRow("layer summary: another column resets") << QStringList{"YAR:3:1", "YAR:1:1", "YAR:3:1"}
                                                          << QStringList{"1", "", "1"};
    QTest::newRow("phase legend after a layer click") << QStringList{"SPE:4:0", "FEN:1:1"} << QStringList{"1", "2"};
    // Five layer clicks bring the count to 5, and the phase click makes it 6. A layer cell would
    // be emptied at 6, but a phase cell takes 1, and the next click gives 2.
    QTest::newRow("a phase never takes 6: it starts again at 1")
        << QStringList{"SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0", "SPE:4:0", "SPF:0:0", "SPF:0:0"}
        << QStringList{"1", "2", "3", "4", "5", "1", "2"};
    // The fifth phase click empties the cell and must also put the count back to its start. If the
    // count stayed at 5, the layer click would make it 6 and empty the cell where 1 is expected.
    QTest::newRow("after an emptied phase a layer starts at 1")
        << QStringList{"SPF:0:0", "SPF:0:0", "SPF:0:0", "SPF:0:0", "SPF:0:0", "SPE:4:3"}
        << QStringList{"1", "2", "3", "4", "", "1"};
}

void TestSpecies::clicksCycleThroughTheSharedCounter()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, texts);
    // A new panel starts the shared count afresh, so the first layer or phase click of a data row
    // gives 1.
    Panel p;
    for (int i = 0; i < clicks.size(); ++i) {
        p.click(clicks[i]);
        const QStringList parts = clicks[i].split(u':');
        // Checked after every click, not just at the end, so a wrong step shows where it happens.
        // `texts` needs as many entries as `clicks`, because both are read with the same index.
        QCOMPARE(p.grid(QStringLiteral("StrGr_") + parts[0])->cell(parts[1].toInt(), parts[2].toInt()), texts[i]);
    }
}

void TestSpecies::quickSecondClickCountsAsAClick_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    QTest::newRow("layer cell") << "SPE:4:3" << "2";
    QTest::newRow("phase cell") << "SPF:0:3" << "2";
    QTest::newRow("layer summary mark") << "YAR:3:3" << "2";
    QTest::newRow("phase legend mark") << "FEN:1:3" << "2";
    // The column has no marks to cycle through, so a quick second click must leave the cell empty.
    QTest::newRow("cover cell: no cycle") << "SPE:2:3" << "";
}

void TestSpecies::quickSecondClickCountsAsAClick()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    Panel p;
    const QStringList parts = cell.split(u':');
    StringGrid *g = p.grid(QStringLiteral("StrGr_") + parts[0]);
    const int c = parts[1].toInt();
    const int r = parts[2].toInt();
    // A double click as the window system delivers it: press, release, double click, release.
    const QPoint at = g->visualRect(g->model()->index(r, c)).center();
    // The second press arrives as `MouseButtonDblClick` and not as another press. A grid that
    // counted presses alone would stop at 1, while the mark cells here must show 2.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // `buttons` describes the state after the event, so a release reports no button held,
        // although the released button is still named in the event.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &event);
    }
    QCOMPARE(g->cell(c, r), text);
}

void TestSpecies::layerAndPhaseMarksFollowTheirCells()
{
    Panel p;
    // Layer mark 4: blue, crossed in yellow; phase mark 3: two red berries on green stalks.
    for (int i = 0; i < 4; ++i)
        p.click(p.spe, SpeciesList::LayerColumn, 7);
    QCOMPARE(p.spe->cell(SpeciesList::LayerColumn, 7), QStringLiteral("4"));
    const ImageCanvas *layers = p.species->Image_SpY;
    // The pixel (2, 12) lies in the mark's ground and (5, 8) on its cross, while (14, 8) is
    // outside the mark and stays white. The same ground pixel in rows 6 and 8 must be white too,
    // which shows that the mark stays inside its own row.
    QCOMPARE(markPixel(layers, 7, 2, 12), QColor(Qt::blue));
    QCOMPARE(markPixel(layers, 7, 5, 8), QColor(Qt::yellow));
    QCOMPARE(markPixel(layers, 7, 14, 8), QColor(Qt::white));
    QCOMPARE(markPixel(layers, 6, 2, 12), QColor(Qt::white));
    QCOMPARE(markPixel(layers, 8, 2, 12), QColor(Qt::white));

    p.click(p.spe, 2, 7); // the cycle starts again
    // With the count set back by the click on column 2, three clicks give phase 3. Without that
    // reset they would go on from 4.
    for (int i = 0; i < 3; ++i)
        p.click(p.spf, 0, 9);
    QCOMPARE(p.spf->cell(0, 9), QStringLiteral("3"));
    const ImageCanvas *phases = p.species->Image_SpF;
    QCOMPARE(markPixel(phases, 9, 2, 12), QColor(Qt::red));
    QCOMPARE(markPixel(phases, 9, 5, 5), QColor(0, 128, 0));
    QCOMPARE(markPixel(phases, 9, 12, 5), QColor(Qt::white));

    // The cells emptied, their marks erased; the other strip keeps its mark.
    p.click(p.spf, 0, 9);
    // From 3, the click above gives 4 and this one, the fifth of the phase cycle, empties the
    // cell.
    p.click(p.spf, 0, 9);
    QCOMPARE(p.spf->cell(0, 9), QString());
    QCOMPARE(markPixel(phases, 9, 2, 12), QColor(Qt::white));
    QCOMPARE(markPixel(phases, 9, 5, 5), QColor(Qt::white));
    QCOMPARE(markPixel(layers, 7, 2, 12), QColor(Qt::blue));

    // The legend draws the same marks beside its rows.
    p.click(p.legend->StrGr_YAR, 1, 1);
    // The click on column 1 leaves the count at its start, so four clicks on row 2 end at mark 4,
    // the mark drawn in the list above.
    for (int i = 0; i < 4; ++i)
        p.click(p.legend->StrGr_YAR, LegendGrids::LayerMarkColumn, 2);
    // The legend marks are read from a rendering of the widget and not from a stored image as on
    // the strips. Row 2 begins at y = 15 * 2 = 30, so the two probes are at y = 42 and 38.
    const QImage legend = p.legend->layerMarks->grab().toImage();
    QCOMPARE(legend.pixelColor(2, 15 * 2 + 12), QColor(Qt::blue));
    QCOMPARE(legend.pixelColor(5, 15 * 2 + 8), QColor(Qt::yellow));
    // `mapTo` needs the grid to be an ancestor of the mark widget, so this line relies on that
    // parentage as well as on the position.
    QCOMPARE(p.legend->layerMarks->mapTo(p.legend->StrGr_YAR, QPoint(0, 0)).x(), p.legend->markX());
}

// ---------------------------------------------------------------------------------------------
// The cell left, the totals line

void TestSpecies::coverIsCheckedWhenItsCellIsLeft_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");

    const int cover = SpeciesList::CoverColumn;
    // One of these single characters, alone in the cell, stands for a solitary plant and is
    // replaced by "Ед.". The match is on the whole text, which is why "tt" below is refused as no
    // number.
    QTest::newRow("t: solitary") << cover << "t" << "Ед." << "";
    QTest::newRow("Cyrillic е: solitary") << cover << "е" << "Ед." << "";
    QTest::newRow("Cyrillic У: solitary") << cover << "У" << "Ед." << "";
    QTest::newRow("asterisk: solitary") << cover << "*" << "Ед." << "";
    QTest::newRow("plus") << cover << "+" << "+" << "";
    QTest::newRow("0,5 kept") << cover << "0,5" << "0,5" << "";
    QTest::newRow("100 kept") << cover << "100" << "100" << "";
    QTest::newRow("0 kept") << cover << "0" << "0" << "";
    // The text reads as 15 and is in range. The cell keeps it exactly as typed, blanks included,
    // so the check must not rewrite a number it accepts.
    QTest::newRow("blanks, sign and exponent kept") << cover << " +1,5E1 " << " +1,5E1 " << "";
    QTest::newRow("150: range") << cover << "150" << "" << RangeMessage;
    QTest::newRow("-1: range") << cover << "-1" << "" << RangeMessage;
    // Just above the upper limit: a check on the whole part alone would let it through.
    QTest::newRow("100,5: range") << cover << "100,5" << "" << RangeMessage;
    QTest::newRow("abc: not a number") << cover << "abc" << "" << NumberMessage;
    QTest::newRow("0.5: not in the comma format") << cover << "0.5" << "" << NumberMessage;
    QTest::newRow("tt: not a token") << cover << "tt" << "" << NumberMessage;
    // Column 3 holds the height. The number 150 would be out of range and "150 abc" no number for
    // a cover, yet here the text stays and no message comes.
    QTest::newRow("height is never checked") << 3 << "150 abc" << "150 abc" << "";
}

void TestSpecies::coverIsCheckedWhenItsCellIsLeft()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Panel p;
    p.enter(p.spe, column, 3, typed);
    // Typing alone checks nothing.
    QVERIFY(p.host.scripted.shown.isEmpty());
    // The click on the row below moves the selection, and that is what starts the check of row 3.
    p.click(p.spe, column, 4);
    // On refusal the cell is emptied when it is left. A refused commit differs: there the text
    // stays to be corrected.
    QCOMPARE(p.spe->cell(column, 3), kept);
    QCOMPARE(p.messages(), message.isEmpty() ? QStringList() : QStringList{InputTitle + u'|' + message});
    QCOMPARE(p.host.scripted.beeps, message.isEmpty() ? 0 : 1);
    // The remembered cell moves on to the one just clicked even after a refusal, so the next check
    // applies to the right cell.
    QCOMPARE(p.species->previousCell(), QPoint(column, 4));
}

void TestSpecies::commitChecksTheCellTypedInAndEveryCover_data()
{
    QTest::addColumn<int>("loadedRow");   // a cover that came with the edited description; -1: none
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<int>("typedRow");    // the cover cell typed into and not left
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<QString>("stored");  // what the typed cover is stored as

    QTest::newRow("150 in the last cell typed in") << -1 << "" << 149 << "150" << RangeMessage << 149 << "";
    QTest::newRow("abc in the cell typed in") << -1 << "" << 3 << "abc" << NumberMessage << 3 << "";
    QTest::newRow("-1 typed") << -1 << "" << 0 << "-1" << RangeMessage << 0 << "";
    QTest::newRow("0.5 is no number in the comma format") << -1 << "" << 7 << "0.5" << NumberMessage << 7 << "";
    // The typed 5 is good and the refusal comes from row 120, so the focus must go to row 120 and
    // not stay on the row last typed in.
    QTest::newRow("a cover from the file, far from the cell typed in")
        << 120 << "abc" << 2 << "5" << NumberMessage << 120 << "5";
    // The cell is never left, so the commit itself has to turn the token into "Ед." before storing
    // it.
    QTest::newRow("a solitary token becomes Ед.") << -1 << "" << 4 << "t" << "" << -1 << "Ед.";
    QTest::newRow("a good cover is stored") << 60 << "+" << 5 << "0,5" << "" << -1 << "0,5";
}

void TestSpecies::commitChecksTheCellTypedInAndEveryCover()
{
    QFETCH(int, loadedRow);
    QFETCH(QString, loaded);
    QFETCH(int, typedRow);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, focusRow);
    QFETCH(QString, stored);

    Panel p;
    if (loadedRow >= 0) {
        // The constructor has already opened a new description, so this leads to a described entry
        // instead. The loaded cover goes into the table before editing starts and never passes
        // through a typed cell, so only the check at commit can meet it.
        p.panel->Button3Click();
        p.describe(1);
        p.host.table.setCell(record::speciesCoverColumn(loadedRow), 1, loaded);
        p.panel->SpeedButtonRedaktirClick();
    }
    // The species panel turns to the row as a person turns it.
    p.species->TrackBar1->setValue(qBound(0, SpeciesList::RowPitch * typedRow - 300, SpeciesList::TrackBarMaximum));
    p.enter(p.spe, SpeciesList::CoverColumn, typedRow, typed);
    // Typing has not been checked yet. A message after the next line can therefore come only from
    // the commit.
    QVERIFY(p.host.scripted.shown.isEmpty());
    // The click goes straight to the button and the list's selection stays on the typed cell, so
    // this is a commit with a cell that was never left.
    QTest::mouseClick(p.panel->ButtonGotovoPriviazka, Qt::LeftButton);

    if (message.isEmpty()) {
        QVERIFY(p.panel->isHidden());
        QVERIFY(p.host.scripted.shown.isEmpty());
        QCOMPARE(p.host.table.cell(record::speciesCoverColumn(typedRow), 1), stored);
        // A loaded cover that passes the check is stored unchanged, "+" staying "+".
        if (loadedRow >= 0)
            QCOMPARE(p.host.table.cell(record::speciesCoverColumn(loadedRow), 1), loaded);
        // The accepted cases end here; what follows applies to the refused ones only.
        return;
    }
    // Refused with the message of a cell left; nothing is stored, the text stays to be mended
    // where the focus is.
    QCOMPARE(p.messages(), QStringList{InputTitle + u'|' + message});
    QVERIFY(!p.panel->isHidden());
    QCOMPARE(p.host.table.cell(record::speciesCoverColumn(typedRow), 1), QString());
    // A refused new description must not appear in the table at all, while the edited one was
    // already there and must remain.
    QCOMPARE(p.host.table.isDescription(1), loadedRow >= 0);
    // The refused text is still in its cell, because the commit does not empty it as leaving the
    // cell would.
    QCOMPARE(p.spe->cell(SpeciesList::CoverColumn, typedRow), typed);
    QVERIFY(p.spe->hasFocus());
    QCOMPARE(p.current(p.spe), QPoint(SpeciesList::CoverColumn, focusRow));
    // The cell is in the list's frame.
    const QRect cell = p.spe->visualRect(p.spe->model()->index(focusRow, SpeciesList::CoverColumn));
    // The grid is taller than the part on show, so being visible to Qt does not prove that the row
    // can be seen. The frame below the caption is mapped into the grid's coordinates, and the
    // whole cell has to lie inside it.
    const QRect frame(p.spe->mapFrom(p.species->PanelSpeciesFrame, QPoint(0, SpeciesList::CaptionHeight)),
                      QSize(p.spe->width(), SpeciesList::FrameHeight - SpeciesList::CaptionHeight));
    QVERIFY2(frame.contains(cell), qPrintable(QStringLiteral("row %1 is not shown").arg(focusRow)));

    // Mended, it is stored.
    p.host.scripted.shown.clear();
    // Typed without a click: the text reaches the right cell only because the refusal left the
    // focus and the selection there. In the case of the loaded cover it replaces "abc" in row 120.
    p.type(QStringLiteral("10"));
    QTest::mouseClick(p.panel->ButtonGotovoPriviazka, Qt::LeftButton);
    QVERIFY(p.panel->isHidden());
    QVERIFY(p.host.scripted.shown.isEmpty());
    QCOMPARE(p.host.table.cell(record::speciesCoverColumn(focusRow), 1), QStringLiteral("10"));
}

void TestSpecies::totalsLineSumsTheLayers_data()
{
    // `covers` and `layers` are parallel lists: entry r of both goes into the same row of the
    // species list, so they must have the same length.
    QTest::addColumn<QStringList>("covers");
    QTest::addColumn<QStringList>("layers");
    QTest::addColumn<QString>("totals");

    const QString head = QStringLiteral("Суммарное проективное покрытие ярусов: ");
    QTest::newRow("no layers: zeros") << QStringList{"10"} << QStringList{""}
                                      << head + "1-0   2-0   3-0   4-0   5-0";
    // Layer 1 has three species, but "+" and "Ед." carry no amount, so its sum is 10. The 2,5
    // belongs to layer 2.
    QTest::newRow("plus and solitary left out") << QStringList{"+", "Ед.", "10", "2,5"} << QStringList{"1", "1", "1", "2"}
                                                << head + "1-10   2-2,5   3-0   4-0   5-0";
    // In layer 4, 0,5 + 0,25 gives 0,75, written with the decimal comma and without padding zeros.
    QTest::newRow("decimals in the locale's format") << QStringList{"0,5", "0,25", "33,3"} << QStringList{"4", "4", "5"}
                                                     << head + "1-0   2-0   3-0   4-0,75   5-33,3";
    QTest::newRow("empty, blank and unchecked text add nothing")
        << QStringList{"", " ", "abc", "5"} << QStringList{"3", "3", "3", "3"} << head + "1-0   2-0   3-5   4-0   5-0";
    // The 40 is in layer 6, which has no sum of its own, and must not spill into another one. Only
    // the 7 in layer 2 is counted.
    QTest::newRow("a layer number outside 1..5 counts nowhere") << QStringList{"40", "7"} << QStringList{"6", "2"}
                                                                << head + "1-0   2-7   3-0   4-0   5-0";
}

void TestSpecies::totalsLineSumsTheLayers()
{
    QFETCH(QStringList, covers);
    QFETCH(QStringList, layers);
    QFETCH(QString, totals);
    Panel p;
    // The line stays hidden until a cell is selected for the first time.
    QVERIFY(p.panel->Label3->isHidden());
    // As an edited description brings them.
    for (int r = 0; r < covers.size(); ++r) {
        // `setCell` passes by the check of a left cell, which lets "abc" stand in a cover. The
        // offset of 10 keeps the data away from row 0, which is clicked below.
        p.spe->setCell(SpeciesList::CoverColumn, r + 10, covers[r]);
        p.spe->setCell(SpeciesList::LayerColumn, r + 10, layers[r]);
    }
    // Selecting a cell brings the sums up to date. Column 3 is used because a click on a layer
    // cell would change the layers being summed.
    p.click(p.spe, 3, 0);
    QCOMPARE(p.totals(), totals);
    QVERIFY(p.panel->Label3->isVisible());
}

void TestSpecies::totalsLineWarnsWhenADeclaredCoverExceedsItsSum()
{
    Panel p;
    const QColor normal = StringTableModel::moneyGreen();
    StringGrid *yar = p.legend->StrGr_YAR;
    // Layer 1 holds 20 %, the other layers nothing.
    p.enter(p.spe, SpeciesList::CoverColumn, 0, QStringLiteral("20"));
    // The first click of the cycle gives layer 1, and the click on column 3 after it makes the
    // totals line count that layer.
    p.click(p.spe, SpeciesList::LayerColumn, 0);
    p.click(p.spe, 3, 0);
    QCOMPARE(p.totalsBackground(), normal);

    // Each time onto another row: a click on the cell already selected is no selection.
    int row = 0;
    // Types a declared cover into column 1 of the layer's legend row. The click on column 2 first
    // takes the selection off that cell, so that clicking it again selects it anew. The closing
    // click in the species list makes the line compare the declared cover with the sum.
    const auto declare = [&](int layer, const QString &cover) {
        p.click(yar, 2, layer);
        p.enter(yar, 1, layer, cover);
        p.click(p.spe, 3, ++row);
    };
    // 30 declared against a sum of 20 is the contradiction that turns the line red.
    declare(1, QStringLiteral("30"));
    QCOMPARE(p.totalsBackground(), QColor(Qt::red));
    QCOMPARE(p.panel->Label3->palette().color(QPalette::WindowText), Silver);

    // Equal to its sum is no contradiction; the layers without a declared cover take no part.
    declare(1, QStringLiteral("20"));
    QCOMPARE(p.totalsBackground(), normal);
    QCOMPARE(p.panel->Label3->palette().color(QPalette::WindowText),
             p.panel->palette().color(QPalette::WindowText));
    // Only half a percent above the sum of 20, so the comparison has to take the decimals into
    // account.
    declare(1, QStringLiteral("20,5"));
    QCOMPARE(p.totalsBackground(), QColor(Qt::red));

    // A declared cover that is no number leaves the colours as they are, though layer 1 is right
    // again.
    declare(1, QStringLiteral("10"));
    QCOMPARE(p.totalsBackground(), normal);
    declare(1, QStringLiteral("25"));
    declare(2, QStringLiteral("много"));
    declare(1, QStringLiteral("10"));
    // Shows that the 10 did arrive in the cell. The red checked next is therefore a colour left
    // standing and not the result of lost typing.
    QCOMPARE(yar->cell(1, 1), QStringLiteral("10"));
    QCOMPARE(p.totalsBackground(), QColor(Qt::red));
    // Unlike a cover in the species list, a declared cover such as "много" brings no message.
    QVERIFY(p.host.scripted.shown.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The taxon box

void TestSpecies::taxonBoxFollowsTheSelectedRow()
{
    Panel p;
    p.spe->setCell(SpeciesList::SpeciesColumn, 12, QStringLiteral("Festuca valesiaca"));
    p.click(p.spe, SpeciesList::SpeciesColumn, 12);
    QVERIFY(p.taxon->isVisible());
    QCOMPARE(p.species->taxonBoxRow(), 12);
    // The box sits on its row in the grid: at 15 pixels a row, row 12 begins at 180.
    QCOMPARE(p.taxon->geometry().top(), 15 * 12);
    QCOMPARE(p.taxon->text(), QStringLiteral("Festuca valesiaca"));

    // Elsewhere the box hides but still goes to the row.
    p.click(p.spe, SpeciesList::CoverColumn, 20);
    QVERIFY(!p.taxon->isVisible());
    // The hidden box still moves and takes the text of row 20, which is empty, so it does not keep
    // the name of the row it has left.
    QCOMPARE(p.species->taxonBoxRow(), 20);
    QCOMPARE(p.taxon->text(), QString());

    // A name typed on the species cell goes into the box, in place of the one shown.
    p.click(p.spe, SpeciesList::SpeciesColumn, 12);
    Panel::type(QStringLiteral("Stipa"));
    QCOMPARE(p.taxon->text(), QStringLiteral("Stipa"));
    QVERIFY(p.taxon->hasFocus());
}

void TestSpecies::taxonBoxWritesOneKeystrokeBehindAndEnterMovesDown()
{
    Panel p;
    p.spe->setCell(SpeciesList::SpeciesColumn, 6, QStringLiteral("Carex humilis"));
    p.click(p.spe, SpeciesList::SpeciesColumn, 5);
    p.taxon->setFocus();
    // The cell receives the box's text as it was before each key: "P" writes nothing yet, "o"
    // writes "P" and "a" writes "Po". The last letter arrives only with the next key.
    Panel::type(QStringLiteral("Poa"));
    QCOMPARE(p.taxon->text(), QStringLiteral("Poa"));
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 5), QStringLiteral("Po"));

    // A key that is no letter writes the whole name before Enter; that is not a second entry.
    Panel::key(p.taxon, Qt::Key_Left);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 5), QStringLiteral("Poa"));
    // The cell already holds "Poa" from the key before, and Enter must not take that for another
    // entry. It then moves the box to row 6 and shows the name found there.
    Panel::key(p.taxon, Qt::Key_Return);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 5), QStringLiteral("Poa"));
    QVERIFY(p.host.scripted.shown.isEmpty());
    QCOMPARE(p.species->taxonBoxRow(), 6);
    QCOMPARE(p.taxon->text(), QStringLiteral("Carex humilis"));
    // The grid's selection stays where it was.
    QCOMPARE(p.current(p.spe), QPoint(SpeciesList::SpeciesColumn, 5));

    // Enter after Enter fills the rows from the box alone; a double click writes the name and
    // stays.
    Panel::key(p.taxon, Qt::Key_Return);
    QCOMPARE(p.species->taxonBoxRow(), 7);
    p.taxon->setText(QStringLiteral("Koeleria cristata"));
    // The double click goes to the inner line edit, the part of the combo box that a person would
    // hit.
    QTest::mouseDClick(p.taxon->lineEdit(), Qt::LeftButton);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 7), QStringLiteral("Koeleria cristata"));
    QCOMPARE(p.species->taxonBoxRow(), 7);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 6), QStringLiteral("Carex humilis"));
    // Enter on row 6 reported the name it already held there.
    QCOMPARE(p.messages(), QStringList{RepeatTitle + u'|' + RepeatMessage});
}

void TestSpecies::doubleClickOnASpeciesCellOpensItWhereItIs()
{
    Panel p;
    p.spe->setCell(SpeciesList::SpeciesColumn, 4, QStringLiteral("Carex"));
    p.spe->setCell(SpeciesList::SpeciesColumn, 5, QStringLiteral("Stipa"));
    // A real double click, through the window, on the species cell of row 4.
    const QRect cell = p.spe->visualRect(p.spe->model()->index(4, SpeciesList::SpeciesColumn));
    // Sending the events through the window, and not to a chosen widget, lets Qt find the widget
    // under the mouse for each of them. That matters because the first click opens the box over
    // the cell, so the second may land on the box.
    QWindow *window = p.window.windowHandle();
    const QPoint at = window->mapFromGlobal(p.spe->viewport()->mapToGlobal(cell.center()));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QCOMPARE(p.species->taxonBoxRow(), 4);
    QVERIFY(p.taxon->hasFocus());
    QCOMPARE(p.taxon->text(), QStringLiteral("Carex"));
    // A double click in the box writes its name into the cell, and that must not be reported as a
    // repeat of the name already standing there.
    QVERIFY(p.host.scripted.shown.isEmpty());

    // The name is changed where it stands.
    Panel::key(p.taxon, Qt::Key_End);
    Panel::type(QStringLiteral(" humilis"));
    Panel::key(p.taxon, Qt::Key_Return);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 4), QStringLiteral("Carex humilis"));
    // The name below must be untouched: the edit belongs to row 4, and Enter only moves the box on
    // to row 5.
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 5), QStringLiteral("Stipa"));
    QCOMPARE(p.species->taxonBoxRow(), 5);
    QVERIFY(p.host.scripted.shown.isEmpty());
}

void TestSpecies::taxonBoxStaysOnTheLastRow()
{
    Panel p;
    // The grid holds one more row, 150, which is hidden. Row 149 is the last one the box may
    // reach, so Enter there writes the name and keeps the box and its text in place.
    p.click(p.spe, SpeciesList::SpeciesColumn, SpeciesList::LastRow);
    QCOMPARE(p.species->taxonBoxRow(), 149);
    p.taxon->setFocus();
    Panel::type(QStringLiteral("Adonis"));
    Panel::key(p.taxon, Qt::Key_Enter);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 149), QStringLiteral("Adonis"));
    QCOMPARE(p.species->taxonBoxRow(), 149);
    QCOMPARE(p.taxon->text(), QStringLiteral("Adonis"));
    // Nothing reaches the hidden row 150.
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 150), QString());
}

void TestSpecies::taxonBoxReportsDuplicatesCaseSensitively_data()
{
    QTest::addColumn<QStringList>("listed"); // rows 0, 1, ...; row 150 last when given 151 rows
    QTest::addColumn<int>("boxRow");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("messages");

    QTest::newRow("new name") << QStringList{"Poa annua"} << 3 << "Poa bulbosa" << 0;
    QTest::newRow("same name in another row") << QStringList{"Poa annua"} << 3 << "Poa annua" << 1;
    QTest::newRow("differs in letter case only") << QStringList{"Poa annua"} << 3 << "poa annua" << 0;
    QTest::newRow("differs by a blank") << QStringList{"Poa annua"} << 3 << "Poa annua " << 0;
    // There is one message for each matching row, not one for each name: rows 0 and 2 both match,
    // so two are expected.
    QTest::newRow("in two rows: two messages") << QStringList{"Poa annua", "", "Poa annua"} << 3 << "Poa annua" << 2;
    // A name put into the box without typing and equal to the one its own row holds counts as a
    // repeat, because the search does not skip that row.
    QTest::newRow("the box's own row counts") << QStringList{"Poa annua"} << 0 << "Poa annua" << 1;
    // Without this exception an empty name would match the empty rows of the list and report each
    // of them.
    QTest::newRow("empty name: no check") << QStringList{"", ""} << 0 << "" << 0;
    // Makes 151 empty names so that index 150, the row that is never shown, can be given one.
    QStringList withHidden(151);
    withHidden[150] = QStringLiteral("Poa annua");
    QTest::newRow("the hidden row 150 counts") << withHidden << 3 << "Poa annua" << 1;
}

void TestSpecies::taxonBoxReportsDuplicatesCaseSensitively()
{
    QFETCH(QStringList, listed);
    QFETCH(int, boxRow);
    QFETCH(QString, name);
    QFETCH(int, messages);
    Panel p;
    for (int r = 0; r < listed.size(); ++r)
        p.spe->setCell(SpeciesList::SpeciesColumn, r, listed[r]);
    p.click(p.spe, SpeciesList::SpeciesColumn, boxRow);
    // `setText` sends no keys, so no part of the name is in the grid before Enter, and only the
    // listed rows can match.
    p.taxon->setText(name);
    Panel::key(p.taxon, Qt::Key_Return);
    // Builds a list of `messages` equal entries, so 0 expects no dialog and 2 expects the same one
    // twice.
    QCOMPARE(p.messages(), QStringList(messages, RepeatTitle + u'|' + RepeatMessage));
    // Never refused.
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, boxRow), name);
}

void TestSpecies::nameCompletedFromTheListIsNoDuplicate()
{
    Panel p;
    // With the name in the box's list, completion can fill in all of it after a few letters. The
    // cell, written one key behind, may then hold the full name before Enter, and that must not be
    // taken for a second entry.
    p.panel->setTaxonBoxList({QStringLiteral("Poa angustifolia"), QStringLiteral("Stipa pennata")});
    p.click(p.spe, SpeciesList::SpeciesColumn, 0);
    Panel::type(QStringLiteral("Stipa pennata"));
    Panel::key(p.taxon, Qt::Key_Return);
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 0), QStringLiteral("Stipa pennata"));
    QCOMPARE(p.messages(), QStringList());
    // Typed again on the next row, it is a second entry.
    Panel::type(QStringLiteral("Stipa pennata"));
    // The box now stands on row 1 and the name is in row 0, so here the repeat is a real one.
    Panel::key(p.taxon, Qt::Key_Return);
    QCOMPARE(p.messages(), QStringList{RepeatTitle + u'|' + RepeatMessage});
}

void TestSpecies::nameTypedAndLeftIsKeptWhole()
{
    Panel p;
    p.click(p.spe, SpeciesList::SpeciesColumn, 2);
    p.taxon->setFocus();
    // The cell is still one letter behind at this point and holds "Poa annu". Leaving the box has
    // to write the rest.
    Panel::type(QStringLiteral("Poa annua"));
    // The person turns to the cover without Enter: the name is not cut by its last letter.
    p.enter(p.spe, SpeciesList::CoverColumn, 2, QStringLiteral("5"));
    QCOMPARE(p.spe->cell(SpeciesList::SpeciesColumn, 2), QStringLiteral("Poa annua"));

    // Nor when "Готово" is pressed from inside the box.
    p.click(p.spe, SpeciesList::SpeciesColumn, 3);
    p.taxon->setFocus();
    Panel::type(QStringLiteral("Stipa"));
    // Ctrl+Enter commits from inside the box, with no other key after "Stipa" to write its last
    // letter. The commit has to take the text from the box.
    QTest::keyClick(p.taxon, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(p.host.table.cell(record::speciesNameColumn(3), p.host.current), QStringLiteral("Stipa"));
    QCOMPARE(p.host.table.cell(record::speciesNameColumn(2), p.host.current), QStringLiteral("Poa annua"));
}

// ---------------------------------------------------------------------------------------------
// Frame, paging, keys

void TestSpecies::rowFrameMovesWithTheSelection()
{
    Panel p;
    // Takes one pixel of the rendered list panel with its children, so the frame is seen where it
    // crosses the grids and the strip, whichever widget paints it.
    const auto redAt = [&](int x, int y) {
        return p.species->Panel_SPE->grab(QRect(x, y, 1, 1)).toImage().pixelColor(0, 0) == QColor(Qt::red);
    };
    const int phaseX = p.spf->x() + 5;
    // Pixel 14 of the strip lies beside the mark, so a red mark there cannot be mistaken for the
    // frame.
    const int stripX = p.species->Image_SpY->x() + 14;
    p.click(p.spe, 3, 10);
    // Row 10 begins at 15 * 10 = 150. The frame's lines are at 149, just above the row, and at
    // 164, its last pixel.
    QVERIFY(redAt(100, 15 * 10 - 1));
    QVERIFY(redAt(100, 15 * 10 + 14));
    QVERIFY(redAt(phaseX, 15 * 10 + 14));
    // On the strip the two lines lie two pixels lower than on the grids, at 151 and 166.
    QVERIFY(redAt(stripX, 15 * 10 + 1));
    QVERIFY(redAt(stripX, 15 * 10 + 16));
    // The middle of the row is not red: the frame is two lines and not a filled bar.
    QVERIFY(!redAt(100, 15 * 10 + 5));

    // A jump leaves no frame behind.
    p.click(p.spf, 0, 30);
    p.click(p.spe, 2, 30);
    QVERIFY(redAt(100, 15 * 30 + 14));
    QVERIFY(!redAt(100, 15 * 10 + 14));
    QVERIFY(!redAt(stripX, 15 * 10 + 16));
}

void TestSpecies::pagingTurnsAtTheEdgeRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");

    // The list turns by pages and not by rows. Stepping down onto row 38, 72, 107 or 142 brings
    // the position to 500, 1020, 1550 or 1670, and stepping up onto 37, 71 or 141 brings 0, 500 or
    // 1550.
    QTest::newRow("down onto 38") << 37 << int(Qt::Key_Down) << 500;
    QTest::newRow("up onto 37") << 38 << int(Qt::Key_Up) << 0;
    QTest::newRow("down onto 72") << 71 << int(Qt::Key_Down) << 1020;
    QTest::newRow("up onto 71") << 72 << int(Qt::Key_Up) << 500;
    QTest::newRow("down onto 107") << 106 << int(Qt::Key_Down) << 1550;
    QTest::newRow("down onto 142") << 141 << int(Qt::Key_Down) << 1670;
    QTest::newRow("up onto 141") << 142 << int(Qt::Key_Up) << 1550;
    QTest::newRow("inside a page: no turn") << 50 << int(Qt::Key_Down) << 500;
}

void TestSpecies::pagingTurnsAtTheEdgeRows()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, position);
    Panel p;
    p.click(p.spe, 3, from);
    // Where the walk stood before the key.
    p.species->TrackBar1->setValue(from < 72 ? 500 : 1550);
    Panel::key(p.spe, key);
    QCOMPARE(p.species->TrackBar1->value(), position);
    // The list panel moves up behind its caption by the bar's value. Bar and panel must agree, or
    // the rows on show would not match the position.
    QCOMPARE(p.species->Panel_SPE->y(), SpeciesList::CaptionHeight - position);
}

void TestSpecies::wheelTurnsTheList()
{
    Panel p;
    QSlider *bar = p.species->TrackBar1;
    QCOMPARE(bar->value(), 0);
    // Both places must pass the wheel on to the track bar: the grid's viewport, which could have
    // used it to scroll itself, and the picture strip, which does not scroll.
    for (QWidget *over : {p.spe->viewport(), static_cast<QWidget *>(p.species->Image_SpF)}) {
        const int before = bar->value();
        // An angle of -120 is one notch of an ordinary wheel turned towards the user, which moves
        // down the list.
        QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &wheel);
        // Only the direction is checked, so the number of pixels for one notch may change without
        // breaking the test.
        QVERIFY2(bar->value() > before, qPrintable(over->objectName()));
    }
    QCOMPARE(p.species->Panel_SPE->y(), SpeciesList::CaptionHeight - bar->value());
}

void TestSpecies::fedKeysMoveTheSelection_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QPoint>("from"); // column, row
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("Enter: down") << "StrGr_SPE" << QPoint(2, 4) << int(Qt::Key_Return) << QPoint(2, 5);
    QTest::newRow("keypad Enter: down") << "StrGr_SPE" << QPoint(3, 4) << int(Qt::Key_Enter) << QPoint(3, 5);
    // In these grids Home and End do not go to the ends of the row. They move one column to the
    // right or to the left.
    QTest::newRow("Home: one column right") << "StrGr_SPE" << QPoint(2, 4) << int(Qt::Key_Home) << QPoint(3, 4);
    QTest::newRow("End: one column left") << "StrGr_SPE" << QPoint(2, 4) << int(Qt::Key_End) << QPoint(1, 4);
    // Arriving on a layer cell by key acts like a click on it, so row 4 is also expected to hold
    // layer 1 afterwards.
    QTest::newRow("Home into the layer column") << "StrGr_SPE" << QPoint(3, 4) << int(Qt::Key_Home) << QPoint(4, 4);
    // On the last row Home goes one column right and one row up at once, from (1, 149) to (2,
    // 148).
    QTest::newRow("Home on the last row: up a row") << "StrGr_SPE" << QPoint(1, 149) << int(Qt::Key_Home)
                                                    << QPoint(2, 148);
    QTest::newRow("tree layer Enter: down") << "StrGr_Yr2" << QPoint(3, 2) << int(Qt::Key_Return) << QPoint(3, 3);
    QTest::newRow("shrub layer Home") << "StrGr_YrK" << QPoint(5, 2) << int(Qt::Key_Home) << QPoint(6, 2);
    QTest::newRow("tree layer End") << "StrGr_Yr1" << QPoint(3, 2) << int(Qt::Key_End) << QPoint(2, 2);
}

void TestSpecies::fedKeysMoveTheSelection()
{
    QFETCH(QString, grid);
    QFETCH(QPoint, from);
    QFETCH(int, key);
    QFETCH(QPoint, to);
    Panel p;
    StringGrid *g = p.grid(grid);
    Panel::click(g, from.x(), from.y());
    Panel::key(g, key);
    QCOMPARE(p.current(g), to);
    // Only a key that ends on a layer cell sets a layer, and only in its own row.
    for (int r = 0; r < SpeciesList::Rows; ++r)
        QCOMPARE(p.spe->cell(SpeciesList::LayerColumn, r),
                 QString(g == p.spe && to.x() == SpeciesList::LayerColumn && r == to.y() ? "1" : ""));
}

// ---------------------------------------------------------------------------------------------
// Layers and phenology

void TestSpecies::woodyLayerBoxFillsRowByRow_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("enters");
    QTest::addColumn<QStringList>("rows"); // rows 1.. after the Enters
    QTest::addColumn<int>("boxRow");

    QTest::newRow("tree layer: five Enters fill rows 1 to 5")
        << "StrGr_Yr1" << 5 << QStringList{"Betula 1", "Betula 2", "Betula 3", "Betula 4", "Betula 5"} << 5;
    // A tree layer takes five names. After the fifth the box stays on row 5, so the sixth Enter
    // replaces "Betula 5" with "Betula 6".
    QTest::newRow("tree layer: a sixth Enter overwrites row 5")
        << "StrGr_Yr3" << 6 << QStringList{"Betula 1", "Betula 2", "Betula 3", "Betula 4", "Betula 6"} << 5;
    QStringList shrubs;
    // The first nine names keep their rows. Enters 10, 11 and 12 all write to row 10, where the
    // box stays, so only "Betula 12" is left there.
    for (int n = 1; n <= 9; ++n)
        shrubs.append(QStringLiteral("Betula %1").arg(n));
    shrubs.append(QStringLiteral("Betula 12"));
    QTest::newRow("shrub layer: up to row 10 and it stays") << "StrGr_YrK" << 12 << shrubs << 10;
}

void TestSpecies::woodyLayerBoxFillsRowByRow()
{
    QFETCH(QString, grid);
    QFETCH(int, enters);
    QFETCH(QStringList, rows);
    QFETCH(int, boxRow);
    Panel p;
    WoodyLayer *layer = nullptr;
    for (WoodyLayer *l : std::as_const(p.panel->woodyLayers))
        if (l->grid->objectName() == grid)
            layer = l;
    // Stops the test when no layer's grid has that name, before the null pointer would be used
    // below.
    QVERIFY(layer);
    layer->box->setFocus();
    for (int n = 1; n <= enters; ++n) {
        layer->box->setText(QStringLiteral("Betula %1").arg(n));
        // Any other key takes nothing.
        Panel::key(layer->box, Qt::Key_Right);
        Panel::key(layer->box, Qt::Key_Return);
    }
    for (int r = 1; r <= rows.size(); ++r)
        QCOMPARE(layer->grid->cell(0, r), rows[r - 1]);
    QCOMPARE(layer->boxRow(), boxRow);
    // The box begins one pixel above its row, so it covers the grid line there. The grid's frame
    // width is added because row positions are counted inside the viewport.
    QCOMPARE(layer->box->y(), layer->grid->y() + layer->grid->frameWidth()
                                  + layer->grid->rowViewportPosition(boxRow) - 1);
}

void TestSpecies::woodyLayerBoxFollowsTheSelectionAndColumnWidth()
{
    Panel p;
    WoodyLayer *layer = p.panel->woodyLayers[1];
    layer->grid->setCell(0, 3, QStringLiteral("Quercus robur"));
    Panel::click(layer->grid, 0, 3);
    QVERIFY(layer->box->isVisible());
    QCOMPARE(layer->boxRow(), 3);
    QCOMPARE(layer->box->text(), QStringLiteral("Quercus robur"));
    // The frame: the grid lines above and below the row.
    const int top = layer->grid->frameWidth() + layer->grid->rowViewportPosition(3);
    QCOMPARE(layer->rowFrame()->lines().size(), 2);
    // The lines lie one row pitch apart: one on the last pixel of the row above and one on the
    // last pixel of row 3 itself.
    QCOMPARE(layer->rowFrame()->lines()[0].y1(), top - 1);
    QCOMPARE(layer->rowFrame()->lines()[1].y1(), top + WoodyLayer::RowPitch - 1);

    Panel::click(layer->grid, 4, 4);
    // Away from the name column the box is hidden, but it still moves to row 4 and takes that
    // row's empty name.
    QVERIFY(!layer->box->isVisible());
    QCOMPARE(layer->boxRow(), 4);
    QCOMPARE(layer->box->text(), QString());

    layer->grid->setColumnWidth(0, 260);
    // The box takes the new column width when the mouse moves over the grid, so changing the width
    // alone is not enough. The box is three pixels wider than its column: 260 gives 263.
    QTest::mouseMove(layer->grid->viewport(), QPoint(30, 40));
    QCOMPARE(layer->box->width(), 263);
}

void TestSpecies::defaultLegendMarksOnceOverTheBarePanel_data()
{
    QTest::addColumn<QString>("renamed"); // a name box renamed before the first move
    QTest::addColumn<QStringList>("layerMarks");
    QTest::addColumn<QStringList>("phaseMarks");

    QTest::newRow("starting names") << "" << QStringList{"1", "2", "", "", ""} << QStringList{"1", "2", "3", "4"};
    // A renamed layer gets no mark, and the others do not move up: layer 2 keeps 2 and is not
    // renumbered to 1.
    QTest::newRow("layer 1 renamed") << "CmbBx_ya1" << QStringList{"", "2", "", "", ""}
                                     << QStringList{"1", "2", "3", "4"};
    QTest::newRow("phase 3 renamed") << "CmbBx_fe3" << QStringList{"1", "2", "", "", ""}
                                     << QStringList{"1", "2", "", "4"};
}

void TestSpecies::defaultLegendMarksOnceOverTheBarePanel()
{
    QFETCH(QString, renamed);
    QFETCH(QStringList, layerMarks);
    QFETCH(QStringList, phaseMarks);
    Panel p;
    if (!renamed.isEmpty())
        p.box(renamed)->setText(QStringLiteral("Лишайниковый"));
    StringGrid *yar = p.legend->StrGr_YAR;
    StringGrid *fen = p.legend->StrGr_FEN;

    // Over a control nothing happens; over the bare panel the marks come.
    QTest::mouseMove(p.spe->viewport(), QPoint(20, 20));
    QCOMPARE(yar->cell(3, 1), QString());
    // A point just below the legend's lower left corner. The check after it makes sure that no
    // control lies there; if the layout changes, the test fails at this precondition and not at
    // the marks.
    const QPoint bare = p.legend->geometry().bottomLeft() + QPoint(2, 3);
    QVERIFY(!p.panel->PanelVv1Surface->childAt(bare));
    QTest::mouseMove(p.panel->PanelVv1Surface, bare);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(yar->cell(3, n), layerMarks[n - 1]);
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(fen->cell(1, k), phaseMarks[k - 1]);
    if (layerMarks[1] == u"2")
        QCOMPARE(p.legend->layerMarks->grab().toImage().pixelColor(9, 15 * 2 + 10), QColor(Qt::yellow));

    // Once: a renamed layer keeps its number, and the click cycle was left alone.
    p.box(QStringLiteral("CmbBx_ya2"))->setText(QStringLiteral("Кустарниковый"));
    p.click(p.spe, SpeciesList::LayerColumn, 0);
    // The 1 shows that setting the default marks did not use up the count shared by the clicks.
    QCOMPARE(p.spe->cell(SpeciesList::LayerColumn, 0), QStringLiteral("1"));
    // One pixel further on, so that the pointer really moves. The marks must not be worked out a
    // second time, or layer 2 would lose its number now that it has been renamed.
    QTest::mouseMove(p.panel->PanelVv1Surface, bare + QPoint(1, 0));
    QCOMPARE(yar->cell(3, 2), layerMarks[1]);
}

void TestSpecies::cancelErasesMarksAndFrames()
{
    Panel p;
    p.click(p.spe, SpeciesList::LayerColumn, 3);
    p.click(p.spf, 0, 3);
    // The three clicks share the count, so the layer, the phase and the legend hold 1, 2 and 3.
    // This leaves a mark in each place that the cancel has to clear.
    p.click(p.legend->StrGr_FEN, 1, 2);
    Panel::click(p.panel->woodyLayers[0]->grid, 1, 2);
    // Makes sure there is a frame before the cancel; without it the empty lists checked below
    // would prove nothing.
    QVERIFY(!p.species->rowFrame()->lines().isEmpty());
    p.panel->Buttn_Otm->click();

    QCOMPARE(p.spe->cell(SpeciesList::LayerColumn, 3), QString());
    QCOMPARE(markPixel(p.species->Image_SpY, 3, 2, 12), QColor(Qt::white));
    QCOMPARE(markPixel(p.species->Image_SpF, 3, 5, 8), QColor(Qt::white));
    QCOMPARE(p.legend->phaseMarks->grab().toImage().pixelColor(5, 15 * 2 + 5), QColor(Qt::white));
    QVERIFY(p.species->rowFrame()->lines().isEmpty());
    QVERIFY(p.panel->woodyLayers[0]->rowFrame()->lines().isEmpty());
    QCOMPARE(p.species->taxonBoxRow(), 0);
}

// ---------------------------------------------------------------------------------------------
// End to end

void TestSpecies::enteredListIsSavedInItsColumns()
{
    Panel p;
    // Two species through the taxon box, Enter after each.
    p.click(p.spe, SpeciesList::SpeciesColumn, 0);
    Panel::type(QStringLiteral("Stipa pennata"));
    Panel::key(p.taxon, Qt::Key_Return);
    // Enter has moved the box to row 1 and left the input in it, so the second name is typed
    // without another click.
    Panel::type(QStringLiteral("Полынь"));
    Panel::key(p.taxon, Qt::Key_Return);
    // Covers and heights typed, Enter moving down the column.
    p.click(p.spe, SpeciesList::CoverColumn, 0);
    Panel::type(QStringLiteral("12,5"));
    // While text is being typed the focus may be in the cell's editor and not in the grid, so
    // Enter goes to whichever widget has it.
    Panel::key(QApplication::focusWidget(), Qt::Key_Return);
    Panel::type(QStringLiteral("t"));
    Panel::key(QApplication::focusWidget(), Qt::Key_Return);
    p.enter(p.spe, 3, 0, QStringLiteral("40"));
    // Layers and phases by clicks: row 0 in layer 2, row 1 in layer 1; phases 3 and 1.
    p.click(p.spe, SpeciesList::LayerColumn, 1);
    // The count runs on through the next clicks: row 1 took layer 1, row 0 takes layer 2, and the
    // phase of row 0 then becomes 3.
    p.click(p.spe, SpeciesList::LayerColumn, 0);
    p.click(p.spf, 0, 0);
    p.click(p.spf, 0, 1); // 4
    for (int i = 0; i < 2; ++i)
        p.click(p.spf, 0, 1); // empty, then 1
    p.click(p.legend->StrGr_YAR, 1, 1);
    Panel::type(QStringLiteral("30"));
    p.click(p.spe, 3, 1);
    QCOMPARE(p.totals(), QStringLiteral("Суммарное проективное покрытие ярусов: 1-0   2-12,5   3-0   4-0   5-0"));
    // Layer 1 holds only the solitary species, which adds nothing, so its sum is 0 and the
    // declared 30 exceeds it.
    QCOMPARE(p.totalsBackground(), QColor(Qt::red));
    QVERIFY(p.host.scripted.shown.isEmpty());
    p.panel->ButtonGotovoPriviazka->click();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.gbo"));
    QString error;
    // The table goes through a real file and is read back, so the check covers the saved text and
    // not only the cells in memory.
    QVERIFY2(writeTextLines(path, p.host.table.fileLines(), &error), qPrintable(error));
    QStringList lines;
    QVERIFY2(readTextLines(path, &lines, &error), qPrintable(error));
    const QStringList saved = splitCommaText(lines.at(p.host.current), record::ColumnCount + 1);
    using namespace record;
    // A species takes five neighbouring columns in the file: name, cover, height, layer and phase.
    const QStringList slot0 = saved.mid(speciesNameColumn(0), 5);
    const QStringList slot1 = saved.mid(speciesNameColumn(1), 5);
    QCOMPARE(slot0, (QStringList{"Stipa pennata", "12,5", "40", "2", "3"}));
    // The height of the second species was never entered, and an empty value is saved as a single
    // blank. The same holds below for the name of row 2, which was never filled.
    QCOMPARE(slot1, (QStringList{"Полынь", "Ед.", " ", "1", "1"}));
    QCOMPARE(saved.at(layerSummaryColumn(1, 1)), QStringLiteral("30"));
    QCOMPARE(saved.at(speciesNameColumn(2)), QStringLiteral(" "));
}

// Supplies `main` with a `QApplication`, which the widgets need. The `.moc` include after it is
// required because the `Q_OBJECT` class is declared in a source file and not in a header.
QTEST_MAIN(TestSpecies)
#include "tst_species.moc"
