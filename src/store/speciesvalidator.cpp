/*
 * Replaces species names by entries of a candidate list that share their beginning, and writes the
 * replacements into a table row. The constructor fills the list, the set of exact names and the
 * prefix index, which the lookups then only read. proposals() collects replacements without
 * touching the table, accepted() can narrow them to changed endings, and applyToRow() writes them,
 * checking each slot against its old name because the row may have changed in between.
 */
#include "store/speciesvalidator.h"

#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/stringtable.h"

#include <algorithm>
#include <cstdlib>

namespace verdanta {

namespace {
constexpr qsizetype KeptPrefix = 3;
constexpr qsizetype FreeEnding = 4;
} // namespace

SpeciesValidator::SpeciesValidator(const QStringList &listLines)
{
    if (listLines.size() > 1)
        m_candidates = listLines.mid(1);
    // A candidate shorter than three characters is left out of the index below: prefixKey() reads
    // three characters, and matches() would refuse it anyway. It still counts as an exact name
    // here.
    m_exact = QSet<QString>(m_candidates.cbegin(), m_candidates.cend());
    for (int i = 0; i < m_candidates.size(); ++i)
        if (m_candidates[i].size() >= KeptPrefix)
            m_byPrefix[prefixKey(m_candidates[i])].push_back(i);
}

quint64 SpeciesValidator::prefixKey(QStringView text)
{
    // Three 16-bit units fill separate parts of the 64-bit key, so different prefixes never share
    // a key. The text must have at least three characters; nothing is checked here.
    return quint64(text[0].unicode()) << 32 | quint64(text[1].unicode()) << 16 | text[2].unicode();
}

bool SpeciesValidator::matches(QStringView name, QStringView candidate)
{
    const qsizetype n = name.size();
    if (n < KeptPrefix + 1)
        return false;
    // The common beginning must cover all but the last four characters, and at least three.
    const qsizetype needed = std::max(KeptPrefix, n - FreeEnding);
    // For "Carex nigra" (11 characters) needed is max(3, 7) = 7, so any candidate beginning with
    // "Carex n" fits, however long it is. The size test comes first because first() must not reach
    // past the end.
    return candidate.size() >= needed && candidate.first(needed) == name.first(needed);
}

QString SpeciesValidator::validName(const QString &name) const
{
    // The length test also guards prefixKey() below, which reads three characters.
    if (name.size() <= KeptPrefix || m_exact.contains(name))
        return name;
    const auto bucket = m_byPrefix.find(prefixKey(name));
    if (bucket == m_byPrefix.end())
        return name;
    // Every link of the chain keeps the first three characters, so the chain never leaves the
    // bucket; within it the list order is kept.
    int chosen = -1;
    // A view is enough: it points into `name` or into a stored candidate, and neither changes
    // during the loop.
    QStringView current = name;
    for (int i : bucket->second) {
        if (matches(current, m_candidates[i])) {
            chosen = i;
            // Later candidates are measured against this one, so its length sets the new demand:
            // after a step from 11 characters to 17, the next candidate must share 13 characters
            // instead of 7.
            current = m_candidates[i];
        }
    }
    return chosen < 0 ? name : m_candidates[chosen];
}

bool SpeciesValidator::isEnding(QStringView oldName, QStringView newName)
{
    constexpr qsizetype EndingLetters = 3;
    constexpr qsizetype LengthChange = 2;
    if (oldName == newName)
        return false;
    // Without a space the index is -1, so the part before the epithet is empty and the whole name
    // is compared as the epithet.
    const qsizetype oldSpace = oldName.lastIndexOf(u' ');
    const qsizetype newSpace = newName.lastIndexOf(u' ');
    if (oldName.first(oldSpace + 1) != newName.first(newSpace + 1))
        return false;
    const QStringView a = oldName.sliced(oldSpace + 1);
    const QStringView b = newName.sliced(newSpace + 1);
    if (std::abs(a.size() - b.size()) > LengthChange)
        return false;
    qsizetype common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    // For "nigra" and "nigrum" the common part is "nigr", leaving 1 and 2 letters, which passes.
    // "alba" and "nana" share no beginning and leave 4 each, so they are refused although their
    // lengths agree.
    return a.size() - common <= EndingLetters && b.size() - common <= EndingLetters;
}

QList<SpeciesValidator::Replacement> SpeciesValidator::accepted(const QList<Replacement> &proposed, Accept accept)
{
    if (accept == Accept::All)
        return proposed;
    QList<Replacement> endings;
    for (const Replacement &r : proposed)
        if (isEnding(r.oldName, r.newName))
            endings.append(r);
    return endings;
}

QList<SpeciesValidator::Replacement> SpeciesValidator::proposals(const StringTable &table, int row,
                                                                 const std::function<void(int)> &beforeSlot) const
{
    QList<Replacement> proposed;
    for (int slot = 0; slot <= record::LastSpeciesSlot; ++slot) {
        if (beforeSlot)
            beforeSlot(slot);
        const QString name = table.cell(record::speciesNameColumn(slot), row);
        const QString valid = validName(name);
        if (valid != name)
            proposed.append({slot, name, valid});
    }
    return proposed;
}

QList<SpeciesValidator::Replacement> SpeciesValidator::applyToRow(StringTable &table, int row,
                                                                  const QList<Replacement> &replacements)
{
    // While this list is empty no name has been written yet, which is how the loop stamps the row
    // at most once and ahead of its first change.
    QList<Replacement> written;
    for (const Replacement &r : replacements) {
        const int column = record::speciesNameColumn(r.slot);
        if (r.slot < 0 || r.slot > record::LastSpeciesSlot || table.cell(column, row) != r.oldName)
            continue;
        // The line changes: it keeps the identifier it had.
        if (written.isEmpty() && table.cellEquals(record::MarkerColumn, row, record::Marker))
            identifier::stamp(table, row);
        table.setCell(column, row, r.newName);
        written.append(r);
    }
    return written;
}

QList<SpeciesValidator::Replacement> SpeciesValidator::validateRow(StringTable &table, int row,
                                                                   const std::function<void(int)> &beforeSlot) const
{
    return applyToRow(table, row, proposals(table, row, beforeSlot));
}

} // namespace verdanta
