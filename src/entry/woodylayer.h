#pragma once

#include "entry/entryfield.h"
#include "store/descriptionrecord.h"

#include <QWidget>

namespace verdanta {

class EntryComboBox;
class RowFrame;
class StringGrid;

// One woody layer of the entry panel: a tree layer grid (`StrGr_Yr1`..`StrGr_Yr3`, 5 data rows)
// or the shrub layer grid (`StrGr_YrK`, 10 data rows), 8 columns under a caption row, with its
// species box (`CmbBx_Yr1`..`CmbBx_YrK`) laid over column 0 of its box row. The box follows the
// selection in column 0; Enter in it (or a double click) writes its name into its row and moves
// it one row down, so Enter after Enter fills the layer row by row without touching the grid.
class WoodyLayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowPitch = 16;
    static constexpr int NameWidth = 230;
    static constexpr int ValueWidth = 40;
    static constexpr int MaxValueWidth = 120;

    WoodyLayer(record::LayerGrid layer, QWidget *parent);

    record::LayerGrid layer() const { return m_layer; }
    int lastRow() const { return record::layerGridRowCount(m_layer); }

    // Every cell of the grid that has a record column, row by row.
    void addFields(EntryFields &fields);
    // Editing: the shrub grid's last cell has no column, so it starts empty for every
    // description.
    void clearUnstoredCell();
    // The cancel: the data rows and the box text are emptied, the box goes back onto row 1.
    void reset();
    // The caption row (two lines high) from interface lines first..first + 7. The value columns
    // widen to show their captions (up to a limit; a longer caption shows whole in its tool tip).
    void setCaptions(const QStringList &interfaceLines, int first);

    // Puts the box onto data row `row`, as wide as column 0 and 3 px more.
    void placeBox(int row);
    int boxRow() const { return m_boxRow; }
    // Editing: the box shows the name in the cell it stands on, so that it hides nothing of the
    // loaded layer.
    void showNameUnderBox();
    // A name typed into the box and left without Enter goes into the box's row: the box runs
    // this when it loses the focus, "Готово" when the box still has it. A box the person did
    // not change leaves its row alone.
    void takeBoxText();
    // The box's text when its row does not hold it; empty otherwise.
    QString unwrittenBoxText() const;

    // The layer grid selection (`StrGr_Yr1SelectCell` .. `StrGr_YrKSelectCell`).
    void StrGr_YrSelectCell(int column, int row);
    // A key pressed in the box (`CmbBx_Yr1KeyDown` ..): Enter commits the box, any other key does
    // nothing. True when the key was taken.
    bool CmbBx_YrKeyDown(int key);
    // A double click in the box: the commit, as for Enter.
    void CmbBx_YrDblClick();
    // The mouse moves over the grid: the box stays as wide as column 0 and 3 px more.
    void StrGr_YrMouseMove();

    RowFrame *rowFrame() const { return m_frame; }

    StringGrid *grid;
    EntryComboBox *box;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitBox();
    void setBoxText(const QString &text);

    record::LayerGrid m_layer;
    RowFrame *m_frame;
    int m_boxRow = 1;
    // The text the box showed when it came to its row.
    QString m_textOnArrival;
};

} // namespace verdanta
