#include "ui/stringgrid.h"

#include <utility>

#include "store/commatext.h"
#include "store/stringtable.h"
#include "ui/gridcelldelegate.h"
#include "ui/stringtablemodel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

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

StringGrid::~StringGrid()
{
    // The widget's own teardown still hides and resizes its parts: none of that may reach this
    // grid (or a subclass) once it is gone.
    const QList<QObject *> senders = {horizontalHeader(), verticalHeader(), horizontalScrollBar(),
                                      verticalScrollBar(), m_model};
    for (QObject *sender : senders)
        disconnect(sender, nullptr, this, nullptr);
    // The fixed rows' view sends its viewport's events to this grid's filter while it is torn
    // down; the filter must neither see them nor call into the half-destroyed view.
    if (QTableView *fixedRows = std::exchange(m_fixedRowsView, nullptr)) {
        fixedRows->viewport()->removeEventFilter(this);
        delete fixedRows;
    }
}

void StringGrid::setUp()
{
    // The sizes go in before the model, so a long table's sections are made at their size once.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // Uniform row heights: the view never measures rows, whatever the table's size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setDefaultSectionSize(64);
    // Hidden before the model comes: a shown header would measure the captions of a few hundred
    // sections for its size hint, on every grid of the window at start-up.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The fixed rows' view follows every change of the grid's shape and sizes. A reset of the
    // model reaches the two views in either order, so both views' section counts are watched.
    connect(m_model, &QAbstractItemModel::modelReset, this, &StringGrid::syncFixedRowsView);
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, &StringGrid::syncFixedRowsView);
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &StringGrid::syncFixedRowsView);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_fixedRowsView) {
            // A column being hidden comes here at width 0, and back at its width when shown.
            m_fixedRowsView->setColumnWidth(column, size);
            placeFixedRowsView();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (row >= m_model->fixedRows())
            return;
        if (m_fixedRowsView) {
            m_fixedRowsView->setRowHeight(row, size);
            placeFixedRowsView();
        } else {
            // The view repaints from the row's place among the scrolled rows down, which need
            // not cover the fixed rows at the top.
            viewport()->update();
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &StringGrid::placeFixedRowsView);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &StringGrid::placeFixedRowsView);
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

int StringGrid::widthToShow(const QString &text) const
{
    // As the delegate measures a cell for Qt's own fitting of columns; the grid line takes one
    // pixel of the column.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    return size.width() + (showGrid() ? 1 : 0);
}

void StringGrid::growColumnsToFit(const QList<int> &columns, int firstRow, int lastRow, int maximum)
{
    lastRow = qMin(lastRow, m_table->rowCount() - 1);
    for (int column : columns) {
        int needed = 0;
        for (int row = qMax(0, firstRow); row <= lastRow; ++row) {
            const QString text = m_table->cell(column, row);
            if (!text.isEmpty())
                needed = qMax(needed, widthToShow(text));
        }
        if (maximum > 0)
            needed = qMin(needed, maximum);
        if (needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
}

void StringGrid::setColumnsResizable(bool resizable)
{
    m_columnsResizable = resizable;
    // The pointer changes over a grid line without a button down: moves must reach the grid.
    if (resizable) {
        viewport()->setMouseTracking(true);
        if (m_fixedRowsView)
            m_fixedRowsView->viewport()->setMouseTracking(true);
    }
}

int StringGrid::columnEdgeAt(const QPoint &point) const
{
    const int grip = 3;
    if (!m_columnsResizable || point.y() < 0 || point.y() >= fixedRowsHeight())
        return -1;
    int found = -1;
    int distance = grip + 1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int d = qAbs(columnViewportPosition(c) + columnWidth(c) - point.x());
        if (d <= distance) {
            found = c;
            distance = d;
        }
    }
    return found;
}

void StringGrid::setViewportCursor(bool resize)
{
    for (QWidget *w : {viewport(), m_fixedRowsView ? m_fixedRowsView->viewport() : nullptr})
        if (w && (w->testAttribute(Qt::WA_SetCursor) != resize)) {
            if (resize)
                w->setCursor(Qt::SplitHCursor);
            else
                w->unsetCursor();
        }
}

void StringGrid::setDefaultColumnWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
    if (m_fixedRowsView)
        m_fixedRowsView->horizontalHeader()->setDefaultSectionSize(width);
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    if (m_fixedRowsView)
        m_fixedRowsView->verticalHeader()->setDefaultSectionSize(height);
}

int StringGrid::fixedRowsHeight() const
{
    const int rows = qMin(m_model->fixedRows(), m_model->rowCount());
    int height = 0;
    for (int r = 0; r < rows; ++r)
        height += rowHeight(r);
    return height;
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // An open editor has the keys itself; these are for the selected cells.
    if (m_clipboardKeys && state() != EditingState) {
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteIntoSelection();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::copySelection() const
{
    QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && currentIndex().isValid())
        cells.append(currentIndex());
    if (cells.isEmpty())
        return;
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex &i : std::as_const(cells)) {
        top = qMin(top, i.row());
        bottom = qMax(bottom, i.row());
        left = qMin(left, i.column());
        right = qMax(right, i.column());
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList texts;
        for (int c = left; c <= right; ++c)
            texts.append(cells.size() == 1 || selectionModel()->isSelected(m_model->index(r, c)) ? cell(c, r)
                                                                                                 : QString());
        lines.append(texts.join(u'\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

void StringGrid::pasteIntoSelection()
{
    const QString text = singleLineText(QGuiApplication::clipboard()->text());
    QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && currentIndex().isValid())
        cells.append(currentIndex());
    for (const QModelIndex &i : std::as_const(cells))
        if (m_model->flags(i) & Qt::ItemIsEditable)
            m_model->setData(i, text, Qt::EditRole);
}

void StringGrid::finishEditing()
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor || state() != EditingState)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool StringGrid::isFixed(const QModelIndex &index) const
{
    return index.row() < m_model->fixedRows() || index.column() < m_model->fixedColumns();
}

// ---------------------------------------------------------------------------------------------
// The fixed rows at the top

QModelIndex StringGrid::indexAt(const QPoint &point) const
{
    // Over the top of the cells lie the fixed rows, whatever row has scrolled under them.
    const int rows = qMin(m_model->fixedRows(), m_model->rowCount());
    if (point.y() >= 0) {
        int bottom = 0;
        for (int r = 0; r < rows; ++r) {
            bottom += rowHeight(r);
            if (point.y() < bottom) {
                const int column = columnAt(point.x());
                return column < 0 ? QModelIndex() : m_model->index(r, column);
            }
        }
    }
    return QTableView::indexAt(point);
}

QRect StringGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && index.row() < m_model->fixedRows())
        rect.moveTop(verticalHeader()->sectionPosition(index.row()));
    return rect;
}

void StringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_clickScrollsSideways && (m_inPointerPress || (index.isValid() && index == m_clicked))) {
        QScrollBar *sideways = horizontalScrollBar();
        const int value = sideways->value();
        scrollToCell(index, hint);
        sideways->setValue(value);
        return;
    }
    // Moved on by the keys or the program: what comes now scrolls as ever.
    m_clicked = QPersistentModelIndex();
    scrollToCell(index, hint);
}

void StringGrid::scrollToCell(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *bar = verticalScrollBar();
    if (index.isValid() && index.row() < m_model->fixedRows()) {
        // A fixed row is always in sight: only a sideways move can bring its cell into view.
        const int value = bar->value();
        QTableView::scrollTo(index, hint);
        bar->setValue(value);
        return;
    }
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // In a grid too low for the fixed rows and one more, the cell's bottom line stays in sight.
    const int band = qMin(fixedRowsHeight(), viewport()->height() - rowHeight(index.row()));
    if (band <= 0)
        return;
    // A cell that ended up under the fixed rows is brought out from under them.
    if (verticalScrollMode() == ScrollPerPixel) {
        const int hidden = band - rowViewportPosition(index.row());
        if (hidden > 0)
            bar->setValue(bar->value() - hidden);
    } else {
        while (rowViewportPosition(index.row()) < band && bar->value() > bar->minimum())
            bar->setValue(bar->value() - 1);
    }
}

void StringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFixedRowsView();
}

QTableView *StringGrid::fixedRowsView() const
{
    if (!m_fixedRowsView && m_model->fixedRows() > 0) {
        // Asking for the view is no change of the grid as its users see it: the view then
        // draws the same fixed rows.
        auto *grid = const_cast<StringGrid *>(this);
        grid->buildFixedRowsView();
        grid->syncFixedRowsView();
        grid->viewport()->update();
    }
    return m_fixedRowsView;
}

bool StringGrid::paintsFixedRows() const
{
    return !m_fixedRowsView && m_model->fixedRows() > 0 && verticalHeader()->isHidden();
}

QRect StringGrid::fixedRowsBand() const
{
    return QRect(0, 0, viewport()->width(), qMin(fixedRowsHeight(), viewport()->height()));
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Unscrolled, the rows at the top are the fixed rows, just painted where they belong.
    if (!paintsFixedRows() || verticalHeader()->offset() == 0)
        return;
    const QRegion fixed = event->region() & fixedRowsBand();
    if (fixed.isEmpty())
        return;
    // The fixed rows cover whatever scrolled under them, as a view lying over the cells would:
    // the background first (the rows below drew into the band too), then the fixed rows drawn
    // by the table's own painting with the rows unscrolled, so that they look as the rows below
    // do, grid lines, spans and delegate included.
    {
        QPainter painter(viewport());
        const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
        for (const QRect &r : fixed)
            painter.fillRect(r, background);
    }
    QHeaderView *rows = verticalHeader();
    const int offset = rows->offset();
    rows->setOffset(0);
    QPaintEvent top(fixed);
    QTableView::paintEvent(&top);
    rows->setOffset(offset);
}

void StringGrid::scrollContentsBy(int dx, int dy)
{
    // dy counts rows where the grid scrolls by rows: the pixels moved are the rows' offset.
    const int before = verticalHeader()->offset();
    QTableView::scrollContentsBy(dx, dy);
    // The viewport moves its pixels up or down with the rows, the fixed rows painted at the top
    // among them: they are painted anew where they were and where they went.
    const int moved = qAbs(verticalHeader()->offset() - before);
    if (moved != 0 && paintsFixedRows())
        viewport()->update(fixedRowsBand().adjusted(0, 0, 0, moved));
}

void StringGrid::buildFixedRowsView()
{
    m_fixedRowsView = new QTableView(this);
    m_fixedRowsView->setObjectName(QStringLiteral("fixedRows"));
    m_fixedRowsView->setFocusPolicy(Qt::NoFocus);
    m_fixedRowsView->setSelectionMode(NoSelection);
    m_fixedRowsView->setEditTriggers(NoEditTriggers);
    m_fixedRowsView->setFrameShape(QFrame::NoFrame);
    m_fixedRowsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedRowsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its row numbers are shown where the grid's are (placeFixedRowsView), after the model.
    m_fixedRowsView->horizontalHeader()->hide();
    m_fixedRowsView->verticalHeader()->hide();
    m_fixedRowsView->horizontalHeader()->setMinimumSectionSize(0);
    m_fixedRowsView->verticalHeader()->setMinimumSectionSize(0);
    m_fixedRowsView->setModel(m_model);
    m_fixedRowsView->setItemDelegate(new GridCellDelegate(m_fixedRowsView));
    m_fixedRowsView->viewport()->installEventFilter(this);
    m_fixedRowsView->viewport()->setMouseTracking(m_columnsResizable);
    connect(m_fixedRowsView->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            &StringGrid::syncFixedRowsView);
    connect(m_fixedRowsView->verticalHeader(), &QHeaderView::sectionCountChanged, this,
            &StringGrid::syncFixedRowsView);
    // Where the grid numbers its rows, a fixed row is resized on the numbers drawn over it.
    connect(m_fixedRowsView->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        // The view taking the grid's sizes resizes nothing back.
        if (!m_syncingFixedRows && row < m_model->fixedRows() && rowHeight(row) != size)
            setRowHeight(row, size);
    });
    connect(m_fixedRowsView->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &StringGrid::placeFixedRowsView);
}

void StringGrid::syncFixedRowsView()
{
    if (!m_fixedRowsView) {
        if (m_model->fixedRows() <= 0)
            return;
        // Row numbers over the fixed rows take a view of their own (placeFixedRowsView);
        // otherwise the grid paints them.
        if (verticalHeader()->isHidden()) {
            viewport()->update();
            return;
        }
        buildFixedRowsView();
    }
    QTableView *view = m_fixedRowsView;
    const QScopedValueRollback<bool> syncing(m_syncingFixedRows, true);
    view->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
    view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const int columns = qMin(view->horizontalHeader()->count(), horizontalHeader()->count());
    // A hidden column is one of width 0 there.
    for (int c = 0; c < columns; ++c)
        view->setColumnWidth(c, columnWidth(c));
    const int rows = std::min({m_model->fixedRows(), view->verticalHeader()->count(), verticalHeader()->count()});
    for (int r = 0; r < rows; ++r)
        view->setRowHeight(r, rowHeight(r));
    placeFixedRowsView();
}

void StringGrid::placeFixedRowsView()
{
    if (!m_fixedRowsView) {
        // A grid that has started numbering its rows: the numbers over the fixed rows are the
        // view's.
        if (m_model->fixedRows() > 0 && !verticalHeader()->isHidden())
            syncFixedRowsView();
        return;
    }
    QTableView *view = m_fixedRowsView;
    const QRect area = viewport()->geometry();
    const int height = qMin(fixedRowsHeight(), area.height());
    if (height <= 0) {
        view->hide();
        return;
    }
    // The fixed rows look as the grid does.
    if (view->showGrid() != showGrid())
        view->setShowGrid(showGrid());
    if (view->gridStyle() != gridStyle())
        view->setGridStyle(gridStyle());
    if (view->wordWrap() != wordWrap())
        view->setWordWrap(wordWrap());
    if (view->textElideMode() != textElideMode())
        view->setTextElideMode(textElideMode());
    if (view->horizontalScrollMode() != horizontalScrollMode())
        view->setHorizontalScrollMode(horizontalScrollMode());

    // Where the grid numbers its rows, the fixed rows carry their numbers, as wide as the grid's.
    QHeaderView *numbers = view->verticalHeader();
    const bool numbered = !verticalHeader()->isHidden();
    const int numbersWidth = numbered ? verticalHeader()->width() : 0;
    if (numbers->isHidden() == numbered)
        numbers->setVisible(numbered);
    if (numbered && (numbers->minimumWidth() != numbersWidth || numbers->maximumWidth() != numbersWidth))
        numbers->setFixedWidth(numbersWidth);
    if (numbers->sectionResizeMode(0) != verticalHeader()->sectionResizeMode(0))
        numbers->setSectionResizeMode(verticalHeader()->sectionResizeMode(0));

    view->setGeometry(area.left() - numbersWidth, area.top(), numbersWidth + area.width(), height);
    // Sideways the fixed rows go with the grid; their own range may not have caught up yet with
    // a column just resized.
    view->horizontalScrollBar()->setRange(0, horizontalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    view->verticalScrollBar()->setValue(0);
    view->show();
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_fixedRowsView || watched != m_fixedRowsView->viewport())
        return QTableView::eventFilter(watched, event);
    // The fixed rows are part of the grid's surface: what the mouse does over them, the grid
    // handles as if it happened on its own cells (a watcher of the grid's presses sees it too).
    QWidget *from = m_fixedRowsView->viewport();
    const auto toGrid = [this, from](const QPointF &pos) { return viewport()->mapFrom(this, from->mapTo(this, pos)); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton && !viewport()->hasMouseTracking())
            return true;
        QMouseEvent copy(mouse->type(), toGrid(mouse->position()), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        QCoreApplication::sendEvent(viewport(), &copy);
        event->setAccepted(copy.isAccepted());
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWheelEvent copy(toGrid(wheel->position()), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                         wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport(), &copy);
        event->setAccepted(copy.isAccepted());
        return true;
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        QHelpEvent copy(QEvent::ToolTip, toGrid(help->pos()).toPoint(), help->globalPos());
        QCoreApplication::sendEvent(viewport(), &copy);
        return true;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        return true;
    default:
        return QTableView::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int edge = columnEdgeAt(event->position().toPoint());
        if (edge >= 0) {
            m_resizing = edge;
            m_resizeFromX = event->position().toPoint().x();
            m_resizeFromWidth = columnWidth(edge);
            event->accept();
            return;
        }
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && isFixed(index)) {
        // A fixed cell is a caption: it takes no selection, but the press still belongs to the
        // grid (a handler watching presses sees it).
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    m_inPointerPress = true;
    QTableView::mousePressEvent(event);
    m_inPointerPress = false;
    // Qt scrolls to a clicked cell a moment after the click; that scroll is the click's too.
    m_clicked = QPersistentModelIndex(indexAt(event->position().toPoint()));
    // A click on the cell that is already current selects it again.
    if (index.isValid() && index == before && event->button() == Qt::LeftButton)
        emit selectCell(index.column(), index.row());
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizing >= 0) {
        // A column is never dragged narrower than the grip, so its line can still be taken.
        setColumnWidth(m_resizing, qMax(4, m_resizeFromWidth + event->position().toPoint().x() - m_resizeFromX));
        event->accept();
        return;
    }
    if (m_columnsResizable)
        setViewportCursor(event->buttons() == Qt::NoButton && columnEdgeAt(event->position().toPoint()) >= 0);
    // A drag over the captions takes neither the selection nor the current cell there.
    if (event->buttons() != Qt::NoButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && isFixed(index)) {
            event->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizing >= 0 && event->button() == Qt::LeftButton) {
        m_resizing = -1;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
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

bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cell too narrow for its text shows the whole text as a tool tip.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? m_table->cell(index.column(), index.row()) : QString();
        // A tool tip takes text that looks like markup for rich text; a cell's text is shown as
        // it stands, so it goes escaped.
        if (!text.isEmpty() && widthToShow(text) > columnWidth(index.column()))
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap), viewport(),
                               visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace verdanta
