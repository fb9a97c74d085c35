/*
 * Steps one counter for both layer and phase clicks.
 */
#include "entry/clickcycle.h"

namespace verdanta {

int ClickCycle::advance()
{
    // The test is >=, so the 7 left by nextPhase() also wraps to 1.
    m_value = m_value >= 6 ? 1 : m_value + 1;
    return m_value;
}

int ClickCycle::nextLayer()
{
    return advance();
}

int ClickCycle::nextPhase()
{
    if (advance() == 6)
        m_value = 1;
    if (m_value == PhaseCleared) {
        m_value = 7;
        return PhaseCleared;
    }
    return m_value;
}

} // namespace verdanta
