#include "analysis/intersection.h"

#include <algorithm>
#include <cmath>

namespace verdanta::intersection {

int scaleEnd(int scale)
{
    static constexpr int Ends[scales::ScaleCount] = {120, 30, 15, 10, 10};
    return scale >= 0 && scale < scales::ScaleCount ? Ends[scale] : 0;
}

QString Estimate::summary(Weight weight) const
{
    if (!known)
        return QString();
    const int percent = qRound(share() * 100);
    QString text = weight == Weight::Count
                       ? QStringLiteral("опора %1 из %2 видов (%3 %)").arg(qRound(support)).arg(species).arg(percent)
                       : QStringLiteral("опора %1 % покрытия").arg(percent);
    if (conflict()) {
        QStringList spans;
        for (const auto &[a, b] : runs)
            spans << (a == b ? QString::number(a) : QStringLiteral("%1–%2").arg(a).arg(b));
        text += runs.size() > 1 ? QStringLiteral("\nконфликт: наибольшую опору делят %1").arg(spans.join(QStringLiteral(", ")))
                                : QStringLiteral("\nконфликт: опора не больше половины");
    }
    return text;
}

Estimate estimate(const std::vector<Amplitude> &amplitudes, int scaleEnd)
{
    Estimate e;
    if (scaleEnd < 1)
        return e;
    // Each amplitude adds its weight where it begins and takes it away past its end; the running
    // sum over the steps is then the support of each.
    std::vector<double> change(size_t(scaleEnd) + 2, 0.0);
    for (const Amplitude &a : amplitudes) {
        ++e.species;
        e.total += a.weight;
        int low = a.low > 0 ? std::min(a.low, scaleEnd) : 1;
        int high = a.high > 0 ? std::min(a.high, scaleEnd) : scaleEnd;
        if (low > high)
            std::swap(low, high);
        change[size_t(low)] += a.weight;
        change[size_t(high) + 1] -= a.weight;
    }
    std::vector<double> support(size_t(scaleEnd) + 1, 0.0);
    double running = 0;
    for (int x = 1; x <= scaleEnd; ++x) {
        running += change[size_t(x)];
        support[size_t(x)] = running;
    }
    const double best = *std::max_element(support.begin() + 1, support.end());
    if (!(best > 0))
        return e;
    // The running sum of covers carries rounding in its last bits: steps within a hair of the
    // best are the best. Covers differ by far more than that.
    const double tolerance = std::max(best, e.total) * 1e-9;
    e.known = true;
    e.support = best;
    for (int x = 1; x <= scaleEnd; ++x) {
        if (std::abs(support[size_t(x)] - best) > tolerance)
            continue;
        if (!e.runs.isEmpty() && e.runs.last().second == x - 1)
            e.runs.last().second = x;
        else
            e.runs.append({x, x});
    }
    e.low = e.runs.first().first;
    e.high = e.runs.last().second;
    return e;
}

} // namespace verdanta::intersection
