#include "editor/celleditdelegate.h"
#include "editor/helptext.h"
#include "editor/tform1.h"
#include "store/cp1251.h"
#include "store/datafiles.h"
#include "store/stringtable.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QAction>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace verdanta;
using verdanta::ambitor::CellEditDelegate;
using verdanta::ambitor::TForm1;

namespace {

QString dataFile(const QString &name)
{
    return QStringLiteral(EDITOR_DATA_DIR "/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Types text into a cell as a person does: the cell becomes current, the in-place editor opens,
// the text goes in and Enter commits it.
void typeInto(TForm1 &form, int column, int row, const QString &text)
{
    auto *grid = form.StringGrid1;
    const QModelIndex index = form.model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    QVERIFY2(editor, "no in-place editor opened");
    editor->selectAll();
    editor->del();
    if (!text.isEmpty())
        editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid->indexWidget(index));
}

// Cells 0..6 of rows 0..rows-1.
QList<QStringList> cells(StringTable &table, int rows)
{
    QList<QStringList> out;
    for (int r = 0; r < rows; ++r)
        out.append(table.rowItems(r));
    return out;
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void freshWindow();

    void save_writesLibraryLines_data();
    void save_writesLibraryLines();
    void save_cancelledWritesNothing();
    void save_failureKeepsOldFile_data();
    void save_failureKeepsOldFile();

    void open_fillsRowsFromLines();
    void open_clearsEarlierRows();
    void open_longerThanTableKeepsEveryLine();
    void open_unreadableOrCancelledKeepsTable_data();
    void open_unreadableOrCancelledKeepsTable();

    void roundTrip_libraryFixture();
    void roundTrip_typedCells();

    void editing_storesWhatTheFileCanHold_data();
    void editing_storesWhatTheFileCanHold();
    void editing_menuCommandsTakeOpenEditor();

    void fixedRow_staysAboveScrolledRows();
    void help_showsTextInView();
    void help_closes_data();
    void help_closes();

    void fileArgument_opensAndDialogsStartAtTheLibrary();
    void keys_openAndSave();
};

void TestEditor::freshWindow()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);

    QCOMPARE(form.windowTitle(), QStringLiteral("Мирвела // Редактор экологических шкал"));
    QCOMPARE(form.size(), QSize(994, 563));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(192, 220, 192));

    QCOMPARE(form.model()->rowCount(), 100000);
    QCOMPARE(form.model()->columnCount(), 7);
    QCOMPARE(form.table().rowItems(0), scalelibrary::headerItems());
    QCOMPARE(form.table().usedRowCount(), 1);
    for (int c = 0; c < 7; ++c)
        QCOMPARE(form.StringGrid1->columnWidth(c), TForm1::columnWidths()[c]);
    QCOMPARE(TForm1::columnWidths(), (QList<int>{100, 122, 97, 377, 142, 58, 57}));

    // The header row is fixed: green and not editable; every other cell is edited in place.
    QCOMPARE(form.model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
    QVERIFY(!(form.model()->flags(form.model()->index(0, 3)) & Qt::ItemIsEditable));
    QVERIFY(form.model()->flags(form.model()->index(99999, 6)) & Qt::ItemIsEditable);
    QCOMPARE(form.StringGrid1->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(form.StringGrid1->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    QStringList menu;
    for (QAction *a : form.MainMenu1->actions())
        menu << a->text();
    QCOMPARE(menu, (QStringList{"Открыть", "Сохранить", "Справка"}));

    QCOMPARE(form.OpenDialog1.filters, (QStringList{"Библиотеки Верданта (*.VLB)", "Прочие файлы (*.*)"}));
    QCOMPARE(form.SaveDialog1.title, QStringLiteral("Мирвела"));
    QCOMPARE(form.SaveDialog1.filters, (QStringList{"Библиотеки Верданта (*.vlb)", "Прочие файлы (*.*)"}));
    QCOMPARE(form.SaveDialog1.defaultSuffix, QStringLiteral("vlb"));
    QVERIFY(form.SaveDialog1.confirmOverwrite);

    // The help text waits at the right, hidden until it is asked for.
    QCOMPARE(form.Memo1->geometry().left(), 960);
    QCOMPARE(form.Memo1->width(), 457);
    QVERIFY(form.Memo1->isHidden());
}

void TestEditor::save_writesLibraryLines_data()
{
    QTest::addColumn<QList<QStringList>>("typedRows"); // rows 1, 2, ...; an empty text is not typed
    QTest::addColumn<QString>("golden");

    QTest::newRow("header only") << QList<QStringList>{} << "header-only.vlb";
    // Row 4 has no scale key but lies before the last keyed row, so it is written as it is; row 6
    // has no key and lies after it, so it is not.
    QTest::newRow("rows up to the last key")
        << QList<QStringList>{
               {"РамУвл", "0", "0", "Carex acuta", "3", "40", "60"},
               {"РамБЗ", "0", "0", "Carex acuta", "3", "5", "9"},
               {"РамПер", "0", "0", "Poa \"alpina\"", "2", "1", "9"},
               {"", "", "", "Festuca", "", "", ""},
               {"РамДиг", "0", "0", "Salix, sp", "1", "1", "10"},
               {"", "", "", "Хвост", "2", "", ""},
           }
        << "gap-rows.vlb";
}

void TestEditor::save_writesLibraryLines()
{
    QFETCH(QList<QStringList>, typedRows);
    QFETCH(QString, golden);

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    for (int r = 0; r < typedRows.size(); ++r)
        for (int c = 0; c < typedRows[r].size(); ++c)
            if (!typedRows[r][c].isEmpty())
                typeInto(form, c, r + 1, typedRows[r][c]);

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.vlb");
    dialogs.saveNames.enqueue(path);
    form.N2Click();

    QCOMPARE(fileBytes(path), fileBytes(dataFile(golden)));
    QCOMPARE(dialogs.count("save"), 1);
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("message"));
    QCOMPARE(dialogs.shown.last().title, QStringLiteral("Мирвела // Успешно"));
    QCOMPARE(dialogs.shown.last().text, QStringLiteral("Таблица экологических шкал сохранена"));
    QCOMPARE(dialogs.beeps, 0);
}

void TestEditor::save_cancelledWritesNothing()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    typeInto(form, 0, 1, "РамУвл");
    form.N2Click(); // no file name queued: the person cancels
    QCOMPARE(dialogs.count("save"), 1);
    QCOMPARE(dialogs.count("message"), 0);
    QCOMPARE(dialogs.beeps, 0);
}

void TestEditor::save_failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to a fresh temporary folder
    QTest::addColumn<bool>("fileSizeLimit");

    QTest::newRow("folder does not exist") << "no/such/folder/ScaleRAM.vlb" << false;
    QTest::newRow("write fails half-way over an existing file") << "ScaleRAM.vlb" << true;
}

void TestEditor::save_failureKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, fileSizeLimit);

    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    const QByteArray old = fileBytes(dataFile("short.vlb"));
    QVERIFY(QFile::copy(dataFile("short.vlb"), dir.filePath("ScaleRAM.vlb")));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    QStringList entry{"РамУвл", "0", "0", QString(80, u'ж'), "3", "40", "60"};
    for (int r = 1; r <= 200; ++r)
        form.table().setRowItems(r, entry);

    dialogs.saveNames.enqueue(path);
    rlimit oldLimit{};
    if (fileSizeLimit) {
        // A file-size limit makes the write fail part-way, as a full disk would, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    form.N2Click();
    if (fileSizeLimit)
        setrlimit(RLIMIT_FSIZE, &oldLimit);

    QCOMPARE(dialogs.beeps, 1);
    QCOMPARE(dialogs.count("message"), 1);
    const ScriptedDialogs::Shown &box = dialogs.shown.last();
    QCOMPARE(box.title, QStringLiteral("Мирвела // ОШИБКА!"));
    QVERIFY2(box.text.startsWith(QStringLiteral("СОХРАНЕНИЕ НЕ УДАЛОСЬ")), qPrintable(box.text));
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    // The old file is untouched and nothing half-written is left beside it.
    QCOMPARE(fileBytes(dir.filePath("ScaleRAM.vlb")), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ScaleRAM.vlb"});
}

void TestEditor::open_fillsRowsFromLines()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    dialogs.openNames.enqueue(dataFile("not-header.vlb"));
    form.N1Click();

    QCOMPARE(dialogs.count("open"), 1);
    QCOMPARE(dialogs.shown.first().fileOptions.filters, form.OpenDialog1.filters);
    QCOMPARE(dialogs.count("message"), 0);
    // The first line takes row 0 in place of the header texts; an unquoted blank splits a name,
    // fields beyond the seventh are dropped, and an unclosed quote runs to the end of the line.
    QCOMPARE(cells(form.table(), 5), (QList<QStringList>{
                                         {"РамУвл", "0", "0", "Carex", "1", "2", "3"},
                                         {"РамБЗ", "0", "0", "Carex", "acuta", "3", "40"},
                                         {"РамПер", "0", "0", "Poa", "2", "1", "9"},
                                         {"РамДиг", "0", "0", "Festuca,4,1", "", "", ""},
                                         {"", "", "", "", "", "", ""},
                                     }));
}

void TestEditor::open_clearsEarlierRows()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    dialogs.openNames.enqueue(dataFile("library.vlb"));
    form.N1Click();
    QCOMPARE(form.table().cell(3, 7), QStringLiteral("Salix  viminalis"));
    typeInto(form, 0, 20, "РамУвл");

    dialogs.openNames.enqueue(dataFile("short.vlb"));
    form.N1Click();
    for (int r = 2; r <= 20; ++r)
        QVERIFY2(form.table().isRowEmpty(r), qPrintable(QString::number(r)));

    QTemporaryDir dir;
    dialogs.saveNames.enqueue(dir.filePath("out.vlb"));
    form.N2Click();
    QCOMPARE(fileBytes(dir.filePath("out.vlb")), fileBytes(dataFile("short.vlb")));
}

void TestEditor::open_longerThanTableKeepsEveryLine()
{
    // More lines than the table's 100000 rows: the table grows, and the last line is shown and
    // saved again rather than lost.
    QTemporaryDir dir;
    const QString path = dir.filePath("long.vlb");
    QByteArray bytes = fileBytes(dataFile("header-only.vlb"));
    for (int r = 1; r <= 100002; ++r)
        bytes += "X" + QByteArray::number(r) + ",0,0,T,1,2,3,\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    dialogs.openNames.enqueue(path);
    form.N1Click();
    QCOMPARE(form.model()->rowCount(), 100003);
    QCOMPARE(form.model()->index(100002, 0).data().toString(), QStringLiteral("X100002"));

    dialogs.saveNames.enqueue(dir.filePath("again.vlb"));
    form.N2Click();
    QCOMPARE(fileBytes(dir.filePath("again.vlb")), bytes);

    // The next file starts again from a table of 100000 rows.
    dialogs.openNames.enqueue(dataFile("short.vlb"));
    form.N1Click();
    QCOMPARE(form.model()->rowCount(), 100000);
    QCOMPARE(form.table().usedRowCount(), 2);
}

void TestEditor::open_unreadableOrCancelledKeepsTable_data()
{
    QTest::addColumn<QString>("name"); // "" cancels; "@" stands for a temporary folder
    QTest::addColumn<bool>("fails");

    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("missing file") << "/nonexistent/folder/ScaleRAM.vlb" << true;
    QTest::newRow("a folder") << "@" << true;
}

void TestEditor::open_unreadableOrCancelledKeepsTable()
{
    QFETCH(QString, name);
    QFETCH(bool, fails);

    QTemporaryDir dir;
    if (name == "@")
        name = dir.path();

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    typeInto(form, 3, 1, "Carex acuta");
    typeInto(form, 0, 40, "РамАлл");
    const QList<QStringList> before = cells(form.table(), 41);

    if (!name.isEmpty())
        dialogs.openNames.enqueue(name);
    form.N1Click();

    QCOMPARE(cells(form.table(), 41), before);
    QCOMPARE(form.table().usedRowCount(), 41);
    QCOMPARE(dialogs.beeps, fails ? 1 : 0);
    QCOMPARE(dialogs.count("message"), fails ? 1 : 0);
    if (fails) {
        const ScriptedDialogs::Shown &box = dialogs.shown.last();
        QCOMPARE(box.title, QStringLiteral("Мирвела // ОШИБКА!"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Файл не читается или используется другой программой")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(name), qPrintable(box.text));
    }
}

void TestEditor::roundTrip_libraryFixture()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("ScaleRAM.vlb");

    ScriptedDialogs dialogs;
    TForm1 first(dialogs);
    dialogs.openNames.enqueue(dataFile("library.vlb"));
    first.N1Click();
    const QList<QStringList> opened = cells(first.table(), 8);
    QCOMPARE(opened[2], (QStringList{"РамБЗ", " ", "0", "Carex \"sp.\"", "3", " ", "17"}));
    QCOMPARE(opened[5], QStringList(7, QString()));
    dialogs.saveNames.enqueue(saved);
    first.N2Click();
    QCOMPARE(fileBytes(saved), fileBytes(dataFile("library.resaved.vlb")));

    TForm1 second(dialogs);
    dialogs.openNames.enqueue(saved);
    second.N1Click();
    // Every cell comes back; a cell that was empty comes back as a single blank.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 7; ++c) {
            const QString expected = opened[r][c].isEmpty() ? QStringLiteral(" ") : opened[r][c];
            QVERIFY2(second.table().cell(c, r) == expected, qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));
        }
    QVERIFY(second.table().isRowEmpty(8));
}

void TestEditor::roundTrip_typedCells()
{
    const QStringList typed{"РамУвл", "", "лесная", "Carex \"sp.\", aff.", "\t", "0", ""};

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    for (int c = 0; c < typed.size(); ++c) {
        typeInto(form, c, 1, "x"); // so that an empty text below is really typed over a value
        typeInto(form, c, 1, typed[c]);
    }
    QCOMPARE(form.table().rowItems(1), typed);

    QTemporaryDir dir;
    dialogs.saveNames.enqueue(dir.filePath("typed.vlb"));
    form.N2Click();

    TForm1 reopened(dialogs);
    dialogs.openNames.enqueue(dir.filePath("typed.vlb"));
    reopened.N1Click();
    QCOMPARE(reopened.table().rowItems(0), scalelibrary::headerItems());
    QCOMPARE(reopened.table().rowItems(1),
             (QStringList{"РамУвл", " ", "лесная", "Carex \"sp.\", aff.", "\t", "0", " "}));
}

void TestEditor::editing_storesWhatTheFileCanHold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Cyrillic, ё and №") << "Ёжа сборная №2" << "Ёжа сборная №2";
    QTest::newRow("blanks and tab kept") << " a\tb " << " a\tb ";
    QTest::newRow("pasted LF") << "Carex\nacuta" << "Carex acuta";
    QTest::newRow("pasted CR LF") << "Carex\r\nacuta" << "Carex acuta";
    QTest::newRow("pasted CR") << "Carex\racuta" << "Carex acuta";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << "a b";
}

void TestEditor::editing_storesWhatTheFileCanHold()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    QCOMPARE(CellEditDelegate::storableText(typed), stored);

    // Through the grid, and the row survives a save and an open: nothing splits it.
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    typeInto(form, 0, 1, "РамУвл");
    typeInto(form, 3, 1, typed);
    typeInto(form, 4, 1, "3");
    QCOMPARE(form.table().cell(3, 1), stored);

    QTemporaryDir dir;
    dialogs.saveNames.enqueue(dir.filePath("t.vlb"));
    form.N2Click();
    TForm1 reopened(dialogs);
    dialogs.openNames.enqueue(dir.filePath("t.vlb"));
    reopened.N1Click();
    QCOMPARE(reopened.table().cell(3, 1), stored);
    QCOMPARE(reopened.table().cell(4, 1), QStringLiteral("3"));
    QVERIFY(reopened.table().isRowEmpty(2));
}

void TestEditor::editing_menuCommandsTakeOpenEditor()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    auto *grid = form.StringGrid1;

    // Save while a cell is still being edited saves what was typed.
    const QModelIndex key = form.model()->index(1, 0);
    grid->setCurrentIndex(key);
    grid->edit(key);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(key));
    QVERIFY(editor);
    editor->insert("РамУвл");
    QTemporaryDir dir;
    dialogs.saveNames.enqueue(dir.filePath("t.vlb"));
    form.N2Click();
    QVERIFY(!grid->indexWidget(key));
    QCOMPARE(fileBytes(dir.filePath("t.vlb")),
             fileBytes(dataFile("header-only.vlb")) + toCp1251(QStringLiteral("РамУвл,,,,,,,\r\n")));

    // Open while a cell is being edited: the typed text doesn't land in the opened table.
    const QModelIndex stray = form.model()->index(5, 3);
    grid->setCurrentIndex(stray);
    grid->edit(stray);
    editor = qobject_cast<QLineEdit *>(grid->indexWidget(stray));
    QVERIFY(editor);
    editor->insert("stray");
    dialogs.openNames.enqueue(dataFile("short.vlb"));
    form.N1Click();
    QVERIFY(!grid->indexWidget(stray));
    QVERIFY(form.table().isRowEmpty(5));
    QCOMPARE(form.table().usedRowCount(), 2);
}

void TestEditor::fixedRow_staysAboveScrolledRows()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = form.StringGrid1;
    QTableView *fixed = grid->fixedRowsView();

    grid->setColumnWidth(3, 450);
    grid->verticalHeader()->resizeSection(0, 40);
    QCOMPARE(fixed->columnWidth(3), 450);
    QCOMPARE(fixed->height(), 40);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 60);

    // A row scrolled to the top and the rows reached from it by the arrow key come out below the
    // fixed row, not under it.
    grid->setFocus();
    const QModelIndex start = form.model()->index(5000, 6);
    grid->setCurrentIndex(start);
    grid->scrollTo(start, QAbstractItemView::PositionAtTop);
    for (int row : {5000, 4999, 4998}) {
        if (row != 5000)
            QTest::keyClick(grid, Qt::Key_Up);
        const QModelIndex index = grid->currentIndex();
        QCOMPARE(index.row(), row);
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QVERIFY2(grid->visualRect(index).top() >= grid->rowHeight(0), qPrintable(QString::number(row)));
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(index)));
    }

    // The fixed row still shows the header, at the top of the cells and in line with the columns
    // below it, also after scrolling sideways.
    QVERIFY(fixed->isVisible());
    QCOMPARE(fixed->model()->index(0, 3).data().toString(), QStringLiteral("Вид"));
    QCOMPARE(fixed->viewport()->mapTo(grid, QPoint(0, 0)).y(), grid->viewport()->mapTo(grid, QPoint(0, 0)).y());
    grid->horizontalScrollBar()->setValue(60);
    for (int c = 0; c < 7; ++c) {
        const QPoint top = fixed->viewport()->mapTo(grid, fixed->visualRect(form.model()->index(0, c)).topLeft());
        const QPoint below = grid->viewport()->mapTo(grid, grid->visualRect(form.model()->index(4998, c)).topLeft());
        QCOMPARE(top.x(), below.x());
    }

    // The keys stop at row 1: the header is not a cell to edit.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestEditor::help_closes_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("its close button") << false;
    QTest::newRow("Esc in the help") << true;
}

void TestEditor::help_closes()
{
    QFETCH(bool, byEscape);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N3->trigger();
    QVERIFY(form.Memo1->isVisible());
    QVERIFY(form.ButtonCloseHelp->isVisible());
    // The button lies on the help, in its top right corner, where it can be clicked.
    QVERIFY(form.Memo1->geometry().contains(form.ButtonCloseHelp->geometry()));
    QCOMPARE(form.centralWidget()->childAt(form.ButtonCloseHelp->geometry().center()), form.ButtonCloseHelp);
    if (byEscape) {
        form.Memo1->setFocus();
        QTRY_VERIFY(form.Memo1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(form.ButtonCloseHelp, Qt::LeftButton);
    }
    QVERIFY(form.Memo1->isHidden());
    QVERIFY(form.ButtonCloseHelp->isHidden());
    // And it comes back on asking.
    form.N3->trigger();
    QVERIFY(form.Memo1->isVisible());
}

void TestEditor::help_showsTextInView()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    form.N3Click();
    QTRY_VERIFY(form.isMaximized());
    QWidget *area = form.centralWidget();
    QTRY_VERIFY(area->rect().contains(form.Memo1->geometry()));
    QVERIFY(form.Memo1->isVisible());
    QCOMPARE(form.Memo1->width(), 457);
    // The table's vertical scroll bar stays free to use.
    QScrollBar *bar = form.StringGrid1->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(form.Memo1->geometry().right() < bar->mapTo(area, QPoint(0, 0)).x());

    const QStringList lines = form.Memo1->toPlainText().split(u'\n');
    QCOMPARE(lines, ambitor::helpLines());
    for (const char *line : {"РЕДАКТОР ЭКОЛОГИЧЕСКИХ ШКАЛ АМБИТОР", "ПРИЛОЖЕНИЕ К ПРОГРАММЕ VERDANTA 1.0",
                             "Отредактированные, но не содержащие информации ячейки помечайте",
                             "символом ноль (\"0\")", "Проективное покрытие указывается в баллах от 1 до 5",
                             "ТАБЛИЦА ПЕРЕВОДА АБСОЛЮТНОГО ПРОЕКТИВНОГО ПОКРЫТИЯ", "В БАЛЛЫ ОБИЛИЯ Л.Г. РАМЕНСКОГО",
                             "БАЛЛ   ПРОЕКТИВНОЕ ПОКРЫТИЕ,%", "ТАБЛИЦА МАКСИМАЛЬНЫХ ЗНАЧЕНИЙ ЭКОЛОГИЧЕСКИХ",
                             "АМПЛИТУД ПО ШКАЛАМ", "ШКАЛА       МАКСИМАЛЬНЫЙ БАЛЛ"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);

    // Each key is given exactly as the analysis compares it, with its largest score; a key the
    // analysis doesn't know would make the entries typed after the help useless.
    const QList<QPair<QString, QString>> keys = {
        {"РамУвл", "120"}, {"РамБЗ", "100"}, {"РамПер", "20"}, {"РамДиг", "10"}, {"РамАлл", "10"}};
    for (const auto &[key, maximum] : keys) {
        QCOMPARE(lines.filter(QRegularExpression("^" + key + " - шкала ")).size(), 1);
        QCOMPARE(lines.filter(QRegularExpression("^" + key + " +" + maximum + "$")).size(), 1);
    }
    QCOMPARE(lines.filter(QRegularExpression("^Рам")).size(), 10);
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"

void TestEditor::fileArgument_opensAndDialogsStartAtTheLibrary()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("шкалы.vlb"));
    QVERIFY(QFile::copy(dataFile("library.vlb"), path));

    // `Ambitor FILE.vlb`: the file fills the table as "Открыть" does, without the dialog.
    form.openFile(path);
    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(form.table().cell(3, 7), QStringLiteral("Salix  viminalis"));
    QCOMPARE(form.currentFileName(), path);

    // The save dialog starts in the library's folder with its name filled in; the dialog's
    // options stay as they are.
    dialogs.saveNames.enqueue(dir.filePath(QStringLiteral("копия.vlb")));
    form.N2Click();
    FileDialogOptions shown = dialogs.shown.first().fileOptions;
    QCOMPARE(shown.directory, dir.path());
    QCOMPARE(shown.fileName, QStringLiteral("шкалы.vlb"));
    QCOMPARE(shown.title, form.SaveDialog1.title);
    QCOMPARE(shown.filters, form.SaveDialog1.filters);
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("копия.vlb"))), fileBytes(dataFile("library.resaved.vlb")));

    // The library just saved is the one the next dialog starts at; a file that can't be read
    // changes nothing.
    form.openFile(dir.filePath(QStringLiteral("нет такого.vlb")));
    QCOMPARE(dialogs.count("message"), 2); // "Успешно" and the failed open
    form.N1Click();
    shown = dialogs.shown.last().fileOptions;
    QCOMPARE(shown.directory, dir.path());
    QCOMPARE(shown.fileName, QStringLiteral("копия.vlb"));
}

void TestEditor::keys_openAndSave()
{
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs.count("open"), 1);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs.count("save"), 1);
    QVERIFY(form.N1->toolTip().contains(QStringLiteral("Ctrl+O")));
    QVERIFY(form.N2->toolTip().contains(QStringLiteral("Ctrl+S")));
}
