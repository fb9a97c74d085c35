// The tab "Шкалы" against a fake window: what lives in the widget (the buttons and their order of
// operations, the lists, the dialogs, the progress panel, the separator lines).
#include "scalesfixture.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/stringtable.h"
#include "store/textfile.h"
#include "ui/scripteddialogs.h"
#include "../common/csvreader.h"
#include "../common/filesizelimit.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QStandardPaths>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::scalestest;

class TestScalesPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The file dialogs keep their folders in the user's settings: here in the test's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void startUp();
    void toolButtons_data();
    void toolButtons();
    void calculateRefreshesOnlyTheFirstTime();
    void calculateRefreshesAfterAnEdit();
    void deletedDescriptionLeavesTheTableAndItsExport();
    void deviationBelowOneIsShown();
    void intersectionInTheWindow();
    void openOrNewMakesTheNextCalculationRefresh();
    void methodChosenInTheList();
    void conversionFailureIsReported();
    void listPointerRules();
    void everyChoiceShowsWhole();
    void graphChoicesRedraw();
    void legendFieldNamesFromCurrentDescription();
    void rowSelectionFillsSpeciesTable();
    void exportThroughTheDialog();
    void exportForRAndSpreadsheets();
    void exportFailureIsReported();
    void graphSavedInTheFormatOfItsName_data();
    void graphSavedInTheFormatOfItsName();
    void graphSavedAsShownAfterTheTablesChanged();
    void failedGraphSaveKeepsTheOldFile();
    void separatorLinesOnPointerMovement();
    void numbersAndCaptionsShowWhole_data();
    void numbersAndCaptionsShowWhole();
};

void TestScalesPage::startUp()
{
    Fixture f;
    // Headers from the interface texts, the species table numbered, the empty graph drawn.
    QCOMPARE(f.cell(1, 0), QStringLiteral("Ключев. слова"));
    QCOMPARE(f.cell(5, 1), QStringLiteral("макс"));
    // The numbering starts below the two header rows, so row 101 carries 101 - 1 = 100.
    QCOMPARE(f.page.session().speciesTable().cell(0, 101), QStringLiteral("100"));
    DescriptionTable empty;
    AnalysisTable emptyTable;
    QImage emptyGraph;
    QString error;
    QVERIFY(OrdinationPainter(emptyTable, empty).render(&emptyGraph, {}, &error));
    // The fixture has descriptions but no estimates yet: only points and marks at the origin
    // differ from the empty graph, and the grid is the same.
    QCOMPARE(f.page.graph().size(), QSize(681, 361));
    QCOMPARE(f.page.graph().pixel(61, 0), emptyGraph.pixel(61, 0));
    const QLabel *surface = f.child<QLabel>("Image2RamGraf");
    // Images of different formats do not compare as equal, so the pixmap's image is first brought
    // to the format of the graph.
    QCOMPARE(surface->pixmap().toImage().convertToFormat(QImage::Format_RGB32), f.page.graph());
    QCOMPARE(f.list("ListBoxRamMethod")->displayText(), QStringLiteral("Среднее"));
    QCOMPARE(f.list("LstBx_LEG")->displayText(), QStringLiteral("Формация"));
    QCOMPARE(f.list("LstBx_LEG")->count(), 39);
    // The two tabs belong to the text taken from the interface file and are kept in the item.
    QCOMPARE(f.list("LstBx_LEG")->item(26)->text(), QStringLiteral("Облачность\t\t"));
}

// The buttons stand edge to edge, each 25 wide, so the fifth begins at 4 * 25 = 100.
void TestScalesPage::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("hint");
    QTest::newRow("calculate") << "SpeedButton6" << 0 << "Рассчитать!";
    QTest::newRow("draw") << "SpeedButtonORDINAZIA" << 25 << "Построить графики ординации";
    QTest::newRow("refresh") << "SpeedButton4OSVEGITRANENSKOGO" << 50 << "Обновить данные экологических шкал";
    QTest::newRow("export") << "SpeedButtonSaveRAMTAB" << 75 << "Сохранить таблицу анализа";
    QTest::newRow("save graph") << "SpeedButton5" << 100 << "Сохранить график ординации";
}

void TestScalesPage::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(int, x);
    QFETCH(QString, hint);
    Fixture f;
    const QToolButton *b = f.page.findChild<QToolButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->geometry(), QRect(x, 0, 25, 25));
    QCOMPARE(b->toolTip(), hint);
}

// Two counters tell the steps apart: the host's counts grows with a refresh of the scale data,
// flashes with a finished calculation. The first press does both, the second only calculates.
void TestScalesPage::calculateRefreshesOnlyTheFirstTime()
{
    Fixture f;
    const QImage before = f.page.graph();
    f.press("SpeedButton6");
    QCOMPARE(f.host.counts, 1);
    QCOMPARE(f.host.flashes, 1);
    QVERIFY(!f.host.progressVisible);
    QCOMPARE(f.host.gaugeHistory.last(), 100);
    // Column 4 is the lower moisture estimate of description 1, shown with 15 significant digits.
    QCOMPARE(f.cell(4, 2), QStringLiteral("51,6666666666667"));
    // Column 18 is the midpoint of the last scale. In description 2 only Carex acuta has values
    // there, 3 and 5, so the midpoint is (3 + 5) / 2 = 4.
    QCOMPARE(f.cell(18, 3), QStringLiteral("4"));
    // The graph was redrawn from the new estimates.
    QCOMPARE(f.page.graph(), f.expectedGraph({}));
    QVERIFY(f.page.graph() != before);
    // A calculation that succeeds asks and tells nothing through the dialogs.
    QCOMPARE(f.host.scripted.shown.size(), 0);

    // Nothing changed in the descriptions: the scores are used as they are.
    f.press("SpeedButton6");
    QCOMPARE(f.host.counts, 1);
    QCOMPARE(f.host.flashes, 2);

    // The refresh button always refreshes (and counts).
    f.press("SpeedButton4OSVEGITRANENSKOGO");
    QCOMPARE(f.host.counts, 2);
}

void TestScalesPage::calculateRefreshesAfterAnEdit()
{
    Fixture f;
    const QLabel *stale = f.child<QLabel>("LabelStaleResults");
    f.press("SpeedButton6");
    QCOMPARE(f.cell(6, 3), QStringLiteral("14"));
    QVERIFY(stale->isHidden());

    // A commit writes description 2 anew: its Festuca ovina becomes a species without scores.
    f.host.gbo.setCell(record::speciesNameColumn(0), 2, QStringLiteral("Nardus stricta"));
    QTRY_VERIFY(!stale->isHidden());
    QCOMPARE(stale->text(), QStringLiteral("Описания изменены после расчёта: \"Рассчитать!\" обновит таблицу и график"));

    // "Рассчитать!" alone shows the new scores, without the refresh button.
    f.press("SpeedButton6");
    QCOMPARE(f.host.counts, 2);
    QCOMPARE(f.cell(6, 3), QString());
    QCOMPARE(f.cell(4, 3), QString());
    QVERIFY(stale->isHidden());
    QCOMPARE(f.page.session().speciesTable().cell(1, 2), QStringLiteral("Carex acuta"));
}

void TestScalesPage::deletedDescriptionLeavesTheTableAndItsExport()
{
    Fixture f;
    f.press("SpeedButton6");
    QCOMPARE(f.cell(0, 3), QStringLiteral("2"));
    const QImage withTwo = f.page.graph();

    // Description 2 is deleted: its row leaves the table and the graph at once.
    f.host.gbo.clearRow(2);
    QTRY_VERIFY(f.page.session().analysisTable().isRowEmpty(3));
    QVERIFY(f.page.graph() != withTwo);
    QCOMPARE(f.page.graph(), f.expectedGraph({}));

    // Another method, "Рассчитать!": the row stays empty in every column, and so does its line of
    // the export.
    clickItem(f.list("ListBoxRamMethod"), 2);
    f.press("SpeedButton6");
    QVERIFY(f.page.session().analysisTable().isRowEmpty(3));
    QCOMPARE(f.cell(4, 2), QStringLiteral("6,23609564462324"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("анализ.txt"));
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButtonSaveRAMTAB");
    QStringList lines;
    QString error;
    QVERIFY(readTextLines(path, &lines, &error));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[3], QString(19, u','));
    QVERIFY(lines[4].startsWith(QStringLiteral(",,,,")));
    QVERIFY(lines[5].startsWith(QStringLiteral("4,")));
}

void TestScalesPage::deviationBelowOneIsShown()
{
    Fixture f;
    // Description 4 gets two species whose moisture minima are 45 and 46: a deviation of 0,5.
    f.host.library << QStringLiteral("РамУвл,0,0,\"Calluna vulgaris\",4,45,50,")
                   << QStringLiteral("РамУвл,0,0,\"Erica tetralix\",4,46,50,")
                   << QStringLiteral("РамБЗ,0,0,\"Erica tetralix\",4,3,6,");
    f.host.gbo.setCell(record::speciesNameColumn(0), 4, QStringLiteral("Calluna vulgaris"));
    f.host.gbo.setCell(record::speciesCoverColumn(0), 4, QStringLiteral("5"));
    f.host.gbo.setCell(record::speciesNameColumn(1), 4, QStringLiteral("Erica tetralix"));
    f.host.gbo.setCell(record::speciesCoverColumn(1), 4, QStringLiteral("5"));
    clickItem(f.list("ListBoxRamMethod"), 2);
    f.press("SpeedButton6");
    QCOMPARE(f.cell(4, 5), QStringLiteral("0,5"));
    QCOMPARE(f.cell(5, 5), QStringLiteral("0"));
    QCOMPARE(f.cell(14, 5), QStringLiteral("0,25"));
    const ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    QCOMPARE(grid->lookAt(4, 5).text, QStringLiteral("0,5"));
    QCOMPARE(grid->lookAt(5, 5).text, QStringLiteral("0"));
    // The graph places the description (at the deviation's whole part) rather than leaving it out.
    OrdinationPainter painter(f.page.session().analysisTable(), f.host.gbo);
    painter.setBases(&f.page.session().bases());
    OrdinationPlot plot;
    QString error;
    QVERIFY(painter.plot({}, &plot, &error));
    QCOMPARE(plot.descriptions.size(), 3);
    QVERIFY(plot.descriptions[2].drawn);
    QCOMPARE(plot.descriptions[2].row, 4);
}

void TestScalesPage::intersectionInTheWindow()
{
    Fixture f(QStringLiteral(ANALYSIS_DATA_DIR), QStringLiteral("intersection.gbo"), QStringLiteral("intersection.vlb"));
    CollapsibleList *method = f.list("ListBoxRamMethod");
    QCOMPARE(method->item(4)->text(), QStringLiteral("Пересечение"));
    const QLabel *legend = f.child<QLabel>("LabelConflictEstimates");
    QVERIFY(legend->isHidden());
    clickItem(method, 4);
    QCOMPARE(method->displayText(), QStringLiteral("Пересечение"));
    f.press("SpeedButton6");

    const ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    struct Case
    {
        int row;
        QStringList moisture; // lower, upper, midpoint
        QString support;
        bool conflict;
    };
    const QList<Case> cases = {
        {2, {"60", "68", "64"}, QStringLiteral("опора 4 из 5 видов (80 %)"), false},
        {3, {"27", "83", "55"}, QStringLiteral("опора 1 из 2 видов (50 %)\nконфликт: наибольшую опору делят 27–47, 51–83"), true},
        {4, {"23", "53", "38"}, QStringLiteral("опора 1 из 1 видов (100 %)"), false},
        {5, {"1", "96", "48,5"}, QStringLiteral("опора 1 из 1 видов (100 %)"), false},
    };
    for (const Case &c : cases) {
        QCOMPARE((QStringList{f.cell(4, c.row), f.cell(5, c.row), f.cell(14, c.row)}), c.moisture);
        for (int column : {4, 5, 14}) {
            QVERIFY2(grid->toolTipAt(column, c.row).endsWith(c.support), qPrintable(grid->toolTipAt(column, c.row)));
            // A conflict looks as uncertain as an estimate on few species; one species alone is
            // weak already, so only the five-species row shows a sure estimate.
            QCOMPARE(grid->lookAt(column, c.row).weak, c.conflict || c.row != 2);
        }
    }
    QVERIFY(!legend->isHidden());

    // The CSV of the window carries the support and the mark.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("анализ.csv"));
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButtonSaveRAMTAB");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const testsupport::CsvTable t = testsupport::readCsv(QString::fromUtf8(file.readAll()));
    QCOMPARE(t.cell("1", "support_moisture"), QStringLiteral("0.8"));
    QCOMPARE(t.cell("2", "conflict_moisture"), QStringLiteral("1"));
    QCOMPARE(t.cell("4", "richness_max"), QStringLiteral("30"));

    // Back to the mean: the legend line goes with the intersection.
    clickItem(method, 1);
    f.press("SpeedButton6");
    QVERIFY(legend->isHidden());
    QCOMPARE(f.cell(4, 2), QStringLiteral("62,6"));
}

void TestScalesPage::openOrNewMakesTheNextCalculationRefresh()
{
    Fixture f;
    f.press("SpeedButton6");
    // Of the two species only Festuca ovina has values on this scale, 14 to 16; the one without
    // values does not pull the mean down.
    QCOMPARE(f.cell(6, 3), QStringLiteral("14"));
    // A new file replaces description 2 by one without library species.
    f.host.gbo.setCell(record::speciesNameColumn(0), 2, QStringLiteral("Nardus stricta"));
    // Both species have to go: one left with library values would still give an estimate.
    f.host.gbo.setCell(record::speciesNameColumn(1), 2, QStringLiteral("Nardus stricta"));
    // Does the window's part after a file was opened or begun. Without it the next press would
    // calculate from the scores already held and not count again.
    f.page.clearScores(f.host.gbo.countNonEmptyRows());
    f.press("SpeedButton6");
    QCOMPARE(f.host.counts, 2);
    // Where no species has a value, the estimate and its midpoint in column 15 are blank, not
    // zero.
    QCOMPARE(f.cell(6, 3), QString());
    QCOMPARE(f.cell(15, 3), QString());
}

void TestScalesPage::methodChosenInTheList()
{
    Fixture f;
    CollapsibleList *method = f.list("ListBoxRamMethod");
    clickItem(method, 3);
    QCOMPARE(method->selectedIndex(), 3);
    QCOMPARE(method->displayText(), QStringLiteral("Медиана"));
    QCOMPARE(method->height(), 17);
    // Choosing does not calculate.
    QCOMPARE(f.host.counts, 0);
    QCOMPARE(f.cell(4, 2), QString());
    f.press("SpeedButton6");
    QCOMPARE(f.cell(4, 2), QStringLiteral("50"));

    // The display slot itself: no method, nothing is computed, and no number of the median
    // stays as if it were this calculation's.
    clickItem(method, 0);
    QCOMPARE(method->selectedIndex(), 0);
    f.press("SpeedButton6");
    QCOMPARE(f.cell(4, 2), QString());
    QCOMPARE(f.cell(14, 2), QString());
    QCOMPARE(f.cell(2, 2), QStringLiteral("Луг"));
}

void TestScalesPage::conversionFailureIsReported()
{
    Fixture f;
    // The cover of the second species of description 2 becomes a text that cannot be read as a
    // number.
    f.host.gbo.setCell(record::speciesCoverColumn(1), 2, QStringLiteral("3%"));
    f.press("SpeedButton6");
    QCOMPARE(f.host.scripted.count("message"), 1);
    const ScriptedDialogs::Shown &m = f.host.scripted.shown.first();
    QCOMPARE(m.title, QStringLiteral("Мирвела // ОШИБКА!"));
    // The message has to name the row, the description and the text itself, so that the user can
    // find the cell.
    QVERIFY2(m.text.contains(QStringLiteral("строке 2")) && m.text.contains(QStringLiteral("№ 2"))
                 && m.text.contains(QStringLiteral("\"3%\"")),
             qPrintable(m.text));
    QCOMPARE(f.host.scripted.beeps, 1);
    // Stopped: no flash, no estimates, no progress panel left over the page; the identity is kept.
    QCOMPARE(f.host.flashes, 0);
    QVERIFY(!f.host.progressVisible);
    QCOMPARE(f.cell(4, 2), QString());
    QCOMPARE(f.cell(2, 3), QStringLiteral("Степь"));
    // The scores gathered for the calculation are still held after the stop, though no estimate
    // was written from them.
    QCOMPARE(f.page.session().scores().score(0, 1, 0), 50.0f);
}

void TestScalesPage::listPointerRules()
{
    Fixture f;
    CollapsibleList *method = f.list("ListBoxRamMethod");
    method->pointerMovedTo(10);
    QCOMPARE(method->height(), 75);
    QCOMPARE(method->displayText(), QString());
    method->pointerMovedTo(90);
    QCOMPARE(method->height(), 17);
    QCOMPARE(method->displayText(), QStringLiteral("Среднее"));
    clickItem(method, 2);
    method->pointerMovedTo(90);
    QCOMPARE(method->displayText(), QStringLiteral("Смещ Станд Откл"));

    // The legend list only opens and closes; its display slot is left alone. The ten extra
    // fields have no names yet, so their items are not listed.
    CollapsibleList *legend = f.list("LstBx_LEG");
    legend->pointerMovedTo(5);
    QCOMPARE(legend->height(), 511 - 10 * 13);
    QCOMPARE(legend->displayText(), QStringLiteral("Формация"));
    legend->pointerMovedTo(150);
    QCOMPARE(legend->height(), 17);
    QCOMPARE(legend->displayText(), QStringLiteral("Формация"));
}

void TestScalesPage::everyChoiceShowsWhole()
{
    Fixture f;
    f.host.gbo.setCell(record::extraNameColumn(2), 1, QStringLiteral("Экспозиция склона"));
    f.page.Panel2MouseMove();
    for (const char *name : {"ListBoxRamMethod", "ListBox4GorizOS", "ListBox3VertOS", "LstBx_LEG", "LstBx_VOr"}) {
        CollapsibleList *list = f.list(name);
        list->pointerMovedTo(0);
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isHidden())
                continue;
            QString text = list->item(i)->text();
            // The tabs that end some items are not drawn.
            while (text.endsWith(u'\t'))
                text.chop(1);
            const QRect r = list->visualItemRect(list->item(i));
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) + 2 * margin <= r.width(),
                     qPrintable(QStringLiteral("%1, item %2 \"%3\"").arg(QLatin1String(name)).arg(i).arg(text)));
            // And the open list reaches its last item.
            QVERIFY2(r.bottom() < list->viewport()->height(), qPrintable(QStringLiteral("%1, item %2").arg(QLatin1String(name)).arg(i)));
        }
        list->pointerMovedTo(list->width() - 1);
    }
}

void TestScalesPage::graphChoicesRedraw()
{
    Fixture f;
    f.press("SpeedButton6");
    clickItem(f.list("ListBox4GorizOS"), 4);
    // The choices are the horizontal axis, the vertical axis, the item of LstBx_VOr and the
    // legend, in this order; -1 stands for a list in which nothing was chosen.
    QCOMPARE(f.page.graph(), f.expectedGraph({4, -1, -1, -1}));
    clickItem(f.list("ListBox3VertOS"), 4);
    clickItem(f.list("LstBx_VOr"), 3);
    clickItem(f.list("LstBx_LEG"), 38);
    QCOMPARE(f.page.choices().legend, 38);
    QCOMPARE(f.page.graph(), f.expectedGraph({4, 4, 3, 38}));
    QCOMPARE(f.list("LstBx_LEG")->displayText(), QStringLiteral("Убрать легенду"));
    // Only the press of the calculate button counted; the four choices redraw from the estimates
    // already there.
    QCOMPARE(f.host.counts, 1);
}

void TestScalesPage::legendFieldNamesFromCurrentDescription()
{
    Fixture f;
    f.host.current = 2;
    f.host.gbo.setCell(record::extraNameColumn(1), 2, QStringLiteral("Экспозиция"));
    f.host.gbo.setCell(record::extraNameColumn(10), 2, QStringLiteral("Пожар"));
    QMouseEvent move(QEvent::MouseMove, QPointF(700, 10), QPointF(700, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.child<QWidget>("Panel2"), &move);
    CollapsibleList *legend = f.list("LstBx_LEG");
    QCOMPARE(legend->item(27)->text(), QStringLiteral("Экспозиция"));
    QCOMPARE(legend->item(36)->text(), QStringLiteral("Пожар"));
    QCOMPARE(legend->item(26)->text(), QStringLiteral("Облачность\t\t"));
    // Only the named ones are listed, and the open list is as long as what it lists.
    for (int i = 27; i <= 36; ++i)
        QCOMPARE(legend->item(i)->isHidden(), i != 27 && i != 36);
    QVERIFY(!legend->item(37)->isHidden());
    legend->pointerMovedTo(5);
    QCOMPARE(legend->height(), 511 - 8 * 13);
    legend->pointerMovedTo(150);

    // Focus on the legend list does the same for the description current then.
    f.host.current = 1;
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(legend, &focus);
    QCOMPARE(legend->item(27)->text(), QStringLiteral(" ")); // an empty cell read from a file
    QVERIFY(legend->item(27)->isHidden());
}

void TestScalesPage::rowSelectionFillsSpeciesTable()
{
    Fixture f;
    f.press("SpeedButton6");
    ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    // Row 3 is description 2, below the two header rows. Making a cell current from code fills the
    // species table just as a click does.
    grid->setCurrentIndex(grid->model()->index(3, 5));
    const SpeciesScaleTable &species = f.page.session().speciesTable();
    // A row holds the number, the name and five pairs of lower and upper values, blank where the
    // library has none. Carex acuta has only the last pair, 3 to 5.
    QCOMPARE(species.rowItems(2), (QStringList{"1", "Festuca ovina", "45", "55", "14", "16", "", "", "", "", "", ""}));
    QCOMPARE(species.rowItems(3), (QStringList{"2", "Carex acuta", "", "", "", "", "", "", "", "", "3", "5"}));

    // A refresh shows description 1; a click on the same cell shows description 2 again.
    f.press("SpeedButton4OSVEGITRANENSKOGO");
    QCOMPARE(species.cell(1, 2), QStringLiteral("Carex acuta"));
    // The clicks and scroll positions below need a page that is laid out at its real size.
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 5)).center());
    QCOMPARE(species.cell(1, 2), QStringLiteral("Festuca ovina"));
    // The header rows stay fixed above the scrolling rows, out of the selectable ones.
    QTableView *header = grid->fixedRowsView();
    // The two header rows together are 32 high, so the first description row begins at 32.
    QCOMPARE(header->geometry(), QRect(QPoint(0, 0), QSize(grid->viewport()->width(), 32)));
    QCOMPARE(grid->rowViewportPosition(2), 32);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    // Scrolled to the end, the first description row lies above the viewport while the header has
    // not moved.
    QVERIFY(grid->rowViewportPosition(2) < 0);
    QCOMPARE(header->geometry(), QRect(QPoint(0, 0), QSize(grid->viewport()->width(), 32)));
    // After scrolling, a point in the top 32 pixels still belongs to a header row and not to the
    // description row that has slid beneath it.
    QCOMPARE(grid->indexAt(QPoint(30, 5)), grid->model()->index(0, 1));
    QCOMPARE(grid->indexAt(QPoint(30, 20)), grid->model()->index(1, 1));
    QVERIFY(grid->indexAt(QPoint(30, 40)).row() > 2);
    // A click on the header must neither move the current cell nor change the species table.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(330, 20));
    QCOMPARE(grid->currentIndex(), grid->model()->index(3, 5));
    QCOMPARE(species.cell(1, 2), QStringLiteral("Festuca ovina"));
    // The first cell for the keyboard is in row 2, since the header rows cannot be selected; the
    // grid also scrolls back to show it below the header.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
    QCOMPARE(grid->rowViewportPosition(2), 32);
}

void TestScalesPage::exportThroughTheDialog()
{
    Fixture f;
    f.press("SpeedButton6");
    QTemporaryDir dir;
    f.host.scripted.saveNames.enqueue(QString());
    f.press("SpeedButtonSaveRAMTAB");
    QCOMPARE(dir.isValid(), true);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    const QString path = dir.filePath(QStringLiteral("анализ.txt"));
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButtonSaveRAMTAB");
    const ScriptedDialogs::Shown &d = f.host.scripted.shown.last();
    // The version every other caption shows.
    QCOMPARE(d.title, QStringLiteral("Мирвела // Verdanta 1.1"));
    QCOMPARE(d.fileOptions.filters,
             QStringList({QStringLiteral("Текстовый файл (*.txt)"), QStringLiteral("CSV для R и таблиц (*.csv)")}));
    QCOMPARE(d.fileOptions.defaultSuffix, QStringLiteral("txt"));
    QVERIFY(d.fileOptions.confirmOverwrite);
    QFile written(path), golden(QStringLiteral(ANALYSIS_DATA_DIR "/export-mean.txt"));
    QVERIFY(written.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), golden.readAll());
    QCOMPARE(f.host.scripted.count("message"), 0);
}

void TestScalesPage::exportForRAndSpreadsheets()
{
    Fixture f;
    // A cell a spreadsheet would run as a formula stays text there.
    f.host.gbo.setCell(record::KeywordsColumn, 1, QStringLiteral("=HYPERLINK(\"http://x\")"));
    f.press("SpeedButton6");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("анализ.CSV"));
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButtonSaveRAMTAB");
    QCOMPARE(f.host.scripted.count("message"), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The tidy table of verdanta-cli analyse --csv: UTF-8, one header row, decimal points.
    const testsupport::CsvTable t = testsupport::readCsv(QString::fromUtf8(file.readAll()));
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header.size(), 41);
    QCOMPARE(t.header.value(5), QStringLiteral("moisture_min"));
    QCOMPARE(t.rows.size(), 3);
    QCOMPARE(t.cell("1", "formation"), QStringLiteral("Луг"));
    QCOMPARE(t.cell("1", "keywords"), QStringLiteral("'=HYPERLINK(\"http://x\")"));
    QCOMPARE(t.cell("1", "moisture_max"), QStringLiteral("61.6666666666667"));
    QCOMPARE(t.cell("2", "richness_mid"), QStringLiteral("15"));
}

void TestScalesPage::exportFailureIsReported()
{
    Fixture f;
    // The folder does not exist, so the file cannot be created; the message has to give the full
    // name and come with one beep.
    f.host.scripted.saveNames.enqueue(QStringLiteral("/nonexistent/folder/анализ.txt"));
    f.press("SpeedButtonSaveRAMTAB");
    QCOMPARE(f.host.scripted.count("message"), 1);
    QCOMPARE(f.host.scripted.shown.last().title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY(f.host.scripted.shown.last().text.contains(QStringLiteral("/nonexistent/folder/анализ.txt")));
    QCOMPARE(f.host.scripted.beeps, 1);
}

// The first bytes tell the format really written, whatever the file is called. The last column
// marks the formats that are read back and compared pixel by pixel; SVG is not among them, as it
// holds drawing commands and no pixels.
void TestScalesPage::graphSavedInTheFormatOfItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("jpeg, the dialog's default") << "graph.jpeg" << QByteArray("\xff\xd8\xff") << false;
    QTest::newRow("png") << "graph.png" << QByteArray("\x89PNG") << true;
    QTest::newRow("bmp") << "graph.bmp" << QByteArray("BM") << true;
    QTest::newRow("svg") << "graph.svg" << QByteArray("<?xml") << false;
}

void TestScalesPage::graphSavedInTheFormatOfItsName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(bool, lossless);
    Fixture f;
    f.press("SpeedButton6");
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButton5");
    const ScriptedDialogs::Shown &d = f.host.scripted.shown.last();
    QCOMPARE(d.fileOptions.defaultSuffix, QStringLiteral("jpeg"));
    QVERIFY(d.fileOptions.confirmOverwrite);
    for (const char *pattern : {"*.bmp", "*.png", "*.jpeg", "*.svg"})
        QVERIFY2(d.fileOptions.filters.join(u' ').contains(QLatin1String(pattern)), pattern);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(magic), bytes.left(8).toHex().constData());
    // For SVG the beginning of the file and the dialog's options are all that is checked.
    if (magic == "<?xml")
        return;
    const QImage back = QImage::fromData(bytes);
    QCOMPARE(back.size(), f.page.graph().size());
    // JPEG changes pixels when it compresses, so for it only the size is compared.
    if (lossless)
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), f.page.graph());
}

void TestScalesPage::graphSavedAsShownAfterTheTablesChanged()
{
    Fixture f;
    f.press("SpeedButton6");
    const QImage shown = f.page.graph();
    // The tables change after the drawing (an edit of a description, a refresh); the graph on
    // the screen stays as drawn, and so does the saved one.
    f.host.gbo.setCell(record::FormationColumn, 1, QStringLiteral("Другая формация"));
    f.page.session().analysisTable().setCell(4, 2, QStringLiteral("90"));
    // Makes sure the edits would change a new drawing; otherwise the last comparison would hold
    // even if saving drew the graph again.
    QVERIFY(f.expectedGraph(f.page.choices()) != shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.png"));
    f.host.scripted.saveNames.enqueue(path);
    f.press("SpeedButton5");
    // PNG keeps every pixel, so the saved graph can be compared exactly.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), shown);
}

void TestScalesPage::failedGraphSaveKeepsTheOldFile()
{
    Fixture f;
    f.press("SpeedButton6");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.png"));
    const QByteArray old("the graph saved before");
    {
        // The inner block closes the file, so the old contents are on the disk before the page
        // saves over them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    f.host.scripted.saveNames.enqueue(path);
    {
        // Makes the writing fail partway, after the file was opened, which a missing folder would
        // not do. The limit's object lives just for this one press.
        testsupport::FileSizeLimit limit(512);
        f.press("SpeedButton5");
    }
    // Ignored without a message, as saving the graph always was, but the old file is whole.
    QCOMPARE(f.host.scripted.count("message"), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
}

void TestScalesPage::separatorLinesOnPointerMovement()
{
    Fixture f;
    // Wide enough for both separators to be in view, so that their pixels can be read from the
    // picture.
    f.page.resize(1600, 900);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    ScaleGrid *grid = f.child<ScaleGrid>("StrGr_ScE");
    QVERIFY(grid->separators().isEmpty());
    QTest::mouseMove(grid->viewport(), QPoint(100, 100));
    // On the grid lines between the identity, the estimates and the midpoints: with the form's
    // widths 303 and 563; the columns here are as wide as their captions and numbers need.
    const QList<int> xs = grid->separators();
    QCOMPARE(xs.size(), 2);
    // One less than the left edge of a column is the last pixel of the column before it, where the
    // grid line runs. Column 4 begins the estimates, column 14 the midpoints.
    QCOMPARE(xs[0], grid->columnViewportPosition(4) - 1);
    QCOMPARE(xs[1], grid->columnViewportPosition(14) - 1);
    QVERIFY(xs[0] >= 303 && xs[1] >= 563);
    const QImage shot = grid->grab().toImage();
    QCOMPARE(QColor(shot.pixel(xs[0], 200)), QColor(0, 128, 0));
    // A height of 10 lies in the fixed header: the line has to cross it too, not only the rows
    // below.
    QCOMPARE(QColor(shot.pixel(xs[1], 10)), QColor(0, 128, 0));
    // The line is one pixel wide.
    QVERIFY(QColor(shot.pixel(xs[0] + 1, 200)) != QColor(0, 128, 0));

    // New contents remove them until the pointer moves again.
    f.press("SpeedButton6");
    QVERIFY(grid->separators().isEmpty());
    QCoreApplication::processEvents();
    // Calls the page's handler directly; a pointer that already rests on the grid need not move
    // for it.
    f.page.PageControl1MouseMove();
    QCOMPARE(grid->separators(), (QList<int>{grid->columnViewportPosition(4) - 1, grid->columnViewportPosition(14) - 1}));
}

void TestScalesPage::numbersAndCaptionsShowWhole_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QList<int>>("fitted");
    // The columns that have to fit their contents: the row number and the numeric ones. Keywords,
    // names and the like, in columns 1 to 3 here and column 1 of the species table, are left out.
    QList<int> analysis = {0}, species = {0};
    for (int c = 4; c <= 18; ++c)
        analysis << c;
    for (int c = 2; c <= 11; ++c)
        species << c;
    QTest::newRow("analysis table") << "StrGr_ScE" << analysis;
    QTest::newRow("species scale table") << "StrGr_ScD" << species;
}

void TestScalesPage::numbersAndCaptionsShowWhole()
{
    QFETCH(QString, grid);
    QFETCH(QList<int>, fitted);
    Fixture f;
    f.press("SpeedButton6");
    ScaleGrid *g = f.page.findChild<ScaleGrid *>(grid);
    g->setCurrentIndex(g->model()->index(2, 5)); // the species table shows description 1
    QCoreApplication::processEvents();

    // Every number as shown ("10,3" for "10,3333333333333" with the mean) and the "мин" /
    // "макс" of the header show whole.
    int longest = 0;
    const StringTable &t = *g->table();
    for (int column : fitted)
        for (int row = 0; row < t.rowCount(); ++row) {
            // The text as the grid shows it, which may be shorter than the one stored in the
            // table; the column has to fit the shown one.
            const QString text = g->lookAt(column, row).text;
            longest = qMax(longest, int(text.size()));
            QVERIFY2(text.isEmpty() || g->widthToShow(text) <= g->columnWidth(column),
                     qPrintable(QStringLiteral("(%1, %2) %3").arg(column).arg(row).arg(text)));
        }
    // Guards the loop above, which would also pass on a grid with nothing but blank cells.
    QVERIFY(longest >= 3);

    // Each caption panel covers its columns' header rows (a scale's only row 0, so that "мин"
    // and "макс" show below it), shows its text whole, and follows the columns sideways.
    const QList<QLabel *> captions = g->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(captions.size() >= 7);
    QLabel *moisture = nullptr;
    for (QLabel *c : captions) {
        QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(c->text()));
        if (c->text() == QStringLiteral("УВЛАЖН"))
            moisture = c;
    }
    QVERIFY(moisture);
    // Moisture is the first scale in both grids; its pair of columns begins at 4 in the analysis
    // table and at 2 in the species table.
    const int first = grid == QLatin1String("StrGr_ScE") ? 4 : 2;
    // The caption spans the lower and the upper column, less one pixel for the grid line at the
    // right.
    QCOMPARE(moisture->geometry(), QRect(g->columnViewportPosition(first), 0,
                                         g->columnWidth(first) + g->columnWidth(first + 1) - 1, g->rowHeight(0)));
    // Made narrow so that the columns no longer fit and the grid can scroll sideways; the caption
    // must then move with its column.
    g->resize(300, 300);
    g->horizontalScrollBar()->setValue(40);
    QCOMPARE(moisture->x(), g->columnViewportPosition(first));
}

QTEST_MAIN(TestScalesPage)
#include "tst_scalespage.moc"
