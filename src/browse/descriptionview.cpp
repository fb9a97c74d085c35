#include "browse/descriptionview.h"

#include "store/descriptionrecord.h"
#include "store/stringtable.h"
#include "ui/imagecanvas.h"
#include "ui/markpainter.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWheelEvent>

namespace verdanta {
namespace {

StringGrid *viewGrid(QWidget *parent, const char *name, int columns, int rows, int fixedRows)
{
    auto *grid = new StringGrid(columns, rows, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setFixedRows(fixedRows);
    grid->setFocusPolicy(Qt::ClickFocus);
    // A refresh rewrites every cell; the grid is repainted once, when the handler is done.
    grid->gridModel()->setCoalescedUpdates(true);
    return grid;
}

// A grid laid on the species panel: no frame, no scroll bars, rows at the 15-pixel pitch.
void makeStripGrid(StringGrid *grid)
{
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setDefaultRowHeight(MarkPainter::RowPitch);
    QFont f = grid->font();
    f.setPointSizeF(7.5);
    grid->setFont(f);
}

} // namespace

DescriptionView::DescriptionView(QWidget *page) : QObject(page)
{
    using namespace record;

    StrGr_PRV = viewGrid(page, "StrGr_PRV", 2, 37, 0);
    StrGr_PRV->setColumnWidths({170, 300});
    // The values take the width that the labels leave.
    StrGr_PRV->horizontalHeader()->setStretchLastSection(true);
    // Record columns 3 to 7 and 17 are shown elsewhere (table of contents) or not at all.
    for (int r : {2, 3, 4, 5, 6, 16})
        StrGr_PRV->setRowHidden(r, true);

    MemoV_PRM = new QPlainTextEdit(page);
    MemoV_PRM->setObjectName(QStringLiteral("MemoV_PRM"));
    // A view: what was typed here would go nowhere. The text can still be selected and copied.
    MemoV_PRM->setReadOnly(true);
    MemoV_PRM->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MemoV_PRM->setToolTip(QStringLiteral("Примечание к описанию. Изменить его можно кнопкой \"Редактировать\"."));

    StrGr_YRV = viewGrid(page, "StrGr_YRV", 4, 6, 1);
    StrGr_YRV->setColumnWidths({113, 50, 45, 45});
    StrGr_FEV = viewGrid(page, "StrGr_FEV", 2, 5, 1);
    StrGr_FEV->setColumnWidths({180, 73});

    PanelSpeciesWindow = new QWidget(page);
    PanelSpeciesWindow->setObjectName(QStringLiteral("PanelSpeciesWindow"));
    Panel34 = new QWidget(PanelSpeciesWindow);
    Panel34->setObjectName(QStringLiteral("Panel34"));

    StrGr_TKA = viewGrid(Panel34, "StrGr_TKA", 5, SpeciesRows, 0);
    makeStripGrid(StrGr_TKA);
    // The number column holds "150" whole at the grid's font.
    const QList<int> widths = {qMax(21, StrGr_TKA->widthToShow(QStringLiteral("150"))), 189, 31, 30, 15};
    StrGr_TKA->setColumnWidths(widths);
    int x = 0;
    for (int w : widths)
        x += w;
    StrGr_TKA->setGeometry(0, 0, x, SpeciesRows * MarkPainter::RowPitch);
    Image_SpW = new ImageCanvas(QSize(MarkPainter::StripWidth, SpeciesPanelHeight), Panel34);
    Image_SpW->setObjectName(QStringLiteral("Image_SpW"));
    Image_SpW->move(x, 0);
    x += MarkPainter::StripWidth;
    StrGr_TKV = viewGrid(Panel34, "StrGr_TKV", 1, SpeciesRows, 0);
    makeStripGrid(StrGr_TKV);
    StrGr_TKV->setColumnWidths({13});
    StrGr_TKV->setGeometry(x, 0, 13, SpeciesRows * MarkPainter::RowPitch);
    x += 13;
    Image_SpV = new ImageCanvas(QSize(MarkPainter::StripWidth, SpeciesPanelHeight), Panel34);
    Image_SpV->setObjectName(QStringLiteral("Image_SpV"));
    Image_SpV->move(x, 0);
    x += MarkPainter::StripWidth;
    Panel34->setGeometry(0, CaptionHeight, x, SpeciesPanelHeight);
    Panel34->setAutoFillBackground(true);

    // Each caption spans its columns: "Ярус" the layer column and its mark strip, "Фен." the
    // phase column and its strip.
    struct Caption { const char *text; int width; const char *hint; };
    const Caption captions[] = {
        {"№", widths[0], nullptr},
        {"Вид / Species", widths[1], nullptr},
        {"%", widths[2], "Проективное покрытие, %"},
        {"см", widths[3], "Высота особей, см"},
        {"Ярус", widths[4] + MarkPainter::StripWidth, nullptr},
        {"Фен.", 13 + MarkPainter::StripWidth, "Фенологическая фаза"},
    };
    int left = 0;
    for (const Caption &c : captions) {
        auto *label = new QLabel(QString::fromUtf8(c.text), PanelSpeciesWindow);
        label->setGeometry(left, 0, c.width, CaptionHeight);
        left += c.width;
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPointSizeF(7.5);
        label->setFont(f);
        label->setAutoFillBackground(true);
        if (c.hint)
            label->setToolTip(QString::fromUtf8(c.hint));
        label->raise();
        speciesCaptions.append(label);
    }
    // As wide as the panel it clips; as high as the tab lets it be, 617 pixels at design size.
    PanelSpeciesWindow->setFixedWidth(x);
    PanelSpeciesWindow->setMinimumHeight(CaptionHeight + 8 * MarkPainter::RowPitch);
    PanelSpeciesWindow->resize(x, SpeciesWindowHeight);
    PanelSpeciesWindow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    PanelSpeciesWindow->installEventFilter(this);

    TrackBar3 = new QSlider(Qt::Vertical, page);
    TrackBar3->setObjectName(QStringLiteral("TrackBar3"));
    TrackBar3->setRange(0, TrackBarMaximum);
    // Position 0 at the top, as the species list starts there.
    TrackBar3->setInvertedAppearance(true);
    TrackBar3->setInvertedControls(true);
    TrackBar3->setSingleStep(15);
    TrackBar3->setPageStep(300);
    connect(TrackBar3, &QSlider::valueChanged, this, &DescriptionView::TrackBar3Change);

    // The wheel anywhere over the species list moves the track bar, as dragging it would.
    for (QWidget *w : {static_cast<QWidget *>(StrGr_TKA->viewport()), static_cast<QWidget *>(StrGr_TKV->viewport()),
                       static_cast<QWidget *>(Image_SpW), static_cast<QWidget *>(Image_SpV), Panel34})
        w->installEventFilter(this);
    for (QLabel *caption : std::as_const(speciesCaptions))
        caption->installEventFilter(this);

    StrGr_BOD = viewGrid(page, "StrGr_BOD", 11, 14, 1);
    StrGr_BOD->setDefaultColumnWidth(53);
    StrGr_BOD->setColumnWidth(0, 62);
    // Captions over column 0: the soil cover, the horizon caption and the horizon names.
    StrGr_BOD->setCell(0, 1, QStringLiteral("Покров почвы"));
    StrGr_BOD->setCell(0, 3, QStringLiteral("Горизонт"));
    const QStringList horizons = {QStringLiteral("A1"), QStringLiteral("A1/A2"), QStringLiteral("A2"),
                                  QStringLiteral("A/B"),  QStringLiteral("B1"),    QStringLiteral("B1/B2"),
                                  QStringLiteral("B2"),   QStringLiteral("B/C"),   QStringLiteral("C"),
                                  QStringLiteral("D (R)")};
    for (int h = 0; h < horizons.size(); ++h)
        StrGr_BOD->setCell(0, 4 + h, horizons[h]);

    const QList<int> layerWidths = {136, 66, 66, 66, 66, 66, 66, 66};
    StrGr_YP1 = viewGrid(page, "StrGr_YP1", 8, 6, 1);
    StrGr_YP2 = viewGrid(page, "StrGr_YP2", 8, 6, 1);
    StrGr_YP3 = viewGrid(page, "StrGr_YP3", 8, 6, 1);
    StrGr_YPK = viewGrid(page, "StrGr_YPK", 8, 11, 1);
    for (StringGrid *g : {StrGr_YP1, StrGr_YP2, StrGr_YP3, StrGr_YPK})
        g->setColumnWidths(layerWidths);
    // The second and third tree layers are shown by the panel switch only.
    StrGr_YP2->hide();
    StrGr_YP3->hide();

    drawMarks();
}

void DescriptionView::showRecord(const StringTable &t, int g)
{
    using namespace record;

    // Site view: the value column shows record columns 1 to 36; the labels of rows 26 to 35 are
    // the names of the ten extra fields.
    for (int r = 0; r <= 35; ++r)
        StrGr_PRV->setCell(1, r, t.cell(r + 1, g));
    for (int r = 26; r <= 35; ++r)
        StrGr_PRV->setCell(0, r, t.cell(r + 11, g));
    fitSiteLabels();
    MemoV_PRM->setPlainText(t.cell(NoteColumn, g));

    for (int i = 0; i < LayerCount; ++i)
        for (int k = 0; k <= 3; ++k)
            StrGr_YRV->setCell(k, i + 1, t.cell(60 + 4 * i + k, g));
    for (int p = 1; p <= PhenologyRowCount; ++p) {
        StrGr_FEV->setCell(0, p, t.cell(phaseNameColumn(p), g));
        StrGr_FEV->setCell(1, p, t.cell(phaseValueColumn(p), g));
    }

    // Slot 150 lies one past the grids' rows: it is kept in the tables, not shown.
    for (int s = 0; s <= LastSpeciesSlot; ++s) {
        for (int j = 1; j <= 4; ++j)
            StrGr_TKA->setCell(j, s, t.cell(speciesGridColumn(s, j), g));
        StrGr_TKV->setCell(0, s, t.cell(speciesPhaseColumn(s), g));
    }

    for (int c = 0; c <= 4; ++c)
        StrGr_BOD->setCell(c, 2, t.cell(LitterColumn + c, g));
    for (int h = 0; h <= 9; ++h)
        for (int k = 0; k <= 9; ++k)
            StrGr_BOD->setCell(k + 1, 4 + h, t.cell(860 + 10 * h + k, g));

    const struct { StringGrid *grid; LayerGrid layer; } layers[] = {
        {StrGr_YP1, LayerGrid::Tree1}, {StrGr_YP2, LayerGrid::Tree2},
        {StrGr_YP3, LayerGrid::Tree3}, {StrGr_YPK, LayerGrid::Shrub}};
    for (const auto &l : layers)
        for (int n = 1; n <= layerGridRowCount(l.layer); ++n)
            for (int c = 0; c < LayerGridColumnCount; ++c)
                // The shrub grid's last cell lies one past the record; the table keeps it in
                // memory while the program runs.
                l.grid->setCell(c, n, t.cell(layerGridColumn(l.layer, n, c), g));

    // The marks are drawn, and the strips marked for repainting, once the handler is done: Open
    // refreshes the view 49 times in a row, and only the last description stays on screen. A
    // synchronous repaint of some other control meanwhile (the progress gauge) then doesn't
    // paint the strips either.
    if (!m_marksPosted) {
        m_marksPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_marksPosted = false;
                drawMarks();
            },
            Qt::QueuedConnection);
    }
}

void DescriptionView::drawMarks()
{
    {
        QPainter layers(&Image_SpW->image());
        QPainter phases(&Image_SpV->image());
        MarkPainter::clearStrip(layers);
        MarkPainter::clearStrip(phases);
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            const QPoint origin(0, MarkPainter::RowPitch * s);
            if (const int n = MarkPainter::layerMarkNumber(StrGr_TKA->cell(4, s)))
                MarkPainter::drawLayerMark(layers, origin, n);
            if (const int n = MarkPainter::phaseMarkNumber(StrGr_TKV->cell(0, s)))
                MarkPainter::drawPhaseMark(phases, origin, n);
        }
    }
    Image_SpW->update();
    Image_SpV->update();
}

void DescriptionView::fitCaptions()
{
    // Captions and numbers show whole; the cells of free text keep their widths and tool tips.
    for (StringGrid *g : {StrGr_YP1, StrGr_YP2, StrGr_YP3, StrGr_YPK, StrGr_YRV, StrGr_FEV})
        g->growColumnsToFit({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0);
    // The soil view: its row captions in column 0, the column captions in rows 1 and 3.
    StrGr_BOD->growColumnsToFit({0}, 0, 13);
    StrGr_BOD->growColumnsToFit({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 1);
    StrGr_BOD->growColumnsToFit({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, 3);
    fitSiteLabels();
}

void DescriptionView::fitSiteLabels()
{
    // The names of the extra fields come with each description; a long one keeps its tool tip.
    StrGr_PRV->growColumnsToFit({0}, 0, 35, SiteLabelMaximumWidth);
}

bool DescriptionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PanelSpeciesWindow && event->type() == QEvent::Resize) {
        // However low the window, the track bar reaches the last species.
        TrackBar3->setMaximum(qMax(TrackBarMaximum, SpeciesPanelHeight - PanelSpeciesWindow->height()));
    } else if (event->type() == QEvent::Wheel) {
        SpeciesWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DescriptionView::SpeciesWheel(int angleDelta)
{
    // One notch (120) scrolls the system's number of lines, at the species rows' pitch.
    const int pixels = angleDelta * QApplication::wheelScrollLines() * MarkPainter::RowPitch / 120;
    TrackBar3->setValue(TrackBar3->value() - pixels);
}

void DescriptionView::TrackBar3Change(int position)
{
    Panel34->move(Panel34->x(), CaptionHeight - position);
    for (QLabel *caption : std::as_const(speciesCaptions))
        caption->raise();
}

} // namespace verdanta
