/*
 * Keeps a window's geometry and its splitters' states in QSettings and corrects the restored
 * rectangle against the screen. save() and restore() walk the same list of splitters, so a key
 * must stay the same between runs for its state to be found. Each call opens the store afresh from
 * the current path, so another settings file has to be set before restore().
 */
#include "app/windowlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace verdanta {

WindowLayout::WindowLayout(QWidget *window) : m_window(window)
{
}

void WindowLayout::addSplitter(const QString &key, QSplitter *splitter)
{
    m_splitters.append({key, splitter});
    if (m_restored)
        splitter->restoreState(settings()->value(key).toByteArray());
}

std::unique_ptr<QSettings> WindowLayout::settings() const
{
    if (!m_settingsFile.isEmpty())
        return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Mirvela"), QStringLiteral("Verdanta"));
}

void WindowLayout::save() const
{
    const std::unique_ptr<QSettings> s = settings();
    s->setValue(QStringLiteral("window/geometry"), m_window->saveGeometry());
    for (const Kept &k : m_splitters)
        s->setValue(k.key, k.splitter->saveState());
}

bool WindowLayout::restore()
{
    // Set before the window geometry is tried, so splitters added later are restored even when the
    // result is false.
    m_restored = true;
    const std::unique_ptr<QSettings> s = settings();
    // Each part on its own: a splitter of a changed layout falls back to its default sizes.
    for (const Kept &k : m_splitters)
        k.splitter->restoreState(s->value(k.key).toByteArray());
    if (!m_window->restoreGeometry(s->value(QStringLiteral("window/geometry")).toByteArray()))
        return false;
    // Qt puts the window back where it was, even where a smaller screen, another resolution or
    // a moved task bar now hides part of it (the buttons at its bottom edge).
    fitIntoScreen(m_window);
    return true;
}

void WindowLayout::fitIntoScreen(QWidget *window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect inner = window->geometry();
    const QRect frame = window->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's thickness on each side; all zero while the window has no frame.
    const QMargins border(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                          frame.bottom() - inner.bottom());
    // Only shrinks: in an area 1280 wide with borders of 8, an inner width of 1400 becomes 1264
    // and 900 stays.
    const QSize size = inner.size().boundedTo(area.size().shrunkBy(border));
    QRect fitted(frame.topLeft(), size.grownBy(border));
    // The framed size now fits the area, so pulling one edge in cannot push the opposite one out.
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    // setGeometry() takes the rectangle without the frame, so the border comes off again.
    const QRect target(fitted.topLeft() + QPoint(border.left(), border.top()), size);
    if (target != inner)
        window->setGeometry(target);
}

} // namespace verdanta
