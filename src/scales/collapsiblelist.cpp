/*
 * Keeps a list of choices folded to one visible row and unfolds it by resizing the widget itself.
 * Mouse moves go through pointerMovedTo() and clicks through clickItem(); both end in collapse()
 * and fillDisplaySlot() when the list closes with a refreshed slot. Whether it is open is held in
 * no flag, only in the widget's current height. Row 0 is rewritten from the selection, so the
 * selection is the real state.
 */
#include "scales/collapsiblelist.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace verdanta {
namespace {
constexpr int ItemHeight = 13;

// Some choices end in tabs, which a list draws as wide gaps that elide the text: they are kept
// in the items and left out of the drawing.
class WithoutTabs : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only tabs at the end go; the option is a copy for drawing, so the item's own text keeps
        // them.
        while (option->text.endsWith(u'\t'))
            option->text.chop(1);
    }
};
} // namespace

CollapsibleList::CollapsibleList(const QStringList &choices, int expandedHeight, bool heightOnly, QWidget *parent)
    : QListWidget(parent), m_expandedHeight(expandedHeight), m_heightOnly(heightOnly)
{
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, Qt reports moves only while a button is held, and hovering would not open
    // the list.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setItemDelegate(new WithoutTabs(this));

    QString first = choices.value(0);
    while (first.endsWith(u'\t'))
        first.chop(1);
    addItem(first);
    // Choice i lands in row i + 1, because row 0 is the slot.
    addItems(choices);
    // The row height must equal the one openHeight() subtracts.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, ItemHeight));

    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { clickItem(row(it)); });
    resize(width(), CollapsedHeight);
}

// With an expanded height of 200 and 3 hidden items this gives 200 - 3 * 13 = 161.
int CollapsibleList::openHeight() const
{
    int hidden = 0;
    for (int i = 0; i < count(); ++i)
        hidden += item(i)->isHidden() ? 1 : 0;
    return m_expandedHeight - hidden * ItemHeight;
}

int CollapsibleList::fittedWidth(int width) const
{
    // Tabs end some items; they are not shown.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(item(i)->text().trimmed()));
    // The item's own margins on both sides and the frame.
    return std::max(width, widest + 2 * frameWidth() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 6);
}

int CollapsibleList::selectedIndex() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

QString CollapsibleList::displayText() const
{
    return item(0)->text();
}

void CollapsibleList::fillDisplaySlot()
{
    const int index = selectedIndex();
    // With nothing selected the first choice stands in, so the list needs at least one choice.
    item(0)->setText(item(index >= 0 ? index : 1)->text());
}

void CollapsibleList::collapse()
{
    resize(width(), CollapsedHeight);
    scrollToTop();
}

void CollapsibleList::pointerMovedTo(int x)
{
    // At a width of 101 the halves meet at 50: x = 49 opens, x = 50 closes.
    const bool leftHalf = x < width() / 2;
    if (m_heightOnly) {
        if (leftHalf) {
            resize(width(), openHeight());
            raise();
        } else {
            collapse();
        }
        return;
    }
    // Blanked on either half, but refilled only on the right one, so an open list starts with an
    // empty row.
    if (!item(0)->text().isEmpty())
        item(0)->setText(QString());
    if (leftHalf) {
        resize(width(), openHeight());
        raise();
        return;
    }
    collapse();
    fillDisplaySlot();
}

void CollapsibleList::clickItem(int index)
{
    if (index >= 0 && index < count() && selectedIndex() != index)
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    collapse();
    fillDisplaySlot();
    // Emitted last, so that receivers calling displayText() read the new choice.
    emit chosen();
}

void CollapsibleList::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    pointerMovedTo(event->position().toPoint().x());
}

} // namespace verdanta
