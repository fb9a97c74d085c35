// The Qt side of the dialogs seam, where it does more than Qt's own dialogs.
#include "ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace verdanta;

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void typedNameTakesTheChosenTypesExtension_data();
    void typedNameTakesTheChosenTypesExtension();
    void enterGivesTheDefaultAnswer_data();
    void enterGivesTheDefaultAnswer();
};

void TestDialogs::typedNameTakesTheChosenTypesExtension_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("the first type") << 0 << "итоги" << "итоги.txt";
    QTest::newRow("CSV chosen") << 1 << "итоги" << "итоги.csv";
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
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), options.filters[filter]);
        dialog->selectFile(typed);
        static_cast<QDialog *>(dialog)->accept();
    });
    QtDialogs dialogs;
    QCOMPARE(QFileInfo(dialogs.saveFileName(nullptr, options)).fileName(), name);
}

void TestDialogs::enterGivesTheDefaultAnswer_data()
{
    using B = Dialogs::Button;
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    const int yesNo = int(B::Yes) | int(B::No);
    const int yesNoCancel = yesNo | int(B::Cancel);
    QTest::newRow("Да/Нет, Enter: Нет") << yesNo << int(B::No) << int(Qt::Key_Return) << int(B::No);
    QTest::newRow("Да/Нет, Esc: Нет") << yesNo << int(B::No) << int(Qt::Key_Escape) << int(B::No);
    QTest::newRow("Да/Нет/Отмена, Enter: Отмена") << yesNoCancel << int(B::Cancel) << int(Qt::Key_Return)
                                                  << int(B::Cancel);
    QTest::newRow("Да/Нет/Отмена, Esc: Отмена") << yesNoCancel << int(B::Cancel) << int(Qt::Key_Escape)
                                                << int(B::Cancel);
    QTest::newRow("a neutral question, Enter: Да") << yesNoCancel << int(B::Yes) << int(Qt::Key_Enter) << int(B::Yes);
}

void TestDialogs::enterGivesTheDefaultAnswer()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultAnswer);
    QFETCH(int, key);
    QFETCH(int, answer);
    // The person at the box: one key, where the keys go.
    bool pressed = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key(key));
        pressed = true;
    });
    QtDialogs dialogs;
    const Dialogs::Button given = dialogs.question(nullptr, QStringLiteral("Мирвела // Вопрос"),
                                                   QStringLiteral("Отменить ввод описания?"), buttons,
                                                   Dialogs::Button(defaultAnswer), Dialogs::Icon::Question);
    QVERIFY(pressed);
    QCOMPARE(int(given), answer);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
