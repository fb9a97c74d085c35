#pragma once

#include "analysis/ordinationchoices.h"

#include <QFont>
#include <QLocale>
#include <QString>

class QImage;
class QPainter;

namespace verdanta {

class AnalysisTable;
class DescriptionTable;

// The ordination graph: every description placed on two scales from the estimates and midpoints
// of the analysis table, on a 681 x 361 surface. Coordinates follow the canvas conventions of
// the system: a line from A to B covers A but not B, an ellipse in the box (x1, y1)-(x2, y2)
// covers x1..x2-1 and y1..y2-1, and a text has its top-left corner at the given point, on an
// opaque white background.
class OrdinationPainter
{
public:
    static constexpr int Width = 681;
    static constexpr int Height = 361;

    OrdinationPainter(const AnalysisTable &analysis, const DescriptionTable &gbo, const QLocale &locale = QLocale());

    // The small font of every text on the graph, the same for the window and verdanta-cli.
    static QFont font();

    // Redraws the whole surface. An axis cell that is neither empty nor a number stops the
    // drawing there and returns false with the message.
    bool paint(QPainter &painter, const OrdinationChoices &choices, QString *error) const;
    // A 681 x 361 image of the graph (as far as it was drawn when paint fails).
    bool render(QImage *image, const OrdinationChoices &choices, QString *error) const;

    // Writes the image as a Windows bitmap, whatever the extension of the name.
    static bool saveBmp(const QImage &image, const QString &path);

private:
    const AnalysisTable &m_analysis;
    const DescriptionTable &m_gbo;
    QLocale m_locale;
};

} // namespace verdanta
