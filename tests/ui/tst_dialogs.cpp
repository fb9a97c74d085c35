// The Qt side of the dialogs seam, where it does more than Qt's own dialogs.
#include "ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace verdanta;

// One test, run once per row: saveFileName() opens its dialog and blocks, while a timer set
// beforehand works the dialog from inside. What comes back shows which extension was added to the
// typed name.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void typedNameTakesTheChosenTypesExtension_data();
    void typedNameTakesTheChosenTypesExtension();
};

void TestDialogs::typedNameTakesTheChosenTypesExtension_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("the first type") << 0 << "итоги" << "итоги.txt";
    QTest::newRow("CSV chosen") << 1 << "итоги" << "итоги.csv";
    // Two patterns leave no single extension to take from the type, so defaultSuffix decides.
    QTest::newRow("several patterns: the default") << 2 << "итоги" << "итоги.txt";
    QTest::newRow("extension typed") << 1 << "итоги.dat" << "итоги.dat";
}

void TestDialogs::typedNameTakesTheChosenTypesExtension()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QTemporaryDir dir;
    FileDialogOptions options;
    options.title = QStringLiteral("Мирвела // Verdanta 1.0");
    options.filters = {QStringLiteral("Текстовый файл (*.txt)"), QStringLiteral("CSV для R и таблиц (*.csv)"),
                       QStringLiteral("Все файлы (*.txt *.csv)")};
    options.defaultSuffix = QStringLiteral("txt");
    options.directory = dir.path();

    // The person at the dialog: picks the file type, types a name, presses Save.
    QTimer::singleShot(0, this, [&] {
        // This runs in the dialog's own event loop. The timer has to be set before saveFileName(),
        // which returns only once the dialog is closed.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The name Qt gives this box in its own file dialog; a native dialog would have no such
        // child.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // Real key presses, so the dialog reacts as it does to a person: row 1 presses Down once
        // and reaches the CSV type.
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), options.filters[filter]);
        dialog->selectFile(typed);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    QtDialogs dialogs;
    QCOMPARE(QFileInfo(dialogs.saveFileName(nullptr, options)).fileName(), name);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
