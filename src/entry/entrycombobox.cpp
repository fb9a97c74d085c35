#include "entry/entrycombobox.h"

#include "store/fixedlists.h"
#include "ui/singleline.h"
#include "ui/wheelguard.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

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
