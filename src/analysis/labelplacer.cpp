/*
 * Finds free places for labels on a surface. Each successful call of place adds its rectangle to
 * the taken list, so the result depends on the order of the calls: earlier labels get the first
 * choice.
 */
#include "analysis/labelplacer.h"

namespace verdanta {

LabelPlacer::LabelPlacer(const QRect &surface, const QList<QRect> &obstacles) : m_surface(surface), m_taken(obstacles)
{
}

QList<QRect> LabelPlacer::candidates(const QPoint &anchor, const QSize &size)
{
    const int w = size.width(), h = size.height();
    const int x = anchor.x(), y = anchor.y();
    // For a 20 x 10 label at (100, 50) the four start at (104, 45), (76, 45), (90, 36) and (90,
    // 54).
    return {QRect(x + Gap, y - h / 2, w, h), QRect(x - Gap - w, y - h / 2, w, h), QRect(x - w / 2, y - Gap - h, w, h),
            QRect(x - w / 2, y + Gap, w, h)};
}

std::optional<QRect> LabelPlacer::place(const QPoint &anchor, const QSize &size)
{
    for (const QRect &r : candidates(anchor, size)) {
        if (isFree(r)) {
            m_taken.append(r);
            return r;
        }
    }
    return std::nullopt;
}

bool LabelPlacer::isFree(const QRect &r) const
{
    if (!m_surface.contains(r))
        return false;
    for (const QRect &t : m_taken)
        if (t.intersects(r))
            return false;
    return true;
}

} // namespace verdanta
