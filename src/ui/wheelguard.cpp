#include "ui/wheelguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace verdanta {
namespace {

bool isGuarded(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// A control that took the focus from the wheel would take the next turn of it.
void noWheelFocus(QWidget *w)
{
    if (isGuarded(w) && w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

bool holdsFocus(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return control->hasFocus() || (focus && control->isAncestorOf(focus));
}

} // namespace

void WheelGuard::installApplicationWide()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    for (QWidget *w : QApplication::allWidgets())
        noWheelFocus(w);
}

QWidget *WheelGuard::guardedControl(QWidget *widget)
{
    // Up to the window: an open drop-down list is a window of its own, and turns as it should.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (isGuarded(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Polish) {
        noWheelFocus(widget);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *control = guardedControl(widget);
    if (!control || holdsFocus(control))
        return false;
    noWheelFocus(control);

    // On to the control's parents, as an ignored wheel goes, until one takes it.
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const QPointF global = widget->mapToGlobal(wheel->position());
    for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
        QWheelEvent copy(p->mapFromGlobal(global), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                         wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
        QCoreApplication::sendEvent(p, &copy);
        if (copy.isAccepted() || p->isWindow() || p->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
    event->accept();
    return true;
}

} // namespace verdanta
