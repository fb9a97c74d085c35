#include "entry/entrycombobox.h"

#include "store/fixedlists.h"
#include "ui/singleline.h"
#include "ui/wheelguard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace verdanta {

EntryComboBox::EntryComboBox(const QString &name, QWidget *parent) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(true);
    // A typed text is the field's value; it never becomes an item of the list.
    setInsertPolicy(QComboBox::NoInsert);
    // A text from a file is kept whole, however long.
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    keepSingleLine(this);
    // Suggest, never complete in place. Case-sensitive: the box would otherwise take a typed
    // "poa annua" for the item "Poa annua" when the person leaves it.
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    // A click outside the suggestions closes them and still reaches what was clicked (below):
    // Qt must not deliver it a second time.
    completer()->popup()->setAttribute(Qt::WA_NoMouseReplay);
    completer()->popup()->installEventFilter(this);
    WheelGuard::installApplicationWide();
    if (const ComboStart *start = fixedlists::comboStart(name)) {
        m_sorted = start->sorted;
        // The starting lists stand in the order they are given.
        fill(start->items);
        setText(start->initialText);
    }
}

void EntryComboBox::setText(const QString &text)
{
    if (currentText() == text)
        return;
    setEditText(text);
    lineEdit()->setCursorPosition(0);
}

QStringList EntryComboBox::items() const
{
    QStringList result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result.append(itemText(i));
    return result;
}

void EntryComboBox::setItems(const QStringList &items)
{
    QStringList list = items;
    if (m_sorted) {
        // Alphabetical as people read it: letter case aside, in the user's language. Equal
        // items keep their order.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(list.begin(), list.end(),
                         [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    }
    fill(list);
}

bool EntryComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && completer()
        && watched == completer()->popup()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *popup = completer()->popup();
        if (!popup->rect().contains(popup->mapFromGlobal(mouse->globalPosition().toPoint())))
            return passClickOn(mouse);
    }
    if (event->type() == QEvent::KeyPress && completer() && watched == completer()->popup()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A suggestion picked with the arrow keys is the text already. The Enter itself
            // belongs to the box: moving on, writing a row.
            completer()->popup()->hide();
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(this, &copy);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

bool EntryComboBox::passClickOn(const QMouseEvent *press)
{
    // The person has turned to another field: the click closes the suggestions and lands where
    // it was aimed, focus included, so that the next keys go there and not into this box.
    completer()->popup()->hide();
    const QPoint global = press->globalPosition().toPoint();
    QWidget *target = QApplication::widgetAt(global);
    if (!target)
        return true;
    // Behind a modal dialog nothing takes clicks.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != target->window())
        return true;
    QWindow *window = target->window()->windowHandle();
    if (!window)
        return true;
    // The window the person turned to takes the keys again, as after any click into it.
    if (QGuiApplication::focusWindow() != window)
        target->activateWindow();
    // Through the window, as the window system delivers a click: the widget under the pointer
    // gets the press, the focus and the release that follows.
    const QPointF local = window->mapFromGlobal(press->globalPosition());
    QMouseEvent again(QEvent::MouseButtonPress, local, local, press->globalPosition(), press->button(),
                      press->buttons(), press->modifiers(), press->pointingDevice());
    QCoreApplication::sendEvent(window, &again);
    return true;
}

void EntryComboBox::fill(const QStringList &items)
{
    const QString text = currentText();
    blockSignals(true);
    clear();
    addItems(items);
    // Filling an empty box makes its first item current, which would replace the text.
    setCurrentIndex(-1);
    blockSignals(false);
    setEditText(text);
    lineEdit()->setCursorPosition(0);
}

} // namespace verdanta
