#pragma once

#include "analysis/ordinationchoices.h"
#include "analysis/ordinationplot.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QLocale>
#include <QString>

class QImage;
class QPainter;

namespace verdanta {

class AnalysisTable;
class DescriptionTable;
class EstimateBases;

// Where the texts and marks of one drawing went, in surface coordinates.
struct OrdinationLayout
{
    QList<QRect> axisTexts; // tick texts, titles and the green caption
    QList<QRect> marks;     // the boxes of points and corner marks
    QList<QRect> labels;    // every label written
    int labelsLeftOut = 0;  // placed labels that found no free place
};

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

    // What each estimate rests on: a description without a scored species on an axis of the
    // graph is then not drawn. With bases or without, one whose cells of an axis are all empty
    // is not.
    void setBases(const EstimateBases *bases) { m_bases = bases; }

    // "3 описания без данных по шкалам не показаны", for a count of descriptions left out.
    static QString leftOutText(int count);
    // "2 подписи не поместились", for a count of placed labels that found no free place.
    static QString labelsLeftOutText(int count);

    // Reads what the graph shows for the choices. An axis cell that is neither empty nor a number
    // stops the reading there and returns false with the message; `plot` then holds the
    // descriptions before it, which is as far as the drawing goes.
    bool plot(const OrdinationChoices &choices, OrdinationPlot *plot, QString *error) const;

    // Redraws the whole surface from a plot. The surface is 681 x 361 in the painter's logical
    // coordinates; a scaled painter draws the same picture larger, lines and marks included.
    static void draw(QPainter &painter, const OrdinationPlot &plot, OrdinationLayout *layout = nullptr);
    // Where the texts and marks of the plot go.
    static OrdinationLayout layout(const OrdinationPlot &plot);
    // The graph as an image of 681 x 361 pixels times `scale`.
    static QImage image(const OrdinationPlot &plot, int scale = 1, OrdinationLayout *layout = nullptr);

    // Reads and draws in one step (as far as the reading went when it fails).
    bool paint(QPainter &painter, const OrdinationChoices &choices, QString *error) const;
    bool render(QImage *image, const OrdinationChoices &choices, QString *error) const;

private:
    const AnalysisTable &m_analysis;
    const DescriptionTable &m_gbo;
    QLocale m_locale;
    const EstimateBases *m_bases = nullptr;
};

} // namespace verdanta
