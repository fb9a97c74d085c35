#include "store/stringtable.h"
#include "ui/singleline.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace verdanta;

namespace {

// A grid shaped like the table of contents: captions in the fixed rows, one text per cell below.
struct Grid
{
    // The columns add up to 40 + 7 * 90 = 670 px in a window 420 px wide, and 1002 rows far exceed
    // its height, so both scroll bars have a range to work with. Tests rely on these numbers:
    // column 1 spans x 40 to 130, column 2 spans 130 to 220.
    explicit Grid(int fixedRows, int rows = 1002, int columns = 8) : grid(columns, rows)
    {
        // Each text names its own row and column, so a caption band that moved by a row or a
        // column gives a different image.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                grid.setCell(c, r, r < fixedRows ? QStringLiteral("Заголовок %1.%2").arg(r).arg(c)
                                                 : QStringLiteral("%1:%2").arg(r).arg(c));
        grid.setFixedRows(fixedRows);
        grid.setColumnWidths({40, 90, 90, 90, 90, 90, 90, 90});
        grid.resize(420, 260);
        grid.show();
    }

    // Takes the row first, the reverse of setCell(column, row).
    QModelIndex index(int row, int column) const { return grid.model()->index(row, column); }
    // The part of the grid's cells the fixed rows take, in the grid's coordinates.
    QRect band() const { return QRect(grid.viewport()->geometry().topLeft(), QSize(grid.viewport()->width(), grid.fixedRowsHeight())); }
    // Grabbing the whole grid, not its viewport, renders child widgets too, so the view lying over
    // the top cells is in the picture. The rectangle must therefore be in the grid's coordinates,
    // as band() returns it.
    QImage shot(const QRect &rect) { return grid.grab(rect).toImage(); }

    StringGrid grid;
};

// Colours the empty cells of column 2 itself, as a layer grid's delegate colours the cells that
// take no typing; `Base` is the grid's delegate or Qt's own.
template <typename Base>
class ColouringDelegate : public Base
{
public:
    using Base::Base;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        Base::initStyleOption(option, index);
        if (index.column() == 2 && option->text.isEmpty())
            option->backgroundBrush = QColor(200, 120, 40);
    }
};

class ColouringGridDelegate : public ColouringDelegate<SingleLineDelegate>
{
public:
    using ColouringDelegate<SingleLineDelegate>::ColouringDelegate;

protected:
    bool optionFromModelAlone() const override { return false; }
};

// Counts the presses that reach a widget.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    // Returning false lets the press go on to the widget, so counting doesn't alter the behaviour
    // under test.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

} // namespace

class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void click_leavesTheSidewaysScrollWhenAsked_data();
    void click_leavesTheSidewaysScrollWhenAsked();
    void fixedRows_stayInPlaceWhenScrolled_data();
    void fixedRows_stayInPlaceWhenScrolled();
    void fixedRows_followTheGridsSizes();
    void fixedRows_takeNoSelectionFromTheMouse();

    void keys_neverLandOnFixedCells_data();
    void keys_neverLandOnFixedCells();
    void keys_walkingUpKeepsTheCellBelowTheCaptions_data();
    void keys_walkingUpKeepsTheCellBelowTheCaptions();

    void finishEditing_commitsTypedText();

    void growColumnsToFit_data();
    void growColumnsToFit();
    void model_coalescedChangesReachTheViewOnce();
    void columns_resizeByTheirLineInTheFixedRows_data();
    void columns_resizeByTheirLineInTheFixedRows();
    void paint_emptyCellsLookAsQtDrawsThem_data();
    void paint_emptyCellsLookAsQtDrawsThem();
    void paint_textCellsLookAsQtDrawsThem_data();
    void paint_textCellsLookAsQtDrawsThem();
    void paint_fixedRowsLookAsTheirViewDrawsThem_data();
    void paint_fixedRowsLookAsTheirViewDrawsThem();
};

void TestStringGrid::fixedRows_stayInPlaceWhenScrolled_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<bool>("byPixels");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("table of contents: one caption row") << 1 << false << false;
    QTest::newRow("scales: two header rows") << 2 << false << false;
    QTest::newRow("editor: numbered, scrolled by pixels") << 1 << true << true;
}

void TestStringGrid::fixedRows_stayInPlaceWhenScrolled()
{
    QFETCH(int, fixedRows);
    QFETCH(bool, byPixels);
    QFETCH(bool, numbered);
    Grid g(fixedRows);
    StringGrid &grid = g.grid;
    if (byPixels)
        grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With the row numbers visible the viewport starts further right in the grid. band() follows
    // it, while the points given to indexAt() below stay relative to the viewport and need no
    // change.
    grid.verticalHeader()->setVisible(numbered);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.fixedRowsHeight(), 18 * fixedRows);
    const QRect band = g.band();
    // Taken before any scrolling, this is the reference for the later shots.
    const QImage captions = g.shot(band);

    // Scrolled down to the end and to the middle, the top of the cells still shows the captions,
    // pixel for pixel, and the mouse finds them there; the rows under them have moved on.
    QScrollBar *bar = grid.verticalScrollBar();
    // The end comes first, then the middle, so the captions must hold after a jump in either
    // direction.
    for (int value : {bar->maximum(), bar->maximum() / 2}) {
        bar->setValue(value);
        QVERIFY(bar->value() > 0);
        QCOMPARE(g.shot(band), captions);
        for (int r = 0; r < fixedRows; ++r) {
            // The point is the middle of caption row r, as rows are 18 px high: y = 9 for row 0
            // and 27 for row 1. x = 100 lies in column 1.
            QCOMPARE(grid.indexAt(QPoint(100, 18 * r + 9)), g.index(r, 1));
            QCOMPARE(grid.visualRect(g.index(r, 1)).top(), 18 * r);
        }
        // Two pixels below the band. Even at half the range some 500 rows have gone by, whether
        // the bar counts rows or pixels, so a row over 100 proves that the cells really scrolled.
        QVERIFY(grid.indexAt(QPoint(100, band.height() + 2)).row() > 100);
    }

    // Sideways the captions go with the columns below them.
    grid.horizontalScrollBar()->setValue(40);
    // Makes sure the bar took 40 as it is, since the image offsets below count it in pixels.
    QCOMPARE(grid.horizontalScrollBar()->value(), 40);
    const QImage moved = g.shot(band);
    // After a shift by 40 px, the left w pixels of the new band were at x = 40 onwards in the old
    // one. The last 40 px have just come into view and have nothing to be compared with.
    const int w = band.width() - 40;
    QCOMPARE(moved.copy(0, 0, w, band.height()), captions.copy(40, 0, w, band.height()));
    // Column 0 is 40 px wide and now wholly out of sight, so x = 10 falls in column 1, for the
    // caption and for the cell below it alike.
    QCOMPARE(grid.indexAt(QPoint(10, 9)), g.index(0, 1));
    QCOMPARE(grid.indexAt(QPoint(10, band.height() + 2)).column(), 1);
}

void TestStringGrid::fixedRows_followTheGridsSizes()
{
    Grid g(1);
    StringGrid &grid = g.grid;
    grid.verticalHeader()->show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *fixed = grid.fixedRowsView();
    QVERIFY(fixed && fixed->isVisible());

    // Column widths and the fixed row's height go over to the fixed rows, and a fixed row
    // resized on its numbers resizes the grid's row.
    grid.setColumnWidth(2, 150);
    QCOMPARE(fixed->columnWidth(2), 150);
    grid.setRowHeight(0, 24);
    QCOMPARE(fixed->height(), 24);
    // The other direction: the resize starts in the overlying view and must reach the grid, and
    // then set that view's own height as well.
    fixed->verticalHeader()->resizeSection(0, 30);
    QCOMPARE(grid.rowHeight(0), 30);
    QCOMPARE(fixed->height(), 30);
    // Equal header widths and a common viewport origin are what make a caption stand exactly over
    // its column.
    QCOMPARE(fixed->verticalHeader()->width(), grid.verticalHeader()->width());
    QCOMPARE(fixed->viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->mapTo(&grid, QPoint(0, 0)));

    // A table that gains columns: the new ones line up too.
    grid.setDefaultColumnWidth(70);
    // The columns are added to the table behind the model, so the grid has to learn of them
    // through the model. Columns 8 to 11 have no width of their own and take the default of 70.
    grid.table()->setColumnCount(12);
    QCOMPARE(grid.model()->columnCount(), 12);
    for (int c = 0; c < 12; ++c)
        QCOMPARE(fixed->columnWidth(c), grid.columnWidth(c));
    QCOMPARE(fixed->columnWidth(10), 70);

    // Without fixed rows nothing lies over the cells.
    grid.verticalScrollBar()->setValue(50);
    grid.setFixedRows(0);
    QVERIFY(fixed->isHidden());
    // rowAt() tells which scrolled row lies at that height and takes no account of captions. With
    // no fixed rows left, indexAt() has to agree with it.
    QCOMPARE(grid.indexAt(QPoint(100, 5)).row(), grid.rowAt(5));
    QVERIFY(grid.rowAt(5) > 0);
}

void TestStringGrid::fixedRows_takeNoSelectionFromTheMouse()
{
    Grid g(1);
    StringGrid &grid = g.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    PressCounter counter;
    // The counter sits on the grid's viewport while the click goes to the captions' viewport, so a
    // count of 1 shows that the press was passed on, and just once.
    grid.viewport()->installEventFilter(&counter);
    grid.setCurrentIndex(g.index(600, 2));
    grid.scrollTo(g.index(600, 2), QAbstractItemView::PositionAtTop);
    // Created after the current cell is set, so that change isn't counted.
    QSignalSpy selected(&grid, &StringGrid::selectCell);
    QWidget *captions = grid.fixedRowsView()->viewport();
    // The row hidden behind the caption. Row 600 is placed right below the caption, so this is
    // about row 599, the one a click would wrongly pick if it went through.
    const int rowUnder = grid.rowAt(9);
    QVERIFY(rowUnder > 500);

    // A click on the caption: the grid sees the press, but neither the row scrolled under the
    // caption nor the caption becomes current.
    QTest::mouseClick(captions, Qt::LeftButton, {}, QPoint(150, 9));
    QCOMPARE(counter.presses, 1);
    QCOMPARE(grid.currentIndex(), g.index(600, 2));
    QCOMPARE(selected.count(), 0);

    // Nor does a drag from a cell up over the caption.
    const QPoint cell = grid.visualRect(g.index(605, 2)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid.currentIndex(), g.index(605, 2));
    // Sent to the grid's viewport even though the pointer is over the caption, because the widget
    // that took the press keeps receiving the moves until the release. The left button is given as
    // held, without which the move would be no drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(cell.x(), 9), grid.viewport()->mapToGlobal(QPointF(cell.x(), 9)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &drag);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.x(), 9));
    QCOMPARE(grid.currentIndex(), g.index(605, 2));
    // Exactly one selected cell: the drag has not stretched the selection towards the caption
    // either.
    QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{g.index(605, 2)});

    // The wheel turned over the caption scrolls the grid.
    const int before = grid.verticalScrollBar()->value();
    // An angle of 120 is one notch away from the user, which scrolls up, so the bar's value must
    // fall. At about row 600 there is plenty of room for that.
    QWheelEvent wheel(QPointF(150, 9), captions->mapToGlobal(QPointF(150, 9)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(captions, &wheel);
    QVERIFY(grid.verticalScrollBar()->value() < before);
}

void TestStringGrid::keys_neverLandOnFixedCells_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("fixedColumns");
    // The point holds the column in x and the row in y, so the test swaps them when it asks for an
    // index.
    QTest::addColumn<QPoint>("start"); // (column, row)
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("expected");

    // The column is declared as int and Qt Test insists on the exact type, hence ints here and the
    // casts of the keys below.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("up from the first row") << 1 << 0 << QPoint(2, 1) << int(Qt::Key_Up) << none << QPoint(2, 1);
    QTest::newRow("up under two header rows") << 2 << 0 << QPoint(2, 2) << int(Qt::Key_Up) << none << QPoint(2, 2);
    QTest::newRow("up one row") << 1 << 0 << QPoint(2, 300) << int(Qt::Key_Up) << none << QPoint(2, 299);
    // A page is about a dozen rows here, so from row 4 the move would overshoot to row 0; it has
    // to stop at row 1 instead.
    QTest::newRow("page up near the top") << 1 << 0 << QPoint(0, 4) << int(Qt::Key_PageUp) << none << QPoint(0, 1);
    QTest::newRow("ctrl+home") << 1 << 1 << QPoint(5, 400) << int(Qt::Key_Home) << ctrl << QPoint(1, 1);
    QTest::newRow("home beside a fixed column") << 1 << 1 << QPoint(5, 400) << int(Qt::Key_Home) << none << QPoint(1, 400);
    QTest::newRow("left from the first column") << 0 << 1 << QPoint(1, 7) << int(Qt::Key_Left) << none << QPoint(1, 7);
    // Row 1001 and column 7 are the last of 1002 rows and 8 columns.
    QTest::newRow("ctrl+end") << 1 << 0 << QPoint(1, 7) << int(Qt::Key_End) << ctrl << QPoint(7, 1001);
}

void TestStringGrid::keys_neverLandOnFixedCells()
{
    QFETCH(int, fixedRows);
    QFETCH(int, fixedColumns);
    QFETCH(QPoint, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, expected);
    Grid g(fixedRows);
    StringGrid &grid = g.grid;
    grid.setFixedColumns(fixedColumns);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentIndex(g.index(start.y(), start.x()));

    QTest::keyClick(&grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(grid.currentIndex(), g.index(expected.y(), expected.x()));
    // The current cell is in sight below the captions.
    const QRect rect = grid.visualRect(grid.currentIndex());
    QVERIFY(rect.top() >= grid.fixedRowsHeight());
    // The whole cell must be in view, not just a part of it, so a jump such as Ctrl+End has to
    // scroll sideways as well.
    QVERIFY(grid.viewport()->rect().contains(rect));
}

void TestStringGrid::keys_walkingUpKeepsTheCellBelowTheCaptions_data()
{
    QTest::addColumn<bool>("byPixels");
    QTest::addColumn<int>("fixedRows");
    QTest::newRow("by rows") << false << 1;
    QTest::newRow("by rows, two header rows") << false << 2;
    QTest::newRow("by pixels") << true << 1;
}

void TestStringGrid::keys_walkingUpKeepsTheCellBelowTheCaptions()
{
    QFETCH(bool, byPixels);
    QFETCH(int, fixedRows);
    Grid g(fixedRows, 100);
    StringGrid &grid = g.grid;
    if (byPixels)
        grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentIndex(g.index(60, 3));
    grid.scrollTo(g.index(60, 3), QAbstractItemView::PositionAtTop);
    // PositionAtTop has to mean just below the captions, not the top of the viewport, where the
    // captions would cover the row.
    QCOMPARE(grid.rowViewportPosition(60), grid.fixedRowsHeight());

    // Up to the first row below the captions and beyond: every cell reached is in full sight
    // below them, and the walk stops there.
    for (int row = 59; row >= fixedRows - 3; --row) {
        QTest::keyClick(&grid, Qt::Key_Up);
        const int expected = qMax(row, fixedRows);
        QCOMPARE(grid.currentIndex(), g.index(expected, 3));
        QVERIFY2(grid.rowViewportPosition(expected) >= grid.fixedRowsHeight(), qPrintable(QString::number(row)));
    }
    // The first free row stands exactly below the captions only when the grid is scrolled all the
    // way up.
    QCOMPARE(grid.verticalScrollBar()->value(), 0);
}

void TestStringGrid::finishEditing_commitsTypedText()
{
    Grid g(1, 20);
    StringGrid &grid = g.grid;
    // Needed before edit(), which opens no editor on a cell that isn't editable.
    grid.gridModel()->setEditable(true);
    const QModelIndex index = g.index(3, 2);
    grid.setCurrentIndex(index);
    grid.edit(index);
    // While a cell is being edited, indexWidget() returns its editor.
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(index));
    QVERIFY(editor);
    editor->setText(QStringLiteral("Carex"));
    // No Enter key and no change of focus come first, so the commit is finishEditing()'s own work.
    // The editor must be gone on return, as no events are processed before the next check.
    grid.finishEditing();
    QVERIFY(!grid.indexWidget(index));
    QCOMPARE(grid.cell(2, 3), QStringLiteral("Carex"));
    // With no editor open it changes nothing.
    grid.finishEditing();
    QCOMPARE(grid.cell(2, 3), QStringLiteral("Carex"));
}

void TestStringGrid::growColumnsToFit_data()
{
    QTest::addColumn<QStringList>("texts"); // rows 0..n-1 of column 0
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    // 0 stands for no limit.
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("fits");      // the text the column must show whole; empty: none
    QTest::addColumn<bool>("keepsWidth");
    const QStringList texts = {QStringLiteral("№ камеральный"), QStringLiteral("150"), QStringLiteral("15.06.2013")};
    QTest::newRow("the widest text of the rows") << texts << 0 << 2 << 0 << "№ камеральный" << false;
    // Row 0 holds a wider text, but lies outside rows 1 to 2. The column must come out just as
    // wide as the date needs, which shows that row 0 was not measured.
    QTest::newRow("only the rows given") << texts << 1 << 2 << 0 << "15.06.2013" << false;
    QTest::newRow("rows past the table's end") << texts << 2 << 5000 << 0 << "15.06.2013" << false;
    // The digit needs less than the 30 px the column starts with, so the width stays at 30.
    QTest::newRow("never narrows") << QStringList{"1"} << 0 << 0 << 0 << "1" << true;
    // The first text needs more than 50 px, so the column grows from 30 and stops at 50. No text
    // is expected to fit whole.
    QTest::newRow("up to the maximum") << texts << 0 << 2 << 50 << "" << false;
}

void TestStringGrid::growColumnsToFit()
{
    QFETCH(QStringList, texts);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, maximum);
    QFETCH(QString, fits);
    QFETCH(bool, keepsWidth);
    StringGrid grid(2, texts.size());
    for (int r = 0; r < texts.size(); ++r)
        grid.setCell(0, r, texts[r]);
    grid.setColumnWidths({30, 30});
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    grid.growColumnsToFit({0}, firstRow, lastRow, maximum);
    if (maximum > 0)
        QCOMPARE(grid.columnWidth(0), maximum);
    if (keepsWidth)
        QCOMPARE(grid.columnWidth(0), 30);
    if (!fits.isEmpty()) {
        // As Qt's own measure of the column's cells has it, and no wider than that needs.
        QVERIFY(grid.widthToShow(fits) <= grid.columnWidth(0));
        // A column that kept its width may be wider than the text needs; one that grew must match
        // it exactly.
        QVERIFY(keepsWidth || grid.widthToShow(fits) == grid.columnWidth(0));
        const int row = texts.indexOf(fits);
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        // The delegate's hint covers the cell's content alone. Strictly less leaves at least a
        // pixel over, which the table view needs for its grid line.
        QVERIFY(grid.itemDelegate()->sizeHint(option, grid.model()->index(row, 0)).width() < grid.columnWidth(0));
    }
    QCOMPARE(grid.columnWidth(1), 30); // columns not named keep their widths
}

void TestStringGrid::model_coalescedChangesReachTheViewOnce()
{
    StringTable table(5, 20);
    StringTableModel plain(&table);
    StringTableModel coalesced(&table);
    coalesced.setCoalescedUpdates(true);
    QSignalSpy plainChanges(&plain, &QAbstractItemModel::dataChanged);
    QSignalSpy coalescedChanges(&coalesced, &QAbstractItemModel::dataChanged);

    // A handler that rewrites rows 2 to 6 fifty times over.
    for (int round = 0; round < 50; ++round)
        for (int r = 2; r <= 6; ++r)
            table.setCell(1 + r % 3, r, QString::number(round));
    // The table is given 20 rows, so this write must neither add a signal to the 250 (50 rounds of
    // 5 rows) nor stretch the range reported later.
    table.setCell(4, 40, QStringLiteral("beyond the shown rows"));
    QCOMPARE(plainChanges.size(), 250);
    // Only the signal is held back: the model already returns the latest text before the view has
    // been told.
    QCOMPARE(coalesced.index(6, 1).data().toString(), QStringLiteral("49"));
    QCOMPARE(coalescedChanges.size(), 0);

    QCoreApplication::processEvents();
    QCOMPARE(coalescedChanges.size(), 1);
    // The one signal spans the rectangle around all the changed cells, rows 2 to 6 and columns 1
    // to 3. Its corner (2, 1) was never written itself.
    QCOMPARE(coalescedChanges[0][0].toModelIndex(), coalesced.index(2, 1));
    QCOMPARE(coalescedChanges[0][1].toModelIndex(), coalesced.index(6, 3));
    // A second pass shows that the pending range was cleared once it was sent.
    QCoreApplication::processEvents();
    QCOMPARE(coalescedChanges.size(), 1);
}

void TestStringGrid::columns_resizeByTheirLineInTheFixedRows_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<int>("y");     // where the press lands, in the grid's viewport
    QTest::addColumn<int>("offset"); // from column 1's right line
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("width"); // of column 1 afterwards

    QTest::newRow("widened on the caption") << true << 9 << 0 << 30 << 120;
    // Pressed at x = 128 and dragged by -50, the column goes from 90 to 40. The 2 px between the
    // press and the line don't enter into the width.
    QTest::newRow("narrowed, taken 2 px beside the line") << true << 9 << -2 << -50 << 40;
    // 90 - 200 would be negative, so the width is held at 4.
    QTest::newRow("never narrower than the grip") << true << 9 << 1 << -200 << 4;
    QTest::newRow("off: the line is no grip") << false << 9 << 0 << 30 << 90;
    // y = 60 is in row 3, below the 18 px of the caption.
    QTest::newRow("a line between cells is no grip") << true << 60 << 0 << 30 << 90;
    QTest::newRow("too far from the line") << true << 9 << 6 << 30 << 90;
}

void TestStringGrid::columns_resizeByTheirLineInTheFixedRows()
{
    QFETCH(bool, resizable);
    QFETCH(int, y);
    QFETCH(int, offset);
    QFETCH(int, drag);
    QFETCH(int, width);

    Grid g(1);
    StringGrid &grid = g.grid;
    grid.setColumnsResizable(resizable);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget *viewport = grid.viewport();
    // The right edge of column 1, at 40 + 90 = 130 while nothing is scrolled.
    const int line = grid.columnViewportPosition(1) + grid.columnWidth(1);
    const QPoint from(line + offset, y);
    // The press lands where the person sees the line: on the captions in the fixed rows.
    QWidget *target = y < grid.fixedRowsHeight() ? grid.fixedRowsView()->viewport() : viewport;
    // Goes from the grid's viewport through the grid to the target, so the same point serves
    // whichever widget is chosen.
    const auto inTarget = [&](const QPoint &p) { return target->mapFrom(&grid, viewport->mapTo(&grid, p)); };
    const QPoint at = inTarget(from);

    QMouseEvent hover(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &hover);
    // 90 is the starting width, so the rows that expect it are those in which nothing may be
    // grabbed.
    const bool grip = width != 90;
    QCOMPARE(target->cursor().shape(), grip ? Qt::SplitHCursor : Qt::ArrowCursor);

    const QModelIndex current = grid.currentIndex();
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // Two moves, so that widths must be counted from the press: 15 and then 30 give 90 + 30 = 120,
    // whereas adding up the steps would give 135.
    QTest::mouseMove(target, at + QPoint(drag / 2, 0));
    QTest::mouseMove(target, at + QPoint(drag, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(drag, 0));
    QCOMPARE(grid.columnWidth(1), width);
    // The captions keep in step with the cells.
    QCOMPARE(grid.fixedRowsView()->columnWidth(1), width);
    // A resize selects nothing.
    if (grip)
        QCOMPARE(grid.currentIndex(), current);

    // Away from the line the pointer is the usual one again.
    const QPoint away(grid.columnViewportPosition(2) + grid.columnWidth(2) / 2, y);
    QMouseEvent leave(QEvent::MouseMove, inTarget(away), target->mapToGlobal(inTarget(away)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &leave);
    QCOMPARE(target->cursor().shape(), Qt::ArrowCursor);
}

void TestStringGrid::click_leavesTheSidewaysScrollWhenAsked_data()
{
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("the default: the clicked cell is brought whole into view") << true;
    QTest::newRow("a table of contents: the view stays") << false;
}

void TestStringGrid::click_leavesTheSidewaysScrollWhenAsked()
{
    QFETCH(bool, scrolls);
    StringGrid grid(5, 20);
    grid.setFixedRows(1);
    grid.setColumnWidths({120, 120, 120, 120, 120});
    grid.setClickScrollsSideways(scrolls);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QScrollBar *sideways = grid.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    // Column 2 starts in view and runs past the right edge.
    const QRect cut = grid.visualRect(grid.model()->index(3, 2));
    QVERIFY(cut.left() < grid.viewport()->width() && cut.right() > grid.viewport()->width());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cut.left() + 5, cut.center().y()));
    QCOMPARE(grid.currentIndex(), grid.model()->index(3, 2));
    // Qt scrolls a moment after the click, once no double click can follow.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    QCOMPARE(sideways->value() > 0, scrolls);
    // The keys still bring the current cell into view.
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    QVERIFY(sideways->value() > 0);
}

void TestStringGrid::paint_emptyCellsLookAsQtDrawsThem_data()
{
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("focused");
    QTest::newRow("plain") << false << false;
    QTest::newRow("alternating rows") << true << false;
    QTest::newRow("focused, an empty current cell") << false << true;
}

// The grid leaves out the drawing of empty cells; what it shows must be what Qt's own delegate
// draws: captions, filled cells, an empty cell selected and current, an empty fixed cell.
void TestStringGrid::paint_emptyCellsLookAsQtDrawsThem()
{
    QFETCH(bool, alternate);
    QFETCH(bool, focused);
    StringGrid grid(6, 30);
    // The last caption is left empty: a fixed cell has its colour, empty or not.
    for (int c = 0; c < 5; ++c)
        grid.setCell(c, 0, QStringLiteral("Шапка %1").arg(c));
    grid.setFixedRows(1);
    for (int r = 1; r < 30; r += 3)
        grid.setCell(r % 6, r, QStringLiteral("%1,5").arg(r));
    grid.setAlternatingRowColors(alternate);
    grid.resize(420, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    if (focused) {
        grid.setFocus();
        grid.activateWindow();
    }
    grid.selectCell(2, 4);
    QVERIFY(grid.cell(2, 4).isEmpty());
    const QImage ours = grid.grab().toImage();

    // The grid paints its fixed rows with its own delegate too.
    QVERIFY(!grid.findChild<QTableView *>(QStringLiteral("fixedRows")));
    QStyledItemDelegate plain;
    QAbstractItemDelegate *own = grid.itemDelegate();
    grid.setItemDelegate(&plain);
    const QImage qts = grid.grab().toImage();
    grid.setItemDelegate(own);
    QCOMPARE(ours, qts);
}

void TestStringGrid::paint_textCellsLookAsQtDrawsThem_data()
{
    // 0: the grid's own delegate, 1: the entry grids' one, 2: one that colours cells itself.
    QTest::addColumn<int>("delegate");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<int>("font");
    QTest::newRow("plain") << 0 << false << true << false << 0;
    QTest::newRow("entry grid's delegate, alternating rows") << 1 << true << true << false << 0;
    QTest::newRow("disabled") << 0 << false << false << false << 0;
    QTest::newRow("coloured text, small font") << 0 << false << true << true << 75;
    QTest::newRow("entry grid's delegate, large font") << 1 << false << true << false << 130;
    QTest::newRow("a delegate that colours empty cells") << 2 << false << true << false << 0;
}

// A cell of one line of text is drawn by the grid's delegate without the style's item drawing;
// it must show what Qt's own delegate draws: captions on their colour, texts that fit, texts cut
// short with an ellipsis, in columns narrower than their margins, selected and current cells.
void TestStringGrid::paint_textCellsLookAsQtDrawsThem()
{
    QFETCH(int, delegate);
    QFETCH(bool, alternate);
    QFETCH(bool, enabled);
    QFETCH(bool, coloured);
    QFETCH(int, font);
    StringGrid grid(7, 24);
    if (delegate == 1)
        grid.setItemDelegate(new SingleLineDelegate(&grid));
    else if (delegate == 2)
        grid.setItemDelegate(new ColouringGridDelegate(&grid));
    const QStringList texts = {QStringLiteral("Вид / Species"), QStringLiteral("150"), QStringLiteral("12,5"),
                               QStringLiteral("Pinus sylvestris L. — сосна обыкновенная"), QStringLiteral("ё"),
                               QStringLiteral("  пробелы  "), QStringLiteral("WWWWWWWWWWWW")};
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 7; ++c)
            if ((r + c) % 4 != 3)
                grid.setCell(c, r, texts[(r * 3 + c) % texts.size()]);
    grid.setFixedRows(2);
    grid.setFixedColumns(1);
    grid.setColumnWidths({70, 3, 9, 40, 120, 64, 200});
    grid.setRowHeight(5, 9);
    grid.setRowHeight(6, 30);
    grid.setAlternatingRowColors(alternate);
    if (coloured)
        grid.gridModel()->setTextColor(Qt::darkRed);
    if (font) {
        QFont f = grid.font();
        f.setPointSizeF(font / 10.0);
        grid.setFont(f);
    }
    grid.setEnabled(enabled);
    grid.resize(560, 420);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.selectCell(4, 3);
    const QImage ours = grid.grab().toImage();

    QStyledItemDelegate plain;
    ColouringDelegate<QStyledItemDelegate> colouring;
    QAbstractItemDelegate *own = grid.itemDelegate();
    grid.setItemDelegate(delegate == 2 ? static_cast<QAbstractItemDelegate *>(&colouring) : &plain);
    const QImage qts = grid.grab().toImage();
    grid.setItemDelegate(own);
    QCOMPARE(ours, qts);
}

void TestStringGrid::paint_fixedRowsLookAsTheirViewDrawsThem_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("span");
    QTest::newRow("one caption row") << 1 << false << false;
    QTest::newRow("two header rows, alternating rows") << 2 << true << false;
    QTest::newRow("a heading over two columns") << 2 << false << true;
}

// The grid paints its fixed rows itself until a caller asks for the view that draws them; the
// two must look alike wherever the grid is scrolled, and after a scroll the band at the top
// shows the fixed rows, not what the viewport moved there.
void TestStringGrid::paint_fixedRowsLookAsTheirViewDrawsThem()
{
    QFETCH(int, fixedRows);
    QFETCH(bool, alternate);
    QFETCH(bool, span);
    Grid painted(fixedRows);
    Grid viewed(fixedRows);
    for (Grid *g : {&painted, &viewed}) {
        // An empty caption, a taller caption row and a hidden column.
        g->grid.setCell(3, 0, QString());
        g->grid.setRowHeight(fixedRows - 1, 24);
        g->grid.setColumnHidden(5, true);
        g->grid.setAlternatingRowColors(alternate);
        if (span)
            g->grid.setSpan(0, 1, 1, 2);
        QVERIFY(QTest::qWaitForWindowExposed(&g->grid));
    }
    QTableView *view = viewed.grid.fixedRowsView();
    QVERIFY(view);
    if (span)
        view->setSpan(0, 1, 1, 2);
    QVERIFY(!painted.grid.findChild<QTableView *>(QStringLiteral("fixedRows")));

    // What the screen shows, as the viewport left it after moving its pixels, not a fresh
    // painting of the whole grid.
    const auto onScreen = [](Grid &g) {
        return g.grid.screen()->grabWindow(g.grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto shots = [&] {
        QTest::qWait(10);
        QCOMPARE(onScreen(painted), onScreen(viewed));
    };
    shots();
    // Scrolled a row at a time down and up (the viewport moves its pixels), far down, sideways,
    // back up.
    const auto scroll = [&](int rows, int sideways) {
        for (Grid *g : {&painted, &viewed}) {
            QScrollBar *bar = g->grid.verticalScrollBar();
            bar->setValue(bar->value() + rows);
            g->grid.horizontalScrollBar()->setValue(sideways);
        }
        shots();
    };
    for (int rows : {1, 1, 1, -1})
        scroll(rows, 0);
    scroll(500, 60);
    scroll(-499, 60);
}

// Supplies main() with a QApplication, which widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
