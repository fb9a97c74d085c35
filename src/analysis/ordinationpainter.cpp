#include "analysis/ordinationpainter.h"

#include "analysis/analysistable.h"
#include "analysis/estimatebasis.h"
#include "analysis/labelplacer.h"
#include "analysis/ordinationaxes.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/plural.h"
#include "store/version.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace verdanta {
namespace {

constexpr int W = OrdinationPainter::Width;
constexpr int H = OrdinationPainter::Height;
constexpr int R = W / 11; // 61: the horizontal cell
constexpr int Q = H / 11; // 32: the vertical cell
// The spans of fitted axes: from the origin (61, 321) to x = 661 and to y = 41, leaving room
// for the last tick text and below the vertical title.
constexpr int FittedWidth = 600;
constexpr int FittedHeight = 280;

struct Layers
{
    bool intervals, points, cornerMarks;
};

Layers layersOf(int view)
{
    switch (view) {
    case 0:
        return {false, false, true};
    case 1:
        return {true, true, false};
    case 2:
        return {false, true, true};
    case 3:
        return {true, false, false};
    // Reached by -1 and by any other value outside 0..3.
    default:
        return {true, true, true};
    }
}

QColor intervalColour(int d)
{
    static const QColor colours[10] = {
        QColor(0, 128, 0),   QColor(128, 128, 0), QColor(0, 0, 128),   QColor(0, 128, 128), QColor(255, 0, 0),
        QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 0, 0),
    };
    // d counts from 1 and must lie in 1..10; the caller checks this before the call.
    return colours[d - 1];
}

// The drawing state of the canvas: its pen and brush carry over from one description to the
// next, which decides the interval colour of descriptions from 11 on. Pens are one unit wide
// rather than cosmetic: at scale 1 that is the same single pixel, and a scaled painter (print,
// SVG) widens the lines with the rest of the picture. A line of one unit is centred on its
// coordinate, so a scaled raster painter draws strokes half a unit further on: then a line and
// an outline cover exactly the pixels of the unscaled ones, scaled.
class Canvas
{
public:
    // The half-unit shift is decided here, once, from the painter's transform, so the painter must
    // be scaled before the Canvas is made. Painters on devices other than an image, such as an SVG
    // generator, get no shift.
    explicit Canvas(QPainter &p)
        : m_p(p), m_metrics(OrdinationPainter::font()),
          m_stroke(p.device()->devType() == QInternal::Image && p.transform().m11() > 1 ? 0.5 : 0)
    {
        m_p.setFont(OrdinationPainter::font());
        m_p.setRenderHint(QPainter::Antialiasing, false);
        m_p.setRenderHint(QPainter::TextAntialiasing, false);
    }

    void setPen(const QColor &colour, Qt::PenStyle style)
    {
        m_pen = colour;
        m_style = style;
    }
    // Leaves the style alone: the solid style set after the grid then holds for the lines of all
    // descriptions.
    void setPenColour(const QColor &colour) { m_pen = colour; }
    void setBrush(const QColor &colour) { m_brush = colour; }

    // From (x1, y1) up to, not including, (x2, y2); the graph draws only upright and level lines.
    void line(int x1, int y1, int x2, int y2)
    {
        // A line that ends where it starts covers nothing, whereas drawLine would still paint one
        // pixel.
        if (x1 == x2 && y1 == y2)
            return;
        // One unit is taken off the far end, because drawLine paints its end point as well: a line
        // from (61, 0) to (61, 332) is drawn as far as y = 331.
        const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
        const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
        QPen pen(m_pen, 1, m_style);
        m_p.setPen(pen);
        m_p.drawLine(QLineF(x1, y1, x2 - dx, y2 - dy).translated(m_stroke, m_stroke));
    }

    // Filled with the brush, outlined with the pen, inside the box (x1..x2-1, y1..y2-1).
    void ellipse(int x1, int y1, int x2, int y2)
    {
        // The corners may come in either order; draw passes the lower one first. QRect counts its
        // bottom-right corner as inside, hence the - 1: from x - 3 to x + 3 the box covers x -
        // 3..x + 2, six units.
        const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
        m_p.setPen(QPen(m_pen, 1, Qt::SolidLine));
        m_p.setBrush(m_brush);
        // The outline reaches one unit past the rectangle it is given, so a rectangle of 5 x 5
        // fills the box of 6 x 6.
        m_p.drawEllipse(QRectF(box.adjusted(0, 0, -1, -1)).translated(m_stroke, m_stroke));
        // Clears the painter's own brush only; m_brush stays for the next text or ellipse.
        m_p.setBrush(Qt::NoBrush);
    }

    // The text with its top-left corner at (x, y) on a background of the brush colour; returns
    // the rectangle it covers (null for no text).
    QRect text(int x, int y, const QString &text, const QColor &colour)
    {
        if (text.isEmpty())
            return {};
        const QRect r(QPoint(x, y), textSize(text));
        m_p.fillRect(r, m_brush);
        m_p.setPen(colour);
        // drawText takes the baseline, so the ascent is added to make y the top of the text.
        m_p.drawText(x, y + m_metrics.ascent(), text);
        return r;
    }
    QSize textSize(const QString &text) const { return {m_metrics.horizontalAdvance(text), m_metrics.height()}; }

private:
    QPainter &m_p;
    QFontMetrics m_metrics;
    QColor m_pen = Qt::black;
    Qt::PenStyle m_style = Qt::SolidLine;
    QColor m_brush = Qt::white;
    qreal m_stroke;
};

} // namespace

// Both tables are held by reference and must outlive the painter; the locale is a copy.
OrdinationPainter::OrdinationPainter(const AnalysisTable &analysis, const DescriptionTable &gbo, const QLocale &locale)
    : m_analysis(analysis), m_gbo(gbo), m_locale(locale)
{
}

QFont OrdinationPainter::font()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not change with the resolution of the device, so the fixed text
    // positions in draw keep fitting.
    f.setPixelSize(10);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QString OrdinationPainter::labelsLeftOutText(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(plural(count, QStringLiteral("подпись не поместилась"),
                                                         QStringLiteral("подписи не поместились"),
                                                         QStringLiteral("подписей не поместились")));
}

QString OrdinationPainter::leftOutText(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(plural(count,
                                                         QStringLiteral("описание без данных по шкалам не показано"),
                                                         QStringLiteral("описания без данных по шкалам не показаны"),
                                                         QStringLiteral("описаний без данных по шкалам не показаны")));
}

bool OrdinationPainter::plot(const OrdinationChoices &choices, OrdinationPlot *plot, QString *error) const
{
    const OrdinationAxis hx = horizontalAxis(choices.horizontal);
    const OrdinationAxis vy = verticalAxis(choices.vertical);
    plot->choices = choices;
    plot->descriptions.clear();
    plot->leftOut = 0;

    const auto value = [&](int column, int row, int *out) {
        *out = 0;
        const QString text = m_analysis.cell(column, row);
        if (text.isEmpty())
            return true;
        double v = 0;
        if (!parseNumber(text, &v, m_locale)) {
            if (error)
                *error = QStringLiteral("Строка %1 таблицы анализа: \"%2\" не является числом. Построение графика "
                                        "остановлено.")
                             .arg(row)
                             .arg(text);
            return false;
        }
        v = std::trunc(v);
        *out = v > 1e6 ? 1000000 : v < -1e6 ? -1000000 : int(v);
        return true;
    };
    // A point needs a place on every axis of the graph: one drawn at 0 for want of data would
    // look like data.
    const auto hasData = [&](const OrdinationAxis &axis, int d) {
        if (!axis.chosen)
            return true;
        // Scored species are not enough: a method may leave every cell empty (a deviation of one
        // value is 0, which the table drops).
        if (m_bases && !m_bases->of(d).hasData(axis.scale))
            return false;
        const int row = AnalysisTable::rowOfDescription(d);
        return !m_analysis.cell(axis.minimumColumn, row).isEmpty() || !m_analysis.cell(axis.maximumColumn, row).isEmpty()
               || !m_analysis.cell(axis.midpointColumn, row).isEmpty();
    };

    for (int d : m_gbo.descriptionRows()) {
        const int row = AnalysisTable::rowOfDescription(d);
        OrdinationPlot::Description p;
        p.row = d;
        if (hx.chosen
            && (!value(hx.minimumColumn, row, &p.xmin) || !value(hx.maximumColumn, row, &p.xmax)
                || !value(hx.midpointColumn, row, &p.xmid)))
            return false;
        if (vy.chosen
            && (!value(vy.minimumColumn, row, &p.ymin) || !value(vy.maximumColumn, row, &p.ymax)
                || !value(vy.midpointColumn, row, &p.ymid)))
            return false;
        if (choices.legend != OrdinationChoices::NoLegend)
            p.label = m_gbo.cell(choices.legend < 0                              ? record::FormationColumn
                                 : choices.legend == OrdinationChoices::NoteLegend ? record::NoteColumn
                                                                                   : choices.legend,
                                 d);
        p.drawn = hasData(hx, d) && hasData(vy, d);
        if (!p.drawn)
            ++plot->leftOut;
        plot->descriptions.append(p);
    }
    return true;
}

void OrdinationPainter::draw(QPainter &painter, const OrdinationPlot &plot, OrdinationLayout *layout)
{
    OrdinationAxis hx = horizontalAxis(plot.choices.horizontal);
    OrdinationAxis vy = verticalAxis(plot.choices.vertical);
    const Layers layers = layersOf(plot.choices.view);
    const QColor black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128), red(255, 0, 0), maroon(128, 0, 0);
    OrdinationLayout recorded;

    if (plot.choices.fitAxes) {
        QList<int> xs, ys;
        for (const OrdinationPlot::Description &p : plot.descriptions)
            if (p.drawn) {
                xs << p.xmin << p.xmax << p.xmid;
                ys << p.ymin << p.ymax << p.ymid;
            }
        fitAxis(&hx, xs, FittedWidth);
        fitAxis(&vy, ys, FittedHeight);
    }

    Canvas c(painter);
    painter.fillRect(QRect(-1, -1, W + 2, H + 2), white);
    const auto axisText = [&](int x, int y, const QString &text) { recorded.axisTexts << c.text(x, y, text, black); };

    c.setBrush(white);
    for (int k = 1; k <= 10; ++k) {
        c.setPen(grey, Qt::DotLine);
        if (!hx.fitted)
            c.line(R * k, 0, R * k, R / 5 + 10 * Q);
        if (!vy.fitted)
            c.line(int(R - R * 2.0 / 11), Q * k, 11 * R, Q * k);
        if (vy.chosen && !vy.fitted) {
            axisText(int(R - R * 2.0 / 11 - 12), (10 - k) * Q - 1, QString::number(vy.tickStep * k));
            // Beside the top tick text rather than under it ("100" reaches past x = 55).
            const int topTickEnd = int(R - R * 2.0 / 11 - 12) + c.textSize(QString::number(vy.tickStep * 10)).width();
            axisText(std::max(55, topTickEnd + 3), 1, vy.title);
        }
        if (hx.chosen && !hx.fitted) {
            axisText(9 * R - 30, 10 * Q + 20, hx.title);
            axisText(R * k + 50, 10 * Q + 8, QString::number(hx.tickStep * k));
        }
    }
    const auto X = [&](int v) { return hx.offset(v) + 61; };
    const auto Y = [&](int v) { return 11 * Q - 31 - vy.offset(v); };
    // A fitted axis has a grid line and a tick text at each of its steps.
    c.setPen(grey, Qt::DotLine);
    for (int t : hx.ticks())
        c.line(X(t), 0, X(t), R / 5 + 10 * Q);
    for (int t : vy.ticks())
        c.line(int(R - R * 2.0 / 11), Y(t), 11 * R, Y(t));
    for (int t : hx.ticks()) {
        const QString text = QString::number(t);
        axisText(X(t) - c.textSize(text).width() / 2, 10 * Q + 8, text);
    }
    if (hx.fitted)
        axisText(9 * R - 30, 10 * Q + 20, hx.title);
    for (int t : vy.ticks()) {
        const QString text = QString::number(t);
        const QSize size = c.textSize(text);
        axisText(int(R - R * 2.0 / 11) - 3 - size.width(), Y(t) - size.height() / 2, text);
    }
    if (vy.fitted)
        axisText(55, 1, vy.title);
    recorded.axisTexts << c.text(10, 11 * Q - 10, QStringLiteral("Мирвела // ") + programVersion(), QColor(0, 128, 0));
    recorded.axisTexts.removeAll(QRect());
    c.setPen(grey, Qt::SolidLine);

    const bool labelled = plot.choices.legend != OrdinationChoices::NoLegend;
    const bool allLabels = plot.choices.allLabels;
    // Placed labels wait until every mark is down, then go where they cover nothing.
    QList<std::pair<QPoint, QString>> pending;

    for (const OrdinationPlot::Description &p : plot.descriptions) {
        const int xmin = p.xmin, xmax = p.xmax, xmid = p.xmid, ymin = p.ymin, ymax = p.ymax, ymid = p.ymid;
        const auto writeLabel = [&](int x, int y) {
            c.setBrush(white);
            if (labelled && allLabels)
                recorded.labels << c.text(x, y, p.label, black);
        };
        const auto ellipse = [&](int x, int y) {
            c.ellipse(x - 3, y + 3, x + 3, y - 3);
            recorded.marks << QRect(x - 3, y - 3, 6, 6);
        };

        if (p.row <= 10)
            c.setPenColour(intervalColour(p.row));
        if (!p.drawn) {
            // Not drawn, but the pen goes on as if it had been.
            if (layers.points)
                c.setPenColour(red);
            continue;
        }

        // Corners marked when the two values of the opposite corner are 0.
        QList<QPoint> corners;
        if (layers.cornerMarks) {
            if (xmin == 0 && ymin == 0)
                corners << QPoint(xmax, ymax);
            if (xmax == 0 && ymax == 0)
                corners << QPoint(xmin, ymin);
            if (xmax == 0 && ymin == 0)
                corners << QPoint(xmin, ymax);
            if (xmin == 0 && ymax == 0)
                corners << QPoint(xmax, ymin);
        }
        if (labelled && !allLabels && !p.label.trimmed().isEmpty()) {
            if (layers.points)
                pending.append({QPoint(X(xmid), Y(ymid)), p.label});
            else if (layers.intervals)
                pending.append({QPoint(X(xmax), Y(ymax)), p.label});
            else if (!corners.isEmpty())
                pending.append({QPoint(X(corners[0].x()), Y(corners[0].y())), p.label});
        }

        if (layers.intervals) {
            if (xmax != 0 && ymin != 0 && ymax != 0)
                c.line(X(xmax), Y(ymin), X(xmax), Y(ymax));
            if (xmin != 0 && ymin != 0 && ymax != 0)
                c.line(X(xmin), Y(ymin), X(xmin), Y(ymax));
            if (xmin != 0 && xmax != 0 && ymax != 0)
                c.line(X(xmin), Y(ymax), X(xmax), Y(ymax));
            if (xmin != 0 && xmax != 0 && ymin != 0)
                c.line(X(xmin), Y(ymin), X(xmax), Y(ymin));
            writeLabel(X(xmax), Y(ymax));
        }
        if (layers.points) {
            c.setPenColour(red);
            c.setBrush(red);
            ellipse(X(xmid), Y(ymid));
            writeLabel(X(xmid), Y(ymid));
        }
        c.setBrush(white);
        for (const QPoint &corner : std::as_const(corners)) {
            writeLabel(X(corner.x()), Y(corner.y()));
            c.setBrush(maroon);
            ellipse(X(corner.x()), Y(corner.y()));
            c.setBrush(white);
        }
    }

    LabelPlacer placer(QRect(0, 0, W, H), recorded.axisTexts + recorded.marks);
    c.setBrush(white);
    for (const auto &[anchor, label] : std::as_const(pending)) {
        const std::optional<QRect> place = placer.place(anchor, c.textSize(label));
        if (place)
            recorded.labels << c.text(place->x(), place->y(), label, black);
        else
            ++recorded.labelsLeftOut;
    }
    if (layout)
        *layout = recorded;
}

OrdinationLayout OrdinationPainter::layout(const OrdinationPlot &plot)
{
    // The picture is thrown away; it only gives the painter a device to draw on. Without scaling,
    // the recorded rectangles are in surface coordinates.
    QImage scratch(W, H, QImage::Format_RGB32);
    QPainter painter(&scratch);
    OrdinationLayout result;
    draw(painter, plot, &result);
    return result;
}

QImage OrdinationPainter::image(const OrdinationPlot &plot, int scale, OrdinationLayout *layout)
{
    QImage image(W * scale, H * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    draw(painter, plot, layout);
    return image;
}

bool OrdinationPainter::paint(QPainter &painter, const OrdinationChoices &choices, QString *error) const
{
    OrdinationPlot p;
    const bool ok = plot(choices, &p, error);
    draw(painter, p);
    return ok;
}

// The image is replaced even when the reading fails, so only the return value tells whether the
// graph is complete.
bool OrdinationPainter::render(QImage *image, const OrdinationChoices &choices, QString *error) const
{
    OrdinationPlot p;
    const bool ok = plot(choices, &p, error);
    *image = OrdinationPainter::image(p);
    return ok;
}

} // namespace verdanta
