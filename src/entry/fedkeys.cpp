/*
 * Replaces Enter, Home and End on a watched grid with cursor keys sent to the same grid. The event
 * filter picks out the keys, feed() chooses the sequence and sendKey() delivers each press and
 * release at once, so one move is finished before the next begins. A flag marks the time in which
 * the filter itself is sending, since those events come back through it.
 */
#include "entry/fedkeys.h"

#include "ui/stringgrid.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace verdanta {
namespace {

bool isFedKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Home || key == Qt::Key_End;
}

void sendKey(StringGrid *grid, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &release);
}

} // namespace

FedKeys::FedKeys(StringGrid *grid) : QObject(grid), m_grid(grid)
{
    grid->installEventFilter(this);
}

void FedKeys::feed(StringGrid *grid, int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendKey(grid, Qt::Key_Down);
        break;
    case Qt::Key_Home:
        for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right})
            sendKey(grid, k);
        break;
    case Qt::Key_End:
        for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left})
            sendKey(grid, k);
        break;
    default:
        break;
    }
}

bool FedKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The Enter sent on below passes this filter again; without m_inKey it would be handled as a
    // new key, without end.
    if (watched != m_grid || event->type() != QEvent::KeyPress || m_inKey)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the number pad carries KeypadModifier and still counts; with Ctrl, Shift or Alt the
    // key stays the grid's own.
    if (!isFedKey(key->key()) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    m_inKey = true;
    // Enter goes to the grid first (it ends nothing there that the fed Down would not); the
    // grid's own Home and End are left out.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        QCoreApplication::sendEvent(m_grid, event);
    feed(m_grid, key->key());
    m_inKey = false;
    // The grid has had its share already, so the original event must not reach it a second time.
    return true;
}

} // namespace verdanta
