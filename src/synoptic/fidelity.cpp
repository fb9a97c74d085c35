#include "synoptic/fidelity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace verdanta::synoptic {
namespace {

double logFactorial(int k)
{
    // lgamma(k + 1) is exact to the last bits for the sizes of any vegetation data set.
    return std::lgamma(double(k) + 1.0);
}

double logChoose(int a, int b)
{
    return logFactorial(a) - logFactorial(b) - logFactorial(a - b);
}

double phiOf(double N, double Np, double n, double np)
{
    const double outside = N - Np;
    if (Np <= 0 || outside <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    // In every description or in none: no association either way.
    if (n <= 0 || n >= N)
        return 0.0;
    const double numerator = N * np - n * Np;
    const double denominator = std::sqrt(n * Np * (N - n) * outside);
    return std::clamp(numerator / denominator, -1.0, 1.0);
}

} // namespace

int roundedPercent(int count, int groupSize)
{
    if (groupSize <= 0)
        return 0;
    const long long twice = 200LL * count + groupSize;
    return int(twice / (2LL * groupSize));
}

int constancyClass(int count, int percent)
{
    if (count <= 0)
        return 0;
    if (percent <= 20)
        return 1;
    if (percent <= 40)
        return 2;
    if (percent <= 60)
        return 3;
    if (percent <= 80)
        return 4;
    return 5;
}

const char *constancyNumeral(int constancyClass)
{
    static const char *const numerals[] = {"", "I", "II", "III", "IV", "V"};
    return constancyClass >= 0 && constancyClass <= 5 ? numerals[constancyClass] : "";
}

double phi(const Contingency &c)
{
    return phiOf(c.N, c.Np, c.n, c.np);
}

double standardisedPhi(const Contingency &c, double standardSize)
{
    const double N = c.N;
    if (c.Np <= 0 || c.Np >= c.N || standardSize <= 0 || standardSize >= N)
        return std::numeric_limits<double>::quiet_NaN();
    const double inside = double(c.np) / c.Np;
    const double outside = double(c.n - c.np) / (c.N - c.Np);
    const double np = standardSize * inside;
    const double n = np + (N - standardSize) * outside;
    return phiOf(N, standardSize, n, np);
}

double fisherUpperP(const Contingency &c)
{
    const int last = std::min(c.n, c.Np);
    const int first = std::max(c.np, std::max(0, c.n + c.Np - c.N));
    if (c.np > last)
        return 0.0;
    // The least count the margins allow: the whole distribution, exactly 1.
    if (c.N <= 0 || c.np <= std::max(0, c.n + c.Np - c.N))
        return 1.0;
    // P(X = x) = C(n, x) C(N - n, Np - x) / C(N, Np); the terms are summed relative to the
    // largest so that none underflows before it counts.
    const double total = logChoose(c.N, c.Np);
    double largest = -std::numeric_limits<double>::infinity();
    for (int x = first; x <= last; ++x)
        largest = std::max(largest, logChoose(c.n, x) + logChoose(c.N - c.n, c.Np - x));
    double sum = 0;
    for (int x = first; x <= last; ++x)
        sum += std::exp(logChoose(c.n, x) + logChoose(c.N - c.n, c.Np - x) - largest);
    return std::min(1.0, std::exp(largest - total) * sum);
}

} // namespace verdanta::synoptic
