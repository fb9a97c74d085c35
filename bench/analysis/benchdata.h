#pragma once

#include <QStringList>

namespace verdanta {

class DescriptionTable;

// Deterministic data of the size the analysis must handle: a scale library of 12000 entries
// (480 taxa on five scales and five abundance classes, some with soil or zone conditions, some
// bounds "0", some repeated lines) and 1001 descriptions of 150 species each, drawn from a pool
// of 1500 taxa of which the library knows 480.
namespace benchdata {

inline constexpr int LibraryTaxa = 480;
inline constexpr int PoolTaxa = 1500;

// The header line and 25 entries per taxon.
QStringList libraryLines();
// Descriptions in rows 1..count, `species` slots each (at most 151).
void fillDescriptions(DescriptionTable &gbo, int count = 1001, int species = 150);

} // namespace benchdata
} // namespace verdanta
