/*
 * Keeps a choice list shut to one row and opens it under the pointer. Movement reaches
 * pointerMovedTo and a click reaches clickItem, and both shut the list through collapse. Item 0 is
 * a slot for the selected text, so choice i of the constructor's list stands at item i + 1.
 */
#include "scales/collapsiblelist.h"

#include <QMouseEvent>

namespace verdanta {
namespace {
constexpr int ItemHeight = 13;
}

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
    setMouseTracking(true);
    setUniformItemSizes(true);

    // An empty list of choices gives an empty slot here. Trailing tabs are cut from the slot only;
    // the choice itself keeps them.
    QString first = choices.value(0);
    while (first.endsWith(u'\t'))
        first.chop(1);
    addItem(first);
    addItems(choices);
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, ItemHeight));

    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { clickItem(row(it)); });
    resize(width(), CollapsedHeight);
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
    // With nothing selected the slot shows item 1, the first choice, while selectedIndex still
    // returns -1.
    const int index = selectedIndex();
    item(0)->setText(item(index >= 0 ? index : 1)->text());
}

void CollapsibleList::collapse()
{
    resize(width(), CollapsedHeight);
    scrollToTop();
}

void CollapsibleList::pointerMovedTo(int x)
{
    const bool leftHalf = x < width() / 2;
    if (m_heightOnly) {
        if (leftHalf) {
            resize(width(), m_expandedHeight);
            raise();
        } else {
            collapse();
        }
        return;
    }
    if (!item(0)->text().isEmpty())
        item(0)->setText(QString());
    if (leftHalf) {
        resize(width(), m_expandedHeight);
        raise();
        return;
    }
    collapse();
    fillDisplaySlot();
}

void CollapsibleList::clickItem(int index)
{
    // A click has normally selected its row in the view already; a direct call has not, so the row
    // is selected here.
    if (index >= 0 && index < count() && selectedIndex() != index)
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    collapse();
    // Filled before `chosen` goes out, so a receiver reads the new choice from selectedIndex and
    // displayText alike.
    fillDisplaySlot();
    emit chosen();
}

void CollapsibleList::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    pointerMovedTo(event->position().toPoint().x());
}

} // namespace verdanta
