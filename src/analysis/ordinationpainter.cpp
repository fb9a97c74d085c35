#include "analysis/ordinationpainter.h"

#include "analysis/analysistable.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace verdanta {
namespace {

constexpr int W = OrdinationPainter::Width;
constexpr int H = OrdinationPainter::Height;
constexpr int R = W / 11; // 61: the horizontal cell
constexpr int Q = H / 11; // 32: the vertical cell

struct Axis
{
    bool chosen = false;
    int minimumColumn = 0, maximumColumn = 0, midpointColumn = 0;
    int pixelsPerUnit = 0;
    int tickStep = 0;
    QString title;
};

Axis horizontalAxis(int index)
{
    switch (index) {
    case -1:
    case 1:
        // The title reads "Ступень", the list item "Степень": the graph has always said so.
        return {true, 4, 5, 14, R / 12, 12, QStringLiteral("Ступень увлажнения")};
    case 2:
        return {true, 6, 7, 15, R / 10, 10, QStringLiteral("Богатство-засоление")};
    case 3:
        return {true, 8, 9, 16, R / 2, 2, QStringLiteral("Переменность увлажнения")};
    case 4:
        return {true, 10, 11, 17, R, 1, QStringLiteral("Пастбищная дигрессия")};
    case 5:
        return {true, 12, 13, 18, R, 1, QStringLiteral("Степень аллювиальности")};
    default:
        return {};
    }
}

Axis verticalAxis(int index)
{
    switch (index) {
    case -1:
    case 1:
        return {true, 6, 7, 15, Q / 10, 10, QStringLiteral("Богатство-засоление")};
    case 2:
        return {true, 8, 9, 16, Q / 2, 2, QStringLiteral("Переменность увлажнения")};
    case 3:
        return {true, 10, 11, 17, Q, 1, QStringLiteral("Пастбищная дигрессия")};
    case 4:
        return {true, 12, 13, 18, Q, 1, QStringLiteral("Степень аллювиальности")};
    default:
        return {};
    }
}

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
    void setPenColour(const QColor &colour) { m_pen = colour; }
    void setBrush(const QColor &colour) { m_brush = colour; }

    // From (x1, y1) up to, not including, (x2, y2); the graph draws only upright and level lines.
    void line(int x1, int y1, int x2, int y2)
    {
        if (x1 == x2 && y1 == y2)
            return;
        const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
        const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
        QPen pen(m_pen, 1, m_style);
        m_p.setPen(pen);
        m_p.drawLine(QLineF(x1, y1, x2 - dx, y2 - dy).translated(m_stroke, m_stroke));
    }

    // Filled with the brush, outlined with the pen, inside the box (x1..x2-1, y1..y2-1).
    void ellipse(int x1, int y1, int x2, int y2)
    {
        const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
        m_p.setPen(QPen(m_pen, 1, Qt::SolidLine));
        m_p.setBrush(m_brush);
        m_p.drawEllipse(QRectF(box.adjusted(0, 0, -1, -1)).translated(m_stroke, m_stroke));
        m_p.setBrush(Qt::NoBrush);
    }

    // The text with its top-left corner at (x, y) on a background of the brush colour.
    void text(int x, int y, const QString &text, const QColor &colour)
    {
        if (text.isEmpty())
            return;
        m_p.fillRect(QRect(x, y, m_metrics.horizontalAdvance(text), m_metrics.height()), m_brush);
        m_p.setPen(colour);
        m_p.drawText(x, y + m_metrics.ascent(), text);
    }

private:
    QPainter &m_p;
    QFontMetrics m_metrics;
    QColor m_pen = Qt::black;
    Qt::PenStyle m_style = Qt::SolidLine;
    QColor m_brush = Qt::white;
    qreal m_stroke;
};

} // namespace

OrdinationPainter::OrdinationPainter(const AnalysisTable &analysis, const DescriptionTable &gbo, const QLocale &locale)
    : m_analysis(analysis), m_gbo(gbo), m_locale(locale)
{
}

QFont OrdinationPainter::font()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

bool OrdinationPainter::plot(const OrdinationChoices &choices, OrdinationPlot *plot, QString *error) const
{
    const Axis hx = horizontalAxis(choices.horizontal);
    const Axis vy = verticalAxis(choices.vertical);
    plot->choices = choices;
    plot->descriptions.clear();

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
            p.label = m_gbo.cell(choices.legend < 0 ? record::FormationColumn : choices.legend, d);
        plot->descriptions.append(p);
    }
    return true;
}

void OrdinationPainter::draw(QPainter &painter, const OrdinationPlot &plot)
{
    const Axis hx = horizontalAxis(plot.choices.horizontal);
    const Axis vy = verticalAxis(plot.choices.vertical);
    const Layers layers = layersOf(plot.choices.view);
    const QColor black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), maroon(128, 0, 0);

    Canvas c(painter);
    painter.fillRect(QRect(-1, -1, W + 2, H + 2), white);

    c.setBrush(white);
    for (int k = 1; k <= 10; ++k) {
        c.setPen(QColor(128, 128, 128), Qt::DotLine);
        c.line(R * k, 0, R * k, R / 5 + 10 * Q);
        c.line(int(R - R * 2.0 / 11), Q * k, 11 * R, Q * k);
        if (vy.chosen) {
            c.text(int(R - R * 2.0 / 11 - 12), (10 - k) * Q - 1, QString::number(vy.tickStep * k), black);
            c.text(55, 1, vy.title, black);
        }
        if (hx.chosen) {
            c.text(9 * R - 30, 10 * Q + 20, hx.title, black);
            c.text(R * k + 50, 10 * Q + 8, QString::number(hx.tickStep * k), black);
        }
    }
    c.text(10, 11 * Q - 10, QStringLiteral("Мирвела // Verdanta 1.1"), QColor(0, 128, 0));
    c.setPen(QColor(128, 128, 128), Qt::SolidLine);

    const auto X = [&](int v) { return hx.pixelsPerUnit * v + 61; };
    const auto Y = [&](int v) { return 11 * Q - vy.pixelsPerUnit * v - 31; };
    const bool labelled = plot.choices.legend != OrdinationChoices::NoLegend;

    for (const OrdinationPlot::Description &p : plot.descriptions) {
        const int xmin = p.xmin, xmax = p.xmax, xmid = p.xmid, ymin = p.ymin, ymax = p.ymax, ymid = p.ymid;
        const auto writeLabel = [&](int x, int y) {
            c.setBrush(white);
            if (labelled)
                c.text(x, y, p.label, black);
        };

        if (p.row <= 10)
            c.setPenColour(intervalColour(p.row));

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
            c.ellipse(X(xmid) - 3, Y(ymid) + 3, X(xmid) + 3, Y(ymid) - 3);
            writeLabel(X(xmid), Y(ymid));
        }
        c.setBrush(white);
        if (layers.cornerMarks) {
            const auto mark = [&](int x, int y) {
                writeLabel(X(x), Y(y));
                c.setBrush(maroon);
                c.ellipse(X(x) - 3, Y(y) + 3, X(x) + 3, Y(y) - 3);
                c.setBrush(white);
            };
            if (xmin == 0 && ymin == 0)
                mark(xmax, ymax);
            if (xmax == 0 && ymax == 0)
                mark(xmin, ymin);
            if (xmax == 0 && ymin == 0)
                mark(xmin, ymax);
            if (xmin == 0 && ymax == 0)
                mark(xmax, ymin);
        }
    }
}

QImage OrdinationPainter::image(const OrdinationPlot &plot, int scale)
{
    QImage image(W * scale, H * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    draw(painter, plot);
    return image;
}

bool OrdinationPainter::paint(QPainter &painter, const OrdinationChoices &choices, QString *error) const
{
    OrdinationPlot p;
    const bool ok = plot(choices, &p, error);
    draw(painter, p);
    return ok;
}

bool OrdinationPainter::render(QImage *image, const OrdinationChoices &choices, QString *error) const
{
    OrdinationPlot p;
    const bool ok = plot(choices, &p, error);
    *image = OrdinationPainter::image(p);
    return ok;
}

} // namespace verdanta
