/*
 * Counts, for each listed description, the named species that carry a score on each scale and the
 * part of the cover they hold. compute() fills one slot per row, of() hands a slot out, and weak()
 * and summary() read it.
 */
#include "analysis/estimatebasis.h"

#include "analysis/scorestore.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/plural.h"
#include "store/tidydescriptions.h"

#include <cmath>

namespace verdanta {

bool EstimateBasis::weak(int scale) const
{
    if (!known)
        return false;
    const double share = coverShare[scale];
    // A share of exactly 0.25 is not weak. With a NaN share the species count alone decides.
    return scored[scale] < FewSpecies || (!std::isnan(share) && share < SmallCoverShare);
}

QString EstimateBasis::summary(int scale) const
{
    const QString counts = QStringLiteral("%1 из %2 %3")
                               .arg(scored[scale])
                               .arg(species)
                               .arg(plural(species, QStringLiteral("вида"), QStringLiteral("видов"), QStringLiteral("видов")));
    const double share = coverShare[scale];
    if (std::isnan(share))
        return counts + QStringLiteral(", покрытие не указано");
    return counts + QStringLiteral(", %1 % покрытия").arg(qRound(share * 100));
}

void EstimateBases::compute(const DescriptionTable &gbo, const ScoreStore &scores, const QList<int> &rows,
                            const QLocale &locale)
{
    // Starting from blank slots makes rows absent from this run read as unknown, whatever an
    // earlier run held.
    m_bases.assign(ScoreStore::RowCount, EstimateBasis());
    const TidyDescriptions::CoverRule rule;
    for (int d : rows) {
        if (d < 0 || d >= ScoreStore::RowCount)
            continue;
        EstimateBasis &b = m_bases[std::size_t(d)];
        b.known = true;
        double total = 0;
        std::array<double, scales::ScaleCount> scoredCover{};
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            if (gbo.cell(record::speciesNameColumn(s), d).trimmed().isEmpty())
                continue;
            ++b.species;
            double cover = 0;
            // Unreadable, negative and NaN covers become 0: the species still counts, but adds no
            // cover.
            if (!TidyDescriptions::coverNumber(gbo.cell(record::speciesCoverColumn(s), d).trimmed(), rule, locale,
                                               &cover)
                || !(cover > 0))
                cover = 0;
            total += cover;
            for (int i = 0; i < scales::ScaleCount; ++i) {
                // One bound above 0 is enough, and a species with both counts once.
                if (scores.score(scales::minimumSet(i), d, s) > 0 || scores.score(scales::maximumSet(i), d, s) > 0) {
                    ++b.scored[i];
                    scoredCover[i] += cover;
                }
            }
        }
        // Covers 10 and 30 with only the second scored give 30 / 40 = 0.75.
        for (int i = 0; i < scales::ScaleCount; ++i)
            b.coverShare[i] = total > 0 ? scoredCover[i] / total : std::nan("");
    }
}

void EstimateBases::clear()
{
    m_bases.clear();
}

const EstimateBasis &EstimateBases::of(int row) const
{
    static const EstimateBasis unknown;
    // The reference into m_bases holds only until the next compute() or clear().
    return row >= 0 && std::size_t(row) < m_bases.size() ? m_bases[std::size_t(row)] : unknown;
}

} // namespace verdanta
