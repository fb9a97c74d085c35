#pragma once

#include <QObject>
#include <QRect>
#include <QStringList>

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

    // Places the controls for a page of the given size. The left tool bar stands at
    // (0, top) and is `toolBarWidth` wide; the confirmation panel is placed from it.
    void arrange(QSize pageSize, int top, int toolBarWidth);
    // Where the confirmation panel shows, in the window's coordinates.
    void setConfirmationPlace(QPoint topLeft) { m_confirmationPlace = topLeft; }

    StringGrid *StrGr_TOC;
    DescriptionView *view;
    PhotoPanel *PanelfurFoto;
    DeletePanel *PanelUdalitOpisanie;

private:
    BrowseHost &m_host;
    QWidget *m_page;
    QPoint m_confirmationPlace;
};

} // namespace verdanta
