/*
 * Keeps all scores in one flat array that is allocated by the first non-zero write. Until then
 * reads give 0 and clearing does nothing, and comparison treats the missing array as all zeros.
 * Reads and writes check their indices before computing an offset.
 */
#include "analysis/scorestore.h"

#include <algorithm>

namespace verdanta {

// Empty until the first score is set: a program that never calculates never pays for the 6 MB.
ScoreStore::ScoreStore() = default;

bool ScoreStore::operator==(const ScoreStore &other) const
{
    const auto allZero = [](const std::vector<float> &v) {
        return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
    };
    // A store that was filled and cleared equals one that was never used, although their array
    // sizes differ.
    if (m_scores.empty() || other.m_scores.empty())
        return allZero(m_scores) && allZero(other.m_scores);
    return m_scores == other.m_scores;
}

bool ScoreStore::inside(int set, int row, int slot)
{
    return set >= 0 && set < SetCount && row >= 0 && row < RowCount && slot >= 0 && slot < SlotCount;
}

// Row-major per row, so clearing a row range touches one block per set.
size_t ScoreStore::offset(int set, int row, int slot)
{
    // For set 1, row 2, slot 3 this is (1 * 1002 + 2) * 151 + 3 = 151607. The indices must already
    // have passed inside().
    return (size_t(set) * RowCount + size_t(row)) * SlotCount + size_t(slot);
}

float ScoreStore::score(int set, int row, int slot) const
{
    return inside(set, row, slot) && !m_scores.empty() ? m_scores[offset(set, row, slot)] : 0.0f;
}

void ScoreStore::setScore(int set, int row, int slot, float value)
{
    if (!inside(set, row, slot))
        return;
    if (m_scores.empty()) {
        if (value == 0.0f)
            return;
        m_scores.assign(size_t(SetCount) * RowCount * SlotCount, 0.0f);
    }
    m_scores[offset(set, row, slot)] = value;
}

void ScoreStore::clear()
{
    // The array stays allocated for the next refresh.
    std::fill(m_scores.begin(), m_scores.end(), 0.0f);
}

void ScoreStore::clearRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, RowCount - 1);
    if (first > last || m_scores.empty())
        return;
    for (int set = 0; set < SetCount; ++set)
        std::fill(m_scores.begin() + std::ptrdiff_t(offset(set, first, 0)),
                  m_scores.begin() + std::ptrdiff_t(offset(set, last, 0) + SlotCount), 0.0f);
}

} // namespace verdanta
