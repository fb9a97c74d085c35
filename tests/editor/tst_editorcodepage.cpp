// Ambitor's save names the cells whose characters Windows-1251 lacks, shows what the file would
// hold, and lets the person go back.

#include "editor/tform1.h"
#include "store/cp1251.h"
#include "store/stringtable.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;
using verdanta::ambitor::TForm1;

namespace {

// A cell typed as a person does: the in-place editor opens, the text goes in, Enter commits.
void typeInto(TForm1 &form, int column, int row, const QString &text)
{
    StringGrid *grid = form.StringGrid1;
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    QVERIFY2(editor, "no in-place editor opened");
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid->indexWidget(index));
}

} // namespace

class TestEditorCodePage : public QObject
{
    Q_OBJECT
private slots:
    void saveShowsWhatTheFileWouldHold();
};

void TestEditorCodePage::saveShowsWhatTheFileWouldHold()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    typeInto(form, 0, 1, QStringLiteral("РамУвл"));
    typeInto(form, 3, 1, QStringLiteral("Salix × rubens"));
    typeInto(form, 0, 2, QStringLiteral("РамБз"));
    typeInto(form, 3, 2, QStringLiteral("Carex"));
    // Typing keeps the character: nothing is changed behind the person's back.
    QCOMPARE(form.table().cell(3, 1), QStringLiteral("Salix × rubens"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlb"));
    // "Нет": back to the table, no dialog, nothing written.
    dialogs.answers.enqueue(Dialogs::Button::No);
    dialogs.saveNames.enqueue(path);
    form.N2Click();
    QCOMPARE(dialogs.count(QStringLiteral("question")), 1);
    const QString text = dialogs.shown.last().text;
    // Enter goes back to the table: nothing is stored changed by a habit.
    QCOMPARE(dialogs.shown.last().defaultAnswer, Dialogs::Button::No);
    QVERIFY2(text.contains(QStringLiteral("строка 1, «Вид»: «Salix ? rubens»")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Carex")));
    QCOMPARE(dialogs.count(QStringLiteral("save")), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(form.table().cell(3, 1), QStringLiteral("Salix × rubens"));

    // "Да": saved with '?', and the table shows what the file holds.
    dialogs.answers.enqueue(Dialogs::Button::Yes);
    form.N2Click();
    QVERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(toCp1251(QStringLiteral("Salix ? rubens"))));
    QCOMPARE(form.table().cell(3, 1), QStringLiteral("Salix ? rubens"));

    // A table the code page holds whole asks nothing.
    dialogs.saveNames.enqueue(path);
    form.N2Click();
    QCOMPARE(dialogs.count(QStringLiteral("question")), 2);
}

QTEST_MAIN(TestEditorCodePage)
#include "tst_editorcodepage.moc"
