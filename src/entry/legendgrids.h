#pragma once

#include "entry/entryfield.h"

#include <QList>
#include <QWidget>

namespace verdanta {

class EntryComboBox;
class StringGrid;

// The legends of the entry panel: the layer summary `StrGr_YAR` (a row per layer: the name box
// `CmbBx_ya1`..`CmbBx_ya5` over column 0, the declared cover, a second value, the mark number)
// and, under it, the phenology legend `StrGr_FEN` (a row per phase: the name box
// `CmbBx_fe1`..`CmbBx_fe4` over column 0, the mark number). Record columns 60 to 87.
class LegendGrids : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowPitch = 15;
    static constexpr int MarkStripWidth = 16;

    explicit LegendGrids(QWidget *parent);

    // Layer names, the summary cells column by column, phase names, phase values.
    void addFields(EntryFields &fields);
    // The cancel: the mark numbers and the name boxes are emptied; the typed covers and values of
    // the layer summary stay.
    void reset();
    // Header rows (interface lines 96 to 99 and 100, 101); the columns widen to show them whole.
    void setCaptions(const QStringList &interfaceLines);
    // Where a legend mark stands on either grid's surface: the blank strip right of the last
    // column of the wider grid.
    int markX() const { return m_markX; }

    StringGrid *StrGr_YAR;
    StringGrid *StrGr_FEN;
    QList<EntryComboBox *> layerNameBoxes; // CmbBx_ya1 .. CmbBx_ya5
    QList<EntryComboBox *> phaseNameBoxes; // CmbBx_fe1 .. CmbBx_fe4

private:
    void placeGrids();

    int m_markX = 0;
};

} // namespace verdanta
