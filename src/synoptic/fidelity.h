#pragma once

#include <vector>

namespace verdanta::synoptic {

// The numbers of one species against one group of descriptions, as the 2 x 2 table of
// presence has them: N descriptions in all, n of them with the species; Np in the group, np of
// those with the species.
struct Contingency
{
    int N = 0;
    int Np = 0;
    int n = 0;
    int np = 0;
};

// The constancy class of a percentage as the tables show it (rounded to a whole percent):
// I up to 20, II 21-40, III 41-60, IV 61-80, V 81-100; 0 for an absent species.
int constancyClass(int count, int roundedPercent);
// The percentage of a group's descriptions, rounded half up, exactly (integer arithmetic).
int roundedPercent(int count, int groupSize);
// "I" .. "V"; empty for 0.
const char *constancyNumeral(int constancyClass);

// The phi coefficient of association (Sokal & Rohlf; Chytry et al. 2002):
//   (N np - n Np) / sqrt(n Np (N - n) (N - Np)).
// A species in every description (n = N) or in none shows no association: 0. Meaningless when
// the group is every description (Np = N) or empty: NaN.
double phi(const Contingency &c);

// The phi coefficient with the group standardised to `standardSize` descriptions (Tichy &
// Chytry 2006), N / G for G groups: the share of the group's descriptions that hold the
// species and the share of the other descriptions that hold it are kept, the group is made
// that size and the others the rest of N. Fidelity then no longer grows with a group's size.
double standardisedPhi(const Contingency &c, double standardSize);

// ln k! for k = 0..n, made once for every test of a table.
class LogFactorials
{
public:
    explicit LogFactorials(int n);
    double operator()(int k) const { return m_values[k]; }
    int size() const { return int(m_values.size()); }

private:
    std::vector<double> m_values;
};

// One-sided Fisher exact test for a positive association: the probability, with the margins
// fixed, of np or more occurrences in the group (the upper tail of the hypergeometric
// distribution), summed exactly over log-factorials. `logFactorials` must reach N.
double fisherUpperP(const Contingency &c, const LogFactorials &logFactorials);
double fisherUpperP(const Contingency &c);

} // namespace verdanta::synoptic
