// The tab "Таблицы" in the window: beside "Шкалы", made only when first shown, on the open file.
#include "../app/formfixture.h"
#include "tables/tablegrid.h"
#include "tables/tablespage.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

using namespace verdanta;

class TestTablesWindow : public QObject
{
    Q_OBJECT
private slots:
    void builtWhenShownOnTheOpenFile();
};

void TestTablesWindow::builtWhenShownOnTheOpenFile()
{
    FormFixture f;
    TForm1 &form = f.start();
    QCOMPARE(form.PageControl1->indexOf(form.TabSheetTables), form.PageControl1->indexOf(form.TabSheet2) + 1);
    // Start-up makes nothing of it.
    QVERIFY(!form.findChild<TablesPage *>());
    form.openFile(QStringLiteral(SYNOPTIC_DATA_DIR "/blocks.gbo"));
    QVERIFY(!form.findChild<TablesPage *>());

    form.resize(1366, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl1->setCurrentWidget(form.TabSheetTables);
    TablesPage *page = form.findChild<TablesPage *>();
    QVERIFY(page);
    QVERIFY(form.TabSheetTables->isAncestorOf(page));
    QCOMPARE(page->result().releves.size(), 12);
    const TableGrid *grid = page->StrGr_SYN;
    QCOMPARE(grid->cell(0, 2), QStringLiteral("Диагностические виды: Stipetum pennatae"));
    QCOMPARE(grid->cell(0, 3), QStringLiteral("Stipa pennata"));
    QCOMPARE(grid->cell(1, 3), QStringLiteral("V¹⁰⁰"));
    QVERIFY(grid->laidCell(1, 3).shaded);

    // The screenshot of the docs: VERDANTA_SCREENSHOT=PATH under a real X server at 1366x768.
    const QString shot = qEnvironmentVariable("VERDANTA_SCREENSHOT");
    if (!shot.isEmpty()) {
        page->CheckBoxFidelity->setChecked(true);
        form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QTest::qWait(500);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
    }
}

QTEST_MAIN(TestTablesWindow)
#include "tst_tableswindow.moc"
