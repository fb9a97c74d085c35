#pragma once

#include <QObject>
#include <QRect>
#include <QStringList>

class QSplitter;
class QWidget;

namespace verdanta {

class BrowseHost;
class DeletePanel;
class DescriptionView;
class PhotoPanel;
class StringGrid;

// Browsing the descriptions of the open file on the tab "Данные": the table of contents, the view
// refresh, the selection of a description, the photos and the deletion with its confirmation.
class DescriptionBrowser : public QObject
{
    Q_OBJECT
public:
    static constexpr int TocRows = 1002;
    static constexpr int TocColumns = 5;
    // The widest a column of the table of contents grows to fit its texts.
    static constexpr int TocColumnMaximum = 160;
    // The site data's share of the width at first, before the person moves the splitter.
    static constexpr int SiteWidth = 470;

    // The controls go onto `page` (the tab "Данные"); the confirmation panel onto `window`.
    DescriptionBrowser(BrowseHost &host, QWidget *page, QWidget *window);

    // "Обновить данные": shows the current description and writes its row of the table of contents.
    void SpeedButtonOSWEGITClick();
    // The selection of the table of contents moved to `row`.
    void StrGr_TOCSelectCell(int column, int row);
    // "Удалить описание": asks for confirmation.
    void SpeedButtonUdalitOpisanieClick();
    // "Да, удалить описание".
    void ButtonUdaliatClick();
    // "Отмена" on the confirmation panel.
    void ButtonNeUdaliatClick();
    // A click on photo 1 restores it; a double click enlarges it over the tab.
    void ImageFoto1Click();
    void ImageFoto1DblClick();

    // Every row of the table of contents becomes empty, the header row included.
    void clearTableOfContents();
    // The header cells from interface lines 3 to 7.
    void writeTableOfContentsHeader(const QStringList &interfaceLines);
    // The four photos become empty.
    void clearPhotos();
    // After the interface texts are written: the captions and numbers of the view show whole.
    void fitCaptions();

    // Where the confirmation panel shows, in the window's coordinates.
    void setConfirmationPlace(QPoint topLeft) { m_confirmationPlace = topLeft; }
    // Highlights the row in the table of contents, quietly: no selection by the person.
    void highlightContentsRow(int row);
    // A left press in the table of contents closes the delete question.
    void StrGr_TOCMouseDown(Qt::MouseButton button);

    StringGrid *StrGr_TOC;
    DescriptionView *view;
    PhotoPanel *PanelfurFoto;
    DeletePanel *PanelUdalitOpisanie;

    // The browsing area as the window lays it out, left to right: the contents with the woody
    // layers and the soil (one above the other), the photos with the note, the layer summary and
    // the phenology, the species list with its track bar, the site data. The person moves the
    // splitters; extra height goes to the table of contents, the species list and the site
    // data, extra width to the contents and the site data.
    QSplitter *SplitterData;
    QSplitter *SplitterContents;
    QWidget *PanelViewMiddle;
    QWidget *PanelSpecies;
    // Keeps the photo panel's place in the layout; the panel itself lies over the tab, so that
    // photo 1 can be enlarged over it.
    QWidget *PanelPhotoPlace;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void describeDeletion();
    void placePhotoPanel();

    BrowseHost &m_host;
    QWidget *m_page;
    QPoint m_confirmationPlace;
};

} // namespace verdanta
