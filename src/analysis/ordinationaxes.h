#pragma once

#include <QList>
#include <QString>

namespace verdanta {

// One axis of the ordination graph as chosen in its list: the analysis-table columns that feed
// it, the scale's tick step and title, and how values become pixels. By default an axis spans
// the scale's fixed range (the system's pixels per unit from the origin); fitted, it spans the
// data drawn on it.
struct OrdinationAxis
{
    bool chosen = false;
    int scale = -1; // 0 moisture .. 4 alluviality
    int minimumColumn = 0, maximumColumn = 0, midpointColumn = 0;
    int pixelsPerUnit = 0;
    int tickStep = 0;
    QString title;

    // Fitted: lo..hi in `step`s over `length` pixels.
    bool fitted = false;
    int lo = 0, hi = 0, step = 0, length = 0;

    // The distance in pixels of value v from the axis's start.
    int offset(int v) const;
    // The values that get a tick when fitted: lo, lo + step, ..., hi.
    QList<int> ticks() const;
};

// By the selected index of ListBox4GorizOS and ListBox3VertOS (-1 as 1; 0: no axis).
OrdinationAxis horizontalAxis(int index);
OrdinationAxis verticalAxis(int index);

// Fits a chosen axis to the values (0, a missing estimate, does not count): their range plus a
// margin of a twentieth of it (at least 1), widened to whole steps. The step is the finest that
// divides the scale's tick step (or is a multiple of it) and leaves at most 10 steps, and the
// axis never goes below 0. Without values the axis keeps its fixed range.
void fitAxis(OrdinationAxis *axis, const QList<int> &values, int length);

} // namespace verdanta
