/*
 * Drives the visibility of three widgets from three checkable rows and switches its own height
 * between collapsed and open. Input arrives through one event filter set on the list, its viewport
 * and the widgets given to followPointer(). A click or key goes through toggle() to applyChecks(),
 * which writes the checks to the widgets, while followVisible() copies visibility back into the
 * checks. Rows and m_targets share one index, so their orders must match.
 */
#include "app/panelswitch.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace verdanta {

PanelSwitch::PanelSwitch(QWidget *contents, QWidget *layer2, QWidget *layer3, QWidget *parent)
    : QListWidget(parent), m_targets{contents, layer2, layer3}
{
    setObjectName(QStringLiteral("CheckListBoxDannue"));
    for (const QString &text : {QStringLiteral("Таблица содержания"), QStringLiteral("2 Ярус"), QStringLiteral("3 Ярус")}) {
        auto *item = new QListWidgetItem(text, this);
        // The check follows the clicks through applyChecks(), not through Qt.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        // One item fills the collapsed switch.
        item->setSizeHint(QSize(SwitchWidth - 4, Collapsed - 3));
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    resize(SwitchWidth, Collapsed);
    // Mouse events arrive at the viewport, focus and key events at the list itself, so the filter
    // sits on both.
    viewport()->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

void PanelSwitch::mouseMovedTo(int x, int y)
{
    // A coordinate of 0 or less changes nothing; the focus handler passes (1, 1) to get past this
    // test.
    if (x > 0 && y > 0) {
        resize(SwitchWidth, Open);
        raise();
    }
}

void PanelSwitch::collapse()
{
    resize(SwitchWidth, Collapsed);
}

void PanelSwitch::followVisible()
{
    collapse();
    // isHidden() asks about the widget itself; isVisible() would also be false for a shown widget
    // inside a hidden parent and would clear its check.
    for (int i = 0; i < 3; ++i)
        item(i)->setCheckState(m_targets[i]->isHidden() ? Qt::Unchecked : Qt::Checked);
}

void PanelSwitch::applyChecks()
{
    for (int i = 0; i < 3; ++i)
        m_targets[i]->setVisible(item(i)->checkState() == Qt::Checked);
    // The last raise wins among siblings, so the switch goes last to stay above what was just
    // shown.
    m_targets[1]->raise();
    m_targets[2]->raise();
    raise();
}

void PanelSwitch::followPointer(QWidget *contentsViewport, const QList<QWidget *> &collapsing)
{
    m_contentsViewport = contentsViewport;
    m_collapsing = collapsing;
    for (QWidget *w : collapsing + QList<QWidget *>{contentsViewport}) {
        // Without tracking, a widget gets move events only while a button is held.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void PanelSwitch::toggle(QListWidgetItem *item)
{
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    applyChecks();
}

bool PanelSwitch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == this) {
        if (type == QEvent::FocusIn) {
            mouseMovedTo(1, 1);
            // The keys below act on the current item, so the first focus picks row 0.
            if (!currentItem())
                setCurrentRow(0);
        } else if (type == QEvent::FocusOut) {
            collapse();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (QListWidgetItem *item = currentItem())
                    toggle(item);
                return true;
            }
        }
        return false;
    }
    if (watched == viewport()) {
        if (type == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            mouseMovedTo(pos.x(), pos.y());
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (QListWidgetItem *item = itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
                toggle(item);
            // Consumed, so the list does no selecting of its own. A double click brings a press
            // and then a double-click event, so it toggles twice and ends where it began.
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (watched == m_contentsViewport)
            followVisible();
        else if (m_collapsing.contains(qobject_cast<QWidget *>(watched)))
            collapse();
    }
    return QListWidget::eventFilter(watched, event);
}

} // namespace verdanta
