#pragma once

#include <QPoint>
#include <QString>

class QPainter;

namespace verdanta {

class ImageCanvas;

// The small coloured marks beside a species list: layer marks 1 to 5 and phase marks 1 to 4.
// Coordinates are relative to the mark's origin; a strip places the mark of row r at (0, 15 r).
// Each mark first erases its box; layer mark 6 and phase mark 5 are that erasure alone.
class MarkPainter
{
public:
    static constexpr int RowPitch = 15;
    static constexpr int StripWidth = 17;

    // The layer number that a layer cell's text names ("1" to "5"), or 0 for any other text.
    static int layerMarkNumber(const QString &text);
    // The phase number that a phase cell's text names ("1" to "4"), or 0 for any other text.
    static int phaseMarkNumber(const QString &text);

    static void eraseLayerMark(QPainter &painter, QPoint origin);
    static void erasePhaseMark(QPainter &painter, QPoint origin);
    // Erases the box, then draws mark `number` (1 to 5); any other number leaves the box blank.
    static void drawLayerMark(QPainter &painter, QPoint origin, int number);
    // Erases the box, then draws mark `number` (1 to 4); any other number leaves the box blank.
    static void drawPhaseMark(QPainter &painter, QPoint origin, int number);

    // Paints a whole strip white: the rectangle (-1, -1) to (20, 2300).
    static void clearStrip(QPainter &painter);

    // The same on a picture that shows at once: the strips of the entry panel and the legend
    // marks beside its grids.
    static void drawLayerMark(ImageCanvas *canvas, QPoint origin, int number);
    static void drawPhaseMark(ImageCanvas *canvas, QPoint origin, int number);
    static void clearStrip(ImageCanvas *canvas);
};

} // namespace verdanta
