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

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

namespace verdanta {

DescriptionBrowser::DescriptionBrowser(BrowseHost &host, QWidget *page, QWidget *window)
    : QObject(page), m_host(host), m_page(page)
{
    StrGr_TOC = new StringGrid(TocColumns, TocRows, page);
    StrGr_TOC->setObjectName(QStringLiteral("StrGr_TOC"));
    StrGr_TOC->setFixedRows(1);
    StrGr_TOC->setColumnWidths({40, 41, 210, 160, 127});
    StrGr_TOC->gridModel()->setTextColor(Qt::red);
    // Open writes 49 rows in one handler: the contents are repainted once, when it is done.
    StrGr_TOC->gridModel()->setCoalescedUpdates(true);
    StrGr_TOC->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A whole row is selected: a click on a cell cut at the edge must not throw the view sideways.
    StrGr_TOC->setClickScrollsSideways(false);
    connect(StrGr_TOC, &StringGrid::selectCell, this, &DescriptionBrowser::StrGr_TOCSelectCell);
    StrGr_TOC->viewport()->installEventFilter(this);

    view = new DescriptionView(page);

    PanelfurFoto = new PhotoPanel(page);
    connect(PanelfurFoto->ImageFoto1, &PhotoImage::clicked, this, &DescriptionBrowser::ImageFoto1Click);
    connect(PanelfurFoto->ImageFoto1, &PhotoImage::doubleClicked, this, &DescriptionBrowser::ImageFoto1DblClick);

    buildLayout();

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
    // The numbers and the date show whole, up to a width that leaves the other columns on the
    // screen (a longer text is whole in the cell's tool tip); keywords and author are free text.
    StrGr_TOC->growColumnsToFit({0, 1, 4}, g, g, TocColumnMaximum);

    view->showRecord(t, g);
}

void DescriptionBrowser::StrGr_TOCSelectCell(int, int row)
{
    // The office number and the author as the table of contents shows them before the refresh.
    m_host.setStatusText(StrGr_TOC->cell(1, row) + u' ' + StrGr_TOC->cell(3, row));
    m_host.setCurrentDescription(row);
    SpeedButtonOSWEGITClick();
    // The keys move the selection without closing the question: it names the row it deletes.
    if (PanelUdalitOpisanie->isVisible())
        describeDeletion();
}

void DescriptionBrowser::describeDeletion()
{
    const int g = m_host.currentDescription();
    const DescriptionTable &t = m_host.descriptionTable();
    PanelUdalitOpisanie->setDescription(g, t.isDescription(g), t.cell(record::OfficeNumberColumn, g));
    PanelUdalitOpisanie->resize(PanelUdalitOpisanie->sizeHint());
}

void DescriptionBrowser::SpeedButtonUdalitOpisanieClick()
{
    m_host.dialogs().beep();
    describeDeletion();
    PanelUdalitOpisanie->move(m_confirmationPlace);
    PanelUdalitOpisanie->show();
    PanelUdalitOpisanie->raise();
    // Enter, like Esc, keeps the description: deleting takes its own button.
    PanelUdalitOpisanie->ButtonNeUdaliat->setFocus();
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
    StrGr_TOC->growColumnsToFit({0, 1, 2, 3, 4}, 0, 0, TocColumnMaximum);
}

void DescriptionBrowser::clearPhotos()
{
    PanelfurFoto->clearPhotos();
}

void DescriptionBrowser::buildLayout()
{
    const auto rows = [](int n) { return n * 18 + 2; };
    const auto fixHeight = [](QWidget *w, int height) {
        w->setMinimumHeight(height);
        w->setMaximumHeight(height);
    };

    // Column A: the table of contents (the second and third tree layers show below it, or in
    // its place, when the panel switch asks for them), the first tree layer, the shrubs, the
    // soil profile. Every grid keeps a few rows; the rest of the height goes to the contents.
    SplitterContents = new QSplitter(Qt::Vertical);
    SplitterContents->setObjectName(QStringLiteral("SplitterContents"));
    SplitterContents->setChildrenCollapsible(false);
    for (StringGrid *g : {StrGr_TOC, view->StrGr_YP2, view->StrGr_YP3, view->StrGr_YP1, view->StrGr_YPK,
                          view->StrGr_BOD}) {
        g->setMinimumHeight(rows(3));
        g->setMinimumWidth(160);
        SplitterContents->addWidget(g);
    }
    SplitterContents->setStretchFactor(0, 1);
    for (int i = 1; i < SplitterContents->count(); ++i)
        SplitterContents->setStretchFactor(i, 0);
    // The first tree layer shows all its rows, the shrubs and the soil most of theirs; the
    // contents take the rest of the height.
    SplitterContents->setSizes({rows(12), rows(6), rows(6), rows(6), rows(6), rows(8)});

    // Column B: the photos, the note, the layer summary and the phenology.
    PanelViewMiddle = new QWidget;
    PanelViewMiddle->setObjectName(QStringLiteral("PanelViewMiddle"));
    auto *middle = new QVBoxLayout(PanelViewMiddle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(4);
    PanelPhotoPlace = new QWidget;
    PanelPhotoPlace->setObjectName(QStringLiteral("PanelPhotoPlace"));
    PanelPhotoPlace->setFixedSize(PhotoPanel::NormalWidth, PhotoPanel::NormalHeight);
    middle->addWidget(PanelPhotoPlace);
    view->MemoV_PRM->setMinimumHeight(40);
    middle->addWidget(view->MemoV_PRM, 1);
    fixHeight(view->StrGr_YRV, rows(6));
    middle->addWidget(view->StrGr_YRV);
    fixHeight(view->StrGr_FEV, rows(5));
    middle->addWidget(view->StrGr_FEV);
    PanelViewMiddle->setMinimumWidth(PhotoPanel::NormalWidth);

    // Column C: the species list with its marks, and the track bar that scrolls it.
    PanelSpecies = new QWidget;
    PanelSpecies->setObjectName(QStringLiteral("PanelSpecies"));
    auto *species = new QHBoxLayout(PanelSpecies);
    species->setContentsMargins(0, 0, 0, 0);
    species->setSpacing(1);
    species->addWidget(view->PanelSpeciesWindow);
    view->TrackBar3->setFixedWidth(22);
    species->addWidget(view->TrackBar3);
    PanelSpecies->setFixedWidth(view->PanelSpeciesWindow->width() + 1 + 22);

    // Column D: the site data.
    view->StrGr_PRV->setMinimumWidth(160);

    SplitterData = new QSplitter(Qt::Horizontal, m_page);
    SplitterData->setObjectName(QStringLiteral("SplitterData"));
    SplitterData->setChildrenCollapsible(false);
    SplitterData->addWidget(SplitterContents);
    SplitterData->addWidget(PanelViewMiddle);
    SplitterData->addWidget(PanelSpecies);
    SplitterData->addWidget(view->StrGr_PRV);
    const int stretch[] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        SplitterData->setStretchFactor(i, stretch[i]);
    SplitterData->setSizes({600, PhotoPanel::NormalWidth, PanelSpecies->width(), SiteWidth});

    // The photo panel follows its place, wherever the splitters move it.
    for (QWidget *w : {PanelPhotoPlace, PanelViewMiddle, static_cast<QWidget *>(SplitterData)})
        w->installEventFilter(this);
    PanelfurFoto->raise();
}

void DescriptionBrowser::fitCaptions()
{
    view->fitCaptions();
    // The column of the photos widens to show the layer summary and the phenology whole.
    int width = PhotoPanel::NormalWidth;
    for (StringGrid *g : {view->StrGr_YRV, view->StrGr_FEV}) {
        int columns = 2 * g->frameWidth();
        for (int c = 0; c < g->model()->columnCount(); ++c)
            columns += g->columnWidth(c);
        width = qMax(width, columns);
    }
    // It may still be narrowed down to the photos' width, in a small window. The contents
    // start as wide as their columns.
    int contents = 2 * StrGr_TOC->frameWidth() + StrGr_TOC->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < TocColumns; ++c)
        contents += StrGr_TOC->columnWidth(c);
    SplitterData->setSizes({contents, width, PanelSpecies->width(), SiteWidth});
}

void DescriptionBrowser::placePhotoPanel()
{
    PanelfurFoto->setNormalGeometry(
        QRect(PanelPhotoPlace->mapTo(m_page, QPoint(0, 0)), QSize(PhotoPanel::NormalWidth, PhotoPanel::NormalHeight)));
    if (PanelfurFoto->isEnlarged())
        PanelfurFoto->enlarge(m_page->rect());
}

void DescriptionBrowser::highlightContentsRow(int row)
{
    const QModelIndex current = StrGr_TOC->currentIndex();
    if (row < 1 || row >= StrGr_TOC->model()->rowCount() || (current.isValid() && current.row() == row))
        return;
    const QSignalBlocker quiet(StrGr_TOC);
    StrGr_TOC->selectionModel()->setCurrentIndex(StrGr_TOC->model()->index(row, qMax(0, current.column())),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DescriptionBrowser::StrGr_TOCMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    PanelUdalitOpisanie->hide();
    // The table of contents is not dragged out into a floating window: Qt has no docking for
    // plain widgets, and the drag is optional.
}

bool DescriptionBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StrGr_TOC->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            StrGr_TOCMouseDown(static_cast<QMouseEvent *>(event)->button());
        return false;
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placePhotoPanel();
    return QObject::eventFilter(watched, event);
}

} // namespace verdanta
