#pragma once

#include <QString>
#include <QStringList>

namespace verdanta::scales {

// Ramensky's five scales, always in this order. Each has two score sets, the minimum first:
// scale i owns score sets 2i (minimum) and 2i + 1 (maximum).
inline constexpr int ScaleCount = 5;
inline constexpr int ScoreSetCount = 10;

enum Scale { Moisture = 0, Richness = 1, Variability = 2, Digression = 3, Alluviality = 4 };

// "РамУвл", "РамБЗ", "РамПер", "РамДиг", "РамАлл": the keys of column 0 of the scale library.
const QStringList &keys();
// "moisture", "richness", "variability", "digression", "alluviality": the scales' names in
// verdanta-cli's options and in the column names of the tidy tables.
const QStringList &names();
// The scale of a library key, compared byte for byte ("РамБз" is no key); -1 for any other text.
int scaleOfKey(QStringView key);

constexpr int minimumSet(int scale) { return 2 * scale; }
constexpr int maximumSet(int scale) { return 2 * scale + 1; }

} // namespace verdanta::scales
