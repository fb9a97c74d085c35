// The window's "Экспорт" menu and "Импорт таблицы" on the tab "Данные", driven as a person
// would: a click on the button or the menu item, answers from the scripted dialogs.
#include "../app/formfixture.h"

#include "app/dwcadialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

using namespace verdanta;

namespace {

// The folder macros come from the build and must be string literals, since they are joined to the
// file name at compile time.
const QString Sample = QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo");
const QString Published = QStringLiteral(EXCHANGE_DATA_DIR "/published-table.csv");

// Looks the button up by its object name, so renaming it in the form breaks these tests at run
// time and not in the compiler. The result is null when there is no such child.
QToolButton *importButton(TForm1 &form) { return form.findChild<QToolButton *>("SpeedButtonImport"); }

} // namespace

// Each test starts its own form through a FormFixture. Answers are queued before the click,
// because the dialogs take them while the click is still running; afterwards the list of shown
// dialogs tells what was asked.
class TestExchangeWindow : public QObject
{
    Q_OBJECT
private slots:
    void importAsksTheCloseQueryFirst();
    void importIntoANewFile();
    void importRefusedChangesNothing();
    void exportMenu();
    void darwinCoreArchiveAsksTitleCreatorAndLicence();
};

void TestExchangeWindow::importAsksTheCloseQueryFirst()
{
    FormFixture f;
    TForm1 &form = f.start();
    // The dialogs shown up to this point are cleared on the next line, so that the count below
    // covers the import alone.
    form.SpeedButton1Click(); // New: the table holds unsaved changes
    f.dialogs.shown.clear();
    f.dialogs.answers.enqueue(Dialogs::Button::Cancel); // "Документ не сохранён!" - go on working
    QVERIFY(importButton(form));
    importButton(form)->click();
    QCOMPARE(f.dialogs.count("question"), 1);
    QVERIFY(f.dialogs.shown[0].text.startsWith(QStringLiteral("Документ не сохранён!")));
    // Cancel has to stop the import before it asks for a table.
    QCOMPARE(f.dialogs.count("open"), 0);
}

void TestExchangeWindow::importIntoANewFile()
{
    FormFixture f;
    TForm1 &form = f.start();
    f.dialogs.shown.clear();
    f.dialogs.openNames.enqueue(Published);
    // Answers are used in the order they were queued, so these two must follow the order of the
    // questions. File names for opening and saving wait in queues of their own.
    f.dialogs.answers.enqueue(Dialogs::Button::No); // species in rows
    f.dialogs.answers.enqueue(Dialogs::Button::No); // no sites table
    const QString target = f.path("published.gbo");
    f.dialogs.saveNames.enqueue(target);
    importButton(form)->click();

    QVERIFY(QFile::exists(target));
    // The three descriptions match the three plots named in the summary below, so none was lost
    // between reading the table and opening the new file.
    QCOMPARE(form.descriptionTable().countDescriptions(), 3); // the new file is open
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("message"));
    const QString summary = f.dialogs.shown.last().text;
    QVERIFY2(summary.contains(QStringLiteral("Прочитано площадок: 3, записей видов: 9")), qPrintable(summary));
    // A cover value that the percent scale does not hold is replaced, and the summary has to say
    // by what and in how many cells.
    QVERIFY(summary.contains(QStringLiteral("шкала проценты: r → Ед. (ячеек: 1)")));
    QVERIFY(summary.contains(QStringLiteral("Sp. nova")));
    QVERIFY(summary.contains(QStringLiteral("published-table.csv: кодировка Windows-1251")));
}

// A table the import refuses: the message the command line gives, no new file asked for or
// written, the open descriptions as they were.
void TestExchangeWindow::importRefusedChangesNothing()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.openFile(Sample);
    const int before = form.descriptionTable().countDescriptions();
    // Taken before the import, since the count alone would not show a description that was altered
    // but not removed.
    const QStringList lines = form.descriptionTable().fileLines();
    const QString table = QStringLiteral(EXCHANGE_DATA_DIR "/import/duplicate-key.csv");
    f.dialogs.shown.clear();
    f.dialogs.openNames.enqueue(table);
    f.dialogs.answers.enqueue(Dialogs::Button::Yes); // plots in rows
    f.dialogs.answers.enqueue(Dialogs::Button::No);  // no sites table
    importButton(form)->click();

    // The refusal must come before the question for a target file.
    QCOMPARE(f.dialogs.count("save"), 0);
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("message"));
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("Мирвела // ОШИБКА!"));
    // The real command-line program is run on the same table, so the window's text is compared
    // with what it prints and not with a copy kept here.
    QProcess cli;
    cli.start(QStringLiteral(CLI_PATH), {"import", table, "--out", f.path("refused.gbo")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 1);
    const QString said = QString::fromUtf8(cli.readAllStandardError()).trimmed();
    // The program puts its name and the command before the message; with that prefix added, the
    // two texts must agree to the letter. The line end was trimmed off above.
    QCOMPARE(QStringLiteral("verdanta-cli: import: ") + f.dialogs.shown.last().text, said);
    QVERIFY(!QFile::exists(f.path("refused.gbo")));
    QCOMPARE(form.descriptionTable().countDescriptions(), before);
    QCOMPARE(form.descriptionTable().fileLines(), lines);
}

void TestExchangeWindow::exportMenu()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.openFile(Sample);
    const QString geojson = f.path("sample.geojson");
    f.dialogs.saveNames.enqueue(geojson);
    f.dialogs.shown.clear();
    // Triggering the action runs the same handler as choosing the menu item, and the file can be
    // read as soon as trigger() returns.
    QAction *action = form.findChild<QAction *>("ActionExportGeoJson");
    QVERIFY(action);
    action->trigger();
    const QJsonDocument doc = QJsonDocument::fromJson(FormFixture::readFile(geojson));
    QCOMPARE(doc.object().value("features").toArray().size(), 7);
    // The description in another coordinate system is told, not guessed.
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("message"));
    QVERIFY(f.dialogs.shown.last().text.contains(QStringLiteral("СК-42")));

    const QString zip = f.path("sample.zip");
    // Called with the open dialog in place of a person; the returned flag tells the caller whether
    // it was accepted. The licence comes first because OK is disabled until one is chosen, and
    // click() on a disabled button does nothing.
    f.dialogs.forms.enqueue([](QDialog &dialog) {
        dialog.findChild<QRadioButton *>("RadioLicenceCcBy")->click();
        dialog.findChild<QDialogButtonBox *>("ButtonsDwca")->button(QDialogButtonBox::Ok)->click();
        return dialog.result() == QDialog::Accepted;
    });
    f.dialogs.saveNames.enqueue(zip);
    form.findChild<QAction *>("ActionExportDwca")->trigger();
    // A zip archive begins with the letters PK, which is enough here; the contents are checked in
    // the Darwin Core test below.
    QVERIFY(FormFixture::readFile(zip).startsWith("PK"));
    const QString cep = f.path("sample.cep");
    f.dialogs.saveNames.enqueue(cep);
    form.findChild<QAction *>("ActionExportCep")->trigger();
    // A Fortran format: a five-digit number, a blank, then five pairs of a five-digit number and a
    // value seven wide with two decimals, 5 + 1 + 5 × 12 = 66 characters a line.
    QVERIFY(FormFixture::readFile(cep).contains("(I5,1X,5(I5,F7.2))"));
    // The second file keeps the full name of the first and adds to it, so ".cep" stays in the
    // middle.
    QVERIFY(QFile::exists(f.path("sample.cep.codes.csv")));
}

namespace {

// Typed into the box character by character (non-Latin letters too).
void typeInto(QWidget *box, const QString &text)
{
    for (QChar ch : text) {
        // Qt's key codes for letters are those of the capitals, while the box inserts the text
        // given last: "л" is sent with the code of "Л" and arrives as "л".
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        // sendEvent() delivers at once, so the event may live on the stack and the box holds the
        // letter when the call returns.
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &release);
    }
}

// Returns the archive's eml.xml, or an empty array when the archive does not open, has no such
// entry or the entry cannot be read. The caller's search for the title then fails, so no separate
// error is needed.
QByteArray emlOf(const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(QStringLiteral("eml.xml")))
        return {};
    // Reads the entry chosen by setCurrentFile() above, so that call must have succeeded first.
    // The archive object is declared earlier and therefore outlives this one.
    QuaZipFile file(&zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestExchangeWindow::darwinCoreArchiveAsksTitleCreatorAndLicence()
{
    FormFixture f;
    TForm1 &form = f.start();
    form.openFile(Sample);
    f.dialogs.shown.clear();
    QAction *action = form.findChild<QAction *>("ActionExportDwca");

    // Cancelled: nothing asked after it, nothing written.
    action->trigger();
    // No script is queued for the form, and the dialog then counts as cancelled.
    QCOMPARE(f.dialogs.count(QStringLiteral("form")), 1);
    QCOMPARE(f.dialogs.count(QStringLiteral("save")), 0);

    const QString zip = f.path("sample.zip");
    QString firstTitle;
    // The checks return false because QVERIFY leaves with a plain return, which does not fit a
    // lambda that returns a bool. A false cancels the export, and the count of save dialogs after
    // it then fails the test.
    f.dialogs.forms.enqueue([&](QDialog &dialog) {
        auto *title = dialog.findChild<QLineEdit *>("EditDwcaTitle");
        auto *creator = dialog.findChild<QLineEdit *>("EditDwcaCreator");
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>("ButtonsDwca")->button(QDialogButtonBox::Ok);
        // Read before anything is typed, as the title offered by default is compared after the
        // export.
        firstTitle = title->text();
        // No licence chosen for the person: OK waits for one.
        for (const char *name : {"RadioLicenceCc0", "RadioLicenceCcBy", "RadioLicenceCcByNc"})
            if (dialog.findChild<QRadioButton *>(name)->isChecked())
                return false;
        if (ok->isEnabled())
            return false;
        dialog.findChild<QRadioButton *>("RadioLicenceCcByNc")->click();
        if (!ok->isEnabled())
            return false;
        // Nor without a creator.
        creator->clear();
        if (ok->isEnabled())
            return false;
        typeInto(creator, QStringLiteral("Иванова А. А."));
        // Without the selection the new title would be added to the default one instead of
        // replacing it.
        title->selectAll();
        typeInto(title, QStringLiteral("Луга поймы Оки"));
        ok->click();
        return dialog.result() == QDialog::Accepted;
    });
    f.dialogs.saveNames.enqueue(zip);
    action->trigger();
    QCOMPARE(firstTitle, QStringLiteral("Геоботанические описания: sample.gbo"));
    // Counts both runs, since the list was not cleared in between: the cancelled one adds none.
    QCOMPARE(f.dialogs.count(QStringLiteral("save")), 1);
    const QString eml = QString::fromUtf8(emlOf(zip));
    QVERIFY2(eml.contains(QStringLiteral("<title>Луга поймы Оки</title>")), qPrintable(eml));
    // The name goes in whole, initials included, and is not split into parts.
    QVERIFY(eml.contains(QStringLiteral("<surName>Иванова А. А.</surName>")));
    QVERIFY(eml.contains(QStringLiteral("<citetitle>Creative Commons Attribution Non Commercial (CC-BY-NC) 4.0</citetitle>")));
    QVERIFY(eml.contains(QStringLiteral("url=\"http://creativecommons.org/licenses/by-nc/4.0/legalcode\"")));
    // The window names no command-line flags.
    for (const ScriptedDialogs::Shown &shown : std::as_const(f.dialogs.shown))
        QVERIFY2(!shown.text.contains(QStringLiteral("--")), qPrintable(shown.text));

    // Remembered, in the window's settings: the next export starts from the same answers.
    QSettings settings(f.path("layout.ini"), QSettings::IniFormat);
    // The licence is stored under a short key, not under the button's name or its caption.
    QCOMPARE(settings.value("dwca/licence").toString(), QStringLiteral("cc-by-nc"));
    // Starts as false, so the test also fails if the dialog does not open the second time.
    bool again = false;
    f.dialogs.forms.enqueue([&](QDialog &dialog) {
        // Everything is read before the dialog is touched. OK must be enabled at once, because the
        // licence and the creator it waits for are filled in already.
        again = dialog.findChild<QRadioButton *>("RadioLicenceCcByNc")->isChecked()
                && dialog.findChild<QLineEdit *>("EditDwcaTitle")->text() == QStringLiteral("Луга поймы Оки")
                && dialog.findChild<QLineEdit *>("EditDwcaCreator")->text() == QStringLiteral("Иванова А. А.")
                && dialog.findChild<QDialogButtonBox *>("ButtonsDwca")->button(QDialogButtonBox::Ok)->isEnabled();
        // Cancels, so this run needs no file name for saving.
        return false;
    });
    action->trigger();
    QVERIFY(again);
}

// Creates a full QApplication, which the form and its dialogs need as widgets.
QTEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"
