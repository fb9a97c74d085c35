// The Qt side of the dialogs seam, where it does more than Qt's own dialogs.
#include "ui/dialogs.h"
#include "ui/ticklistdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace verdanta;

// Each test checks a real modal dialog, whose call does not return until the dialog closes. The
// test therefore queues a zero timer first; it fires in the dialog's own event loop, finds the
// dialog as the active modal widget and plays the person. Locals captured by reference stay valid
// because the test function is still waiting in the call. The answer is then compared with the
// row's expectation.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void typedNameTakesTheChosenTypesExtension_data();
    void typedNameTakesTheChosenTypesExtension();
    void ticksAreConfirmedOrLeftAsTheyWere_data();
    void ticksAreConfirmedOrLeftAsTheyWere();
    void enterGivesTheDefaultAnswer_data();
    void enterGivesTheDefaultAnswer();
};

// "filter" is an index into the filters list and also the number of Down presses. The third filter
// has two patterns and so names no single extension, which leaves the default "txt". A typed
// ".dat" is kept even with CSV chosen.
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
        // "fileTypeCombo" is the object name inside Qt's own file dialog; a native system dialog
        // would have no such child.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // Key presses make the combo box emit activated(), as a person's choice does and as
        // setting the index from code would not.
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), options.filters[filter]);
        dialog->selectFile(typed);
        // QFileDialog::accept() is protected, while the one in QDialog is public. The call is
        // virtual, so the file dialog's version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    QtDialogs dialogs;
    // Only the file name is compared, because the temporary directory differs from run to run.
    QCOMPARE(QFileInfo(dialogs.saveFileName(nullptr, options)).fileName(), name);
}

// The list starts as {true, false} and the first line is always unticked. OK must hand back
// {false, false}; "Отмена" must leave {true, false}.
void TestDialogs::ticksAreConfirmedOrLeftAsTheyWere_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::newRow("OK after unticking the first") << true << QList<bool>{false, false};
    QTest::newRow("Отмена") << false << QList<bool>{true, false};
}

void TestDialogs::ticksAreConfirmedOrLeftAsTheyWere()
{
    QFETCH(bool, confirm);
    QFETCH(QList<bool>, ticks);
    TickList list;
    list.title = QStringLiteral("Мирвела // Валидизация");
    list.text = QStringLiteral("<b>Описание 2</b>");
    list.columns = {QStringLiteral("№"), QStringLiteral("Название"), QStringLiteral("Замена")};
    // Each item is its cells, in the order of the columns, followed by its initial tick.
    list.items = {{{"1", "Carex nigra", "Carex nigrum"}, true}, {{"4", "Betula nana", "Betula pendula"}, false}};

    // The person at the dialog: reads it, presses the space bar on the first line, then OK or
    // "Отмена".
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TickListDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), list.title);
        // Plain text format makes the "<b>" in the text appear as typed instead of being taken as
        // markup.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("LabelTicks"))->textFormat(), Qt::PlainText);
        QTreeWidget *tree = dialog->tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->text(2), QStringLiteral("Betula pendula"));
        QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
        tree->setFocus();
        // The space bar acts on the current item, so the first line has to be current and the tree
        // focused before the key is sent.
        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // The button is picked by its standard role, so the test does not depend on the language
        // of its label.
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("ButtonsTicks"));
        buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QtDialogs dialogs;
    QCOMPARE(dialogs.confirmTicks(nullptr, &list), confirm);
    // The outer parentheses are needed: the comma inside the braces would otherwise split the
    // macro's arguments.
    QCOMPARE((QList<bool>{list.items[0].ticked, list.items[1].ticked}), ticks);
    QCOMPARE(list.items[1].cells[1], QStringLiteral("Betula nana"));
}

// Buttons and answers travel as int because the question takes its buttons as one combined bit
// mask. The Yes/No rows have no Cancel, yet Esc must still give an answer, No. The last row uses
// Key_Enter, the keypad key, where the others use Key_Return.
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
        // The key goes to the widget that has the focus, as a real key press would, and to the box
        // itself if none has it.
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
