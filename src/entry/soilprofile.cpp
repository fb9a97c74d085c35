/*
 * Shows a soil table wider than its window and scrolls it sideways under a first column that stays
 * put. The grid and the boxes over its cells sit on PanelZem, which TrackBar2 moves inside the
 * clipping PanelZemFrame; the row captions and CmbBx_PDS belong to the outer widget and do not
 * move. After new captions, a resized column or a mouse move, fitPanel() sizes grid, panel and
 * slider range in turn and lays the boxes over their cells again. m_horizonBoxes, filled by the
 * Family letters, tells which horizon cells are edited through a box and which in the grid.
 */
#include "entry/soilprofile.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"
#include "ui/wheelguard.h"

#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

namespace verdanta {
namespace {

// The starting widths of columns 0 to 10. setCaptions() begins from them again, so they are the
// least it gives a column, and a width set by dragging is lost there.
const QList<int> StartWidths = {93, 65, 143, 185, 135, 138, 127, 61, 66, 149, 159};

// The family letter of the boxes of each soil-table column; 0 where the column is typed.
constexpr char Family[SoilProfile::Columns] = {0, 0, 'M', 'C', 'S', 'L', 'P', 0, 0, 'N', 'V'};

struct CaptionLook
{
    const char *text;
    QColor background;
    QColor foreground;
};

// The order is that of the table rows: entry i becomes rowCaptions[i], is named PanelHorizon
// followed by 3 + i, and is laid over row 3 + i. Inserting an entry would shift the indices in
// recolourForNewDescription().
QList<CaptionLook> captionLooks()
{
    const QColor olive(128, 128, 0);
    const QColor yellow(255, 255, 0);
    return {
        {"Горизонт", StringTableModel::moneyGreen(), Qt::black},
        {"A1", Qt::black, Qt::white},
        {"A1/A2", QColor(128, 128, 128), Qt::black},
        {"A2", QColor(192, 192, 192), Qt::black},
        {"A/B", QColor(240, 240, 240), Qt::black},
        {"B1", olive, Qt::white},
        {"B1/B2", olive, Qt::black},
        {"B2", olive, Qt::black},
        {"B/C", yellow, Qt::black},
        {"C", yellow, Qt::black},
        {"D (R)", QColor(0, 128, 128), Qt::white},
    };
}

} // namespace

// The name is the family letter, the last digit of the column and the last digit of 7 + h. Horizon
// 0 in column 2 gives CmbBx_M27, horizon 3 in column 3 gives CmbBx_C30, and horizon 0 in column 10
// gives CmbBx_V07. A typed column or one out of range gives an empty name.
QString SoilProfile::horizonBoxName(int h, int column)
{
    if (column < 0 || column >= Columns || !Family[column])
        return {};
    return QStringLiteral("CmbBx_%1%2%3").arg(QLatin1Char(Family[column])).arg(column % 10).arg((7 + h) % 10);
}

SoilProfile::SoilProfile(QWidget *parent) : QWidget(parent)
{
    using namespace record;
    setObjectName(QStringLiteral("PanelSoil"));

    PanelZemFrame = new QWidget(this);
    PanelZemFrame->setObjectName(QStringLiteral("PanelZemFrame"));
    // A child of the frame, so Qt clips it to the frame's rectangle; moving it under that edge is
    // all the scrolling there is.
    PanelZem = new QWidget(PanelZemFrame);
    PanelZem->setObjectName(QStringLiteral("PanelZem"));
    PanelZem->setAutoFillBackground(true);

    StrGr_Zem = entrywidgets::grid(PanelZem, "StrGr_Zem", Columns, Rows, RowPitch, true);
    StrGr_Zem->setFixedRows(1);
    StrGr_Zem->setColumnWidths(StartWidths);
    StrGr_Zem->setColumnsResizable(true);
    entrywidgets::placeGrid(StrGr_Zem, QPoint(0, 0));
    PanelZemFrame->setGeometry(0, 0, FrameWidth, StrGr_Zem->height());

    // The boxes on the panel are created after the grid, their sibling, so Qt stacks them above
    // the cells they cover.
    CmbBx_CLR = new EntryComboBox(QStringLiteral("CmbBx_CLR"), PanelZem);
    CmbBx_CLR->setMaxVisibleItems(20);
    for (int h = 0; h < HorizonCount; ++h)
        for (int c = 0; c < Columns; ++c)
            if (Family[c]) {
                auto *box = new EntryComboBox(horizonBoxName(h, c), PanelZem);
                // The colour, structure and fabric lists of the first horizon drop down 20 at a time.
                if (h == 0 && (c == 3 || c == 4 || c == 5))
                    box->setMaxVisibleItems(20);
                // Only columns with a family letter get here. The other entries have to be null,
                // since placeBoxes(), boxes() and addFields() recognise a typed cell by that.
                m_horizonBoxes[h][c] = box;
            }
    CmbBx_DR_ = new EntryComboBox(QStringLiteral("CmbBx_DR_"), PanelZem);

    // In front of the frame: not scrolled.
    soilCoverCaption = new QLabel(QStringLiteral("Покров почвы"), this);
    soilCoverCaption->setObjectName(QStringLiteral("LabelPokrovPochvy"));
    soilCoverCaption->setAutoFillBackground(true);
    CmbBx_PDS = new EntryComboBox(QStringLiteral("CmbBx_PDS"), this);
    const QList<CaptionLook> looks = captionLooks();
    for (int i = 0; i < looks.size(); ++i) {
        auto *caption = new QLabel(QString::fromUtf8(looks[i].text), this);
        caption->setObjectName(QStringLiteral("PanelHorizon%1").arg(3 + i));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameShape(QFrame::Box);
        setCaptionColours(caption, looks[i].background, looks[i].foreground);
        rowCaptions.append(caption);
    }

    TrackBar2 = new QSlider(Qt::Horizontal, this);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setGeometry(0, PanelZemFrame->geometry().bottom() + 2, FrameWidth, 20);
    TrackBar2->setSingleStep(WheelStep);
    TrackBar2->setPageStep(FrameWidth / 2);
    // Connected before the first fitPanel(), so a position changed by a new range moves the panel
    // too.
    connect(TrackBar2, &QSlider::valueChanged, this, &SoilProfile::TrackBar2Change);
    resize(FrameWidth, TrackBar2->geometry().bottom() + 1);

    // Has to come after the slider, the boxes and the captions, because it sets the range of the
    // one and the geometry of the others.
    fitPanel();

    // Mouse moves reach the table without a button held down.
    StrGr_Zem->viewport()->setMouseTracking(true);
    StrGr_Zem->viewport()->installEventFilter(this);
    // A box the person has not clicked into passes the wheel on to the table's panel under it
    // (WheelGuard), which scrolls it as the table does.
    WheelGuard::installApplicationWide();
    PanelZem->installEventFilter(this);
    // A column resized by a drag on its grid line: the table grows or shrinks with it at once.
    connect(StrGr_Zem->horizontalHeader(), &QHeaderView::sectionResized, this, &SoilProfile::StrGr_ZemMouseMove);
}

void SoilProfile::StrGr_ZemMouseMove()
{
    fitPanel();
}

// Watches the grid's viewport and PanelZem. A wheel event over either is consumed, so it moves the
// table sideways through the slider and nothing else scrolls by it.
bool SoilProfile::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Sideways wheels and pads scroll by their own amount; a vertical notch by WheelStep.
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        int delta = 0;
        // A pixel delta, where the device gives one, is used as it is; the sideways part wins over
        // the vertical one in both cases.
        if (!pixels.isNull())
            delta = pixels.x() != 0 ? pixels.x() : pixels.y();
        else
            delta = (angle.x() != 0 ? angle.x() : angle.y()) * WheelStep / 120;
        // Turning the wheel up gives a positive delta and leads back towards the first columns.
        // The slider keeps the value within its range.
        TrackBar2->setValue(TrackBar2->value() - delta);
        return true;
    }
    if (event->type() == QEvent::MouseMove && watched == StrGr_Zem->viewport())
        StrGr_ZemMouseMove();
    return QWidget::eventFilter(watched, event);
}

// The order matters: the panel's size is taken from the resized grid, the slider's range from the
// panel, and the boxes are placed last, from the final cells and panel width. If the table has
// shrunk, the smaller range pulls the slider back, and the panel with it.
void SoilProfile::fitPanel()
{
    StrGr_Zem->resize(entrywidgets::fullSize(StrGr_Zem));
    PanelZem->resize(qMax(PanelWidth, StrGr_Zem->width()), StrGr_Zem->height());
    // Far enough to bring the last column into the frame.
    TrackBar2->setRange(0, qMax(TrackBarMinimumRange, PanelZem->width() - FrameWidth));
    placeBoxes();
}

void SoilProfile::setCaptionColours(QLabel *caption, const QColor &background, const QColor &text)
{
    QPalette p = caption->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    caption->setPalette(p);
    // Without this the label would not paint the Window colour of its palette.
    caption->setAutoFillBackground(true);
}

// The indices are table rows less 3, as the captions begin at row 3: row 9 is rowCaptions[6]. The
// other captions keep their colours, and a second call changes nothing more.
void SoilProfile::recolourForNewDescription()
{
    setCaptionColours(rowCaptions[9 - 3], QColor(150, 128, 0), Qt::black);  // "B1/B2"
    setCaptionColours(rowCaptions[10 - 3], QColor(178, 128, 0), Qt::black); // "B2"
    setCaptionColours(rowCaptions[12 - 3], QColor(225, 255, 0), Qt::black); // "C"
}

// Boxes on PanelZem use the grid's cell rectangles directly, as the grid stands at the panel's
// origin. With captionToo false, the first caption, "Горизонт", stays where it was while the
// others are moved.
void SoilProfile::placeBoxes(bool captionToo)
{
    using entrywidgets::overCells;
    CmbBx_CLR->setGeometry(overCells(StrGr_Zem, 3, 2));
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int c = 0; c < Columns; ++c)
            if (EntryComboBox *box = m_horizonBoxes[h][c])
                box->setGeometry(overCells(StrGr_Zem, c, FirstHorizonRow + h));
    // The rock box runs from column 2 to the end of the table's panel (x 1335), whatever the
    // widths of the columns it covers, and at least to the table's end.
    QRect rock = overCells(StrGr_Zem, 2, RockRow, Columns - 1);
    rock.setRight(qMax(rock.right(), PanelZem->width() - 3));
    CmbBx_DR_->setGeometry(rock);

    // The fixed column stands where column 0 is when the table is not scrolled.
    const QPoint frame = PanelZemFrame->pos();
    // Shifted by the frame's position only, not by the panel's, so the scroll position has no
    // effect on the fixed column.
    CmbBx_PDS->setGeometry(overCells(StrGr_Zem, 0, 1).translated(frame));
    soilCoverCaption->setGeometry(CmbBx_PDS->geometry());
    for (int i = 0; i < rowCaptions.size(); ++i)
        if (i > 0 || captionToo)
            rowCaptions[i]->setGeometry(overCells(StrGr_Zem, 0, 3 + i).translated(frame));
    // CmbBx_PDS has the same rectangle as the label and is raised after it, so the label is seen
    // only while the box is hidden.
    soilCoverCaption->raise();
    CmbBx_PDS->raise();
    for (QLabel *caption : std::as_const(rowCaptions))
        caption->raise();
}

void SoilProfile::TrackBar2Change(int position)
{
    // Slider position 200 puts the panel at x = -200, which brings the table's pixel 200 to the
    // left edge of the frame.
    PanelZem->move(-position, PanelZem->y());
}

// Null stands both for a typed column and for an index out of range, so callers have to test the
// result.
EntryComboBox *SoilProfile::horizonBox(int h, int column) const
{
    return (h >= 0 && h < record::HorizonCount && column >= 0 && column < Columns) ? m_horizonBoxes[h][column]
                                                                                     : nullptr;
}

QList<EntryComboBox *> SoilProfile::boxes() const
{
    QList<EntryComboBox *> all{CmbBx_PDS, CmbBx_CLR};
    for (int h = 0; h < record::HorizonCount; ++h)
        for (int c = 0; c < Columns; ++c)
            if (m_horizonBoxes[h][c])
                all.append(m_horizonBoxes[h][c]);
    all.append(CmbBx_DR_);
    return all;
}

void SoilProfile::addFields(EntryFields &fields)
{
    using namespace record;
    using entrywidgets::boxField;
    using entrywidgets::cellField;
    fields.append(boxField(LitterColumn, CmbBx_PDS));
    fields.append(cellField(SoilCoverColumn1, StrGr_Zem, 1, 2));
    fields.append(cellField(SoilCoverColumn2, StrGr_Zem, 2, 2));
    fields.append(boxField(SoilColourColumn, CmbBx_CLR));
    fields.append(cellField(SoilCoverColumn4, StrGr_Zem, 4, 2));
    for (int h = 0; h < HorizonCount; ++h)
        for (int k = 0; k < HorizonFieldCount; ++k) {
            // Field 0 of a horizon is in column 1, because column 0 holds the captions.
            const int column = k + 1;
            if (EntryComboBox *box = m_horizonBoxes[h][column])
                fields.append(boxField(horizonColumn(h, k), box));
            else
                fields.append(cellField(horizonColumn(h, k), StrGr_Zem, column, FirstHorizonRow + h));
        }
    fields.append(cellField(HorizonDRColumn1, StrGr_Zem, 1, RockRow));
    fields.append(boxField(HorizonDRTextColumn, CmbBx_DR_));
}

// Only the boxes are emptied; texts typed into the grid's own cells stay.
void SoilProfile::clearBoxes()
{
    for (EntryComboBox *box : boxes())
        box->setText(QString());
}

// Three runs of interface lines fill the headings: 24 to 37 go down column 0 from row 0 to 13, 41
// to 44 go into columns 1 to 4 of row 1, and 45 to 54 into columns 1 to 10 of row 3. A line
// missing from the list empties its cell.
void SoilProfile::setCaptions(const QStringList &lines)
{
    for (int n = 24; n <= 37; ++n)
        StrGr_Zem->setCell(0, n - 24, lines.value(n));
    for (int n = 41; n <= 44; ++n)
        StrGr_Zem->setCell(n - 40, 1, lines.value(n));
    for (int n = 45; n <= 54; ++n)
        StrGr_Zem->setCell(n - 44, 3, lines.value(n));
    // Column 0 shows the titles of rows 0 and 2 (the others lie under the fixed captions).
    for (int c = 0; c < Columns; ++c) {
        int width = StartWidths[c];
        for (int r : c == 0 ? QList<int>{0, 2} : QList<int>{1, 3})
            width = qMax(width, entrywidgets::textWidth(StrGr_Zem, StrGr_Zem->cell(c, r)));
        StrGr_Zem->setColumnWidth(c, width);
    }
    // Called once more after the loop, so that grid, panel and boxes match the final widths of all
    // columns.
    fitPanel();
}

} // namespace verdanta
