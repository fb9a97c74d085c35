#pragma once

namespace verdanta {

// The four choices of the ordination graph, each the selected index of its list on the tab
// "Шкалы" (-1 when nothing is selected, 0 for the display slot of the list).
struct OrdinationChoices
{
    // -1/1 moisture, 2 richness-salinity, 3 variability, 4 digression, 5 alluviality, 0 none.
    int horizontal = -1;
    // -1/1 richness-salinity, 2 variability, 3 digression, 4 alluviality, 0 none.
    int vertical = -1;
    // -1 intervals, points and corner marks; 0 corner marks only; 1 "Интервалы и точки";
    // 2 "Только точки" (with corner marks); 3 "Только интервалы".
    int view = -1;
    // -1 labels with the formation (column 1); i labels with column i of the description;
    // 37 ("Примечание") with the note; 38 ("Убрать легенду") draws no labels.
    int legend = -1;
    // "все подписи": every label where the system always wrote it, overlapping or not. Without
    // it each description gets one label, placed where it overlaps no other text, or none.
    bool allLabels = false;
    // "оси по данным": each axis spans the data drawn on it, rather than the scale's full range.
    bool fitAxes = false;

    static constexpr int NoteLegend = 37;
    static constexpr int NoLegend = 38;
};

} // namespace verdanta
