#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;

namespace verdanta {

class ClickCycle;
class EntryComboBox;
class EntryHost;
class ImageCanvas;
class RowFrame;
class StringGrid;

// The species list of the entry panel. The tall panel `Panel_SPE` holds, left to right, the
// species grid `StrGr_SPE` (number, species, cover, height, layer; 150 rows of 15 px, one more
// row, slot 150, kept but never shown), the layer strip `Image_SpY`, the phase column `StrGr_SPF`
// and the phase strip `Image_SpF`, with the taxon box `CmbBx_TKA` over the species column. It
// scrolls inside its frame by the track bar `TrackBar1` (or the mouse wheel over the list); the
// grid itself never scrolls. Record columns 91 to 845.
//
// Species are picked through the taxon box, covers and heights typed into the grid, layers and
// phases set by clicking (each click the next number of the shared click cycle, drawn as its
// mark on the strip). Every selection in the grid checks the cell just left and shows the layer
// totals line, red when a layer's declared cover exceeds the sum of its species' covers.
class SpeciesList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Rows = 150;
    static constexpr int LastRow = Rows - 1;
    static constexpr int RowPitch = 15;
    static constexpr int PanelHeight = 2264;
    static constexpr int CaptionHeight = 14;
    // The captions and 40 rows.
    static constexpr int FrameHeight = CaptionHeight + 40 * RowPitch;
    static constexpr int TrackBarMaximum = 1670;
    static constexpr int TaxonBoxLeft = 22;
    static constexpr int TaxonBoxWidth = 192;
    static constexpr int SpeciesColumn = 1;
    static constexpr int CoverColumn = 2;
    static constexpr int LayerColumn = 4;

    // The frame, the track bar right of it. `cycle` is the panel's one click-cycle counter.
    SpeciesList(QWidget *parent, ClickCycle &cycle);

    // What the selection step needs from the rest of the panel: the dialogs of the window, the
    // layer summary grid whose column 1 declares each layer's cover, and the totals line.
    void attach(EntryHost &host, const StringGrid *layerSummary, QLabel *totalsLine);

    // Slots 0 to 150, each as grid columns 1 to 4 and then its phase.
    void addFields(EntryFields &fields);
    // The cancel: columns 1 to 4 and the phase column emptied in every row (slot 150 too), both
    // strips painted white, the taxon box emptied and moved to row 0. The track bar stays.
    void reset();
    // The taxon box stands on row `row` (its top is 15 * row).
    void moveTaxonBox(int row);
    int taxonBoxRow() const;
    // The taxon box shows the species of the row it stands on (after a selection, an Enter in the
    // box, and when a description is loaded for editing, so that it hides nothing of the list).
    void showSpeciesUnderTaxonBox();
    // The commit: a name being typed in the taxon box goes into its row whole.
    void takeTaxonBoxText();
    // The taxon box's text when its row does not hold it (yet); empty otherwise.
    QString unwrittenTaxonText() const;

    // The selection step: a cell of the species grid is selected.
    void StrGr_SPESelectCell(int column, int row);
    // The grid reports a selection: a click on the cell already selected is none while the grid
    // takes typing (it only opens the cell for typing); in the layer column, where the grid
    // takes none, each click is one.
    void gridSelected(int column, int row);
    // "Готово": the cell being typed in, as if it were left, and every cover by the cover rule.
    // False after the message of the first refused cell, which then has the focus, its text
    // kept for mending.
    bool acceptCellsForCommit();
    // The phase cycle: a cell of the phase column is selected.
    void StrGr_SPFSelectCell(int column, int row);
    // A key pressed in the taxon box, before the box acts on it. True when the key was taken.
    bool CmbBx_TKAKeyDown(int key);
    // A double click in the taxon box opens it for typing on its row; it moves nowhere.
    void CmbBx_TKADblClick();
    // The species panel's top becomes 14 - position.
    void TrackBar1Change(int position);

    // The sum of the species covers of each layer 1 to 5, as the totals line shows them.
    std::array<double, 5> layerSums() const;
    // The cell selected before the current one (column, row); (1, 1) at start.
    QPoint previousCell() const { return m_previous; }
    // The current-row frame on the species panel.
    RowFrame *rowFrame() const { return m_frame; }

    QWidget *PanelSpeciesFrame; // clips the tall species panel
    QList<QLabel *> captions;
    QWidget *Panel_SPE;
    StringGrid *StrGr_SPE;
    ImageCanvas *Image_SpY;
    StringGrid *StrGr_SPF;
    ImageCanvas *Image_SpF;
    EntryComboBox *CmbBx_TKA;
    QSlider *TrackBar1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void taxonCommit(bool finished);
    void showTotals(const std::array<double, 5> &sums);
    void checkCellLeft();
    // What the check of a cell left says of cell (c, r): empty when it passes. A solitary token
    // becomes "Ед." on the way.
    QString cellRefusal(int c, int r);
    void refuse(const QString &message);
    void showCell(int c, int r);
    void drawRowFrame(int row);
    void turnPage(int row);
    QList<QObject *> wheelTargets() const;

    ClickCycle &m_cycle;
    EntryHost *m_host = nullptr;
    const StringGrid *m_layerSummary = nullptr;
    QLabel *m_totals = nullptr;
    RowFrame *m_frame;
    QPoint m_previous{1, 1};
    // The cell the last selection step ran for; none after the cancel.
    QPoint m_selected{-1, -1};
    // The species the taxon box's row held when the box came to it.
    QString m_nameOnArrival;
};

} // namespace verdanta
