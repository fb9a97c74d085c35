// The table of contents, the view refresh with its marks and photos, selection and deletion.

#include "browse/browsehost.h"
#include "browse/deletepanel.h"
#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "browse/photoimage.h"
#include "browse/photopanel.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "ui/imagecanvas.h"
#include "ui/photoloader.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QLabel>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QScrollBar>
#include <QtTest>

using namespace verdanta;

namespace {

// Stands in for the main window with plain public fields: a test sets the table, the current row
// and the file path directly, and reads back the status, the unsaved flag and the dialogs that the
// browser caused.
class FakeHost : public BrowseHost
{
public:
    DescriptionTable table;
    ScriptedDialogs shownDialogs;
    // Descriptions start at row 1; row 0 of the contents is the header.
    int current = 1;
    bool unsaved = false;
    QString status = QStringLiteral("greeting");
    // Empty means that no description file is open, and then photos are not looked for beside it.
    QString descriptionFile;

    DescriptionTable &descriptionTable() override { return table; }
    int currentDescription() const override { return current; }
    void setCurrentDescription(int row) override { current = row; }
    void setUnsaved() override { unsaved = true; }
    void setStatusText(const QString &text) override { status = text; }
    Dialogs &dialogs() override { return shownDialogs; }
    QString descriptionFilePath() const override { return descriptionFile; }
};

// A browser on a page of fixed size, ready without being shown. The member order matters: the
// browser is built from the host and the page, so both must be constructed before it, and they are
// destroyed after it.
struct Browsing
{
    FakeHost host;
    QWidget page;
    DescriptionBrowser browser{host, &page, &page};

    Browsing()
    {
        // The scroll range and panel sizes checked below depend on this page size. activate()
        // applies the layout at once, since a page that is not shown would not be laid out yet.
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(28, 26, 0, 0);
        layout->addWidget(browser.SplitterData);
        page.resize(1600, 950);
        layout->activate();
    }

    // Fills the cells that the contents, the status line and the delete question draw on. It
    // writes only to the table, so nothing appears in the widgets until show() refreshes them.
    void describe(int row, int office, const QString &author)
    {
        host.table.setCell(record::MarkerColumn, row, record::Marker);
        host.table.setCell(record::OfficeNumberColumn, row, QString::number(office));
        host.table.setCell(record::AuthorColumn, row, author);
    }

    // A refresh, and the turn of the event loop after it, before the person sees anything.
    void show(int row)
    {
        // The refresh takes its row from the host, so the current row has to be set first.
        host.current = row;
        browser.SpeedButtonOSWEGITClick();
        QCoreApplication::processEvents();
    }

    // The photos asked for by the last refresh have arrived or failed.
    bool photosSettled() const { return !browser.PanelfurFoto->isLoading() && PhotoLoader::instance().isIdle(); }
};

// Gives each record column a text of its own, such as "c51", so a view cell filled from a
// neighbouring column is noticed.
QString tag(int column)
{
    return QStringLiteral("c%1").arg(column);
}

// Every cell of the view that shows a record column, as (grid, column, row, record column).
struct Mapped
{
    const char *grid;
    int column;
    int row;
    int recordColumn;
};

// Spells out the expected layout on its own, with ranges that join up: columns 1 to 46 here, 60 to
// 87 in the small grids, 91 to 845 for species, 850 to 854 and 860 to 959 in one grid, and 960 to
// 1159 for the layer grids. A change of the record layout has to be repeated here.
QList<Mapped> viewMap()
{
    QList<Mapped> map;
    // Grid row r shows record column r + 1, so the author, record column 6, is in row 5.
    for (int r = 0; r <= 35; ++r)
        map.append({"StrGr_PRV", 1, r, r + 1});
    // The last ten rows use their first cell as well: rows 26 to 35 show record columns 37 to 46,
    // going on where the second cells end at 36.
    for (int r = 26; r <= 35; ++r)
        map.append({"StrGr_PRV", 0, r, r + 11});
    // Five rows of four cells, 60 to 79. With i = 2 and k = 3 the cell in column 3, row 3 shows
    // record column 60 + 8 + 3 = 71.
    for (int i = 0; i <= 4; ++i)
        for (int k = 0; k <= 3; ++k)
            map.append({"StrGr_YRV", k, i + 1, 60 + 4 * i + k});
    // Pairs that follow directly on 79: p = 1 gives 80 and 81, p = 4 gives 86 and 87.
    for (int p = 1; p <= 4; ++p) {
        map.append({"StrGr_FEV", 0, p, 78 + 2 * p});
        map.append({"StrGr_FEV", 1, p, 79 + 2 * p});
    }
    // Each species takes five record columns, four in one grid and the fifth in another. Slot 0
    // has 91 to 94 and 95; slot 150, the last, has 841 to 844 and 845.
    for (int s = 0; s <= 150; ++s) {
        for (int j = 1; j <= 4; ++j)
            map.append({"StrGr_TKA", j, s, 90 + 5 * s + j});
        map.append({"StrGr_TKV", 0, s, 95 + 5 * s});
    }
    for (int c = 0; c <= 4; ++c)
        map.append({"StrGr_BOD", c, 2, 850 + c});
    // Ten rows of ten cells, starting at grid row 4 and column 1. The last one, h = 9 and k = 9,
    // is record column 959.
    for (int h = 0; h <= 9; ++h)
        for (int k = 0; k <= 9; ++k)
            map.append({"StrGr_BOD", k + 1, 4 + h, 860 + 10 * h + k});
    // Each base is the previous one plus eight cells for each row: 960 + 5 * 8 = 1000, and so on.
    // The last grid has ten rows and ends at 1080 + 8 * 9 + 7 = 1159.
    const struct { const char *grid; int base; int rows; } layers[] = {
        {"StrGr_YP1", 960, 5}, {"StrGr_YP2", 1000, 5}, {"StrGr_YP3", 1040, 5}, {"StrGr_YPK", 1080, 10}};
    for (const auto &l : layers)
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c <= 7; ++c)
                map.append({l.grid, c, r + 1, l.base + 8 * r + c});
    // The contents list one description in each row, so these entries hold only for description 7,
    // the one the test shows.
    for (int c = 0; c <= 4; ++c)
        map.append({"StrGr_TOC", c, 7, 3 + c});
    return map;
}

// A strip gives each species slot 15 pixels of height; x and y are counted inside the slot. Slot 2
// with y = 4 is read at image row 34.
QColor pixel(const ImageCanvas *strip, int slot, int x, int y)
{
    return strip->image().pixelColor(x, 15 * slot + y);
}

// The slot's own band below the few pixels that the mark of the slot above may reach into.
bool bandIsWhite(const ImageCanvas *strip, int slot)
{
    // Skipping three pixels tolerates the overlap from the slot above. The limit by the image
    // height keeps the last slot, which starts at 2250, from being read below the strip's end.
    for (int y = 15 * slot + 3; y < qMin(15 * slot + 15, strip->image().height()); ++y)
        for (int x = 0; x < strip->image().width(); ++x)
            if (strip->image().pixelColor(x, y) != QColor(Qt::white))
                return false;
    return true;
}

// Writes a plain one-colour picture and returns its path. The format is passed separately, so the
// bytes do not depend on the extension in the name.
QString writeImage(const QTemporaryDir &dir, const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 40));
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

} // namespace

// Most tests fill the host's table, refresh through Browsing::show() and compare what the widgets
// hold with the record. Each has its own page and table, but the photo loader is one instance for
// the whole program, so photo tests wait until it is idle and count decodes as a difference.
class TestBrowse : public QObject
{
    Q_OBJECT
private slots:
    // Fixes the default locale, so text formatted through it does not depend on the settings of
    // the computer that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void tableOfContentsShape();
    void viewRefreshShowsEveryCellOfTheRow();
    void marksOnlyForLayersOneToFiveAndPhasesOneToFour();
    void selectingARowShowsIt();
    void clickingARowSelectsIt();
    void noteIsShownNotEdited();
    void contentsColumnsStayInBounds();
    void deleteRowThreeOfFive();
    void deletingAnEmptyRowStillReports();
    void keepHidesTheConfirmation();
    void trackBarScrollsTheSpeciesPanel();
    void wheelOverTheSpeciesListMovesTheTrackBar_data();
    void wheelOverTheSpeciesListMovesTheTrackBar();
    void lowSpeciesWindowStillReachesTheLastSpecies();
    void numbersDatesAndCaptionsShowWhole();
    void photosStopAtTheFirstFailure_data();
    void photosStopAtTheFirstFailure();
    void largePhotoIsDecodedAtTheShownSize();
    void photoPathsFromAnotherComputerAreFoundBesideTheFile();
    void enlargeAndRestorePhotoOne();
    void enlargedPanelWithoutPhotoShowsTheHint();
    void refreshesInARowDecodeOnlyTheLastPhotos();
};

void TestBrowse::tableOfContentsShape()
{
    Browsing b;
    StringGrid *toc = b.browser.StrGr_TOC;
    // Row 0 is the header, which leaves rows 1 to 1001 for descriptions.
    QCOMPARE(toc->table()->rowCount(), 1002);
    QCOMPARE(toc->table()->columnCount(), 5);
    QCOMPARE(toc->fixedRows(), 1);
    QCOMPARE(toc->selectionBehavior(), QAbstractItemView::SelectRows);
    const int widths[] = {40, 41, 210, 160, 127};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(toc->columnWidth(c), widths[c]);
    b.describe(1, 4, QStringLiteral("Автор"));
    b.show(1);
    // A model index takes row before column, the reverse of StringGrid::cell(): this is the
    // author's column in row 1.
    QCOMPARE(toc->model()->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

void TestBrowse::viewRefreshShowsEveryCellOfTheRow()
{
    Browsing b;
    for (int c = 0; c <= 1159; ++c) // 1159: the shrub cell one past the record, kept in memory
        b.host.table.setCell(c, 7, tag(c));
    b.show(7);

    const QList<Mapped> map = viewMap();
    for (const Mapped &m : map) {
        // The lookup goes by object name, so renaming a grid's object breaks this test even if the
        // view is still right.
        auto *grid = b.page.findChild<StringGrid *>(QLatin1String(m.grid));
        QVERIFY2(grid, m.grid);
        QVERIFY2(grid->cell(m.column, m.row) == tag(m.recordColumn),
                 qPrintable(QStringLiteral("%1 (%2, %3): %4").arg(m.grid).arg(m.column).arg(m.row).arg(grid->cell(m.column, m.row))));
    }
    // These cells are also compared with written-out column numbers, so a slip in the formulas of
    // viewMap() cannot hide one in the view. For species slot 150 the name is in column 90 + 5 *
    // 150 + 1 = 841.
    QCOMPARE(b.browser.view->StrGr_YPK->cell(7, 10), tag(1159));
    QCOMPARE(b.browser.view->StrGr_TKA->cell(1, 150), tag(841));
    // The note, record column 51, is shown in a text field and not in a grid, so the map does not
    // cover it.
    QCOMPARE(b.browser.view->MemoV_PRM->toPlainText(), tag(51));
    QCOMPARE(b.browser.view->StrGr_TKA->cell(0, 0), QString()); // the numbers are the window's

    // An empty row overwrites every cell.
    b.show(8);
    // The contents are left out: refreshing description 8 writes their row 8, while the map points
    // at row 7.
    for (const Mapped &m : map) {
        auto *grid = b.page.findChild<StringGrid *>(QLatin1String(m.grid));
        if (QLatin1String(m.grid) != QLatin1String("StrGr_TOC"))
            QVERIFY2(grid->cell(m.column, m.row).isEmpty(), m.grid);
    }
    QCOMPARE(b.browser.view->MemoV_PRM->toPlainText(), QString());
    // The contents keep row 7 as it was last refreshed.
    QCOMPARE(b.browser.StrGr_TOC->cell(1, 7), tag(4));
}

void TestBrowse::marksOnlyForLayersOneToFiveAndPhasesOneToFour()
{
    Browsing b;
    // The index is the species slot, so slot 0 gets layer "1" and phase "1". The values after the
    // valid ones are near misses: the next number, nothing, zero, a letter, a blank, and "1 " with
    // a trailing blank. None of them may draw a mark.
    const QStringList layers = {"1", "2", "3", "4", "5", "6", "", "x", " ", "0"};
    const QStringList phases = {"1", "2", "3", "4", "5", "", "0", "1 ", " ", "x"};
    for (int s = 0; s < layers.size(); ++s) {
        b.host.table.setCell(record::speciesLayerColumn(s), 2, layers[s]);
        b.host.table.setCell(record::speciesPhaseColumn(s), 2, phases[s]);
    }
    // The highest slot is used to show that the strip is tall enough for it: its band starts at
    // pixel row 150 * 15 = 2250.
    b.host.table.setCell(record::speciesLayerColumn(150), 2, QStringLiteral("3"));
    b.show(2);

    const ImageCanvas *layer = b.browser.view->Image_SpW;
    const ImageCanvas *phase = b.browser.view->Image_SpV;
    // A point of each layer mark's fill that no line crosses, with the mark's colour.
    QCOMPARE(pixel(layer, 0, 1, 10), QColor(0, 255, 0));   // lime
    QCOMPARE(pixel(layer, 1, 1, 10), QColor(255, 255, 0)); // yellow
    QCOMPARE(pixel(layer, 2, 11, 4), QColor(255, 0, 0));   // red
    QCOMPARE(pixel(layer, 2, 5, 8), QColor(255, 0, 0));    // the red ellipse
    QCOMPARE(pixel(layer, 3, 1, 10), QColor(0, 0, 255));   // blue
    QCOMPARE(pixel(layer, 4, 1, 10), QColor(128, 0, 128)); // purple
    // The figures: black lines on 1 and 2, yellow on 4, lime on 5.
    QCOMPARE(pixel(layer, 0, 5, 11), QColor(Qt::black));
    QCOMPARE(pixel(layer, 1, 5, 11), QColor(Qt::black));
    QCOMPARE(pixel(layer, 3, 0, 3), QColor(255, 255, 0));
    QCOMPARE(pixel(layer, 4, 5, 11), QColor(0, 255, 0));
    // Phase marks: a green sprout, a red flower, red berries, an olive seed.
    QCOMPARE(pixel(phase, 0, 5, 8), QColor(0, 128, 0));
    QCOMPARE(pixel(phase, 1, 6, 12), QColor(255, 0, 0));
    QCOMPARE(pixel(phase, 2, 3, 13), QColor(255, 0, 0));
    QCOMPARE(pixel(phase, 3, 7, 12), QColor(128, 128, 0));
    // Layers 1 to 5 fill slots 0 to 4, so the unmarked ones begin at 5. Phases end at 4, so the
    // phase loop begins one slot earlier.
    for (int s = 5; s < layers.size(); ++s)
        QVERIFY2(bandIsWhite(layer, s), qPrintable(QStringLiteral("layer text \"%1\"").arg(layers[s])));
    for (int s = 4; s < phases.size(); ++s)
        QVERIFY2(bandIsWhite(phase, s), qPrintable(QStringLiteral("phase text \"%1\"").arg(phases[s])));
    // Slot 150 lies beyond the list's rows but has its place on the strip.
    QCOMPARE(pixel(layer, 150, 11, 4), QColor(255, 0, 0));

    // The next description without marks leaves both strips white.
    b.show(3);
    // All 151 slots are checked, not just those marked before, so a refresh has to clear each
    // strip to its end.
    for (int s = 0; s <= 150; ++s) {
        QVERIFY(bandIsWhite(layer, s));
        QVERIFY(bandIsWhite(phase, s));
    }
}

void TestBrowse::selectingARowShowsIt()
{
    Browsing b;
    b.describe(4, 12, QStringLiteral("Иванова"));
    b.show(4); // the contents list row 4
    // The table changes after the contents were listed, so they still say "Иванова" until the next
    // refresh. That difference shows which of the two the status line is taken from.
    b.host.table.setCell(record::AuthorColumn, 4, QStringLiteral("Петрова"));

    b.host.current = 1;
    // The status is put together from the listed row, office number, blank and author, and only
    // then does the refresh bring the new author into the contents and the view.
    b.browser.StrGr_TOCSelectCell(2, 4);
    // The status shows the contents as they were before the refresh.
    QCOMPARE(b.host.status, QStringLiteral("12 Иванова"));
    QCOMPARE(b.host.current, 4);
    QCOMPARE(b.browser.StrGr_TOC->cell(3, 4), QStringLiteral("Петрова"));
    QCOMPARE(b.browser.view->StrGr_PRV->cell(1, 5), QStringLiteral("Петрова"));

    // An empty row becomes the current description: empty view, a single blank in the status.
    b.browser.StrGr_TOCSelectCell(0, 900);
    // Both parts are empty and only the blank between them remains.
    QCOMPARE(b.host.status, QStringLiteral(" "));
    QCOMPARE(b.host.current, 900);
    QCOMPARE(b.browser.view->StrGr_PRV->cell(1, 5), QString());
}

void TestBrowse::noteIsShownNotEdited()
{
    Browsing b;
    b.page.show();
    // Key events and focus need an active window; without this wait the focus check below could
    // fail.
    QVERIFY(QTest::qWaitForWindowActive(&b.page));
    b.describe(2, 7, QStringLiteral("Иванова"));
    const QString note = QStringLiteral("Прим.: кротовины, выпас");
    b.host.table.setCell(record::NoteColumn, 2, note);
    b.show(2);
    QPlainTextEdit *memo = b.browser.view->MemoV_PRM;
    QCOMPARE(memo->toPlainText(), note);

    // The person clicks into it and types, pastes, deletes: the view shows the description still.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(memo->hasFocus());
    // The clipboard gets a text other than the note, so the paste would change the field if it
    // were editable, and the later copy has to replace something.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    QTest::keyClicks(memo, QStringLiteral("abc"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(memo->toPlainText(), note);

    // ... and copies it.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    // The clipboard held "вставка" before, so finding the note there proves that selecting and
    // copying still work in the read-only field.
    QCOMPARE(QGuiApplication::clipboard()->text(), note);
    QVERIFY(memo->toolTip().contains(QStringLiteral("\"Редактировать\"")));
}

void TestBrowse::clickingARowSelectsIt()
{
    Browsing b;
    b.page.show();
    b.describe(2, 5, QStringLiteral("Сидоров"));
    b.show(2);
    b.host.current = 1;
    StringGrid *toc = b.browser.StrGr_TOC;
    // visualRect() is in viewport coordinates, so the click goes to the viewport. The index is row
    // 2, column 1.
    QTest::mouseClick(toc->viewport(), Qt::LeftButton, {}, toc->visualRect(toc->model()->index(2, 1)).center());
    QCOMPARE(b.host.current, 2);
    QCOMPARE(b.host.status, QStringLiteral("5 Сидоров"));

    // The header row is no selection.
    b.host.status.clear();
    // The status was cleared first, so even rewriting the same text for row 2 would be noticed.
    QTest::mouseClick(toc->viewport(), Qt::LeftButton, {}, toc->visualRect(toc->model()->index(0, 1)).center());
    QCOMPARE(b.host.current, 2);
    QCOMPARE(b.host.status, QString());
}

void TestBrowse::contentsColumnsStayInBounds()
{
    Browsing b;
    for (int r = 1; r <= 5; ++r)
        b.describe(r, r, QStringLiteral("Автор"));
    const QString longNumber = QStringLiteral("ПОЛЕВОЙ-НОМЕР-С-ОЧЕНЬ-ДЛИННЫМ-ПОЯСНЕНИЕМ-ИЗ-ПОЛЕВОГО-БЛАНКА-2024");
    b.host.table.setCell(record::FieldNumberColumn, 2, longNumber);
    b.show(2);
    StringGrid *toc = b.browser.StrGr_TOC;
    // The long number does not push the other columns off the screen: the column stops growing,
    // and the whole text is the cell's tool tip.
    QCOMPARE(toc->columnWidth(0), DescriptionBrowser::TocColumnMaximum);
    QCOMPARE(toc->cell(0, 2), longNumber);

    // A click in it never throws the view sideways (the grid's own behaviour, in tst_stringgrid).
    QVERIFY(!toc->clickScrollsSideways());
}

void TestBrowse::deleteRowThreeOfFive()
{
    Browsing b;
    for (int r = 1; r <= 5; ++r) {
        b.describe(r, r, QStringLiteral("Автор %1").arg(r));
        // A refresh updates only the current row of the contents, so each description has to be
        // shown once before all five are listed.
        b.show(r);
    }
    b.show(3);
    // The place is set before the button is pressed, because the panel is expected there as soon
    // as it opens.
    b.browser.setConfirmationPlace(QPoint(10, 50));
    b.browser.SpeedButtonUdalitOpisanieClick();
    QCOMPARE(b.host.shownDialogs.beeps, 1);
    DeletePanel *panel = b.browser.PanelUdalitOpisanie;
    QVERIFY(panel->isVisibleTo(&b.page));
    QCOMPARE(panel->geometry().topLeft(), QPoint(10, 50));
    QCOMPARE(panel->width(), 320);
    // The height is only bounded from below, since the panel may grow to fit its wrapped texts.
    QVERIFY(panel->height() >= 55);
    // The question names the description, and every text shows whole.
    QCOMPARE(panel->LabelDescription->text(), QStringLiteral("Описание в строке 3, № камеральный 3."));
    b.page.show();
    // heightForWidth() gives the height the wrapped text needs at the label's present width; a
    // label lower than that would cut the text off.
    for (QLabel *label : {panel->LabelQuestion, panel->LabelDescription})
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
    // A key that moves the selection meanwhile changes the description the question names.
    b.browser.StrGr_TOCSelectCell(0, 2);
    QCOMPARE(panel->LabelDescription->text(), QStringLiteral("Описание в строке 2, № камеральный 2."));
    b.browser.StrGr_TOCSelectCell(0, 3);
    QCOMPARE(panel->LabelDescription->text(), QStringLiteral("Описание в строке 3, № камеральный 3."));

    b.browser.ButtonUdaliatClick();
    // The row is emptied in the table and in the contents at once, with no refresh in between.
    QVERIFY(b.host.table.isRowEmpty(3));
    QVERIFY(b.browser.StrGr_TOC->table()->isRowEmpty(3));
    // The other descriptions keep their row numbers: deleting leaves a gap and does not move rows
    // 4 and 5 up.
    for (int r : {1, 2, 4, 5}) {
        QVERIFY(b.host.table.isDescription(r));
        QCOMPARE(b.browser.StrGr_TOC->cell(3, r), QStringLiteral("Автор %1").arg(r));
    }
    QCOMPARE(b.host.status, QStringLiteral("Геоботаническое описание удалено! "));
    QVERIFY(b.host.unsaved);
    QCOMPARE(b.host.current, 3);
    QVERIFY(!b.browser.PanelUdalitOpisanie->isVisibleTo(&b.page));
    // The view keeps showing the deleted description until the next refresh.
    QCOMPARE(b.browser.view->StrGr_PRV->cell(1, 5), QStringLiteral("Автор 3"));
    // Four descriptions remain, but the last one is still in row 5. The count therefore cannot
    // serve as the number of the last row.
    QCOMPARE(b.host.table.countDescriptions(), 4);
    QCOMPARE(b.host.table.lastDescriptionRow(), 5);
}

void TestBrowse::deletingAnEmptyRowStillReports()
{
    Browsing b;
    b.host.current = 10;
    b.browser.SpeedButtonUdalitOpisanieClick();
    // For a row without a description the panel still opens, but its text says so instead of
    // giving an office number.
    QCOMPARE(b.browser.PanelUdalitOpisanie->LabelDescription->text(),
             QStringLiteral("Строка 10 таблицы не содержит описания."));
    // Confirming is not refused on an empty row: the status and the unsaved flag are set as for a
    // real deletion.
    b.browser.ButtonUdaliatClick();
    QCOMPARE(b.host.status, QStringLiteral("Геоботаническое описание удалено! "));
    QVERIFY(b.host.unsaved);
}

void TestBrowse::keepHidesTheConfirmation()
{
    Browsing b;
    b.browser.SpeedButtonUdalitOpisanieClick();
    QVERIFY(b.browser.PanelUdalitOpisanie->isVisibleTo(&b.page));
    // The click goes to the button itself and so tests its connection. isVisibleTo() is used
    // around it because the page is not shown.
    QTest::mouseClick(b.browser.PanelUdalitOpisanie->ButtonNeUdaliat, Qt::LeftButton);
    QVERIFY(!b.browser.PanelUdalitOpisanie->isVisibleTo(&b.page));
    QVERIFY(!b.host.unsaved);
    QCOMPARE(b.browser.PanelUdalitOpisanie->ButtonUdaliat->text(), QStringLiteral("Да, удалить описание"));
    QCOMPARE(b.browser.PanelUdalitOpisanie->ButtonNeUdaliat->text(), QStringLiteral("Отмена"));
}

void TestBrowse::trackBarScrollsTheSpeciesPanel()
{
    Browsing b;
    QSlider *bar = b.browser.view->TrackBar3;
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 1670);
    QCOMPARE(b.browser.view->Panel34->height(), 2264);
    // The species panel is taller than its window and starts at y = 14. Each step of the track bar
    // moves it up one pixel, so the value 500 gives 14 - 500 = -486.
    QCOMPARE(b.browser.view->Panel34->y(), 14);
    bar->setValue(500);
    QCOMPARE(b.browser.view->Panel34->y(), -486);
    bar->setValue(1670);
    QCOMPARE(b.browser.view->Panel34->y(), 14 - 1670);
}

void TestBrowse::wheelOverTheSpeciesListMovesTheTrackBar_data()
{
    // The delta is in the units of a wheel event, 120 for one notch, positive when turning up. So
    // -240 from 0 gives 90 and 120 from 500 gives 455. At the ends the value is held in range: 10
    // - 45 becomes 0, and 1660 + 45 becomes 1670.
    QTest::addColumn<QString>("over");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    // One notch: three rows of 15 pixels.
    QTest::newRow("down over the names") << "StrGr_TKA" << 0 << -120 << 45;
    QTest::newRow("up over the phases") << "StrGr_TKV" << 500 << 120 << 455;
    QTest::newRow("over a mark strip") << "Image_SpW" << 0 << -240 << 90;
    QTest::newRow("not above the top") << "StrGr_TKA" << 10 << 120 << 0;
    QTest::newRow("not below the bottom") << "Image_SpV" << 1660 << -120 << 1670;
}

void TestBrowse::wheelOverTheSpeciesListMovesTheTrackBar()
{
    QFETCH(QString, over);
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, expected);
    // The number of lines for one notch is a setting of the desktop. Fixing it at 3 makes the
    // expected 3 * 15 = 45 pixels hold everywhere.
    QApplication::setWheelScrollLines(3);
    Browsing b;
    b.page.show();
    DescriptionView *v = b.browser.view;
    v->TrackBar3->setValue(start);
    QWidget *target = b.page.findChild<QWidget *>(over);
    QVERIFY(target);
    // In a scroll area the wheel events arrive at the viewport, so for a grid that is the target;
    // the mark strips get them directly.
    if (auto *grid = qobject_cast<StringGrid *>(target))
        target = grid->viewport();
    const QPointF at(5, 20);
    // The pixel delta is left empty and only the angle delta is set, as a plain mouse wheel
    // reports it.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QCOMPARE(v->TrackBar3->value(), expected);
    QCOMPARE(v->Panel34->y(), 14 - expected);
}

void TestBrowse::lowSpeciesWindowStillReachesTheLastSpecies()
{
    Browsing b;
    DescriptionView *v = b.browser.view;
    b.page.show();
    // The window follows the page's height; a low one scrolls further, so that row 150 comes
    // into sight.
    b.page.resize(1400, 450);
    // The layout follows the resize through the event loop, so the test waits until the window is
    // lower before it reads the new maximum.
    QTRY_VERIFY(v->PanelSpeciesWindow->height() < 617);
    v->TrackBar3->setValue(v->TrackBar3->maximum());
    // The panel's y is negative after scrolling. Adding 150 rows of 15 pixels gives the lower edge
    // of the 150th row inside the window.
    const int lastRowBottom = v->Panel34->y() + 150 * 15;
    QVERIFY(lastRowBottom <= v->PanelSpeciesWindow->height());
    // Together with the line above: the last row is fully visible, and less than one row of empty
    // space is left below it.
    QVERIFY(lastRowBottom > v->PanelSpeciesWindow->height() - 15);
    b.page.resize(1600, 950);
    // Back at the first size the range must shrink to its old value, or the list could be scrolled
    // past its end.
    QTRY_COMPARE(v->TrackBar3->maximum(), 1670);
}

void TestBrowse::numbersDatesAndCaptionsShowWhole()
{
    Browsing b;
    StringGrid *toc = b.browser.StrGr_TOC;
    // The header lines use the record's column numbers, so entries 3 to 7 become the contents'
    // columns 0 to 4 and the first three stay empty.
    QStringList lines(8);
    lines[3] = QStringLiteral("№ полевой");
    lines[4] = QStringLiteral("№ камеральный");
    lines[5] = QStringLiteral("Ключевые слова");
    lines[6] = QStringLiteral("Автор");
    lines[7] = QStringLiteral("Дата");
    b.browser.writeTableOfContentsHeader(lines);
    b.describe(2, 1234567, QStringLiteral("Иванова А. Б., Петров В. Г., Сидоров Д. Е., Кузнецова Ж. З."));
    b.host.table.setCell(record::FieldNumberColumn, 2, QStringLiteral("2024-117"));
    b.host.table.setCell(record::KeywordsColumn, 2, QString(300, u'к'));
    b.host.table.setCell(record::DateColumn, 2, QStringLiteral("15 Июнь        2013"));
    b.show(2);
    // Field number, office number and date have to fit whole, in the header row as well as in the
    // description's row.
    for (int c : {0, 1, 4})
        for (int r : {0, 2})
            QVERIFY2(toc->widthToShow(toc->cell(c, r)) <= toc->columnWidth(c), qPrintable(toc->cell(c, r)));
    // Free text keeps its width and shows the rest in a tool tip.
    QCOMPARE(toc->columnWidth(2), 210);
    QCOMPARE(toc->columnWidth(3), 160);

    // The number column of the species view holds "150" whole.
    StringGrid *species = b.browser.view->StrGr_TKA;
    // Grid rows count from 0, so species 150 is in row 149. The number is written here by hand
    // because the view leaves that column to the window.
    species->setCell(0, 149, QStringLiteral("150"));
    QVERIFY(species->widthToShow(QStringLiteral("150")) <= species->columnWidth(0));
}

void TestBrowse::photosStopAtTheFirstFailure_data()
{
    // shown is how many photos are expected from the front: loading stops at the first path that
    // gives no picture, even if later ones are good.
    QTest::addColumn<QStringList>("paths"); // file names in the photo folder, or the prompt
    QTest::addColumn<int>("shown");

    const QString prompt = record::NoPhotoPrompt;
    QTest::newRow("all four") << QStringList{"a.jpg", "b.bmp", "c.jpeg", "d.ico"} << 4;
    QTest::newRow("prompt first hides the rest") << QStringList{prompt, "a.jpg", "a.jpg", "a.jpg"} << 0;
    QTest::newRow("two chosen, two prompts") << QStringList{"a.jpg", "b.bmp", prompt, prompt} << 2;
    QTest::newRow("missing file in the middle") << QStringList{"a.jpg", "missing.jpg", "a.jpg", "a.jpg"} << 1;
    // The file is a proper PNG, so it is the extension that rules it out and, being first, leaves
    // all four places empty.
    QTest::newRow("no photo format by extension") << QStringList{"e.png", "a.jpg", "a.jpg", "a.jpg"} << 0;
    // Here the extension is accepted but the contents cannot be decoded, which ends the loading
    // just like a missing file.
    QTest::newRow("a JPEG name on other bytes") << QStringList{"a.jpg", "fake.jpg", "a.jpg", "a.jpg"} << 1;
}

void TestBrowse::photosStopAtTheFirstFailure()
{
    QFETCH(QStringList, paths);
    QFETCH(int, shown);

    QTemporaryDir dir;
    writeImage(dir, "a.jpg", QSize(200, 100), "JPEG");
    writeImage(dir, "b.bmp", QSize(60, 60), "BMP");
    writeImage(dir, "c.jpeg", QSize(100, 200), "JPEG");
    writeImage(dir, "d.ico", QSize(32, 32), "ICO");
    writeImage(dir, "e.png", QSize(32, 32), "PNG");
    QFile fake(dir.filePath("fake.jpg"));
    fake.open(QIODevice::WriteOnly);
    fake.write("not a picture");
    fake.close();

    Browsing b;
    // The previous description's photos never stay.
    b.host.table.setCell(record::photoColumn(1), 1, dir.filePath("a.jpg"));
    b.host.table.setCell(record::photoColumn(2), 1, dir.filePath("a.jpg"));
    b.host.table.setCell(record::photoColumn(3), 1, dir.filePath("a.jpg"));
    b.host.table.setCell(record::photoColumn(4), 1, dir.filePath("a.jpg"));
    // Description 1 fills all four places first, so an empty place after the next refresh shows
    // that the old photo was taken away and not that there had been none.
    b.show(1);
    QTRY_VERIFY(b.photosSettled());
    QVERIFY(b.browser.PanelfurFoto->ImageFoto4->hasPicture());

    for (int n = 1; n <= 4; ++n) {
        const QString p = paths[n - 1];
        // The prompt is the cell's text for a photo not chosen, so it is stored as it is; the
        // other names become full paths.
        b.host.table.setCell(record::photoColumn(n), 2, p == record::NoPhotoPrompt ? p : dir.filePath(p));
    }
    b.show(2);
    QTRY_VERIFY(b.photosSettled());
    for (int n = 1; n <= 4; ++n) {
        const PhotoImage *photo = b.browser.PanelfurFoto->photo(n);
        // With shown = 2, photos 1 and 2 must have a picture and 3 and 4 none. The pixmap is
        // checked as well, so the state and what is displayed cannot disagree.
        QCOMPARE(photo->hasPicture(), n <= shown);
        QCOMPARE(!photo->pixmap().isNull(), n <= shown);
    }
    QCOMPARE(b.browser.PanelfurFoto->ImageFoto1->toolTip(), QStringLiteral("Кликните для просмотра"));
}

void TestBrowse::largePhotoIsDecodedAtTheShownSize()
{
    QTemporaryDir dir;
    const QString big = writeImage(dir, "camera.jpg", QSize(4000, 3000), "JPEG");
    Browsing b;
    b.host.table.setCell(record::photoColumn(1), 1, big);
    b.show(1);
    QTRY_VERIFY(b.photosSettled());
    const QPixmap shown = b.browser.PanelfurFoto->ImageFoto1->pixmap();
    QVERIFY(!shown.isNull());
    // Photo 1 measures 121 by 89 pixels, and the 4000 by 3000 picture must not be kept larger than
    // that.
    QVERIFY(shown.width() <= 121 && shown.height() <= 89);
    // Fitted with its proportions kept: as high as the photo, 4:3 wide.
    QCOMPARE(shown.height(), 89);
    // 89 * 4 / 3 is about 118.7; the tolerance of one pixel allows for rounding either way.
    QVERIFY(qAbs(shown.width() - 119) <= 1);
}

void TestBrowse::photoPathsFromAnotherComputerAreFoundBesideTheFile()
{
    QTemporaryDir dir;
    writeImage(dir, "IMG_0001.jpg", QSize(200, 100), "JPEG");
    writeImage(dir, "IMG_0002.jpg", QSize(200, 100), "JPEG");
    Browsing b;
    // Only the folder of this path matters here; the file itself does not exist.
    b.host.descriptionFile = dir.filePath(QStringLiteral("field.gbo"));
    // The stored folders do not exist on this computer, so only the file name can be matched. It
    // has to be cut off after a backslash here and after a slash in the next path, whatever system
    // the test runs on.
    b.host.table.setCell(record::photoColumn(1), 1, QStringLiteral("C:\\Фото\\IMG_0001.jpg"));
    b.host.table.setCell(record::photoColumn(2), 1, QStringLiteral("/home/botanist/Фото/IMG_0002.jpg"));
    // Not beside the file either: the loading ends there.
    b.host.table.setCell(record::photoColumn(3), 1, QStringLiteral("C:\\Фото\\IMG_0003.jpg"));
    // This file does lie in the folder, yet it must not appear, because photo 3 failed before it.
    b.host.table.setCell(record::photoColumn(4), 1, QStringLiteral("C:\\Фото\\IMG_0001.jpg"));
    b.show(1);
    QTRY_VERIFY(b.photosSettled());
    PhotoPanel *panel = b.browser.PanelfurFoto;
    QCOMPARE(panel->ImageFoto1->picturePath(), dir.filePath(QStringLiteral("IMG_0001.jpg")));
    QCOMPARE(panel->ImageFoto2->picturePath(), dir.filePath(QStringLiteral("IMG_0002.jpg")));
    QVERIFY(!panel->ImageFoto3->hasPicture());
    QVERIFY(!panel->ImageFoto4->hasPicture());
    // The record keeps the path as it was written.
    QCOMPARE(b.host.table.cell(record::photoColumn(1), 1), QStringLiteral("C:\\Фото\\IMG_0001.jpg"));

    // Without an open description file nothing is looked for.
    b.host.descriptionFile.clear();
    b.show(1);
    // Checked without waiting: the refresh itself has to remove the photo that was there before.
    QVERIFY(!panel->ImageFoto1->hasPicture());
}

void TestBrowse::enlargeAndRestorePhotoOne()
{
    QTemporaryDir dir;
    const QString photo = writeImage(dir, "p.jpg", QSize(800, 600), "JPEG");
    Browsing b;
    b.page.show();
    for (int r : {1, 2}) {
        b.host.table.setCell(record::photoColumn(1), r, photo);
        b.describe(r, r, QStringLiteral("А"));
    }
    b.show(1);
    PhotoPanel *panel = b.browser.PanelfurFoto;
    QTRY_VERIFY(b.photosSettled());
    // Kept to compare with after the restore, which must bring back both place and size.
    const QRect normal = panel->geometry();
    QCOMPARE(normal.size(), QSize(257, 185));

    // The enlarged photo is decoded at the enlarged size.
    QTest::mouseDClick(panel->ImageFoto1, Qt::LeftButton);
    QVERIFY(panel->isEnlarged());
    QCOMPARE(panel->x(), 50);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::black));
    // Enlarged, photo 1 fills the whole panel, and the panel's size decides at what size it is
    // decoded.
    QCOMPARE(panel->ImageFoto1->geometry(), panel->rect());
    QTRY_VERIFY(b.photosSettled());
    // The expected size is worked out from the original 800 by 600, so a small picture merely
    // stretched to the panel would not be told apart by size alone, but one left at its small size
    // would.
    QCOMPARE(panel->ImageFoto1->pixmap().size(), QSize(800, 600).scaled(panel->rect().size(), Qt::KeepAspectRatio));

    // Selecting another description keeps the enlarged panel.
    b.browser.StrGr_TOCSelectCell(0, 2);
    QVERIFY(panel->isEnlarged());
    QTRY_VERIFY(b.photosSettled());
    // Wider than the small place of 121 pixels, so the next description's photo was also loaded at
    // the enlarged size.
    QVERIFY(panel->ImageFoto1->pixmap().width() > 121);

    QTest::mouseClick(panel->ImageFoto1, Qt::LeftButton);
    QVERIFY(!panel->isEnlarged());
    QCOMPARE(panel->geometry(), normal);
    QCOMPARE(panel->palette().color(QPalette::Window), StringTableModel::moneyGreen());
    QCOMPARE(panel->ImageFoto1->geometry(), QRect(0, 0, 121, 89));
    QTRY_VERIFY(b.photosSettled());
    // After the restore the photo is loaded again for the small place, hence the wait before this
    // check.
    QVERIFY(panel->ImageFoto1->pixmap().width() <= 121);
}

void TestBrowse::enlargedPanelWithoutPhotoShowsTheHint()
{
    QTemporaryDir dir;
    const QString photo = writeImage(dir, "p.jpg", QSize(800, 600), "JPEG");
    Browsing b;
    b.page.show();
    b.host.table.setCell(record::photoColumn(1), 1, photo);
    b.show(1);
    QTRY_VERIFY(b.photosSettled());
    PhotoPanel *panel = b.browser.PanelfurFoto;
    QTest::mouseDClick(panel->ImageFoto1, Qt::LeftButton);
    QVERIFY(panel->isEnlarged());
    QTRY_VERIFY(b.photosSettled());
    // The hint is for an enlarged panel without a picture only, so it stays hidden while the photo
    // is there.
    QVERIFY(!panel->LabelRestoreHint->isVisible());

    // The next description has no photo: the black panel says how to get back.
    b.browser.StrGr_TOCSelectCell(0, 2);
    QVERIFY(panel->isEnlarged());
    QVERIFY(panel->LabelRestoreHint->isVisible());
    QCOMPARE(panel->LabelRestoreHint->geometry(), panel->rect());
    QVERIFY(panel->LabelRestoreHint->text().contains(QStringLiteral("Щёлкните")));
    // A click on it reaches photo 1 below, which restores the panel.
    QWidget *under = panel->childAt(panel->rect().center());
    QCOMPARE(under, panel->ImageFoto1);
    QTest::mouseClick(under, Qt::LeftButton);
    QVERIFY(!panel->isEnlarged());
    QVERIFY(!panel->LabelRestoreHint->isVisible());

    // With a photo again, enlarged, no hint.
    QTest::mouseDClick(panel->ImageFoto1, Qt::LeftButton);
    // Row 1 still has its photo, so selecting it in the enlarged state must take the hint away
    // again.
    b.browser.StrGr_TOCSelectCell(0, 1);
    QTRY_VERIFY(b.photosSettled());
    QVERIFY(panel->isEnlarged());
    QVERIFY(!panel->LabelRestoreHint->isVisible());
}

void TestBrowse::refreshesInARowDecodeOnlyTheLastPhotos()
{
    // Open refreshes the view for descriptions 1 to 49 in one go: only the photos of the last
    // refresh stay on screen, so only they are decoded.
    QTemporaryDir dir;
    Browsing b;
    // Each of the 196 photos is a separate file, so a decode for an earlier description cannot be
    // saved by the cache and would show up in the count.
    for (int r = 1; r <= 49; ++r) {
        b.describe(r, r, QStringLiteral("А"));
        for (int n = 1; n <= 4; ++n)
            b.host.table.setCell(record::photoColumn(n), r,
                                 writeImage(dir, QStringLiteral("%1-%2.jpg").arg(r).arg(n), QSize(400, 300), "JPEG"));
    }
    // The loader and its counter are shared by all tests of the program, so only the difference
    // from here on is meaningful.
    const int before = PhotoLoader::instance().decodeCount();
    // show() is avoided on purpose: it runs the event loop after each refresh, which could let the
    // photos of earlier descriptions start decoding.
    for (int r = 1; r <= 49; ++r) {
        b.host.current = r;
        b.browser.SpeedButtonOSWEGITClick();
    }
    QTRY_VERIFY(b.photosSettled());
    QCOMPARE(PhotoLoader::instance().decodeCount() - before, 4);
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(b.browser.PanelfurFoto->photo(n)->picturePath(), dir.filePath(QStringLiteral("49-%1.jpg").arg(n)));

    // Shown again, they come from the cache at once, with no decode.
    b.browser.SpeedButtonOSWEGITClick();
    // There is no waiting here: cached pictures must be in place when the refresh returns, with
    // nothing left to load.
    QVERIFY(b.browser.PanelfurFoto->ImageFoto4->hasPicture());
    QVERIFY(!b.browser.PanelfurFoto->isLoading());
    QCOMPARE(PhotoLoader::instance().decodeCount() - before, 4);
}

QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
