/*
 * Reduces a list of values to one number: methodOfIndex() turns a list index into a Method, and
 * estimate() runs the function for it. The values must not be empty, since the mean divides by
 * their count and the median indexes into them.
 */
#include "analysis/estimates.h"

#include <algorithm>
#include <cmath>

namespace verdanta::estimates {

Method methodOfIndex(int selectedIndex)
{
    switch (selectedIndex) {
    case 0:
        return Method::None;
    case 2:
        return Method::StandardDeviation;
    case 3:
        return Method::Median;
    case 4:
        return Method::Intersection;
    default:
        return Method::Mean;
    }
}

double mean(const std::vector<double> &values)
{
    long double sum = 0;
    for (double v : values)
        sum += v;
    return double(sum / (long double)values.size());
}

double standardDeviation(const std::vector<double> &values)
{
    long double s1 = 0, s2 = 0;
    for (double v : values) {
        s1 += v;
        s2 += (long double)v * v;
    }
    const long double n = (long double)values.size();
    // For 2 and 4: s1 = 6, s2 = 20, so (20 - 36 / 2) / 2 = 1.
    const long double variance = (s2 - s1 * s1 / n) / n;
    // Equal values can leave a rounding residue just below zero.
    return variance <= 0 ? 0.0 : double(std::sqrt(variance));
}

double median(std::vector<double> values)
{
    // Sorts the by-value copy, so the caller's order stays.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n % 2 == 1)
        return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

double estimate(Method method, const std::vector<double> &values)
{
    switch (method) {
    case Method::StandardDeviation:
        return standardDeviation(values);
    case Method::Median:
        return median(values);
    // None and Intersection also end up here and give the mean.
    default:
        return mean(values);
    }
}

} // namespace verdanta::estimates
