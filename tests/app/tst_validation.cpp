// The tool button "Валидизация" in the window: the current description's species names against
// "SpeciesValid.vlb", proposed in one list to confirm, the view refresh, the progress panel, the
// unsaved flag and the status line.

#include "formfixture.h"

#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "entry/entrypanel.h"
#include "scales/scalespage.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

namespace {

// Builds the bytes of a list file: each line in CP1251, each ended with CRLF, the last one too. An
// empty list gives an empty file without even a heading line.
QByteArray listFile(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toCp1251(line) + "\r\n";
    return bytes;
}

// Betula nana is missing from the list, as field lists always miss names: its neighbour Betula
// pendula fits it. Carex acuta stands in the list, and so does the later Carex acutiformis.
const QStringList ValidList = {QStringLiteral("Список видов"), QStringLiteral("Carex nigrum"),
                               QStringLiteral("Festuca rubra"), QStringLiteral("Осока острая"),
                               QStringLiteral("Betula pendula"), QStringLiteral("Carex acuta"),
                               QStringLiteral("Carex acutiformis")};

// Two descriptions with the same species, in rows 1 and 2.
void fillDescriptions(DescriptionTable &gbo)
{
    // The index here is the species slot s that the tests pass to speciesNameColumn(). The
    // proposal list counts from 1, so slot 2, "Осока остра", is offered under the number "3".
    const QStringList names = {QStringLiteral("Carex nigra"), QStringLiteral("Festuca rubra"),
                               QStringLiteral("Осока остра"), QStringLiteral("Betula nana"),
                               QStringLiteral("Carex acuta")};
    // Both rows get identical species, so a test can validate one row and use the other as proof
    // that only the current description was touched.
    for (int row : {1, 2}) {
        gbo.setCell(record::MarkerColumn, row, record::Marker);
        for (int s = 0; s < names.size(); ++s) {
            gbo.setCell(record::speciesNameColumn(s), row, names[s]);
            gbo.setCell(record::speciesCoverColumn(s), row, QStringLiteral("5"));
        }
    }
}

} // namespace

// Each test starts a window of its own over a SpeciesValid.vlb it writes itself. The order
// matters: the list file first, then start(), the descriptions, the selection of a row, the queued
// dialog answer, and only then the button. The results are checked right after the button returns,
// so validation has to finish within the click.
class TestValidation : public QObject
{
    Q_OBJECT
private slots:
    void proposalsAreConfirmedInOneList();
    void onlyTheConfirmedNamesChange();
    void nothingChangesOnCancel();
    void refusedWhileTheEntryPanelHoldsTheDescription();
    void theNextCalculationScoresTheValidatedNames();
    void nothingReplaced_data();
    void nothingReplaced();
    void aListSavedMeanwhileIsUsed_data();
    void aListSavedMeanwhileIsUsed();
};

void TestValidation::proposalsAreConfirmedInOneList()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    // The arguments are column and row: this makes description 2 the current one, and the checks
    // below expect only row 2 to change.
    form.StrGr_TOCSelectCell(0, 2);
    // Filling the table directly and selecting a row leave the flag down, so the raised flag at
    // the end of the test can only come from validation.
    QVERIFY(!form.isUnsaved());

    // As proposed: only the ending is ticked.
    f.dialogs.tickAnswers.enqueue({true, {}});
    // The indexes in a queued answer are the items whose tick is flipped. With none given, items 0
    // and 1 stay ticked and item 2 stays unticked. Going through click() also tests that the
    // button is connected; other tests call the handler directly.
    form.SpeedButtonRederirod->click();

    QCOMPARE(f.dialogs.count(QStringLiteral("ticks")), 1);
    const TickList &list = f.dialogs.tickLists.first();
    QCOMPARE(list.title, QStringLiteral("Мирвела // Валидизация"));
    QCOMPARE(list.columns, (QStringList{"№", "Название", "Замена"}));
    // Festuca rubra and Carex acuta are lines of the list: they are never proposed.
    QCOMPARE(list.items.size(), 3);
    // The first cell is the species slot plus one, not the position in the proposal list: the
    // items come from slots 0, 2 and 3 and are numbered 1, 3 and 4.
    QCOMPARE(list.items[0].cells, (QStringList{"1", "Carex nigra", "Carex nigrum"}));
    QVERIFY(list.items[0].ticked);
    QCOMPARE(list.items[1].cells, (QStringList{"3", "Осока остра", "Осока острая"}));
    QVERIFY(list.items[1].ticked);
    QCOMPARE(list.items[2].cells, (QStringList{"4", "Betula nana", "Betula pendula"}));
    // Only the genus agrees here, so the replacement would name another species. It is offered
    // unticked and needs a deliberate tick.
    QVERIFY(!list.items[2].ticked);

    const DescriptionTable &gbo = form.descriptionTable();
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 2), QStringLiteral("Carex nigrum"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(1), 2), QStringLiteral("Festuca rubra"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(2), 2), QStringLiteral("Осока острая"));
    // Offered but left unticked, so the name stays as it was entered.
    QCOMPARE(gbo.cell(record::speciesNameColumn(3), 2), QStringLiteral("Betula nana"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(4), 2), QStringLiteral("Carex acuta"));
    QCOMPARE(gbo.cell(record::speciesCoverColumn(0), 2), QStringLiteral("5"));
    // Only the current description.
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 1), QStringLiteral("Carex nigra"));

    // The view shows the corrected description.
    const StringGrid *species = form.browser()->view->StrGr_TKA;
    // Column 1 of this grid holds the names and its row is the species slot, so row 2 is the third
    // species.
    QCOMPARE(species->cell(1, 0), QStringLiteral("Carex nigrum"));
    QCOMPARE(species->cell(1, 2), QStringLiteral("Осока острая"));

    // The window is not shown in this test, so isVisible() would be false in any case;
    // isVisibleTo() tells whether the panel itself was hidden again. The gauge keeps its final 100
    // behind it.
    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
    QCOMPARE(form.CGaugeStatus->value(), 100);
    // Items 0 and 1 of the three were ticked, hence 2 of 3.
    QCOMPARE(form.statusText(), QStringLiteral("Валидизация описания 2: заменено названий видов: 2 из 3 предложенных"));

    // The corrections are not lost without a word: closing asks to save them.
    QVERIFY(form.isUnsaved());
    // The answer has to be queued before the close query asks. Cancel makes the query return
    // false, which keeps the window open.
    f.dialogs.answers.enqueue(Dialogs::Button::Cancel);
    QVERIFY(!form.FormCloseQuery());
    QCOMPARE(f.dialogs.count(QStringLiteral("question")), 1);
}

void TestValidation::onlyTheConfirmedNamesChange()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 1);
    // The person unticks Carex nigrum and ticks Betula pendula.
    f.dialogs.tickAnswers.enqueue({true, {0, 2}});
    // Flipping items 0 and 2 of the proposed ticks (on, on, off) gives off, on, on: slots 2 and 3
    // are replaced and slot 0 keeps its name.
    form.SpeedButtonRederirodClick();
    const DescriptionTable &gbo = form.descriptionTable();
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 1), QStringLiteral("Carex nigra"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(2), 1), QStringLiteral("Осока острая"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(3), 1), QStringLiteral("Betula pendula"));
    QVERIFY(form.isUnsaved());

    // Nothing ticked: nothing written, and the file stays saved.
    FormFixture g;
    // A second window is needed because the first already counts as unsaved, which would hide
    // whether an empty confirmation raises the flag.
    g.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &other = g.start();
    fillDescriptions(other.descriptionTable());
    other.StrGr_TOCSelectCell(0, 1);
    const QStringList before = other.descriptionTable().rowItems(1);
    // Flipping items 0 and 1 clears the two proposed ticks and leaves item 2 off, so the list is
    // accepted with nothing chosen.
    g.dialogs.tickAnswers.enqueue({true, {0, 1}});
    other.SpeedButtonRederirodClick();
    QCOMPARE(other.descriptionTable().rowItems(1), before);
    // The flag follows the names actually replaced, not the fact that the list was confirmed.
    QVERIFY(!other.isUnsaved());
    QCOMPARE(other.statusText(), QStringLiteral("Валидизация описания 1: заменено названий видов: 0 из 3 предложенных"));
}

void TestValidation::nothingChangesOnCancel()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 2);
    const QStringList before = form.descriptionTable().rowItems(2);
    // The table's generation is compared as well as the cells, so a cancelled validation must
    // leave no trace in the table's own bookkeeping either.
    const quint64 generation = form.descriptionTable().generation();
    // Item 2 is ticked before the cancel, so all three proposals are on. The false must discard
    // them all, including the two ticked from the start.
    f.dialogs.tickAnswers.enqueue({false, {2}});
    form.SpeedButtonRederirodClick();
    QCOMPARE(f.dialogs.count(QStringLiteral("ticks")), 1);
    QCOMPARE(form.descriptionTable().rowItems(2), before);
    QCOMPARE(form.descriptionTable().generation(), generation);
    QVERIFY(!form.isUnsaved());
    QCOMPARE(form.statusText(), QStringLiteral("Валидизация описания 2 отменена: названия видов не изменены"));
    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
}

void TestValidation::refusedWhileTheEntryPanelHoldsTheDescription()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &form = f.start();
    // The window must really be shown here: isVisible() on the entry panel is false while its
    // window is hidden.
    form.show();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 2);
    form.SpeedButtonRedaktirClick();
    QVERIFY(form.Panel_Vv1->isVisible());
    const QStringList before = form.descriptionTable().rowItems(2);
    // The refused click shows no list and so does not use this answer up. It waits for the second
    // click, after the panel is closed.
    f.dialogs.tickAnswers.enqueue({true, {}});

    form.SpeedButtonRederirodClick();

    QCOMPARE(f.dialogs.count(QStringLiteral("ticks")), 0);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
    // last() needs a non-empty list. The count checked just above ensures that, since a failed
    // QCOMPARE leaves the test function.
    const ScriptedDialogs::Shown &m = f.dialogs.shown.last();
    QCOMPARE(m.title, QStringLiteral("Мирвела // Валидизация"));
    QVERIFY2(m.text.contains(QStringLiteral("Описание 2 открыто на панели ввода")), qPrintable(m.text));
    QVERIFY(m.text.contains(QStringLiteral("\"Готово\"")));
    QCOMPARE(f.dialogs.beeps, 1);
    QCOMPARE(form.descriptionTable().rowItems(2), before);

    // Once the panel is closed, validation goes ahead.
    form.Panel_Vv1->Button3Click();
    QVERIFY(!form.Panel_Vv1->isVisible());
    form.SpeedButtonRederirodClick();
    QCOMPARE(f.dialogs.count(QStringLiteral("ticks")), 1);
    QCOMPARE(form.descriptionTable().cell(record::speciesNameColumn(0), 2), QStringLiteral("Carex nigrum"));
}

void TestValidation::theNextCalculationScoresTheValidatedNames()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    // The scale table knows only "Carex nigrum", with minimum 45 and maximum 60. The descriptions
    // carry "Carex nigra", so they score nothing until that name is replaced.
    f.writeFile("ScaleRAM.vlb", listFile({QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,"),
                                          QStringLiteral("РамУвл,0,0,\"Carex nigrum\",4,45,60,")}));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    ScalesPage *scales = form.scalesPage();
    scales->SpeedButton6Click();
    // Row 3 of the analysis table belongs to description 2 and row 2 to description 1. The empty
    // cell before validation proves that the 45 found later is due to the corrected name.
    QCOMPARE(scales->session().analysisTable().cell(4, 3), QString());

    form.StrGr_TOCSelectCell(0, 2);
    f.dialogs.tickAnswers.enqueue({true, {}});
    form.SpeedButtonRederirodClick();
    // Validation must mark the earlier results as outdated, since they were calculated from the
    // old names. The next calculation takes the mark off again.
    QVERIFY(scales->session().resultsStale());
    // "Рассчитать!" alone scores the corrected name: no refresh button needed.
    scales->SpeedButton6Click();
    QCOMPARE(scales->session().analysisTable().cell(4, 3), QStringLiteral("45"));
    // Description 1 was not validated and still says "Carex nigra", so it stays without a score.
    QCOMPARE(scales->session().analysisTable().cell(4, 2), QString());
    QVERIFY(!scales->session().resultsStale());
}

void TestValidation::nothingReplaced_data()
{
    QTest::addColumn<bool>("listPresent");
    QTest::addColumn<QStringList>("list");
    // "Carex nigrum" and "Carex acutiformis" are in the list as well, but an exact match settles a
    // name, and its close neighbours are not proposed.
    QTest::newRow("every name already valid")
        << true
        << QStringList{"Список видов", "Carex nigra", "Festuca rubra", "Осока остра", "Carex nigrum", "Betula nana",
                       "Carex acuta", "Carex acutiformis"};
    // The first line is the heading and does not count as a name. "Carex nigrum" standing there
    // must not be offered for "Carex nigra".
    QTest::newRow("the valid names only in the first line") << true << QStringList{"Carex nigrum"};
    QTest::newRow("list missing at start-up") << false << QStringList{};
}

void TestValidation::nothingReplaced()
{
    QFETCH(bool, listPresent);
    QFETCH(QStringList, list);
    // The fixture's argument names the files to leave out, so in the last case the window starts
    // without the list.
    FormFixture f(listPresent ? QStringList{} : QStringList{QStringLiteral("SpeciesValid.vlb")});
    if (listPresent)
        f.writeFile("SpeciesValid.vlb", listFile(list));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 1);
    const QStringList before = form.descriptionTable().rowItems(1);

    // No answer is queued, because in none of these cases may the tick list be shown.
    form.SpeedButtonRederirodClick();

    QCOMPARE(form.descriptionTable().rowItems(1), before);
    QVERIFY(!form.isUnsaved());
    // Nothing to propose: no list is shown.
    QCOMPARE(f.dialogs.count(QStringLiteral("ticks")), 0);
    // Without proposals the text ends after the count; the "из 3 предложенных" part belongs to a
    // validation that offered something.
    QCOMPARE(form.statusText(), QStringLiteral("Валидизация описания 1: заменено названий видов: 0"));
    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
}

void TestValidation::aListSavedMeanwhileIsUsed_data()
{
    QTest::addColumn<bool>("tabsBuilt");
    QTest::newRow("maintenance tabs built after the save") << false;
    QTest::newRow("maintenance tabs built before the save") << true;
}

void TestValidation::aListSavedMeanwhileIsUsed()
{
    QFETCH(bool, tabsBuilt);
    FormFixture f;
    const QStringList first = {QStringLiteral("Список видов"), QStringLiteral("Festuca rubra")};
    f.writeFile("SpeciesValid.vlb", listFile(first));
    TForm1 &form = f.start();
    // In the second case the memo is read before the save and already holds the old list, so
    // validation has to replace its contents too, not just read the file.
    if (tabsBuilt)
        QCOMPARE(form.RchEd_SpV->toPlainText().split(u'\n'), first);
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 2);
    // The taxon-list editor saves the list while the window runs, writing aside and renaming.
    f.writeFile("SpeciesValid.vlb.new", listFile(ValidList));
    // QFile::rename() does not overwrite an existing file, so the old list has to be removed
    // first.
    QVERIFY(QFile::remove(f.path("SpeciesValid.vlb")));
    QVERIFY(QFile::rename(f.path("SpeciesValid.vlb.new"), f.path("SpeciesValid.vlb")));
    // The list of proposals confirmed as it is offered (the ending ticked).
    f.dialogs.tickAnswers.enqueue({true, {}});
    form.SpeedButtonRederirod->click();
    // The old list held only Festuca rubra under its heading, so this replacement can only come
    // from the list saved later.
    QCOMPARE(form.descriptionTable().cell(record::speciesNameColumn(0), 2), QStringLiteral("Carex nigrum"));
    // The memo shows the new list with its heading, and the CRLF after the last name adds no empty
    // line at the end.
    QCOMPARE(form.RchEd_SpV->toPlainText().split(u'\n'), ValidList);
}

// QTEST_MAIN supplies the QApplication that the widgets need. The .moc file is included after it
// because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestValidation)
#include "tst_validation.moc"
