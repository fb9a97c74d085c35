// The tool button "Валидизация" in the window: the current description's species names against
// "SpeciesValid.vlb", the view refresh, the progress panel, the unsaved flag and the status line.

#include "formfixture.h"

#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

namespace {

QByteArray listFile(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toCp1251(line) + "\r\n";
    return bytes;
}

const QStringList ValidList = {QStringLiteral("Список видов"), QStringLiteral("Carex nigrum"),
                               QStringLiteral("Festuca rubra"), QStringLiteral("Осока острая")};

// Two descriptions with the same species, in rows 1 and 2.
void fillDescriptions(DescriptionTable &gbo)
{
    const QStringList names = {QStringLiteral("Carex nigra"), QStringLiteral("Festuca rubra"),
                               QStringLiteral("Осока остра")};
    for (int row : {1, 2}) {
        gbo.setCell(record::MarkerColumn, row, record::Marker);
        for (int s = 0; s < names.size(); ++s) {
            gbo.setCell(record::speciesNameColumn(s), row, names[s]);
            gbo.setCell(record::speciesCoverColumn(s), row, QStringLiteral("5"));
        }
    }
}

} // namespace

class TestValidation : public QObject
{
    Q_OBJECT
private slots:
    void buttonCorrectsTheCurrentDescription();
    void nothingReplaced_data();
    void nothingReplaced();
    void aListSavedMeanwhileIsUsed();
};

void TestValidation::buttonCorrectsTheCurrentDescription()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile(ValidList));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 2);
    QVERIFY(!form.isUnsaved());

    form.SpeedButtonRederirod->click();

    const DescriptionTable &gbo = form.descriptionTable();
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 2), QStringLiteral("Carex nigrum"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(1), 2), QStringLiteral("Festuca rubra"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(2), 2), QStringLiteral("Осока острая"));
    QCOMPARE(gbo.cell(record::speciesCoverColumn(0), 2), QStringLiteral("5"));
    // Only the current description.
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 1), QStringLiteral("Carex nigra"));

    // The view shows the corrected description.
    const StringGrid *species = form.browser()->view->StrGr_TKA;
    QCOMPARE(species->cell(1, 0), QStringLiteral("Carex nigrum"));
    QCOMPARE(species->cell(1, 2), QStringLiteral("Осока острая"));

    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
    QCOMPARE(form.CGaugeStatus->value(), 100);
    QCOMPARE(form.statusText(), QStringLiteral("Валидизация описания 2: заменено названий видов: 2"));

    // The corrections are not lost without a word: closing asks to save them.
    QVERIFY(form.isUnsaved());
    f.dialogs.answers.enqueue(Dialogs::Button::Cancel);
    QVERIFY(!form.FormCloseQuery());
    QCOMPARE(f.dialogs.count(QStringLiteral("question")), 1);
}

void TestValidation::nothingReplaced_data()
{
    QTest::addColumn<bool>("listPresent");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("every name already valid")
        << true << QStringList{"Список видов", "Carex nigra", "Festuca rubra", "Осока остра", "Carex nigrum"};
    QTest::newRow("the valid names only in the first line") << true << QStringList{"Carex nigrum"};
    QTest::newRow("list missing at start-up") << false << QStringList{};
}

void TestValidation::nothingReplaced()
{
    QFETCH(bool, listPresent);
    QFETCH(QStringList, list);
    FormFixture f(listPresent ? QStringList{} : QStringList{QStringLiteral("SpeciesValid.vlb")});
    if (listPresent)
        f.writeFile("SpeciesValid.vlb", listFile(list));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 1);
    const QStringList before = form.descriptionTable().rowItems(1);

    form.SpeedButtonRederirodClick();

    QCOMPARE(form.descriptionTable().rowItems(1), before);
    QVERIFY(!form.isUnsaved());
    QCOMPARE(form.statusText(), QStringLiteral("Валидизация описания 1: заменено названий видов: 0"));
    QVERIFY(!form.PanelStatus->isVisibleTo(&form));
}

void TestValidation::aListSavedMeanwhileIsUsed()
{
    FormFixture f;
    f.writeFile("SpeciesValid.vlb", listFile({QStringLiteral("Список видов"), QStringLiteral("Festuca rubra")}));
    TForm1 &form = f.start();
    fillDescriptions(form.descriptionTable());
    form.StrGr_TOCSelectCell(0, 2);
    // The taxon-list editor saves the list while the window runs, writing aside and renaming.
    f.writeFile("SpeciesValid.vlb.new", listFile(ValidList));
    QVERIFY(QFile::remove(f.path("SpeciesValid.vlb")));
    QVERIFY(QFile::rename(f.path("SpeciesValid.vlb.new"), f.path("SpeciesValid.vlb")));
    form.SpeedButtonRederirod->click();
    QCOMPARE(form.descriptionTable().cell(record::speciesNameColumn(0), 2), QStringLiteral("Carex nigrum"));
    QCOMPARE(form.RchEd_SpV->toPlainText().split(u'\n'), ValidList);
}

QTEST_MAIN(TestValidation)
#include "tst_validation.moc"
