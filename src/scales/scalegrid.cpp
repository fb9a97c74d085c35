#include "scales/scalegrid.h"

#include "store/stringtable.h"
#include "ui/stringtablemodel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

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

// Paints each cell as the grid's look says: its shown text, in grey italics when weak.
class LookDelegate : public QStyledItemDelegate
{
public:
    explicit LookDelegate(ScaleGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.isValid() || index.row() < m_grid->fixedRows())
            return;
        const ScaleGrid::CellLook look = m_grid->lookAt(index.column(), index.row());
        option->text = look.text;
        if (look.weak) {
            option->font.setItalic(true);
            option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
            option->palette.setColor(QPalette::HighlightedText, QColor(200, 200, 200));
        }
    }

private:
    ScaleGrid *m_grid;
};

} // namespace

ScaleGrid::ScaleGrid(StringTable *table, int headerRows, const QList<int> &cellWidths, QWidget *parent)
    : StringGrid(table, parent), m_widths(cellWidths), m_headerRows(headerRows)
{
    setItemDelegate(new LookDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Wider than its place (its numbers shown whole, or a narrow window), it scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScaleGrid::hideSeparators);
    connect(gridModel(), &QAbstractItemModel::modelReset, this, &ScaleGrid::scheduleFit);
    connect(gridModel(), &QAbstractItemModel::dataChanged, this, &ScaleGrid::scheduleFit);
    // The caption panels follow the columns.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ScaleGrid::placeCaptions);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScaleGrid::placeCaptions);
    // The grid's own rules of selection: a move of the current cell, or a click on the cell that
    // is already current (the species table may show another description since).
    connect(this, &StringGrid::selectCell, this, &ScaleGrid::cellSelected);
}

int ScaleGrid::cellWidthSum(int last) const
{
    // Each column is its cell and the grid line after it.
    int sum = 0;
    for (int c = 0; c <= last; ++c)
        sum += columnWidth(c);
    return sum - 1;
}

QLabel *ScaleGrid::addCaption(const QString &text, int first, int last, bool bothRows)
{
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, StringTableModel::moneyGreen());
    label->setPalette(p);
    // The pointer over a caption is over the grid (the separator lines follow it).
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_captions.append({label, first, last, bothRows});
    // The caption shows whole: the last of its columns widens where the columns are too narrow.
    int width = -1;
    for (int column = first; column <= last; ++column)
        width += columnWidth(column);
    const int missing = label->sizeHint().width() - width;
    if (missing > 0 && last < m_widths.size()) {
        m_widths[last] += missing;
        setColumnWidth(last, columnWidth(last) + missing);
    }
    m_overlay->raise();
    placeCaptions();
    return label;
}

void ScaleGrid::placeCaptions()
{
    // Where the cells start: inside the frame (the viewport follows it only at the next layout).
    const QPoint origin = contentsRect().topLeft();
    for (const Caption &c : std::as_const(m_captions)) {
        int width = 0;
        for (int column = c.first; column <= c.last; ++column)
            width += columnWidth(column);
        const int height = c.bothRows ? fixedRowsHeight() : rowHeight(0);
        c.label->setGeometry(origin.x() + columnViewportPosition(c.first), origin.y(), width - 1, height);
    }
}

void ScaleGrid::setFittedColumns(const QList<int> &columns)
{
    m_fitted = columns;
    fitColumns();
}

void ScaleGrid::scheduleFit()
{
    // A calculation writes thousands of cells: the widths are fitted once, after it.
    if (m_fitScheduled || m_fitted.isEmpty())
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, &ScaleGrid::fitColumns);
}

void ScaleGrid::fitColumns()
{
    m_fitScheduled = false;
    for (int column : std::as_const(m_fitted)) {
        const int least = column < m_widths.size() ? m_widths[column] + 1 : columnWidth(column);
        const int width = qMax(least, widestOfSample(column));
        if (width != columnWidth(column))
            setColumnWidth(column, width);
    }
}

QChar ScaleGrid::widestDigit() const
{
    const QFontMetrics metrics(font());
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    return widest;
}

int ScaleGrid::widestOfSample(int column) const
{
    // Shaping every cell's text (a thousand rows of fifteen columns after each calculation) took
    // longer than the calculation. The column is fitted to a bounded sample instead: its longest
    // texts, each with every digit made the font's widest digit. A column of numbers comes down
    // to a few such shapes (one per length, sign and decimals), all of them in the sample, so
    // no number is ever cut; free text is fitted to its longest texts.
    constexpr qsizetype SampleSize = 8;
    const QChar widest = widestDigit();
    const StringTable &t = *table();
    QList<QString> sample;
    qsizetype shortest = 0;
    for (int row = 0; row < t.rowCount(); ++row) {
        if (t.isCellEmpty(column, row))
            continue;
        QString text = t.cell(column, row);
        if (row >= m_headerRows)
            text = m_text ? m_text(column, text) : lookAt(column, row).text;
        if (text.isEmpty() || (sample.size() == SampleSize && text.size() <= shortest))
            continue;
        for (QChar &c : text)
            if (c.isDigit())
                c = widest;
        if (sample.contains(text))
            continue;
        const auto byLength = [](const QString &a, const QString &b) { return a.size() < b.size(); };
        if (sample.size() < SampleSize)
            sample.append(text);
        else
            *std::min_element(sample.begin(), sample.end(), byLength) = text;
        if (sample.size() == SampleSize)
            shortest = std::min_element(sample.begin(), sample.end(), byLength)->size();
    }
    int width = 0;
    for (const QString &text : std::as_const(sample))
        width = qMax(width, widthToShow(text));
    return width;
}

void ScaleGrid::setCellLook(LookFunction look)
{
    m_look = std::move(look);
    lookChanged();
}

void ScaleGrid::setShownText(TextFunction text)
{
    m_text = std::move(text);
}

void ScaleGrid::lookChanged()
{
    viewport()->update();
    fitColumns();
}

ScaleGrid::CellLook ScaleGrid::lookAt(int column, int row) const
{
    const QString cell = table()->cell(column, row);
    if (!m_look || row < m_headerRows)
        return {cell, QString(), false};
    return m_look(column, row, cell);
}

QString ScaleGrid::toolTipAt(int column, int row) const
{
    const CellLook look = lookAt(column, row);
    if (!look.toolTip.isEmpty())
        return look.toolTip;
    const QString cell = table()->cell(column, row);
    return !cell.trimmed().isEmpty() && widthToShow(look.text) > columnWidth(column) ? cell : QString();
}

bool ScaleGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return StringGrid::viewportEvent(event);
    // Names and keywords come from the files: the tip shows them as plain text, never as markup.
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? toolTipAt(index.column(), index.row()) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport(),
                           visualRect(index));
    return true;
}

void ScaleGrid::showSeparators(const QList<int> &xs, const QColor &colour)
{
    auto *overlay = static_cast<SeparatorOverlay *>(m_overlay);
    // The lines stand on the grid's surface, which scrolls sideways under the view.
    overlay->xs.clear();
    for (int x : xs)
        overlay->xs.append(x - horizontalOffset());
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
    placeCaptions();
}

} // namespace verdanta
