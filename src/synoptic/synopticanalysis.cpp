/*
 * Builds the numbers of a synoptic table in four passes: descriptions are put into groups, species
 * records are gathered by description, a cell is worked out for every species and group, and the
 * species are sorted into blocks. The passes are joined by positions: a description is known by
 * its index in the result, a group by its place in the group list, and a species by a place shared
 * by its row and its presence map. The sort comes last because it moves the rows but not the
 * presence maps. Input without descriptions or without species ends early, with a message.
 */
#include "synoptic/synopticanalysis.h"

#include "store/tidydescriptions.h"
#include "synoptic/fidelity.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace verdanta::synoptic {
namespace {

// What makes two records the same species row. The layer is left empty when the table does not go
// by layers, so the records of a species in different layers then meet in one key.
struct Key
{
    QString name, layer;
    bool operator==(const Key &o) const { return name == o.name && layer == o.layer; }
};

// The factor 31 keeps a name and a layer with equal text from cancelling out in the XOR.
size_t qHash(const Key &k, size_t seed = 0)
{
    return ::qHash(k.name, seed) ^ (::qHash(k.layer, seed) * 31);
}

// Takes the list by value, so sorting leaves the caller's order alone. The list must not be empty:
// with n = 0 the even branch would read index -1. Covers 1, 3, 10 give 3; covers 1, 3, 5, 10 give
// (3 + 5) / 2 = 4.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Where two records of one description name the same species (and layer), it is present once
// and its covers add up, as in the community matrix; a cover that is no number leaves it
// without a cover.
struct Presence
{
    QString text;
    double cover = 0;
    bool hasCover = true;
};

} // namespace

SynopticResult analyse(const QList<Releve> &input, const QString &fieldCaption, const SynopticOptions &options)
{
    SynopticResult result;
    result.fieldCaption = fieldCaption;
    // The groups in order of first appearance, the ungrouped last.
    QHash<QString, int> groupIndex;
    QList<int> ungrouped;
    for (const Releve &r : input) {
        if (r.group.isEmpty() && options.skipUngrouped) {
            ++result.leftOut;
            continue;
        }
        // The position among the kept descriptions, not in the input: if the second of three is
        // left out, the third gets index 1. Groups, presence and the written covers all refer to
        // this index.
        const int index = int(result.releves.size());
        result.releves.append(r);
        if (r.group.isEmpty()) {
            ungrouped.append(index);
            continue;
        }
        auto it = groupIndex.find(r.group);
        if (it == groupIndex.end()) {
            it = groupIndex.insert(r.group, int(result.groups.size()));
            result.groups.append({r.group, false, {}});
        }
        result.groups[*it].releves.append(index);
    }
    // Added after the loop, so the indices already held in groupIndex stay valid. The flag tells
    // this group from one whose field really holds the same words.
    if (!ungrouped.isEmpty())
        result.groups.append({UngroupedName, true, ungrouped});

    // Past this return there is at least one description and so at least one group, which the
    // divisions by G and by the group size rely on.
    if (result.releves.isEmpty()) {
        result.message = result.leftOut ? QStringLiteral("Нет описаний с заполненным полем «%1»: все %2 оставлены без группы.")
                                              .arg(fieldCaption, QString::number(result.leftOut))
                                        : QStringLiteral("Нет описаний: таблицы пусты.");
        return result;
    }

    // Per species, its presence in each description.
    TidyDescriptions::CoverRule rule;
    rule.plus = options.plus;
    rule.solitary = options.solitary;
    // The value is a position in both result.species and presence; the two lists must grow
    // together.
    QHash<Key, int> speciesIndex;
    QList<QHash<int, Presence>> presence;
    for (qsizetype d = 0; d < result.releves.size(); ++d) {
        for (const Occurrence &o : std::as_const(result.releves[d].species)) {
            const Key key{o.name, options.layers ? o.layer : QString()};
            auto it = speciesIndex.find(key);
            if (it == speciesIndex.end()) {
                it = speciesIndex.insert(key, int(result.species.size()));
                SpeciesRow row;
                row.name = key.name;
                row.layer = key.layer;
                result.species.append(row);
                presence.append(QHash<int, Presence>());
            }
            double value = 0;
            const bool number = TidyDescriptions::coverNumber(o.cover, rule, options.coverLocale, &value);
            // Texts from the files go in with one arg() call, so that a "%1" in them stays text.
            const auto where = [&] {
                const Releve &r = result.releves[d];
                return QStringLiteral("%1строка %2 (%3%4)")
                    .arg(r.file.isEmpty() ? QString() : r.file + QStringLiteral(", "), QString::number(r.row), o.name,
                         options.layers && !o.layer.isEmpty() ? QStringLiteral(", ярус ") + o.layer : QString());
            };
            if (!number)
                result.reports << where()
                                      + (o.cover.isEmpty()
                                             ? QStringLiteral(": покрытие не указано; в покрытии группы не учтено")
                                             : QStringLiteral(": покрытие \"%1\" не является числом; в покрытии группы "
                                                              "не учтено")
                                                   .arg(o.cover));
            // Taken after the append above, which may move the list's elements and would leave an
            // earlier reference dangling.
            QHash<int, Presence> &in = presence[*it];
            auto p = in.find(int(d));
            // Without layers this also meets a species recorded in two layers of one description:
            // covers "40" and "5" become the text "40; 5" and the cover 45, with a report.
            if (p != in.end())
                result.reports << where() + QStringLiteral(": вид указан в описании ещё раз; покрытия сложены");
            if (p == in.end()) {
                in.insert(int(d), {o.cover, value, number});
            } else {
                p->text += QStringLiteral("; ") + o.cover;
                p->cover += value;
                // One record without a number is enough to drop the whole sum from the cover
                // figures; the species still counts as present.
                p->hasCover = p->hasCover && number;
            }
        }
    }
    if (result.species.isEmpty()) {
        result.message = QStringLiteral("В описаниях нет видов: таблицы пусты.");
        return result;
    }

    const int N = int(result.releves.size());
    const int G = int(result.groups.size());
    // The mean group size, the same for all groups: 30 descriptions in 4 groups give 7.5. The cast
    // keeps the division from being cut to 7.
    const double standardSize = double(N) / G;
    // Built once for N and shared by the Fisher tests of all cells.
    const LogFactorials logFactorials(N);
    for (qsizetype s = 0; s < result.species.size(); ++s) {
        SpeciesRow &row = result.species[s];
        const QHash<int, Presence> &in = presence[s];
        // Presences over all groups; the contingency table below needs it before the first cell is
        // worked out.
        row.total = int(in.size());
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            row.covers.insert(it.key(), it->text);
        for (const Group &g : std::as_const(result.groups)) {
            GroupCell cell;
            QList<double> covers;
            for (int d : g.releves) {
                const auto p = in.constFind(d);
                if (p == in.cend())
                    continue;
                // Counted before the cover is looked at, so constancy includes records without a
                // usable cover. The mean and median cover just the numeric ones: in a group of 10
                // with 4 presences, two of them with covers 10 and 20, the percent is 40 and the
                // mean 15.
                ++cell.count;
                if (p->hasCover)
                    covers.append(p->cover);
            }
            const int Np = int(g.releves.size());
            cell.percent = 100.0 * cell.count / Np;
            const int rounded = roundedPercent(cell.count, Np);
            cell.constancyClass = constancyClass(cell.count, rounded);
            // Keeps a rare species from looking absent: 1 of 300 is 0.33 percent, rounds to 0 and
            // is shown as 1. The class above is taken from the rounded value before this lift.
            cell.shownPercent = cell.count > 0 ? std::max(1, rounded) : 0;
            cell.coverCount = int(covers.size());
            if (!covers.isEmpty()) {
                double sum = 0;
                for (double c : std::as_const(covers))
                    sum += c;
                cell.coverMean = sum / covers.size();
                cell.coverMedian = median(covers);
                cell.coverMin = *std::min_element(covers.cbegin(), covers.cend());
                cell.coverMax = *std::max_element(covers.cbegin(), covers.cend());
            }
            Fidelity &f = cell.fidelity;
            // Where fidelity cannot be computed, known and diagnostic stay false and the reason
            // says why, so the species cannot get its block from this cell.
            if (G < 2) {
                f.reason = QStringLiteral("одна группа: верность не с чем сравнить");
            } else if (Np < 2) {
                f.reason = QStringLiteral("в группе одно описание: верность не вычисляется");
            } else {
                const Contingency c{N, Np, row.total, cell.count};
                f.known = true;
                f.phi = phi(c);
                f.standardisedPhi = standardisedPhi(c, standardSize);
                f.p = fisherUpperP(c, logFactorials);
                // The phi limit is inclusive and the p limit strict; both must hold.
                cell.diagnostic = f.standardisedPhi >= options.minPhi && f.p < options.maxP;
            }
            row.cells.append(cell);
        }
        // The block of the group the species is most faithful to among those it is diagnostic for.
        double best = -2;
        for (int g = 0; g < G; ++g) {
            const GroupCell &cell = row.cells[g];
            // The starting value -2 lies below the range of phi, so the first diagnostic cell is
            // taken whatever minPhi is. With equal values the earlier group keeps the species.
            if (cell.diagnostic && cell.fidelity.standardisedPhi > best) {
                best = cell.fidelity.standardisedPhi;
                row.block = g;
            }
        }
    }

    std::stable_sort(result.species.begin(), result.species.end(), [G](const SpeciesRow &a, const SpeciesRow &b) {
        // Species without a block are given G, one past the last group: with three groups the
        // blocks are 0, 1, 2 and the rest sort as 3.
        const int blockA = a.block < 0 ? G : a.block;
        const int blockB = b.block < 0 ? G : b.block;
        if (blockA != blockB)
            return blockA < blockB;
        if (a.block >= 0) {
            // Both rows are in the same block here, so the two values are for the same group.
            const double phiA = a.cells[a.block].fidelity.standardisedPhi;
            const double phiB = b.cells[b.block].fidelity.standardisedPhi;
            if (phiA != phiB)
                return phiA > phiB;
        }
        if (a.total != b.total)
            return a.total > b.total;
        // Plain QString order, by code units and not by the rules of a language. The layer then
        // settles rows that share a name.
        if (a.name != b.name)
            return a.name < b.name;
        return a.layer < b.layer;
    });
    return result;
}

} // namespace verdanta::synoptic
