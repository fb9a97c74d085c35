#include "store/speciesvalidator.h"

#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/stringtable.h"

#include <algorithm>

namespace verdanta {

namespace {
constexpr qsizetype KeptPrefix = 3;
constexpr qsizetype FreeEnding = 4;
} // namespace

SpeciesValidator::SpeciesValidator(const QStringList &listLines)
{
    if (listLines.size() > 1)
        m_candidates = listLines.mid(1);
    m_exact = QSet<QString>(m_candidates.cbegin(), m_candidates.cend());
    for (int i = 0; i < m_candidates.size(); ++i)
        if (m_candidates[i].size() >= KeptPrefix)
            m_byPrefix[prefixKey(m_candidates[i])].push_back(i);
}

quint64 SpeciesValidator::prefixKey(QStringView text)
{
    return quint64(text[0].unicode()) << 32 | quint64(text[1].unicode()) << 16 | text[2].unicode();
}

bool SpeciesValidator::matches(QStringView name, QStringView candidate)
{
    const qsizetype n = name.size();
    if (n < KeptPrefix + 1)
        return false;
    // The common beginning must cover all but the last four characters, and at least three.
    const qsizetype needed = std::max(KeptPrefix, n - FreeEnding);
    return candidate.size() >= needed && candidate.first(needed) == name.first(needed);
}

QString SpeciesValidator::validName(const QString &name) const
{
    if (name.size() <= KeptPrefix || m_exact.contains(name))
        return name;
    const auto bucket = m_byPrefix.find(prefixKey(name));
    if (bucket == m_byPrefix.end())
        return name;
    // Every link of the chain keeps the first three characters, so the chain never leaves the
    // bucket; within it the list order is kept.
    int chosen = -1;
    QStringView current = name;
    for (int i : bucket->second) {
        if (matches(current, m_candidates[i])) {
            chosen = i;
            current = m_candidates[i];
        }
    }
    return chosen < 0 ? name : m_candidates[chosen];
}

QList<SpeciesValidator::Replacement> SpeciesValidator::validateRow(StringTable &table, int row,
                                                                   const std::function<void(int)> &beforeSlot) const
{
    QList<Replacement> replaced;
    for (int slot = 0; slot <= record::LastSpeciesSlot; ++slot) {
        if (beforeSlot)
            beforeSlot(slot);
        const int column = record::speciesNameColumn(slot);
        const QString name = table.cell(column, row);
        const QString valid = validName(name);
        if (valid != name) {
            // The line changes: it keeps the identifier it had.
            if (replaced.isEmpty() && table.cellEquals(record::MarkerColumn, row, record::Marker))
                identifier::stamp(table, row);
            table.setCell(column, row, valid);
            replaced.append({slot, name, valid});
        }
    }
    return replaced;
}

} // namespace verdanta
