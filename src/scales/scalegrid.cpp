#include "scales/scalegrid.h"

#include "store/stringtable.h"
#include "ui/stringtablemodel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace verdanta {
namespace {

// The separator lines, painted over everything else of the grid and transparent to the mouse.
class SeparatorOverlay : public QWidget
{
public:
    explicit SeparatorOverlay(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    QList<int> xs;
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(colour, 0));
        for (int x : xs)
            p.drawLine(x, 0, x, 1000);
    }
};

void setUpView(QTableView *view, const QList<int> &widths)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f = view->font();
    f.setPixelSize(11);
    view->setFont(f);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(ScaleGrid::RowHeight + 1);
    view->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < widths.size(); ++c)
        view->setColumnWidth(c, widths[c] + 1);
}

} // namespace

ScaleGrid::ScaleGrid(StringTable *table, int headerRows, const QList<int> &cellWidths, QWidget *parent)
    : QTableView(parent), m_model(new StringTableModel(table, this)), m_headerRows(headerRows), m_widths(cellWidths)
{
    m_model->setFixedRows(headerRows);
    setModel(m_model);
    setUpView(this, cellWidths);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    hideHeaderRows();
    setViewportMargins(0, headerRows * (RowHeight + 1), 0, 0);

    m_header = new QTableView(this);
    m_header->setModel(m_model);
    setUpView(m_header, cellWidths);
    m_header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->setSelectionMode(QAbstractItemView::NoSelection);
    m_header->setFocusPolicy(Qt::NoFocus);
    m_header->setMouseTracking(true);

    m_overlay = new SeparatorOverlay(this);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        hideHeaderRows();
        hideSeparators();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ScaleGrid::hideSeparators);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScaleGrid::hideSeparators);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    emit cellSelected(current.column(), current.row());
            });
    // A click on the cell that is already current selects it again (the species table may show
    // another description since).
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        if (index.isValid() && index == currentIndex())
            emit cellSelected(index.column(), index.row());
    });
}

void ScaleGrid::hideHeaderRows()
{
    for (int r = 0; r < m_headerRows; ++r)
        setRowHidden(r, true);
}

int ScaleGrid::cellWidthSum(int last) const
{
    int sum = 0;
    for (int c = 0; c <= last && c < m_widths.size(); ++c)
        sum += m_widths[c];
    return sum + last;
}

void ScaleGrid::showSeparators(const QList<int> &xs, const QColor &colour)
{
    auto *overlay = static_cast<SeparatorOverlay *>(m_overlay);
    overlay->xs = xs;
    overlay->colour = colour;
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    overlay->update();
}

QList<int> ScaleGrid::separators() const
{
    return m_overlay->isVisible() ? static_cast<SeparatorOverlay *>(m_overlay)->xs : QList<int>();
}

void ScaleGrid::hideSeparators()
{
    m_overlay->hide();
}

// The table view sets its margins for its own headers; the fixed rows take that place instead.
void ScaleGrid::updateGeometries()
{
    QTableView::updateGeometries();
    setViewportMargins(0, m_headerRows * (RowHeight + 1), 0, 0);
}

void ScaleGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    emit pointerMoved();
}

void ScaleGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), m_headerRows * (RowHeight + 1));
    m_overlay->setGeometry(rect());
}

} // namespace verdanta
