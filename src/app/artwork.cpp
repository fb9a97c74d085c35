/*
 * Paints the program's pictures with QPainter when they are asked for. The splash and about
 * pictures come from one routine that lays a gradient, a dotted plot, two plants and two lines of
 * text over each other, placed in shares of the requested size. The tool icons start from a
 * transparent 24 × 24 pixmap and are put together from small shape helpers, called back to front
 * so that a badge or pencil lies over the sheet. The helpers share only the painter and the
 * colours below, and several leave their pen and brush set, so the next shape must choose its own.
 * QPixmap needs a running GUI application.
 */
#include "app/artwork.h"
#include "store/version.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace verdanta {
namespace {

// Plain colour values, which may be built before the application object exists; a pixmap or icon
// held here could not be.
const QColor Ink(40, 60, 45);
const QColor Leaf(70, 150, 70);
const QColor LeafLight(150, 210, 130);
const QColor Paper(250, 250, 244);
const QColor Accent(200, 60, 40);
const QColor Sky(90, 140, 200);

// A leaf from `base` pointing along `angle` degrees, `length` long.
void drawLeaf(QPainter &p, QPointF base, double angle, double length, const QColor &fill)
{
    // Keeps the shift, the turn, the pen and the brush of this leaf from reaching what the caller
    // draws next.
    p.save();
    p.translate(base);
    // The y axis points down, so positive angles turn clockwise: -40 points up and to the right,
    // -150 up and to the left.
    p.rotate(angle);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // The leaf lies along the x axis and its two edges mirror each other. Halfway along each edge
    // is about 0.19 of the length from the midrib, so a leaf 10 long is nearly 4 wide.
    leaf.cubicTo(length * 0.3, -length * 0.28, length * 0.75, -length * 0.22, length, 0);
    leaf.cubicTo(length * 0.75, length * 0.22, length * 0.3, length * 0.28, 0, 0);
    p.setBrush(fill);
    // The outline grows with the leaf but never gets thinner than one unit: length 180 gives 10,
    // while an icon's leaf of 17 would give 0.94 and gets 1.
    p.setPen(QPen(Ink, qMax(1.0, length / 18)));
    p.drawPath(leaf);
    p.setPen(QPen(Ink, qMax(0.8, length / 30)));
    p.drawLine(QPointF(0, 0), QPointF(length * 0.85, 0));
    p.restore();
}

// A stylised plant: a stem with pairs of leaves and a flower head.
void drawPlant(QPainter &p, QPointF foot, double height)
{
    p.setPen(QPen(Ink, height / 60, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stem;
    stem.moveTo(foot);
    // The control points pull first to the left and then to the right, which gives the stem its
    // slight S shape.
    stem.cubicTo(foot + QPointF(-height * 0.08, -height * 0.4), foot + QPointF(height * 0.08, -height * 0.7),
                 foot + QPointF(0, -height));
    // drawPath fills open paths too, so without this the bend of the stem would be filled with the
    // brush left by the previous shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    for (int i = 0; i < 4; ++i) {
        // Pairs sit at 0.2, 0.38, 0.56 and 0.74 of the stem, with leaves of 0.32, 0.27, 0.22 and
        // 0.17 of the height.
        const double t = 0.2 + 0.18 * i;
        const QPointF at = stem.pointAtPercent(t);
        const double len = height * (0.32 - 0.05 * i);
        // The two angles mirror each other about the vertical, -30 with -150 up to -48 with -132,
        // so upper pairs stand steeper. The greens change sides at each pair.
        drawLeaf(p, at, -30 - 6 * i, len, i % 2 ? LeafLight : Leaf);
        drawLeaf(p, at, -150 + 6 * i, len, i % 2 ? Leaf : LeafLight);
    }
    const QPointF top = foot + QPointF(0, -height);
    p.setPen(QPen(Ink, height / 90));
    for (int i = 0; i < 8; ++i) {
        // Each petal is drawn in its own turned frame, eight steps of 45 degrees making the full
        // circle. The disc drawn after the loop covers their inner ends.
        p.save();
        p.translate(top);
        p.rotate(i * 45);
        p.setBrush(QColor(250, 220, 90));
        p.drawEllipse(QPointF(height * 0.055, 0), height * 0.05, height * 0.025);
        p.restore();
    }
    p.setBrush(QColor(230, 140, 40));
    p.drawEllipse(top, height * 0.03, height * 0.03);
}

void drawScaleAxes(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(60, 90, 70, 160), 1, Qt::DotLine));
    // Only the five inner lines each way are dotted; the left and bottom edges get solid axes
    // below, and the top and right stay open.
    for (int i = 1; i < 6; ++i) {
        const double x = r.left() + r.width() * i / 6;
        const double y = r.top() + r.height() * i / 6;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.setPen(QPen(Ink, 1.5));
    p.drawLine(r.bottomLeft(), r.topLeft());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    // Shares of the rectangle with y counted from its top, so 0.7 down to 0.25 climbs towards the
    // upper right. The dots' radius is fixed and does not scale.
    const QPointF points[] = {{0.22, 0.7}, {0.35, 0.55}, {0.41, 0.62}, {0.55, 0.4}, {0.63, 0.47}, {0.78, 0.25}};
    for (const QPointF &pt : points)
        p.drawEllipse(QPointF(r.left() + r.width() * pt.x(), r.top() + r.height() * pt.y()), 3.5, 3.5);
}

// `splash` changes nothing but the size of the title. `size` must not be empty, since a painter
// cannot begin on a null pixmap.
QPixmap picture(QSize size, bool splash)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(222, 238, 222));
    sky.setColorAt(1, QColor(176, 210, 176));
    // A new pixmap holds undefined pixels, so this fill has to cover all of it before anything
    // else is drawn.
    p.fillRect(pixmap.rect(), sky);

    const double h = size.height();
    const double w = size.width();
    // At 600 × 400 the plot starts at (312, 56) and measures 252 × 224, and the first plant stands
    // at (120, 372) and is 312 tall.
    drawScaleAxes(p, QRectF(w * 0.52, h * 0.14, w * 0.42, h * 0.56));
    drawPlant(p, QPointF(w * 0.2, h * 0.93), h * 0.78);
    drawPlant(p, QPointF(w * 0.31, h * 0.95), h * 0.55);

    p.setPen(Ink);
    QFont title = p.font();
    title.setBold(true);
    // Sizes in pixels keep the text in proportion to the picture whatever the screen's resolution:
    // at a height of 400 the title is about 52 or 44.
    title.setPixelSize(int(h * (splash ? 0.13 : 0.11)));
    p.setFont(title);
    p.drawText(QRectF(w * 0.42, h * 0.72, w * 0.56, h * 0.14), Qt::AlignRight | Qt::AlignVCenter,
               programVersion());
    QFont sub = p.font();
    sub.setBold(false);
    sub.setPixelSize(int(h * 0.055));
    p.setFont(sub);
    // This box begins where the title's ends, at 0.86 of the height, and shares its right edge at
    // 0.98 of the width.
    p.drawText(QRectF(w * 0.42, h * 0.86, w * 0.56, h * 0.1), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Мирвела  ·  шкалы Л. Г. Раменского"));
    return pixmap;
}

// Icons: 24 × 24, a dark outline over flat fills.
QPixmap blankIcon()
{
    QPixmap pixmap(24, 24);
    // Gives the pixmap an alpha channel and defined pixels, so the area around an icon's shapes
    // shows the button behind it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawSheet(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(5, 2.5);
    sheet.lineTo(14.5, 2.5);
    sheet.lineTo(19.5, 7.5);
    sheet.lineTo(19.5, 21.5);
    sheet.lineTo(5, 21.5);
    sheet.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(sheet);
    // These two strokes close off the cut corner and turn it into a folded one.
    p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 7.5));
    p.drawLine(QPointF(14.5, 7.5), QPointF(19.5, 7.5));
}

void drawFloppy(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Sky);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 3.5, 10, 6));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(6.5, 13, 11, 7.5));
}

// Covers the lower right of whatever is there, so it is called last. `sign` is a code for strokes
// and not text to print: a string other than "+", "x" or "v" leaves a bare disc.
void drawBadge(QPainter &p, const QColor &colour, const QString &sign)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(12.5, 12.5, 10, 10));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (sign == u"+") {
        p.drawLine(QPointF(17.5, 14.8), QPointF(17.5, 20.2));
        p.drawLine(QPointF(14.8, 17.5), QPointF(20.2, 17.5));
    } else if (sign == u"x") {
        p.drawLine(QPointF(15.3, 15.3), QPointF(19.7, 19.7));
        p.drawLine(QPointF(19.7, 15.3), QPointF(15.3, 19.7));
    } else if (sign == u"v") {
        p.drawLine(QPointF(14.8, 17.8), QPointF(16.8, 19.8));
        p.drawLine(QPointF(16.8, 19.8), QPointF(20.4, 15.2));
    }
}

void drawPencil(QPainter &p)
{
    p.save();
    // The pencil is built upright about the origin, then turned and moved: its point (0, 9) lands
    // near (6.6, 18.4), at the lower left of the icon.
    p.translate(13, 12);
    p.rotate(45);
    p.setPen(QPen(Ink, 1.1));
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-2.5, -9, 5, 13));
    p.setBrush(QColor(235, 210, 170));
    QPainterPath tip;
    tip.moveTo(-2.5, 4);
    tip.lineTo(2.5, 4);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

// An arrow along the sheet's lower half, its head at `to`: out of the sheet or into it.
void drawArrow(QPainter &p, double from, double to)
{
    const QColor colour = Leaf.darker(130);
    const double y = 15.5;
    // Steps from the arrow's point back to the base of its head, against the direction of travel.
    // From 9 to 23.5 the shaft ends at 18; from 23 to 8 it ends at 13.5, so its round cap never
    // shows beyond the point.
    const double back = to > from ? -5.5 : 5.5;
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(from, y), QPointF(to + back, y));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath head;
    head.moveTo(to, y);
    head.lineTo(to + back, y - 4.5);
    head.lineTo(to + back, y + 4.5);
    head.closeSubpath();
    p.drawPath(head);
}

} // namespace

QPixmap Artwork::splashPicture(QSize size)
{
    return picture(size, true);
}

QPixmap Artwork::aboutPicture(QSize size)
{
    return picture(size, false);
}

// The switch has no default, which lets a compiler warn of a Tool added without a drawing; such a
// value would yield an empty transparent icon.
QIcon Artwork::toolIcon(Tool tool)
{
    QPixmap pixmap = blankIcon();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
    case Tool::NewFile:
        drawSheet(p);
        drawBadge(p, Leaf, QStringLiteral("+"));
        break;
    // The braces are required: later case labels may not jump over the initialisation of these
    // paths.
    case Tool::Open: {
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(235, 200, 110));
        QPainterPath back;
        back.moveTo(2.5, 5.5);
        back.lineTo(9, 5.5);
        back.lineTo(11, 7.5);
        back.lineTo(20.5, 7.5);
        back.lineTo(20.5, 19.5);
        back.lineTo(2.5, 19.5);
        back.closeSubpath();
        p.drawPath(back);
        // The lighter front overlaps the lower part of the back and leans to the right, which
        // makes the folder look open.
        p.setBrush(QColor(250, 222, 140));
        QPainterPath front;
        front.moveTo(2.5, 19.5);
        front.lineTo(6, 10.5);
        front.lineTo(23, 10.5);
        front.lineTo(20.5, 19.5);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case Tool::SaveAs:
        drawFloppy(p);
        drawPencil(p);
        break;
    case Tool::Save:
        drawFloppy(p);
        break;
    case Tool::NewDescription:
        drawSheet(p);
        drawLeaf(p, QPointF(7, 17), -40, 10, Leaf);
        drawBadge(p, Leaf, QStringLiteral("+"));
        break;
    case Tool::Edit:
        drawSheet(p);
        drawPencil(p);
        break;
    case Tool::Delete:
        drawSheet(p);
        drawBadge(p, Accent, QStringLiteral("x"));
        break;
    case Tool::Refresh: {
        p.setPen(QPen(Leaf.darker(130), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc runs
        // from 30 to 310 degrees and leaves a gap of 80 on the right. The head below sits on its
        // start, near (18.5, 8.3).
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Leaf.darker(130));
        QPainterPath head;
        head.moveTo(22, 5);
        head.lineTo(21.5, 12.5);
        head.lineTo(14.5, 9.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case Tool::Validate:
        drawLeaf(p, QPointF(3, 19), -45, 17, Leaf);
        drawBadge(p, Sky, QStringLiteral("v"));
        break;
    case Tool::TaxonEditor:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(3.5, 3.5, 15, 17));
        p.setPen(QPen(Ink, 1));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(6, 7.5 + 3 * i), QPointF(16, 7.5 + 3 * i));
        drawPencil(p);
        break;
    case Tool::ScaleEditor:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(Sky);
        // The three bars differ in top and height but share the base line y = 19.
        p.drawRect(QRectF(6, 12, 3, 7));
        p.setBrush(Leaf);
        p.drawRect(QRectF(10.5, 8, 3, 11));
        p.setBrush(Accent);
        p.drawRect(QRectF(15, 10, 3, 9));
        break;
    case Tool::Export:
        drawSheet(p);
        drawArrow(p, 9, 23.5);
        break;
    case Tool::Import:
        drawSheet(p);
        drawArrow(p, 23, 8);
        break;
    }
    // Painting has to be finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

QPixmap Artwork::rowCountPicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Paper);
    QPainter p(&pixmap);
    p.setPen(QPen(Ink, 1));
    const int rows = 5;
    for (int i = 0; i <= rows; ++i) {
        // Multiplying before dividing puts the last line exactly on the bottom pixel row: a height
        // of 24 gives 0, 4, 9, 13, 18 and 23.
        const int y = i * (size.height() - 1) / rows;
        p.drawLine(0, y, size.width() - 1, y);
    }
    p.drawLine(0, 0, 0, size.height() - 1);
    p.drawLine(size.width() / 3, 0, size.width() / 3, size.height() - 1);
    p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
    return pixmap;
}

} // namespace verdanta
