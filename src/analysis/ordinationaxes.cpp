/*
 * Describes the two axes of the graph and turns values into pixel distances. horizontalAxis or
 * verticalAxis makes an axis with a fixed scale, and fitAxis may then switch it to the range of
 * the data. offset follows the fitted flag, so fitting has to come before the first use of offset.
 */
#include "analysis/ordinationaxes.h"

#include "analysis/ordinationpainter.h"

#include <QtMath>

#include <algorithm>

namespace verdanta {
namespace {

constexpr int R = OrdinationPainter::Width / 11;  // 61: the horizontal cell
constexpr int Q = OrdinationPainter::Height / 11; // 32: the vertical cell

// Rounds down for negative values as well, where plain division would round towards zero:
// floorTo(-3, 5) is -((3 + 4) / 5) * 5 = -5.
int floorTo(int v, int step)
{
    return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step;
}

int ceilTo(int v, int step)
{
    return -floorTo(-v, step);
}

} // namespace

int OrdinationAxis::offset(int v) const
{
    if (!fitted)
        return pixelsPerUnit * v;
    return qRound(double(v - lo) * length / (hi - lo));
}

QList<int> OrdinationAxis::ticks() const
{
    QList<int> values;
    if (fitted)
        for (int t = lo; t <= hi; t += step)
            values << t;
    return values;
}

OrdinationAxis horizontalAxis(int index)
{
    switch (index) {
    case -1:
    case 1:
        // The title reads "Ступень", the list item "Степень": the graph has always said so.
        return {true, 0, 4, 5, 14, R / 12, 12, QStringLiteral("Ступень увлажнения")};
    case 2:
        return {true, 1, 6, 7, 15, R / 10, 10, QStringLiteral("Богатство-засоление")};
    case 3:
        return {true, 2, 8, 9, 16, R / 2, 2, QStringLiteral("Переменность увлажнения")};
    case 4:
        return {true, 3, 10, 11, 17, R, 1, QStringLiteral("Пастбищная дигрессия")};
    case 5:
        return {true, 4, 12, 13, 18, R, 1, QStringLiteral("Степень аллювиальности")};
    default:
        // Without an axis the pixels per unit are 0, so offset puts any value at the origin.
        return {};
    }
}

OrdinationAxis verticalAxis(int index)
{
    // Moisture is not offered here, so index i means scale i, while in horizontalAxis it means
    // scale i - 1.
    switch (index) {
    case -1:
    case 1:
        return {true, 1, 6, 7, 15, Q / 10, 10, QStringLiteral("Богатство-засоление")};
    case 2:
        return {true, 2, 8, 9, 16, Q / 2, 2, QStringLiteral("Переменность увлажнения")};
    case 3:
        return {true, 3, 10, 11, 17, Q, 1, QStringLiteral("Пастбищная дигрессия")};
    case 4:
        return {true, 4, 12, 13, 18, Q, 1, QStringLiteral("Степень аллювиальности")};
    default:
        return {};
    }
}

void fitAxis(OrdinationAxis *axis, const QList<int> &values, int length)
{
    QList<int> data;
    for (int v : values)
        if (v != 0)
            data << v;
    if (!axis->chosen || data.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(data.cbegin(), data.cend());
    // The division rounds up. For positive data a margin of at least 1 keeps hi above lo even when
    // all values are equal, so offset does not divide by zero.
    const int margin = std::max(1, (*high - *low + 19) / 20);

    // Divisors of the tick step, finest first, then its multiples.
    QList<int> steps;
    for (int s = 1; s <= axis->tickStep; ++s)
        if (axis->tickStep % s == 0)
            steps << s;
    for (int m : {2, 5, 10, 20, 50, 100})
        steps << axis->tickStep * m;
    // Values 50 to 70 with tick step 12 have margin 1: step 1 gives 49..71 (22 steps), step 2
    // gives 48..72 (12 steps), and step 3 gives 48..72 in 8 steps and is taken. If even the
    // largest step leaves more than 10, the axis keeps its fixed range.
    for (int step : std::as_const(steps)) {
        const int lo = std::max(0, floorTo(*low - margin, step));
        const int hi = ceilTo(*high + margin, step);
        if ((hi - lo) / step <= 10) {
            axis->fitted = true;
            axis->lo = lo;
            axis->hi = hi;
            axis->step = step;
            axis->length = length;
            return;
        }
    }
}

} // namespace verdanta
