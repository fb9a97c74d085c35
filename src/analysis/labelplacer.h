#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace verdanta {

// Places the labels of a graph so that none covers another, nor any text or mark given as an
// obstacle. Each label tries four places around its anchor in turn (right, left, above, below)
// and takes the first that lies inside the surface and overlaps nothing placed before it.
class LabelPlacer
{
public:
    // The gap between the anchor and its label, just clear of a mark of radius 3.
    static constexpr int Gap = 4;

    LabelPlacer(const QRect &surface, const QList<QRect> &obstacles);

    // The four places tried for a label of `size` at `anchor`, in order.
    static QList<QRect> candidates(const QPoint &anchor, const QSize &size);

    // The first free place, which becomes an obstacle for the labels after it; none when every
    // place is taken (the label is left out).
    std::optional<QRect> place(const QPoint &anchor, const QSize &size);

private:
    bool isFree(const QRect &r) const;

    QRect m_surface;
    QList<QRect> m_taken;
};

} // namespace verdanta
