#include "synoptic/fidelity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace verdanta::synoptic {
namespace {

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

LogFactorials::LogFactorials(int n) : m_values(size_t(std::max(0, n)) + 1)
{
    // lgamma(k + 1) is exact to the last bits for the sizes of any vegetation data set.
    for (int k = 0; k <= n; ++k)
        m_values[size_t(k)] = std::lgamma(double(k) + 1.0);
}

double fisherUpperP(const Contingency &c, const LogFactorials &lf)
{
    const int last = std::min(c.n, c.Np);
    if (c.np > last)
        return 0.0;
    // The least count the margins allow: the whole distribution, exactly 1.
    if (c.N <= 0 || c.np <= std::max(0, c.n + c.Np - c.N))
        return 1.0;
    // ln P(X = x) = ln C(n, x) + ln C(N - n, Np - x) - ln C(N, Np).
    const auto logChoose = [&lf](int a, int b) { return lf(a) - lf(b) - lf(a - b); };
    const auto logTerm = [&](int x) { return logChoose(c.n, x) + logChoose(c.N - c.n, c.Np - x); };
    // The terms are summed relative to the largest of the tail, so that none underflows before it
    // counts: the mode of the distribution where it lies in the tail, else the tail's first.
    const int mode = int((double(c.n) + 1) * (double(c.Np) + 1) / (double(c.N) + 2));
    const double largest = logTerm(std::clamp(mode, c.np, last));
    double sum = 0;
    for (int x = c.np; x <= last; ++x) {
        const double term = std::exp(logTerm(x) - largest);
        sum += term;
        // Past the mode the terms only shrink; the rest no longer changes the sum.
        if (x > mode && term < 1e-18 * sum)
            break;
    }
    return std::min(1.0, std::exp(largest - logChoose(c.N, c.Np)) * sum);
}

double fisherUpperP(const Contingency &c)
{
    return fisherUpperP(c, LogFactorials(c.N));
}

} // namespace verdanta::synoptic
