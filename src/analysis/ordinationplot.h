#pragma once

#include "analysis/ordinationchoices.h"

#include <QList>
#include <QString>

namespace verdanta {

// What one drawing of the ordination graph shows: the four choices and, for every description
// drawn, the six values read from the analysis table and its label, as they were when it was
// drawn. Saving the graph draws it again from this, so the file shows what the screen shows,
// at any scale and in any format.
struct OrdinationPlot
{
    struct Description
    {
        int row = 0; // the description's row; rows 1..10 choose the interval colour
        int xmin = 0, xmax = 0, xmid = 0;
        int ymin = 0, ymax = 0, ymid = 0;
        QString label;
        // False for a description without data on an axis of the graph: it is not drawn, but
        // it still passes its pen colour on, as every description does.
        bool drawn = true;
    };

    OrdinationChoices choices;
    // In row order; a drawing stopped by a cell that is no number holds the ones before it.
    QList<Description> descriptions;
    // How many of them are not drawn for want of data.
    int leftOut = 0;
};

} // namespace verdanta
