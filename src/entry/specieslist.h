#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QWidget>

class QLabel;
class QSlider;

namespace verdanta {

class EntryComboBox;
class ImageCanvas;
class StringGrid;

// The species list of the entry panel. The tall panel `Panel_SPE` holds, left to right, the
// species grid `StrGr_SPE` (number, species, cover, height, layer; 150 rows of 15 px, one more
// row, slot 150, kept but never shown), the layer strip `Image_SpY`, the phase column `StrGr_SPF`
// and the phase strip `Image_SpF`, with the taxon box `CmbBx_TKA` over the species column. It
// scrolls inside its frame by the track bar `TrackBar1`; the grid itself never scrolls. Record
// columns 91 to 845.
class SpeciesList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Rows = 150;
    static constexpr int RowPitch = 15;
    static constexpr int PanelHeight = 2264;
    static constexpr int CaptionHeight = 14;
    // The captions and 40 rows.
    static constexpr int FrameHeight = CaptionHeight + 40 * RowPitch;
    static constexpr int TrackBarMaximum = 1670;
    static constexpr int TaxonBoxLeft = 22;
    static constexpr int TaxonBoxWidth = 192;

    // The frame, the track bar right of it.
    explicit SpeciesList(QWidget *parent);

    // Slots 0 to 150, each as grid columns 1 to 4 and then its phase.
    void addFields(EntryFields &fields);
    // The cancel: columns 1 to 4 and the phase column emptied in every row (slot 150 too), both
    // strips painted white, the taxon box emptied and moved to row 0. The track bar stays.
    void reset();
    // The taxon box stands on row `row` (its top is 15 * row).
    void moveTaxonBox(int row);
    int taxonBoxRow() const;
    // The species panel's top becomes 14 - position.
    void TrackBar1Change(int position);
    // Editing: the taxon box shows the species of the row it stands on, so that it hides nothing
    // of the loaded list.
    void showSpeciesUnderTaxonBox();

    QWidget *PanelSpeciesFrame; // clips the tall species panel
    QList<QLabel *> captions;
    QWidget *Panel_SPE;
    StringGrid *StrGr_SPE;
    ImageCanvas *Image_SpY;
    StringGrid *StrGr_SPF;
    ImageCanvas *Image_SpF;
    EntryComboBox *CmbBx_TKA;
    QSlider *TrackBar1;
};

} // namespace verdanta
