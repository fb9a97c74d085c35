#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QWidget>

class QLabel;
class QSlider;

namespace verdanta {

class EntryComboBox;
class StringGrid;

// The soil profile of the entry panel: the soil table `StrGr_Zem` (11 columns, 14 rows of 15 px)
// on the panel `PanelZem`, which scrolls sideways inside its frame by `TrackBar2`, with the boxes
// laid over its cells (the soil cover colour `CmbBx_CLR`, the 63 horizon boxes, the rock box
// `CmbBx_DR_`). In front of the frame, and so not scrolled, stand the soil cover box `CmbBx_PDS`
// and the captions of the horizons. Record columns 850 to 951.
class SoilProfile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 11;
    static constexpr int Rows = 14;
    static constexpr int RowPitch = 15;
    static constexpr int PanelWidth = 1337;
    static constexpr int FrameWidth = 521;
    static constexpr int TrackBarMinimumRange = 650;
    static constexpr int FirstHorizonRow = 4;
    static constexpr int RockRow = 13;
    // How far one notch of the mouse wheel over the table scrolls it.
    static constexpr int WheelStep = 60;

    // The box of horizon h (0..8) in soil-table column `column`; null for the typed columns.
    static QString horizonBoxName(int h, int column);

    // The frame, the track bar under it.
    explicit SoilProfile(QWidget *parent);

    void addFields(EntryFields &fields);
    // The cancel: every box is emptied; the typed cells stay.
    void clearBoxes();
    // Interface lines 24..37 (column 0), 41..44 (row 1) and 45..54 (row 3); a column too narrow
    // for its captions widens, and the table's panel with it.
    void setCaptions(const QStringList &interfaceLines);
    // Lays every box and caption over its cell from the current column widths; `captionToo`
    // sizes the "Горизонт" caption as well. The rock box reaches at least to the end of the
    // table's panel, x 1335.
    void placeBoxes(bool captionToo = true);
    // The mouse moved over the soil table: the soil overlay layout. The table, its panel and the
    // track bar's range follow the column widths the person set, so that no column is cut off,
    // and every box and caption follows its column.
    void StrGr_ZemMouseMove();
    // A new description gives three horizon captions their own colours.
    void recolourForNewDescription();
    // The table's panel moves to x = -position within its frame.
    void TrackBar2Change(int position);

    EntryComboBox *horizonBox(int h, int column) const;
    QList<EntryComboBox *> boxes() const;

    QWidget *PanelZemFrame;
    QWidget *PanelZem;
    StringGrid *StrGr_Zem;
    QSlider *TrackBar2;
    EntryComboBox *CmbBx_PDS;
    EntryComboBox *CmbBx_CLR;
    EntryComboBox *CmbBx_DR_;
    QLabel *soilCoverCaption;    // under the soil cover box
    QList<QLabel *> rowCaptions; // soil-table rows 3 ("Горизонт") to 13 ("D (R)")

protected:
    // The wheel over the table, its boxes included, scrolls it sideways through `TrackBar2`
    // (a box changes its value under the wheel only once clicked into); mouse moves over it run
    // the layout.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPanel();
    void setCaptionColours(QLabel *caption, const QColor &background, const QColor &text);

    // Horizon boxes by horizon (0..8) and soil-table column (0..10); null where the cell is typed.
    EntryComboBox *m_horizonBoxes[9][Columns] = {};
};

} // namespace verdanta
