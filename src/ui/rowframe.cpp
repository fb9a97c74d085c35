/*
 * Draws a set of lines in red, lets mouse events pass through to what lies beneath, and repaints
 * only the area that a change of lines touches.
 */
#include "ui/rowframe.h"

#include <QPainter>

namespace verdanta {

RowFrame::RowFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RowFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect RowFrame::bounds() const
{
    QRect r;
    for (const QLine &line : m_lines)
        r = r.united(QRect(line.p1(), line.p2()).normalized());
    return r;
}

void RowFrame::setLines(const QList<QLine> &lines)
{
    if (lines == m_lines)
        return;
    // The old area is marked before the lines are replaced, otherwise the old lines would stay on
    // screen.
    update(bounds());
    m_lines = lines;
    update(bounds());
}

void RowFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A line from (0, 5) to (10, 5) fills 11 by 1 pixels, both ends included.
    for (const QLine &line : std::as_const(m_lines))
        painter.fillRect(QRect(line.p1(), line.p2()).normalized(), Qt::red);
}

} // namespace verdanta
