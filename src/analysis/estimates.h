#pragma once

#include <vector>

namespace verdanta::estimates {

// The estimation method, chosen by the selected index of the method list.
enum class Method {
    None,              // the display slot (index 0): nothing is computed
    Mean,              // no selection (-1) or "Среднее" (1)
    StandardDeviation, // "Смещ Станд Откл" (2): population standard deviation, divisor n
    Median,            // "Медиана" (3)
    Intersection,      // "Пересечение" (4): the steps where most amplitudes overlap (intersection.h)
};

Method methodOfIndex(int selectedIndex);

// The estimates of a non-empty list of values (the intersection works on amplitudes instead), rounded to double. Sums and quotients are taken
// in extended precision.
double mean(const std::vector<double> &values);
double standardDeviation(const std::vector<double> &values);
double median(std::vector<double> values);
double estimate(Method method, const std::vector<double> &values);

} // namespace verdanta::estimates
