#include "browse/descriptionbrowser.h"

#include "browse/browsehost.h"
#include "browse/deletepanel.h"
#include "browse/descriptionview.h"
#include "browse/photoimage.h"
#include "browse/photopanel.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/photopath.h"
#include "ui/dialogs.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace verdanta {

DescriptionBrowser::DescriptionBrowser(BrowseHost &host, QWidget *page, QWidget *window)
    : QObject(page), m_host(host), m_page(page)
{
    StrGr_TOC = new StringGrid(TocColumns, TocRows, page);
    StrGr_TOC->setObjectName(QStringLiteral("StrGr_TOC"));
    StrGr_TOC->setFixedRows(1);
    StrGr_TOC->setColumnWidths({40, 41, 210, 160, 127});
    StrGr_TOC->gridModel()->setTextColor(Qt::red);
    StrGr_TOC->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(StrGr_TOC, &StringGrid::selectCell, this, &DescriptionBrowser::StrGr_TOCSelectCell);

    view = new DescriptionView(page);

    PanelfurFoto = new PhotoPanel(page);
    connect(PanelfurFoto->ImageFoto1, &PhotoImage::clicked, this, &DescriptionBrowser::ImageFoto1Click);
    connect(PanelfurFoto->ImageFoto1, &PhotoImage::doubleClicked, this, &DescriptionBrowser::ImageFoto1DblClick);

    PanelUdalitOpisanie = new DeletePanel(window);
    connect(PanelUdalitOpisanie->ButtonUdaliat, &QPushButton::clicked, this, &DescriptionBrowser::ButtonUdaliatClick);
    connect(PanelUdalitOpisanie->ButtonNeUdaliat, &QPushButton::clicked, this,
            &DescriptionBrowser::ButtonNeUdaliatClick);
}

void DescriptionBrowser::SpeedButtonOSWEGITClick()
{
    using namespace record;
    const DescriptionTable &t = m_host.descriptionTable();
    const int g = m_host.currentDescription();

    // Photos are read anew on every refresh; the first that fails ends the loading.
    PanelfurFoto->clearPhotos();
    QStringList paths;
    const QString descriptionFile = m_host.descriptionFilePath();
    for (int n = 1; n <= PhotoCount; ++n)
        paths.append(resolvePhotoPath(t.cell(photoColumn(n), g), descriptionFile));
    PanelfurFoto->loadPhotos(paths);

    for (int c = 0; c <= 4; ++c)
        StrGr_TOC->setCell(c, g, t.cell(FieldNumberColumn + c, g));

    view->showRecord(t, g);
}

void DescriptionBrowser::StrGr_TOCSelectCell(int, int row)
{
    // The office number and the author as the table of contents shows them before the refresh.
    m_host.setStatusText(StrGr_TOC->cell(1, row) + u' ' + StrGr_TOC->cell(3, row));
    m_host.setCurrentDescription(row);
    SpeedButtonOSWEGITClick();
}

void DescriptionBrowser::SpeedButtonUdalitOpisanieClick()
{
    m_host.dialogs().beep();
    PanelUdalitOpisanie->setGeometry(QRect(m_confirmationPlace, QSize(DeletePanel::PanelWidth, DeletePanel::PanelHeight)));
    PanelUdalitOpisanie->show();
    PanelUdalitOpisanie->raise();
}

void DescriptionBrowser::ButtonUdaliatClick()
{
    const int g = m_host.currentDescription();
    m_host.descriptionTable().clearRow(g);
    StrGr_TOC->table()->clearRow(g);
    PanelfurFoto->clearPhotos();
    m_host.setStatusText(QStringLiteral("Геоботаническое описание удалено! "));
    PanelUdalitOpisanie->hide();
    m_host.setUnsaved();
}

void DescriptionBrowser::ButtonNeUdaliatClick()
{
    PanelUdalitOpisanie->hide();
}

void DescriptionBrowser::ImageFoto1Click()
{
    PanelfurFoto->restore();
}

void DescriptionBrowser::ImageFoto1DblClick()
{
    PanelfurFoto->enlarge(m_page->rect());
}

void DescriptionBrowser::clearTableOfContents()
{
    StrGr_TOC->table()->clearAll();
}

void DescriptionBrowser::writeTableOfContentsHeader(const QStringList &lines)
{
    for (int n = 3; n <= 7; ++n)
        StrGr_TOC->setCell(n - 3, 0, lines.value(n));
}

void DescriptionBrowser::clearPhotos()
{
    PanelfurFoto->clearPhotos();
}

void DescriptionBrowser::arrange(QSize page, int top, int toolBarWidth)
{
    const int gap = 4;
    const int rowHeight = 18;
    const auto gridHeight = [&](int rows) { return rows * rowHeight + 2; };

    // Column A: the table of contents (the second and third tree layers show in its place when
    // the panel switch asks for them), the first tree layer, the shrub layer, the soil profile.
    const int a = toolBarWidth;
    const int aWidth = 600;
    const int tocHeight = 2 * gridHeight(6) + gap;
    StrGr_TOC->setGeometry(a, top, aWidth, tocHeight);
    view->StrGr_YP2->setGeometry(a, top, aWidth, gridHeight(6));
    view->StrGr_YP3->setGeometry(a, top + gridHeight(6) + gap, aWidth, gridHeight(6));
    int y = top + tocHeight + gap;
    view->StrGr_YP1->setGeometry(a, y, aWidth, gridHeight(6));
    y += gridHeight(6) + gap;
    view->StrGr_YPK->setGeometry(a, y, aWidth, gridHeight(11));
    y += gridHeight(11) + gap;
    view->StrGr_BOD->setGeometry(a, y, aWidth, qMin(gridHeight(14), qMax(60, page.height() - y - gap)));

    // Column B: photos, note, layer summary, phenology. The photo panel's normal place is
    // beside the table of contents, whose column widths leave it no room at x = 601.
    const int b = a + aWidth + gap;
    PanelfurFoto->setNormalGeometry(QRect(b, top, PhotoPanel::NormalWidth, PhotoPanel::NormalHeight));
    if (PanelfurFoto->isEnlarged())
        PanelfurFoto->enlarge(QRect(QPoint(0, 0), page));
    y = top + PhotoPanel::NormalHeight + gap;
    view->MemoV_PRM->setGeometry(b, y, PhotoPanel::NormalWidth, 70);
    y += 70 + gap;
    view->StrGr_YRV->setGeometry(b, y, PhotoPanel::NormalWidth, gridHeight(6));
    y += gridHeight(6) + gap;
    view->StrGr_FEV->setGeometry(b, y, PhotoPanel::NormalWidth, gridHeight(5));

    // Column C: the species list with its marks and the track bar that scrolls it.
    const int c = b + PhotoPanel::NormalWidth + gap;
    view->PanelSpeciesWindow->move(c, top);
    view->TrackBar3->setGeometry(c + view->PanelSpeciesWindow->width() + 1, top, 22,
                                 DescriptionView::SpeciesWindowHeight);

    // Column D: the site data, over the rest of the width.
    const int d = view->TrackBar3->geometry().right() + gap;
    const int dWidth = qMax(200, page.width() - d - gap);
    view->StrGr_PRV->setGeometry(d, top, dWidth, qMax(100, page.height() - top - gap));
    view->StrGr_PRV->setColumnWidth(1, qMax(120, dWidth - 170 - 20));
}

} // namespace verdanta
