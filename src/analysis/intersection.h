#pragma once

#include "analysis/scalekeys.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <vector>

namespace verdanta::intersection {

// Ramensky's way of reading his tables: every scored species stands for its amplitude, a run of
// steps of the scale, and the plot's conditions are the steps where most amplitudes overlap.
//
// The steps of each scale run from 1 to its end: moisture 1..120, richness-salinity 1..30,
// variability of moisture 1..15, grazing digression 1..10, alluviality 1..10.
int scaleEnd(int scale);

// How a species counts towards a step: once, or by its cover (as the community matrix counts it).
enum class Weight { Count, Cover };

struct Amplitude
{
    int low = 0;  // a bound of 0 (the library sets none) is the scale's end
    int high = 0;
    double weight = 1;
};

struct Estimate
{
    bool known = false;  // at least one species with a weight above 0
    int low = 0;         // the estimate: the lowest and highest step of the best support
    int high = 0;
    double support = 0;  // the greatest support of a step
    double total = 0;    // the weight of every scored species
    int species = 0;     // scored species
    // The separate runs of steps that share the greatest support, lowest first. With several,
    // low..high spans them all.
    QList<QPair<int, int>> runs;

    double share() const { return total > 0 ? support / total : 0; }
    // Several separate runs share the greatest support, or it is at most half of the weight:
    // the species contradict each other, and no run is the plot's.
    bool conflict() const { return known && (runs.size() > 1 || share() <= 0.5); }
    // "4 из 5 видов (80 %)" or "99 % покрытия"; then the runs of a conflict.
    QString summary(Weight weight) const;
};

// The support of step x is the weight of the species whose amplitude holds x. Bounds outside the
// scale are taken to its ends, and a reversed amplitude is read from its lower bound up.
Estimate estimate(const std::vector<Amplitude> &amplitudes, int scaleEnd);

// The intersections of every description and scale of the last calculation.
struct Row
{
    bool known = false;
    std::array<Estimate, scales::ScaleCount> scales{};
};

} // namespace verdanta::intersection
