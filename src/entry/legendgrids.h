#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QWidget>

namespace verdanta {

class ClickCycle;
class EntryComboBox;
class ImageCanvas;
class StringGrid;

// The legends of the entry panel: the layer summary `StrGr_YAR` (a row per layer: the name box
// `CmbBx_ya1`..`CmbBx_ya5` over column 0, the declared cover, a second value, the mark number)
// and, under it, the phenology legend `StrGr_FEN` (a row per phase: the name box
// `CmbBx_fe1`..`CmbBx_fe4` over column 0, the mark number). Record columns 60 to 87.
//
// The mark numbers are set by clicking, each click the next number of the panel's click cycle;
// beside each number its mark is drawn, the same that the species list draws for it. The marks
// stay while the cells keep their numbers.
class LegendGrids : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowPitch = 15;
    static constexpr int MarkStripWidth = 18;
    static constexpr int LayerMarkColumn = 3;
    static constexpr int PhaseMarkColumn = 1;

    LegendGrids(QWidget *parent, ClickCycle &cycle);

    // Layer names, the summary cells column by column, phase names, phase values.
    void addFields(EntryFields &fields);
    // The cancel: the mark numbers, their marks and the name boxes are emptied; the typed covers
    // and values of the layer summary stay.
    void reset();
    // Header rows (interface lines 96 to 99 and 100, 101); the columns widen to show them whole.
    void setCaptions(const QStringList &interfaceLines);
    // Where a legend mark stands on either grid's surface: the blank strip right of the last
    // column of the wider grid.
    int markX() const { return m_markX; }

    // The layer mark cycle: a cell of the layer summary is selected.
    void StrGr_YARSelectCell(int column, int row);
    // The phase mark cycle: a cell of the phenology legend is selected.
    void StrGr_FENSelectCell(int column, int row);
    // The default legend marks: while the first two layers and the four phases keep their
    // starting names, their empty mark cells get the number of their row and its mark. The click
    // cycle is left alone.
    void drawDefaultMarks();

    StringGrid *StrGr_YAR;
    StringGrid *StrGr_FEN;
    QList<EntryComboBox *> layerNameBoxes; // CmbBx_ya1 .. CmbBx_ya5
    QList<EntryComboBox *> phaseNameBoxes; // CmbBx_fe1 .. CmbBx_fe4
    // The marks beside the rows, on the blank strip of each grid's surface.
    ImageCanvas *layerMarks;
    ImageCanvas *phaseMarks;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeGrids();
    void setLayerMark(int row, int number);
    void setPhaseMark(int row, int number);

    ClickCycle &m_cycle;
    int m_markX = 0;
};

} // namespace verdanta
