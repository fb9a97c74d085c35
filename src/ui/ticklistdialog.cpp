/*
 * Fills a dialog from a TickList when it is made: the list is copied into m_list and its items
 * become checkable tree lines in the same order. From then on ticks change in the tree alone.
 * list() reads them back into a fresh copy, so m_list keeps the ticks the dialog was opened with.
 */
#include "ui/ticklistdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verdanta {

TickListDialog::TickListDialog(const TickList &list, QWidget *parent) : QDialog(parent), m_list(list)
{
    setWindowTitle(list.title);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(list.text, this);
    text->setObjectName(QStringLiteral("LabelTicks"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeTicks"));
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setHeaderLabels(list.columns);
    for (const TickList::Item &item : list.items) {
        auto *line = new QTreeWidgetItem(m_tree, item.cells);
        // Without the editable and drag flags a line can be ticked and selected, but its texts and
        // its place stay as given.
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        line->setCheckState(0, item.ticked ? Qt::Checked : Qt::Unchecked);
    }
    for (int c = 0; c < m_tree->columnCount(); ++c)
        m_tree->resizeColumnToContents(c);
    layout->addWidget(m_tree, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonsTicks"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Columns 600 wide in all give a width of 640; columns of 300 still give 480.
    resize(qMax(480, m_tree->header()->length() + 40), 360);
}

TickList TickListDialog::list() const
{
    TickList out = m_list;
    // Pairing by index holds because the lines were added in list order and the tree is not
    // sorted.
    for (int i = 0; i < out.items.size() && i < m_tree->topLevelItemCount(); ++i)
        out.items[i].ticked = m_tree->topLevelItem(i)->checkState(0) == Qt::Checked;
    return out;
}

} // namespace verdanta
