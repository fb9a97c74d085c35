#include "editor/fixedrowtableview.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace verdanta::ambitor {

FixedRowTableView::FixedRowTableView(QWidget *parent)
    : QTableView(parent), m_fixedRow(new QTableView(this))
{
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);

    m_fixedRow->setObjectName(QStringLiteral("fixedRow"));
    m_fixedRow->setFocusPolicy(Qt::NoFocus);
    m_fixedRow->setSelectionMode(NoSelection);
    m_fixedRow->setEditTriggers(NoEditTriggers);
    m_fixedRow->setFrameShape(QFrame::NoFrame);
    m_fixedRow->horizontalHeader()->hide();
    m_fixedRow->setHorizontalScrollMode(ScrollPerPixel);
    m_fixedRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedRow->viewport()->installEventFilter(this);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        m_fixedRow->setColumnWidth(column, size);
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (row == 0) {
            m_fixedRow->setRowHeight(0, size);
            placeFixedRow();
        }
    });
    // Row 0 is resized on the fixed view, which covers it.
    connect(m_fixedRow->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (row == 0 && rowHeight(0) != size)
            setRowHeight(0, size);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fixedRow->horizontalScrollBar(),
            &QScrollBar::setValue);
}

void FixedRowTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_fixedRow->setModel(model);
    if (model) {
        for (int c = 0; c < model->columnCount(); ++c)
            m_fixedRow->setColumnWidth(c, columnWidth(c));
        m_fixedRow->setRowHeight(0, rowHeight(0));
    }
    placeFixedRow();
}

void FixedRowTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || index.row() == 0)
        return;
    // A cell that ended up under the fixed row is brought out from under it.
    const int hidden = rowHeight(0) - visualRect(index).top();
    if (hidden > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - hidden);
}

QModelIndex FixedRowTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The keys never take the current cell into the fixed row.
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (next.isValid() && next.row() == 0 && model()->rowCount() > 1)
        return model()->index(1, next.column());
    return next;
}

void FixedRowTableView::finishEditing()
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor || state() != EditingState)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void FixedRowTableView::updateGeometries()
{
    QTableView::updateGeometries();
    placeFixedRow();
}

bool FixedRowTableView::eventFilter(QObject *watched, QEvent *event)
{
    // The fixed row never scrolls by itself: the wheel turned over it scrolls the table.
    if (watched == m_fixedRow->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void FixedRowTableView::placeFixedRow()
{
    if (!model() || model()->rowCount() == 0 || isRowHidden(0)) {
        m_fixedRow->hide();
        return;
    }
    // Both views show the same model in the same font, so their row number columns come out
    // equally wide and the fixed row lines up with the columns below it.
    const QRect area = viewport()->geometry();
    const bool numbered = !verticalHeader()->isHidden();
    const int headerWidth = numbered ? verticalHeader()->width() : 0;
    m_fixedRow->verticalHeader()->setHidden(!numbered);
    m_fixedRow->setGeometry(area.left() - headerWidth, area.top(), headerWidth + area.width(),
                            qMin(rowHeight(0), area.height()));
    // Its own range may not have caught up with a column just resized.
    m_fixedRow->horizontalScrollBar()->setRange(0, horizontalScrollBar()->maximum());
    m_fixedRow->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_fixedRow->show();
    m_fixedRow->raise();
}

} // namespace verdanta::ambitor
