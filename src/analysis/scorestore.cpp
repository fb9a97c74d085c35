#include "analysis/scorestore.h"

#include <algorithm>

namespace verdanta {

ScoreStore::ScoreStore() : m_scores(size_t(SetCount) * RowCount * SlotCount, 0.0f) {}

bool ScoreStore::inside(int set, int row, int slot)
{
    return set >= 0 && set < SetCount && row >= 0 && row < RowCount && slot >= 0 && slot < SlotCount;
}

// Row-major per row, so clearing a row range touches one block per set.
size_t ScoreStore::offset(int set, int row, int slot)
{
    return (size_t(set) * RowCount + size_t(row)) * SlotCount + size_t(slot);
}

float ScoreStore::score(int set, int row, int slot) const
{
    return inside(set, row, slot) ? m_scores[offset(set, row, slot)] : 0.0f;
}

void ScoreStore::setScore(int set, int row, int slot, float value)
{
    if (inside(set, row, slot))
        m_scores[offset(set, row, slot)] = value;
}

void ScoreStore::clear()
{
    std::fill(m_scores.begin(), m_scores.end(), 0.0f);
}

void ScoreStore::clearRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, RowCount - 1);
    if (first > last)
        return;
    for (int set = 0; set < SetCount; ++set)
        std::fill(m_scores.begin() + std::ptrdiff_t(offset(set, first, 0)),
                  m_scores.begin() + std::ptrdiff_t(offset(set, last, 0) + SlotCount), 0.0f);
}

} // namespace verdanta
