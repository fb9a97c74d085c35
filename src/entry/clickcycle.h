#pragma once

namespace verdanta {

// The one click-cycle counter of the entry panel, shared by the four places whose cells are set
// only by clicking: the layer column and the phase column of the species list, the mark column
// of the layer summary and the mark column of the phenology legend. It is not per cell: a click
// anywhere among them continues from where the last click left it.
class ClickCycle
{
public:
    // A click on a layer cell: the counter advances (after 6 it is 1 again). 1 to 5 are layer
    // numbers; 6 empties the cell and erases its mark.
    int nextLayer();
    // A click on a phase cell: the counter advances as for a layer. 1 to 4 are phase numbers; 5
    // empties the cell and erases its mark, and moves the counter on to 7 so that the next click
    // starts again at 1. A click that would give 6 (right after a layer click gave 5) gives 1: a
    // phase cell holds nothing but a phase.
    int nextPhase();
    // A selection in the layer column's grid or the layer summary outside their click columns.
    void reset() { m_value = 0; }
    int value() const { return m_value; }

    static constexpr int LayerCleared = 6;
    static constexpr int PhaseCleared = 5;

private:
    int advance();

    int m_value = 0;
};

} // namespace verdanta
