/*
 * Draws small numbered marks from filled boxes, lines and ellipses at fixed pixel offsets. The
 * text parsers return 0 for text that names no mark, and a drawing method given 0 leaves just the
 * whitened box. The helpers add the origin, so the coordinates in each case are relative to the
 * mark. The ImageCanvas overloads open a painter on the canvas's image, hand it to the QPainter
 * overloads and then request a repaint.
 */
#include "ui/markpainter.h"

#include "ui/imagecanvas.h"

#include <QPainter>

namespace verdanta {
namespace {

const QColor Lime(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Purple(128, 0, 128);
const QColor Green(0, 128, 0);
const QColor Olive(128, 128, 0);

// The marks are given as rectangles (left, top, right, bottom) whose right and bottom edges lie
// outside, and as lines from a start point to an end point.
QRect box(int left, int top, int right, int bottom)
{
    // QRect takes a width and height: (0, 3, 12, 14) becomes 12 by 11 pixels, covering x 0 to 11
    // and y 3 to 13.
    return QRect(left, top, right - left, bottom - top);
}

void fill(QPainter &p, QPoint o, int left, int top, int right, int bottom, const QColor &colour)
{
    p.fillRect(box(left, top, right, bottom).translated(o), colour);
}

void line(QPainter &p, QPoint o, int x1, int y1, int x2, int y2)
{
    p.drawLine(QPoint(x1, y1) + o, QPoint(x2, y2) + o);
}

void ellipse(QPainter &p, QPoint o, int left, int top, int right, int bottom)
{
    // A 1 pixel outline reaches one pixel past the rectangle given to drawEllipse, so the size is
    // reduced by one to keep the right and bottom edges outside.
    p.drawEllipse(box(left, top, right - 1, bottom - 1).translated(o));
}

QPen pen(const QColor &colour, int width)
{
    QPen result(colour);
    result.setWidth(width);
    // Qt's default square cap would lengthen each stroke by half the pen width at both ends.
    result.setCapStyle(Qt::FlatCap);
    return result;
}

} // namespace

int MarkPainter::layerMarkNumber(const QString &text)
{
    // Exactly one ASCII digit counts: "3" gives 3, while "0", "6", "12" and " 3" give 0.
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'5')
        return text[0].unicode() - u'0';
    return 0;
}

int MarkPainter::phaseMarkNumber(const QString &text)
{
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'4')
        return text[0].unicode() - u'0';
    return 0;
}

void MarkPainter::eraseLayerMark(QPainter &painter, QPoint origin)
{
    fill(painter, origin, 0, 2, 15, 16, Qt::white);
}

void MarkPainter::erasePhaseMark(QPainter &painter, QPoint origin)
{
    // Taller than the layer box because the seed's 3 pixel outline, centred on y 15 at its lowest,
    // reaches below it.
    fill(painter, origin, 0, 2, 18, 18, Qt::white);
}

void MarkPainter::drawLayerMark(QPainter &p, QPoint o, int number)
{
    // The pen, brush and render hint changed below are the caller's again after restore(), so
    // every case must break rather than return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    eraseLayerMark(p, o);
    p.setBrush(Qt::NoBrush);
    switch (number) {
    case 1:
        fill(p, o, 0, 3, 12, 14, Lime);
        p.setPen(pen(Qt::black, 1));
        line(p, o, 5, 3, 5, 13);
        line(p, o, 0, 3, 11, 8);
        line(p, o, 11, 3, 0, 8);
        break;
    case 2:
        fill(p, o, 0, 3, 12, 14, Yellow);
        p.setPen(pen(Qt::black, 1));
        line(p, o, 0, 3, 11, 13);
        line(p, o, 11, 3, 0, 13);
        line(p, o, 0, 8, 11, 8);
        // Two adjacent columns make a stem 2 pixels wide in the exact middle of the box, whose
        // columns run from 0 to 11.
        line(p, o, 5, 3, 5, 13);
        line(p, o, 6, 3, 6, 13);
        break;
    case 3:
        fill(p, o, 0, 3, 12, 14, Red);
        p.setPen(pen(Lime, 1));
        // The same red as the ground, so only the lime ring stands out.
        p.setBrush(Red);
        ellipse(p, o, 0, 3, 11, 13);
        break;
    case 4:
        fill(p, o, 0, 3, 12, 14, Blue);
        p.setPen(pen(Yellow, 1));
        line(p, o, 0, 3, 11, 13);
        line(p, o, 11, 3, 0, 13);
        break;
    case 5:
        fill(p, o, 0, 3, 12, 14, Purple);
        p.setPen(pen(Lime, 1));
        line(p, o, 0, 8, 11, 8);
        line(p, o, 5, 3, 5, 13);
        break;
    default:
        break;
    }
    p.restore();
}

void MarkPainter::drawPhaseMark(QPainter &p, QPoint o, int number)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    erasePhaseMark(p, o);
    p.setBrush(Qt::NoBrush);
    switch (number) {
    case 1: // a sprout
        p.setPen(pen(Green, 2));
        line(p, o, 0, 6, 5, 13);
        line(p, o, 11, 6, 6, 13);
        line(p, o, 5, 3, 5, 13);
        line(p, o, 6, 3, 6, 13);
        break;
    case 2: // a flower
        p.setPen(pen(Green, 3));
        line(p, o, 6, 6, 0, 14);
        p.setPen(pen(Red, 2));
        line(p, o, 1, 4, 10, 12);
        line(p, o, 10, 4, 1, 12);
        line(p, o, 0, 8, 11, 8);
        line(p, o, 0, 9, 11, 9);
        // The pen is 2 pixels wide, so these strokes overlap into one solid bar.
        for (int x = 5; x <= 7; ++x)
            line(p, o, x, 3, x, 13);
        // The centre comes after the petals, since its white filling has to cover their crossing.
        p.setPen(pen(Yellow, 1));
        p.setBrush(Qt::white);
        ellipse(p, o, 4, 6, 8, 10);
        break;
    case 3: // two berries on stalks
        p.setPen(pen(Green, 2));
        line(p, o, 6, 6, 2, 13);
        line(p, o, 3, 2, 11, 13);
        // Drawn after the stalks so that the berries cover the stalk ends at (2, 13) and (11, 13).
        p.setPen(pen(Red, 1));
        p.setBrush(Red);
        ellipse(p, o, 0, 10, 6, 16);
        ellipse(p, o, 9, 10, 15, 16);
        break;
    case 4: // a seed
        p.setPen(pen(Qt::black, 1));
        line(p, o, 0, 4, 10, 14);
        p.setPen(pen(Olive, 3));
        p.setBrush(Olive);
        ellipse(p, o, 4, 8, 10, 16);
        break;
    default:
        break;
    }
    p.restore();
}

void MarkPainter::clearStrip(QPainter &painter)
{
    // The height is fixed, whatever the number of rows: at a pitch of 15 it covers the phase marks
    // of rows 0 to 152, the last box ending at 2280 + 18 = 2298.
    painter.fillRect(box(-1, -1, 20, 2300), Qt::white);
}

void MarkPainter::drawLayerMark(ImageCanvas *canvas, QPoint origin, int number)
{
    {
        // The inner block ends the painter before the repaint is requested. Painting into the
        // image does not refresh the widget by itself, hence update(). The canvas must not be
        // null.
        QPainter painter(&canvas->image());
        drawLayerMark(painter, origin, number);
    }
    canvas->update();
}

void MarkPainter::drawPhaseMark(ImageCanvas *canvas, QPoint origin, int number)
{
    {
        QPainter painter(&canvas->image());
        drawPhaseMark(painter, origin, number);
    }
    canvas->update();
}

void MarkPainter::clearStrip(ImageCanvas *canvas)
{
    {
        QPainter painter(&canvas->image());
        clearStrip(painter);
    }
    canvas->update();
}

} // namespace verdanta
