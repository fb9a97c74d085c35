// The window on people's screens: every control within reach at small sizes, extra space to the
// grids that list things, the layout remembered between runs.

#include "formfixture.h"

#include "browse/deletepanel.h"
#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "browse/photopanel.h"
#include "scales/scalegrid.h"
#include "scales/scalespage.h"
#include "ui/stringgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

namespace {

// The window with the shipped reference files (their real captions) and the sample file open.
struct SampleWindow
{
    FormFixture f;
    TForm1 *form = nullptr;

    explicit SampleWindow(QSize client)
    {
        const QDir shipped(QStringLiteral(SHIPPED_DATA_DIR));
        for (const QString &name : shipped.entryList(QDir::Files)) {
            QFile::remove(f.path(name));
            QFile::copy(shipped.filePath(name), f.path(name));
        }
        form = &f.make();
        form->setStartupFile(f.path(QStringLiteral("sample.gbo")));
        form->startSplashTimer();
        form->Timer1ZastavkaTimer();
        form->show();
        form->resize(client);
        QApplication::processEvents();
    }
};

bool isInternal(const QWidget *w)
{
    const QString name = w->objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("fixedRows");
}

// Why `w` can't be reached in `window`, or nothing. A control can be reached when it lies
// inside every widget that holds it, up to the window, and is big enough to be used. Inside a
// scroll area it may lie anywhere in the area's content, which scrolls; the species list's tall
// panel is scrolled by its track bar.
QString unreachable(const QWidget *window, const QWidget *w)
{
    if (w->width() < 12 || w->height() < 10)
        return QStringLiteral("%1 is squeezed to %2 x %3").arg(w->objectName()).arg(w->width()).arg(w->height());
    if (auto *grid = qobject_cast<const StringGrid *>(w)) {
        // A grid shows its captions and at least one row, or a scroll bar that reaches the rest.
        if (grid->viewport()->height() < grid->fixedRowsHeight() + 12)
            return QStringLiteral("%1 shows no row below its captions").arg(grid->objectName());
    }
    QRect r = w->rect();
    const QWidget *child = w;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        r.translate(child->pos());
        const auto *area = qobject_cast<const QScrollArea *>(p->parentWidget());
        if ((area && p == area->viewport()) || child->objectName() == QLatin1String("Panel34"))
            r = p->rect(); // scrolled into view as needed
        if (!p->rect().contains(r))
            return QStringLiteral("%1 reaches beyond %2 (%3,%4 %5x%6 in %7x%8)")
                .arg(w->objectName(), p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                                 : p->objectName())
                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(p->width()).arg(p->height());
        if (p == window)
            return {};
        child = p;
    }
    return QStringLiteral("%1 is not in the window").arg(w->objectName());
}

// `expected`: at least so many named controls are visible on the page, so that a check of
// nothing never passes.
QStringList unreachableControls(const QWidget *window, const QWidget *page, int expected)
{
    QStringList problems;
    int checked = 0;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        if (isInternal(w) || !w->isVisible())
            continue;
        ++checked;
        const QString why = unreachable(window, w);
        if (!why.isEmpty())
            problems << why;
    }
    if (checked < expected)
        problems << QStringLiteral("only %1 controls checked on %2").arg(checked).arg(page->objectName());
    return problems;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void everyControlWithinReach_data();
    void everyControlWithinReach();
    void extraSpaceGoesToTheListingGrids();
    void layoutIsRememberedBetweenRuns();
    void restoredWindowLiesWithinTheScreen_data();
    void restoredWindowLiesWithinTheScreen();
    void belowItsMinimumNothingOverlaps();
    void firstStartPutsTheWholeFrameOnTheScreen();
};

void TestLayout::everyControlWithinReach_data()
{
    QTest::addColumn<QSize>("client");
    // A 1366 x 768 laptop screen and 1600 x 1000 at 150 % scaling (1067 x 667 in Qt's units),
    // each less a task bar and the window's title bar.
    QTest::newRow("1366 x 768") << QSize(1366, 705);
    QTest::newRow("1600 x 1000 at 150 %") << QSize(1066, 620);
}

void TestLayout::everyControlWithinReach()
{
    QFETCH(QSize, client);
    SampleWindow w(client);
    TForm1 &form = *w.form;
    QCOMPARE(form.size(), client); // nothing in the window asks for more
    QVERIFY(form.descriptionTable().countDescriptions() > 0);

    // The data tab as it opens, then with both layer views switched on and the delete question.
    QStringList problems = unreachableControls(&form, form.TabSheet1, 40);
    for (int i : {1, 2})
        form.CheckListBoxDannue->item(i)->setCheckState(Qt::Checked);
    form.CheckListBoxDannue->item(0)->setCheckState(Qt::Checked);
    form.CheckListBoxDannueClick();
    form.SpeedButtonUdalitOpisanieClick();
    QApplication::processEvents();
    QVERIFY(form.browser()->view->StrGr_YP3->isVisible());
    problems += unreachableControls(&form, form.TabSheet1, 42);
    problems += unreachableControls(&form, form.browser()->PanelUdalitOpisanie, 4);
    form.ButtonNeUdaliatClick();

    // The scales tab after "Рассчитать!".
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.scalesPage()->findChild<QToolButton *>(QStringLiteral("SpeedButton6"))->click();
    QApplication::processEvents();
    problems += unreachableControls(&form, form.TabSheet2, 15);

    // Each page of the maintenance tab set.
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    form.EditProsmotr->setText(QStringLiteral("ПЖДВ"));
    form.EditProsmotrClick();
    for (int i = 0; i < form.PageControl2->count(); ++i) {
        form.PageControl2->setCurrentIndex(i);
        QApplication::processEvents();
        problems += unreachableControls(&form, form.PageControl2, 1);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestLayout::extraSpaceGoesToTheListingGrids()
{
    SampleWindow w(QSize(1366, 705));
    TForm1 &form = *w.form;
    DescriptionView *view = form.browser()->view;
    StringGrid *toc = form.browser()->StrGr_TOC;
    const QSize tocBefore = toc->size();
    const QSize speciesBefore = view->PanelSpeciesWindow->size();
    const QSize siteBefore = view->StrGr_PRV->size();
    const QSize layerBefore = view->StrGr_YP1->size();

    form.resize(1920, 1017);
    QApplication::processEvents();
    QVERIFY(toc->height() >= tocBefore.height() + 250);
    QVERIFY(toc->width() > tocBefore.width());
    QVERIFY(view->PanelSpeciesWindow->height() >= speciesBefore.height() + 250);
    QVERIFY(view->StrGr_PRV->height() > siteBefore.height());
    // The sizes that carry meaning stay.
    QCOMPARE(view->PanelSpeciesWindow->width(), speciesBefore.width());
    QCOMPARE(view->StrGr_YP1->height(), layerBefore.height());
    QCOMPARE(form.browser()->PanelfurFoto->size(), QSize(257, 185));
    QCOMPARE(view->Panel34->height(), 2264);

    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QApplication::processEvents();
    auto *analysis = form.scalesPage()->findChild<ScaleGrid *>(QStringLiteral("StrGr_ScE"));
    const QSize analysisBig = analysis->size();
    const auto *graph = form.scalesPage()->findChild<QLabel *>(QStringLiteral("Image2RamGraf"));
    QCOMPARE(graph->size(), QSize(681, 361));
    form.resize(1366, 705);
    QApplication::processEvents();
    QVERIFY(analysis->height() < analysisBig.height() - 250);
    QVERIFY(analysis->width() < analysisBig.width());
    QCOMPARE(graph->size(), QSize(681, 361));
}

void TestLayout::layoutIsRememberedBetweenRuns()
{
    FormFixture f;
    QList<int> contents, data, scales;
    QRect geometry;
    {
        TForm1 &form = f.start();
        form.show();
        // Within the test screen: a restored window is fitted into it.
        form.setGeometry(20, 50, 760, 700);
        QApplication::processEvents();
        QSplitter *c = form.browser()->SplitterContents;
        QList<int> sizes = c->sizes();
        sizes[0] -= 100;
        sizes[3] += 100;
        c->setSizes(sizes);
        QSplitter *d = form.browser()->SplitterData;
        sizes = d->sizes();
        sizes[0] += 80;
        sizes[3] -= 80;
        d->setSizes(sizes);
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        QApplication::processEvents();
        QSplitter *s = form.scalesPage()->splitter();
        sizes = s->sizes();
        sizes[0] -= 120;
        sizes[1] += 120;
        s->setSizes(sizes);
        contents = c->sizes();
        data = d->sizes();
        scales = s->sizes();
        geometry = form.geometry();
        QVERIFY(form.close());
    }
    // The next run opens as the last one closed.
    TForm1 &form = f.start();
    form.show();
    QApplication::processEvents();
    QCOMPARE(form.geometry().size(), geometry.size());
    QCOMPARE(form.browser()->SplitterContents->sizes(), contents);
    QCOMPARE(form.browser()->SplitterData->sizes(), data);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QApplication::processEvents();
    QCOMPARE(form.scalesPage()->splitter()->sizes(), scales);

    // A window that never got past the splash (a missing reference file) keeps nothing.
    FormFixture broken({QStringLiteral("Interface.vlb")});
    TForm1 &splash = broken.start();
    QVERIFY(splash.close());
    QVERIFY(!QFile::exists(broken.path(QStringLiteral("layout.ini"))));
}

void TestLayout::restoredWindowLiesWithinTheScreen_data()
{
    // Where the window was left last time, relative to the available area of the screen now.
    QTest::addColumn<QRect>("left");
    QTest::newRow("bottom edge below the screen") << QRect(100, 300, 600, 560);
    QTest::newRow("right edge beyond the screen") << QRect(500, 40, 600, 500);
    QTest::newRow("larger than the screen") << QRect(0, 0, 1300, 1000);
    QTest::newRow("above and left of the screen") << QRect(-200, -150, 600, 500);
}

void TestLayout::restoredWindowLiesWithinTheScreen()
{
    QFETCH(QRect, left);
    FormFixture f;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TForm1 &form = f.start();
        form.show();
        form.setGeometry(left.translated(area.topLeft()));
        QApplication::processEvents();
        QVERIFY(form.close());
    }
    // As the program starts: the splash window is on the screen when the start-up step runs.
    TForm1 &form = f.make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.startSplashTimer();
    form.Timer1ZastavkaTimer();
    QApplication::processEvents();
    QVERIFY2(area.contains(form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(form.frameGeometry().x())
                                                                  .arg(form.frameGeometry().y())
                                                                  .arg(form.frameGeometry().width())
                                                                  .arg(form.frameGeometry().height())));
    // Only as much as needed: a window that fits keeps its size (or grows to its minimum).
    if (left.width() <= area.width() && left.height() <= area.height())
        QCOMPARE(form.size(), left.size().expandedTo(form.minimumSize()));
}

void TestLayout::belowItsMinimumNothingOverlaps()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.openFile(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window takes no size smaller than its tabs need, or than the screen where that is
    // smaller (the test screen is).
    const QSize needed = form.PageControl1->minimumSizeHint();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Less the frame, where the frame is known.
    QVERIFY(form.minimumWidth() <= qMin(needed.width(), screen.width())
            && form.minimumWidth() >= qMin(needed.width(), screen.width() - 16));
    QVERIFY(form.minimumHeight() <= qMin(needed.height(), screen.height())
            && form.minimumHeight() >= qMin(needed.height(), screen.height() - 40));
    form.resize(400, 300);
    QApplication::processEvents();
    QVERIFY(form.width() >= form.minimumWidth() && form.height() >= form.minimumHeight());
    // At the size the tabs need, whatever the screen:
    form.setMinimumSize(0, 0);
    form.resize(needed);
    QApplication::processEvents();
    // At the minimum the parts of the tab "Данные" lie side by side, each at least as large as
    // it needs: none is drawn over another.
    QSplitter *data = form.browser()->SplitterData;
    for (int i = 0; i < data->count(); ++i) {
        QWidget *part = data->widget(i);
        if (part->isHidden())
            continue;
        QVERIFY2(part->width() >= part->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("part %1: %2 < %3").arg(i).arg(part->width()).arg(part->minimumSizeHint().width())));
        QVERIFY(data->rect().contains(part->geometry()));
        for (int j = i + 1; j < data->count(); ++j)
            if (!data->widget(j)->isHidden())
                QVERIFY2(!part->geometry().intersects(data->widget(j)->geometry()), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    QVERIFY(form.rect().contains(form.PageControl1->geometry()));
}

void TestLayout::firstStartPutsTheWholeFrameOnTheScreen()
{
    FormFixture f; // no layout kept yet
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TForm1 &form = f.make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.startSplashTimer();
    form.Timer1ZastavkaTimer();
    QApplication::processEvents();
    // The title bar and the borders too, not only the inside of the window; and the window
    // still takes the screen.
    QVERIFY2(area.contains(form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(form.frameGeometry().x())
                                                                  .arg(form.frameGeometry().y())
                                                                  .arg(form.frameGeometry().width())
                                                                  .arg(form.frameGeometry().height())));
    QCOMPARE(form.frameGeometry().size(), area.size());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
