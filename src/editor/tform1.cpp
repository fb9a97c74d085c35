#include "editor/tform1.h"

#include "editor/celleditdelegate.h"
#include "editor/helptext.h"
#include "store/cp1251.h"
#include "store/datafiles.h"
#include "store/textfile.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"
#include "ui/wheelguard.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace verdanta::ambitor {
namespace {

const QString errorTitle = QStringLiteral("Мирвела // ОШИБКА!");

} // namespace

const QList<int> &TForm1::columnWidths()
{
    static const QList<int> widths = {100, 122, 97, 377, 142, 58, 57};
    return widths;
}

TForm1::TForm1(Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_table(scalelibrary::ColumnCount, TableRows)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Мирвела // Редактор экологических шкал"));
    resize(994, 563);
    move(265, 135);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, StringTableModel::moneyGreen());
    setPalette(pal);
    setAutoFillBackground(true);
    WheelGuard::installApplicationWide();

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N1 = MainMenu1->addAction(QStringLiteral("Открыть"), this, &TForm1::N1Click);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence::Open);
    N1->setToolTip(QStringLiteral("Открыть библиотеку (Ctrl+O)"));
    N2 = MainMenu1->addAction(QStringLiteral("Сохранить"), this, &TForm1::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(QKeySequence::Save);
    N2->setToolTip(QStringLiteral("Сохранить библиотеку (Ctrl+S)"));
    N3 = MainMenu1->addAction(QStringLiteral("Справка"), this, &TForm1::N3Click);
    N3->setObjectName(QStringLiteral("N3"));

    OpenDialog1.title = QStringLiteral("Открыть");
    OpenDialog1.filters = {QStringLiteral("Библиотеки Верданта (*.VLB)"), QStringLiteral("Прочие файлы (*.*)")};
    OpenDialog1.confirmOverwrite = false;
    SaveDialog1.title = QStringLiteral("Мирвела");
    SaveDialog1.filters = {QStringLiteral("Библиотеки Верданта (*.vlb)"), QStringLiteral("Прочие файлы (*.*)")};
    SaveDialog1.defaultSuffix = QStringLiteral("vlb");
    SaveDialog1.confirmOverwrite = true;

    m_area = new QWidget(this);
    auto *layout = new QVBoxLayout(m_area);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_area);

    resetTable();
    StringGrid1 = new StringGrid(&m_table, m_area);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_model = StringGrid1->gridModel();
    m_model->setEditable(true);
    StringGrid1->setFixedRows(1);
    // The editor's table numbers its rows and columns, in the style's own sizes, and the person
    // resizes them by hand. It scrolls by pixels: with rows of any height under the fixed row,
    // whole-row steps could leave a row half covered by it.
    for (QHeaderView *header : {StringGrid1->horizontalHeader(), StringGrid1->verticalHeader()}) {
        header->show();
        header->resetDefaultSectionSize();
        header->setMinimumSectionSize(-1);
        header->setSectionResizeMode(QHeaderView::Interactive);
    }
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->setItemDelegate(new CellEditDelegate(StringGrid1));
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < columnWidths().size(); ++c)
        StringGrid1->setColumnWidth(c, columnWidths()[c]);
    StringGrid1->setCurrentIndex(m_model->index(1, 0));
    layout->addWidget(StringGrid1);

    // The help text lies over the right part of the table from x = 960. It waits hidden until
    // "Справка": at the first window size only a clipped sliver of it would show, and that
    // sliver would cover the table's scroll bar.
    Memo1 = new QPlainTextEdit(m_area);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setPlainText(helpLines().join(u'\n'));
    Memo1->hide();
    Memo1->installEventFilter(this);
    ButtonCloseHelp = new QToolButton(m_area);
    ButtonCloseHelp->setObjectName(QStringLiteral("ButtonCloseHelp"));
    ButtonCloseHelp->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    ButtonCloseHelp->setToolTip(QStringLiteral("Закрыть справку (Esc)"));
    ButtonCloseHelp->setAutoRaise(true);
    ButtonCloseHelp->hide();
    connect(ButtonCloseHelp, &QToolButton::clicked, this, &TForm1::closeHelp);
    m_area->installEventFilter(this);
    placeMemo();
}

TForm1::~TForm1() = default;

void TForm1::resetTable()
{
    m_table.clearAll();
    m_table.setRowCount(TableRows);
    m_table.setRowItems(0, scalelibrary::headerItems());
}

void TForm1::N1Click()
{
    StringGrid1->finishEditing();
    const QString name = m_dialogs.openFileName(this, atCurrentFile(OpenDialog1));
    if (name.isEmpty())
        return;
    openFile(name);
}

void TForm1::openFile(const QString &name)
{
    // The table becomes the file as a whole, so that rows of an earlier file or of typing beyond
    // the end of this one are not saved together with it. A file of more lines than the table
    // has rows lengthens the table rather than losing its end. A file that can't be read leaves
    // the table as it was. The view keeps its current cell and scroll position.
    QString error;
    qint64 lines = 0;
    if (!scalelibrary::readFile(m_table, name, &lines, &error)) {
        m_dialogs.beep();
        m_dialogs.message(this, errorTitle,
                          QStringLiteral("Файл не читается или используется другой программой") + QStringLiteral("\n\n") + error,
                          Dialogs::Icon::Critical);
        return;
    }
    // The row count follows this file: the table's own rows, or more for a longer file.
    m_table.setRowCount(int(qBound(qint64(TableRows), lines, qint64(std::numeric_limits<int>::max()))));
    // A file without lines leaves the header row, as a fresh table has it.
    if (lines == 0)
        m_table.setRowItems(0, scalelibrary::headerItems());
    m_fileName = name;
}

FileDialogOptions TForm1::atCurrentFile(FileDialogOptions options) const
{
    // The dialogs start in the folder of the library at hand, with its name filled in.
    if (!m_fileName.isEmpty()) {
        const QFileInfo file(m_fileName);
        options.directory = file.absolutePath();
        options.fileName = file.fileName();
    }
    return options;
}

bool TForm1::acceptCharactersOutsideCp1251()
{
    // The rows the file gets: up to the last one with a scale key.
    int last = 0;
    for (int r = m_table.usedRowCount() - 1; r > 0 && !last; --r)
        if (!m_table.isCellEmpty(scalelibrary::Scale, r))
            last = r;
    QStringList cells;
    QList<QPoint> where;
    for (int r = 0; r <= last; ++r)
        for (int c = 0; c < scalelibrary::ColumnCount; ++c) {
            const QString text = m_table.cell(c, r);
            if (fitsCp1251(text))
                continue;
            where.append(QPoint(c, r));
            cells.append(QStringLiteral("строка %1, «%2»: «%3»")
                             .arg(r)
                             .arg(scalelibrary::headerItems().value(c), cp1251Stored(text)));
        }
    if (cells.isEmpty())
        return true;
    const int shown = 12;
    QString list = cells.mid(0, shown).join(u'\n');
    if (cells.size() > shown)
        list += QStringLiteral("\n… и ещё ячеек: %1").arg(cells.size() - shown);
    m_dialogs.beep();
    const Dialogs::Button answer = m_dialogs.question(
        this, QStringLiteral("Мирвела // Неверный ввод"),
        QStringLiteral("В этих ячейках есть знаки, которых нет в кодировке Windows-1251 библиотек; "
                       "вместо них будет записан знак «?»:\n\n%1\n\n"
                       "Сохранить так? «Нет» — вернуться к таблице и исправить.")
            .arg(list),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No), Dialogs::Button::No, Dialogs::Icon::Warning);
    if (answer != Dialogs::Button::Yes)
        return false;
    // The table shows what the file holds.
    for (const QPoint &cell : std::as_const(where))
        m_table.setCell(cell.x(), cell.y(), cp1251Stored(m_table.cell(cell.x(), cell.y())));
    return true;
}

void TForm1::N2Click()
{
    StringGrid1->finishEditing();
    if (!acceptCharactersOutsideCp1251())
        return;
    const QByteArray bytes = scalelibrary::fileBytes(m_table);
    const QString name = m_dialogs.saveFileName(this, atCurrentFile(SaveDialog1));
    if (name.isEmpty())
        return;
    QString error;
    if (!writeTextBytes(name, bytes, &error)) {
        m_dialogs.beep();
        m_dialogs.message(this, errorTitle, QStringLiteral("СОХРАНЕНИЕ НЕ УДАЛОСЬ") + QStringLiteral("\n\n") + error,
                          Dialogs::Icon::Critical);
        return;
    }
    m_fileName = name;
    m_dialogs.message(this, QStringLiteral("Мирвела // Успешно"), QStringLiteral("Таблица экологических шкал сохранена"),
                      Dialogs::Icon::Information);
}

void TForm1::N3Click()
{
    m_helpShown = true;
    // The window fills the work area and stays so (maximised, where a window manager honours
    // it), which brings the help text at its right into view.
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    Memo1->show();
    ButtonCloseHelp->show();
    placeMemo();
}

void TForm1::closeHelp()
{
    m_helpShown = false;
    Memo1->hide();
    ButtonCloseHelp->hide();
    placeMemo();
    StringGrid1->setFocus();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        placeMemo();
    if (watched == Memo1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeHelp();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::placeMemo()
{
    int left = MemoLeft;
    // Once the help is asked for, it must be readable, and leave the table's scroll bar free,
    // even in a window too narrow to hold it at its usual place.
    if (m_helpShown) {
        const QRect cells = StringGrid1->viewport()->geometry().translated(StringGrid1->pos());
        left = qBound(0, cells.right() + 1 - MemoWidth, MemoLeft);
    }
    Memo1->setGeometry(left, 0, MemoWidth, m_area->height());
    Memo1->raise();
    // Clear of the help's own vertical scroll bar.
    const QSize button = ButtonCloseHelp->sizeHint();
    ButtonCloseHelp->setGeometry(left + MemoWidth - button.width() - Memo1->verticalScrollBar()->sizeHint().width() - 2,
                                 2, button.width(), button.height());
    ButtonCloseHelp->raise();
}

} // namespace verdanta::ambitor
