#include "entry/specieslist.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "store/descriptionrecord.h"
#include "ui/imagecanvas.h"
#include "ui/markpainter.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>

namespace verdanta {
namespace {

const QList<int> SpeciesWidths = {21, 189, 31, 30, 15};
const int PhaseWidth = 13;
// The cancel empties the rows a little past the last slot.
const int LastClearedRow = 152;

} // namespace

SpeciesList::SpeciesList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelSpecies"));
    PanelSpeciesFrame = new QWidget(this);
    PanelSpeciesFrame->setObjectName(QStringLiteral("PanelSpeciesFrame"));
    Panel_SPE = new QWidget(PanelSpeciesFrame);
    Panel_SPE->setObjectName(QStringLiteral("Panel_SPE"));
    Panel_SPE->setAutoFillBackground(true);

    StrGr_SPE = entrywidgets::grid(Panel_SPE, "StrGr_SPE", SpeciesWidths.size(), Rows, RowPitch, true);
    // Row r lies at 15 r of the panel, level with its marks on the strips.
    StrGr_SPE->setFrameShape(QFrame::NoFrame);
    StrGr_SPE->setColumnWidths(SpeciesWidths);
    int x = 0;
    for (int w : SpeciesWidths)
        x += w;
    StrGr_SPE->setGeometry(0, 0, x, Rows * RowPitch);
    for (int k = 1; k <= Rows; ++k)
        StrGr_SPE->setCell(0, k - 1, QString::number(k));

    Image_SpY = new ImageCanvas(QSize(MarkPainter::StripWidth, PanelHeight), Panel_SPE);
    Image_SpY->setObjectName(QStringLiteral("Image_SpY"));
    Image_SpY->move(x, 0);
    x += MarkPainter::StripWidth;

    // The phases are set by clicking, never typed.
    StrGr_SPF = entrywidgets::grid(Panel_SPE, "StrGr_SPF", 1, Rows, RowPitch, false);
    StrGr_SPF->setFrameShape(QFrame::NoFrame);
    StrGr_SPF->setColumnWidths({PhaseWidth});
    StrGr_SPF->setGeometry(x, 0, PhaseWidth, Rows * RowPitch);
    x += PhaseWidth;

    Image_SpF = new ImageCanvas(QSize(MarkPainter::StripWidth, PanelHeight), Panel_SPE);
    Image_SpF->setObjectName(QStringLiteral("Image_SpF"));
    Image_SpF->move(x, 0);
    x += MarkPainter::StripWidth;
    Panel_SPE->setGeometry(0, CaptionHeight, x, PanelHeight);

    CmbBx_TKA = new EntryComboBox(QStringLiteral("CmbBx_TKA"), Panel_SPE);
    CmbBx_TKA->setMaxVisibleItems(66);
    // The items it has until the taxon list is loaded at start-up.
    CmbBx_TKA->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5"), QStringLiteral("6")});
    moveTaxonBox(0);

    struct Caption { const char *text; int width; const char *hint; };
    const Caption strip[] = {
        {"№", 21, nullptr},
        {"Вид / Species", 189, nullptr},
        {"%", 31, "Проективное покрытие, %"},
        {"см", 30, "Высота особей, см"},
        {"Ярус", SpeciesWidths.last() + MarkPainter::StripWidth, nullptr},
        {"Фен.", PhaseWidth + MarkPainter::StripWidth, "Фенологическая фаза"},
    };
    int left = 0;
    for (const Caption &c : strip) {
        auto *label = new QLabel(QString::fromUtf8(c.text), PanelSpeciesFrame);
        label->setGeometry(left, 0, c.width, CaptionHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        label->setAutoFillBackground(true);
        if (c.hint)
            label->setToolTip(QString::fromUtf8(c.hint));
        captions.append(label);
        left += c.width;
    }
    PanelSpeciesFrame->setGeometry(0, 0, x, FrameHeight);

    TrackBar1 = new QSlider(Qt::Vertical, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, TrackBarMaximum);
    TrackBar1->setSingleStep(10);
    TrackBar1->setPageStep(20);
    // Position 0 at the top, where the list starts.
    TrackBar1->setInvertedAppearance(true);
    TrackBar1->setInvertedControls(true);
    TrackBar1->setGeometry(x + 1, 0, 22, FrameHeight);
    connect(TrackBar1, &QSlider::valueChanged, this, &SpeciesList::TrackBar1Change);
    resize(TrackBar1->geometry().right() + 1, FrameHeight);
}

void SpeciesList::showSpeciesUnderTaxonBox()
{
    CmbBx_TKA->setText(StrGr_SPE->cell(1, taxonBoxRow()));
}

void SpeciesList::TrackBar1Change(int position)
{
    Panel_SPE->move(Panel_SPE->x(), CaptionHeight - position);
    for (QLabel *caption : std::as_const(captions))
        caption->raise();
}

void SpeciesList::moveTaxonBox(int row)
{
    CmbBx_TKA->setGeometry(TaxonBoxLeft, RowPitch * row, TaxonBoxWidth, RowPitch + 1);
}

int SpeciesList::taxonBoxRow() const
{
    return CmbBx_TKA->y() / RowPitch;
}

void SpeciesList::addFields(EntryFields &fields)
{
    using namespace record;
    for (int s = 0; s <= LastSpeciesSlot; ++s) {
        for (int g = 1; g <= 4; ++g)
            fields.append(entrywidgets::cellField(speciesGridColumn(s, g), StrGr_SPE, g, s));
        fields.append(entrywidgets::cellField(speciesPhaseColumn(s), StrGr_SPF, 0, s));
    }
}

void SpeciesList::reset()
{
    for (int r = 0; r <= LastClearedRow; ++r) {
        for (int g = 1; g <= 4; ++g)
            StrGr_SPE->setCell(g, r, QString());
        StrGr_SPF->setCell(0, r, QString());
    }
    for (ImageCanvas *strip : {Image_SpY, Image_SpF}) {
        {
            QPainter painter(&strip->image());
            MarkPainter::clearStrip(painter);
        }
        strip->update();
    }
    CmbBx_TKA->setText(QString());
    moveTaxonBox(0);
}

} // namespace verdanta
