#pragma once

#include "analysis/scalekeys.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <vector>

namespace verdanta {

class DescriptionTable;
class ScoreStore;

// What the estimates of one description rest on, scale by scale: how many species the
// description lists, how many of them have a score on the scale, and which share of the
// description's cover those hold.
struct EstimateBasis
{
    // Below these an estimate is a weak one: the window greys it.
    static constexpr int FewSpecies = 3;
    static constexpr double SmallCoverShare = 0.25;

    bool known = false; // computed for this row
    int species = 0;    // slots with a taxon name
    std::array<int, scales::ScaleCount> scored{};
    // 0..1; NaN where the description gives no cover that counts (every cover empty or 0).
    std::array<double, scales::ScaleCount> coverShare{};

    bool hasData(int scale) const { return known && scored[scale] > 0; }
    // Fewer than 3 species, or less than a quarter of a known cover.
    bool weak(int scale) const;
    // "12 из 31 видов, 64 % покрытия" ("покрытие не указано" without a cover that counts).
    QString summary(int scale) const;
};

// The bases of all descriptions, made when the estimates are made, so that they tell what those
// estimates rest on. Covers count as in the community matrix: "+" and "Ед." as 0,1, a number as
// itself, and an empty cover or one that is no number as 0.
class EstimateBases
{
public:
    void compute(const DescriptionTable &gbo, const ScoreStore &scores, const QList<int> &rows,
                 const QLocale &locale);
    void clear();
    // An unknown basis for a row never computed.
    const EstimateBasis &of(int row) const;

private:
    std::vector<EstimateBasis> m_bases;
};

} // namespace verdanta
