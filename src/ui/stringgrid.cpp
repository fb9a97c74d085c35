#include "ui/stringgrid.h"

#include "store/stringtable.h"
#include "ui/stringtablemodel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace verdanta {

StringGrid::StringGrid(int columns, int rows, QWidget *parent)
    : QTableView(parent), m_table(new StringTable(columns, rows, this)), m_model(new StringTableModel(m_table, this))
{
    setUp();
}

StringGrid::StringGrid(StringTable *table, QWidget *parent)
    : QTableView(parent), m_table(table), m_model(new StringTableModel(table, this))
{
    setUp();
}

void StringGrid::setUp()
{
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // Uniform row heights: the view never measures rows, whatever the table's size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setDefaultSectionSize(64);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QString StringGrid::cell(int column, int row) const
{
    return m_table->cell(column, row);
}

void StringGrid::setCell(int column, int row, const QString &text)
{
    m_table->setCell(column, row, text);
}

void StringGrid::setFixedRows(int rows)
{
    m_model->setFixedRows(rows);
}

void StringGrid::setFixedColumns(int columns)
{
    m_model->setFixedColumns(columns);
}

int StringGrid::fixedRows() const
{
    return m_model->fixedRows();
}

int StringGrid::fixedColumns() const
{
    return m_model->fixedColumns();
}

void StringGrid::setColumnWidths(const QList<int> &widths)
{
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
}

void StringGrid::setDefaultColumnWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

bool StringGrid::isFixed(const QModelIndex &index) const
{
    return index.row() < m_model->fixedRows() || index.column() < m_model->fixedColumns();
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && isFixed(index)) {
        // A fixed cell is a caption: it takes no selection, but the press still belongs to the
        // grid (a handler watching presses sees it).
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::mousePressEvent(event);
    // A click on the cell that is already current selects it again.
    if (index.isValid() && index == before && event->button() == Qt::LeftButton)
        emit selectCell(index.column(), index.row());
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || !isFixed(next))
        return next;
    const int row = qMax(next.row(), m_model->fixedRows());
    const int column = qMax(next.column(), m_model->fixedColumns());
    if (row >= m_model->rowCount() || column >= m_model->columnCount())
        return currentIndex();
    return m_model->index(row, column);
}

void StringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && !isFixed(current) && !m_inFocusIn)
        emit selectCell(current.column(), current.row());
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    // Qt gives a grid without a current cell one when it gains focus; that is no selection by the
    // person, so it selects nothing.
    m_inFocusIn = true;
    QTableView::focusInEvent(event);
    m_inFocusIn = false;
}

} // namespace verdanta

namespace verdanta {

bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cell too narrow for its text shows the whole text as a tool tip.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? m_table->cell(index.column(), index.row()) : QString();
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 6 > visualRect(index).width())
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace verdanta
