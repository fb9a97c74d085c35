#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

namespace verdanta {

class StringTable;

// Corrects hand-typed species names against the validation list ("SpeciesValid.vlb"): a name
// takes the accepted name that agrees with it in all but at most its last four characters and
// in at least its first three. Line 1 of the list is its title, never a candidate; lines 2 to
// the end are the candidates, in file order.
//
// The candidates are tried in list order, each against the name as the previous ones left it,
// so a replacement can be replaced again by a later candidate (a chain) and list order decides
// between candidates that fit the same name. A name that already equals a candidate is left
// alone: the chain would otherwise lengthen a correct "Carex acuta" into a later
// "Carex acutiformis", another species.
class SpeciesValidator
{
public:
    struct Replacement
    {
        int slot = 0;
        QString oldName;
        QString newName;
        bool operator==(const Replacement &) const = default;
    };

    // Whether `newName` only corrects the grammatical ending of `oldName` (Carex nigra -> Carex
    // nigrum): everything before the epithet (the last word) is the same, the two epithets
    // differ in at most their last three letters, and their lengths by at most two. Otherwise
    // the replacement may well be another species (Betula nana -> Betula pendula, Rumex
    // acetosella -> Rumex acetosa), as it is whenever the right name is missing from the list.
    static bool isEnding(QStringView oldName, QStringView newName);
    // The replacements that validation proposes, all of them or only the endings.
    enum class Accept { All, Endings };
    static QList<Replacement> accepted(const QList<Replacement> &proposed, Accept accept);

    // No candidates: nothing is ever replaced.
    SpeciesValidator() = default;
    // `listLines` are the lines of the validation list, the title line first.
    explicit SpeciesValidator(const QStringList &listLines);

    // Whether `candidate` may replace `name`. Compared character by character (each is one byte
    // of the files), letter case significant; a name of fewer than four characters never matches.
    static bool matches(QStringView name, QStringView candidate);

    // The name that validation leaves in a slot holding `name`: `name` itself when nothing fits.
    QString validName(const QString &name) const;

    // The replacements validation proposes for the species names of slots 0..150 of `row`, in
    // slot order; the table is not touched. `beforeSlot`, when given, is called with each slot
    // number before the slot is looked at (the window moves its gauge).
    QList<Replacement> proposals(const StringTable &table, int row,
                                 const std::function<void(int slot)> &beforeSlot = {}) const;
    // Writes the given replacements into `row`: the one place where validation rewrites a
    // description, for the window and verdanta-cli alike. Only the names change; covers,
    // heights, layers and phases are not touched. A replacement whose slot no longer holds its
    // old name is skipped. Returns the replacements written.
    static QList<Replacement> applyToRow(StringTable &table, int row, const QList<Replacement> &replacements);
    // proposals() and applyToRow() of all of them.
    QList<Replacement> validateRow(StringTable &table, int row,
                                   const std::function<void(int slot)> &beforeSlot = {}) const;

    int candidateCount() const { return int(m_candidates.size()); }

private:
    static quint64 prefixKey(QStringView text);

    QStringList m_candidates;
    QSet<QString> m_exact;
    // Candidate indices, in list order, by their first three characters: a candidate that fits
    // a name shares those with it, so only one bucket can ever take part in a name's chain.
    std::unordered_map<quint64, std::vector<int>> m_byPrefix;
};

} // namespace verdanta
