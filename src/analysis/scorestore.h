#pragma once

#include <cstddef>
#include <vector>

namespace verdanta {

// The scores of the last scale refresh: ten score sets (scalekeys.h), one single-precision
// number per description row and species slot. 0 means no score.
//
// There is room for every row that can hold a description (1 to 1001), so no description's
// scores are ever dropped or written over another's.
class ScoreStore
{
public:
    static constexpr int RowCount = 1002; // rows 0..1001
    static constexpr int SlotCount = 151; // slots 0..150
    static constexpr int SetCount = 10;

    ScoreStore();

    // 0 outside the store.
    float score(int set, int row, int slot) const;
    // Ignored outside the store.
    void setScore(int set, int row, int slot, float value);

    void clear();
    // Rows first..last, clamped to the store.
    void clearRows(int first, int last);

    bool operator==(const ScoreStore &other) const;

private:
    static bool inside(int set, int row, int slot);
    static std::size_t offset(int set, int row, int slot);

    std::vector<float> m_scores;
};

} // namespace verdanta
