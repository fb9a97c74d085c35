#include "scales/scalegrid.h"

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

} // namespace

ScaleGrid::ScaleGrid(StringTable *table, int headerRows, const QList<int> &cellWidths, QWidget *parent)
    : StringGrid(table, parent), m_widths(cellWidths)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setDefaultRowHeight(RowHeight + 1);
    for (int c = 0; c < cellWidths.size(); ++c)
        setColumnWidth(c, cellWidths[c] + 1);
    setFixedRows(headerRows);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    // Made after the fixed rows' view, so the lines lie over it.
    m_overlay = new SeparatorOverlay(this);

    connect(gridModel(), &QAbstractItemModel::modelReset, this, &ScaleGrid::hideSeparators);
    connect(gridModel(), &QAbstractItemModel::dataChanged, this, &ScaleGrid::hideSeparators);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScaleGrid::hideSeparators);
    // The grid's own rules of selection: a move of the current cell, or a click on the cell that
    // is already current (the species table may show another description since).
    connect(this, &StringGrid::selectCell, this, &ScaleGrid::cellSelected);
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

void ScaleGrid::mouseMoveEvent(QMouseEvent *event)
{
    StringGrid::mouseMoveEvent(event);
    emit pointerMoved();
}

void ScaleGrid::resizeEvent(QResizeEvent *event)
{
    StringGrid::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

} // namespace verdanta
