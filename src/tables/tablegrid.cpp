#include "tables/tablegrid.h"

#include "store/stringtable.h"
#include "ui/stringtablemodel.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

namespace verdanta {
namespace {

using synoptic::LaidCell;

const QColor Shade(205, 205, 205);

class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(TableGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LaidCell cell = m_grid->laidCell(index.column(), index.row());
        if (index.row() < m_grid->fixedRows() || cell.heading) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (cell.shaded && !(o.state & QStyle::State_Selected))
            o.backgroundBrush = Shade;
        if (cell.number)
            o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        const bool constancy = cell.numeralLength > 0;
        if (constancy)
            o.text.clear();
        // Drawn from this option as it stands (the delegate's own paint would read the model's
        // background and text again).
        QStyle *style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        if (!constancy)
            return;
        // A constancy cell: the numeral ends where every numeral of the grid ends, its suffix
        // follows.
        const QRect r = o.rect.adjusted(3, 0, -2, 0);
        painter->save();
        painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(o.font);
        const QRect numeral(r.left(), r.top(), m_grid->numeralWidth(), r.height());
        painter->drawText(numeral, Qt::AlignRight | Qt::AlignVCenter, cell.numeral());
        painter->drawText(r.adjusted(m_grid->numeralWidth(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          cell.text.mid(cell.numeralLength));
        painter->restore();
    }

private:
    TableGrid *m_grid;
};

} // namespace

TableGrid::TableGrid(QWidget *parent) : StringGrid(0, 0, parent)
{
    setItemDelegate(new CellDelegate(this));
    gridModel()->setCoalescedUpdates(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

LaidCell TableGrid::laidCell(int column, int row) const
{
    if (row < 0 || row >= m_table.rows.size() || column < 0 || column >= m_table.rows[row].size())
        return {};
    return m_table.rows[row][column];
}

void TableGrid::showTable(synoptic::LaidTable laid)
{
    m_table = std::move(laid);
    const synoptic::LaidTable &table = m_table;
    clearSpans();
    if (QTableView *fixed = fixedRowsView())
        fixed->clearSpans();
    StringTable *t = this->table();
    t->clearAll();
    setFixedRows(0);
    t->setColumnCount(table.rows.isEmpty() ? 0 : table.columnCount);
    t->setRowCount(int(table.rows.size()));
    const QFontMetrics metrics(font());
    m_numeralWidth = metrics.horizontalAdvance(QStringLiteral("III"));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        QStringList texts;
        for (const LaidCell &c : table.rows[r]) {
            texts << c.text;
            if (c.numeralLength)
                m_numeralWidth = qMax(m_numeralWidth, metrics.horizontalAdvance(c.numeral()));
        }
        t->setRowItems(r, texts);
    }
    setFixedRows(table.headingRows);
    setFixedColumns(table.rows.isEmpty() ? 0 : table.headingColumns);
    for (int r = 0; r < int(table.rows.size()); ++r) {
        for (int c = 0; c < int(table.rows[r].size()); ++c) {
            const int span = table.rows[r][c].span;
            if (span <= 1)
                continue;
            setSpan(r, c, 1, span);
            if (r < table.headingRows && fixedRowsView())
                fixedRowsView()->setSpan(r, c, 1, span);
        }
    }
    // Every column as wide as its longest text (a block's caption spans the table and counts
    // for none; a species name is cut at 320 pixels, its whole name in the tool tip). Only the
    // longest text of a column is measured: a collection's relevé table has thousands of them.
    QList<bool> caption(table.rows.size(), false);
    for (int r : table.captionRows)
        caption[r] = true;
    QList<int> widths(t->columnCount());
    for (int c = 0; c < t->columnCount(); ++c) {
        int width = c < table.headingColumns ? 40 : m_numeralWidth + 12;
        const LaidCell *longest = nullptr;
        for (int r = 0; r < int(table.rows.size()); ++r) {
            const LaidCell &cell = table.rows[r][c];
            if (cell.span > 1 || caption[r] || cell.text.isEmpty())
                continue;
            if (!longest || cell.text.size() > longest->text.size())
                longest = &cell;
        }
        if (longest)
            width = qMax(width, widthToShow(longest->text) + (longest->numeralLength ? 4 : 0));
        widths[c] = qMin(width, 320);
    }
    // The width most columns share is the default, so that only the others are set one by one
    // (each set moves the positions of every later column).
    QHash<int, int> counts;
    int common = horizontalHeader()->defaultSectionSize();
    for (int w : std::as_const(widths))
        if (++counts[w] > counts.value(common))
            common = w;
    horizontalHeader()->setDefaultSectionSize(common);
    if (QTableView *fixed = fixedRowsView())
        fixed->horizontalHeader()->setDefaultSectionSize(common);
    for (int c = 0; c < int(widths.size()); ++c)
        if (widths[c] != columnWidth(c))
            setColumnWidth(c, widths[c]);
    // A heading over several columns (a group's name) shows whole: the last of them widens.
    for (int r = 0; r < table.headingRows; ++r) {
        for (int c = 0; c < int(table.rows[r].size()); ++c) {
            const LaidCell &cell = table.rows[r][c];
            if (cell.span <= 1 || cell.text.isEmpty())
                continue;
            int width = 0;
            for (int i = c; i < c + cell.span; ++i)
                width += columnWidth(i);
            const int missing = qMin(widthToShow(cell.text), 320) - width;
            if (missing > 0)
                setColumnWidth(c + cell.span - 1, columnWidth(c + cell.span - 1) + missing);
        }
    }
}

bool TableGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return StringGrid::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    QString tip;
    if (index.isValid()) {
        const LaidCell cell = laidCell(index.column(), index.row());
        tip = cell.toolTip;
        if (tip.isEmpty() && !cell.text.isEmpty() && widthToShow(cell.text) > columnWidth(index.column())
            && cell.span <= 1)
            tip = cell.text;
    }
    // Names come from the files: the tip shows them as plain text, never as markup.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport(),
                           visualRect(index));
    return true;
}

} // namespace verdanta
