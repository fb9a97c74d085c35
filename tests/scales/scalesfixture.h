/*
 * Lets tests drive the scales page without the real window. The host loads a description table and
 * the reference lists from a folder, answers the page's calls from public fields and records what
 * the page asks of it. The fixture joins host and page and brings the page to its starting state;
 * tests then press buttons by object name, read cells and compare graphs.
 */
#pragma once

#include <utility>

// The tab "Шкалы" on a fake window: a description table, the reference lists, scripted dialogs
// and the progress panel and status line as plain values.
#include "analysis/ordinationpainter.h"
#include "scales/collapsiblelist.h"
#include "scales/scalegrid.h"
#include "scales/scaleshost.h"
#include "scales/scalespage.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/scripteddialogs.h"

#include <QToolButton>
#include <QtTest>

namespace verdanta::scalestest {

// A missing file aborts the whole run through qFatal: QVERIFY returns without a value, so it
// cannot be used in a function that returns lines.
inline QStringList fixtureLines(const QString &name)
{
    QStringList lines;
    QString error;
    if (!readTextLines(name, &lines, &error))
        qFatal("%s", qPrintable(error));
    return lines;
}

// Tests set the public fields before an action and read them after it.
class FakeHost : public ScalesHost
{
public:
    // The analysis fixture, or the files of another folder (the shipped data/).
    explicit FakeHost(const QString &folder = QStringLiteral(ANALYSIS_DATA_DIR),
                      const QString &descriptions = QStringLiteral("descriptions.gbo"),
                      const QString &libraryName = QStringLiteral("library.vlb"),
                      const QString &interfaceName = QStringLiteral("interface.vlb"))
    {
        gbo.fillFromLines(fixtureLines(folder + u'/' + descriptions));
        library = fixtureLines(folder + u'/' + libraryName);
        interface = fixtureLines(folder + u'/' + interfaceName);
    }

    DescriptionTable gbo;
    int current = 1;
    QStringList library;
    QStringList interface;
    ScriptedDialogs scripted;
    int counts = 0;
    int flashes = 0;
    bool progressVisible = false;
    int gauge = 0;
    QList<int> gaugeHistory;

    DescriptionTable &descriptionTable() override { return gbo; }
    int currentDescription() const override { return current; }
    int countDescriptions() override
    {
        ++counts;
        return gbo.countDescriptions();
    }
    QStringList scaleLibrary() const override { return library; }
    // Hands the prepared list over once and leaves it empty, so a second call reports nothing
    // re-read unless the test fills it again.
    QStringList reloadReference() override { return std::exchange(reloaded, QStringList()); }
    // What the next reloadReference reports as re-read.
    QStringList reloaded;
    QStringList interfaceLines() const override { return interface; }
    Dialogs &dialogs() override { return scripted; }
    void showProgress() override { progressVisible = true; }
    void setProgress(int percent) override
    {
        // Clamped to 0–100 before it is recorded, so 130 appears as 100 in the history too.
        gauge = qBound(0, percent, 100);
        gaugeHistory << gauge;
    }
    int progress() const override { return gauge; }
    void hideProgress() override { progressVisible = false; }
    void flashWindow() override { ++flashes; }
    QString status;
    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override { status = text; }
};

// The host must stay declared before the page: the page is built on a reference to it and has to
// be destroyed first.
struct Fixture
{
    FakeHost host;
    ScalesPage page{host};
    // Takes up to four names in the order of FakeHost's constructor; with none, the analysis
    // fixture is loaded.
    template <typename... Files> explicit Fixture(Files... files) : host(files...)
    {
        page.applyInterfaceTexts();
        page.SpeedButtonORDINAZIAClick();
    }
    // Gives null when no child has this name and type, so press() needs an existing button.
    template <typename T> T *child(const char *name) { return page.findChild<T *>(QString::fromLatin1(name)); }
    CollapsibleList *list(const char *name) { return child<CollapsibleList>(name); }
    void press(const char *button) { child<QToolButton>(button)->click(); }
    QString cell(int column, int row) { return page.session().analysisTable().cell(column, row); }
    QImage expectedGraph(const OrdinationChoices &choices)
    {
        // As the page draws: descriptions without data on an axis are left out.
        OrdinationPainter painter(page.session().analysisTable(), host.gbo);
        painter.setBases(&page.session().bases());
        OrdinationPlot plot;
        QString error;
        painter.plot(choices, &plot, &error);
        return OrdinationPainter::image(plot);
    }
};

inline void clickItem(CollapsibleList *list, int index)
{
    // Open the list as the pointer does, then click the item.
    list->pointerMovedTo(0);
    // The rectangle is taken after opening, since the item's place depends on the list's layout at
    // that moment.
    const QRect r = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace verdanta::scalestest
