#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QPlainTextEdit;
class QSlider;
class QWidget;

namespace verdanta {

class ImageCanvas;
class StringGrid;
class StringTable;

// The read-only view of one description on the tab "Данные": site data, note, layer summary,
// phenology, the species list with its layer and phase marks, the soil profile and the woody
// layers. Every grid takes its cells from one row of the description table.
class DescriptionView : public QObject
{
    Q_OBJECT
public:
    static constexpr int SpeciesRows = 150;
    static constexpr int SpeciesPanelHeight = 2264;
    static constexpr int SpeciesWindowHeight = 617;
    static constexpr int TrackBarMaximum = 1670;
    static constexpr int CaptionHeight = 14;
    static constexpr int SiteLabelMaximumWidth = 220;

    // Creates the view's controls on `page`.
    explicit DescriptionView(QWidget *page);

    // Writes the cells of row `row` into every view grid and the note; the marks follow when the
    // handler is done.
    void showRecord(const StringTable &table, int row);
    // Paints both strips white, then draws the mark of every species slot that has one.
    void drawMarks();
    // The species panel's top edge follows the track bar: 14 - position.
    void TrackBar3Change(int position);
    // The mouse wheel over the species list, in eighths of a degree as Qt reports it.
    void SpeciesWheel(int angleDelta);
    // Widens the columns of captions and numbers so that they show whole (after the interface
    // texts are written).
    void fitCaptions();

    StringGrid *StrGr_PRV;
    QPlainTextEdit *MemoV_PRM;
    StringGrid *StrGr_YRV;
    StringGrid *StrGr_FEV;
    QWidget *PanelSpeciesWindow; // clips the tall species panel
    QList<QLabel *> speciesCaptions;
    QWidget *Panel34;
    StringGrid *StrGr_TKA;
    ImageCanvas *Image_SpW;
    StringGrid *StrGr_TKV;
    ImageCanvas *Image_SpV;
    QSlider *TrackBar3;
    StringGrid *StrGr_BOD;
    StringGrid *StrGr_YP1;
    StringGrid *StrGr_YP2;
    StringGrid *StrGr_YP3;
    StringGrid *StrGr_YPK;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitSiteLabels();
    bool m_marksPosted = false;
};

} // namespace verdanta
