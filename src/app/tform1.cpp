#include "app/tform1.h"

#include "app/aboutpage.h"
#include "app/artwork.h"
#include "app/exchangecommands.h"
#include "app/datatoolbars.h"
#include "app/filecommands.h"
#include "app/maintenancetabs.h"
#include "app/moneygreen.h"
#include "app/panelswitch.h"
#include "app/progressgauge.h"
#include "app/windowlayout.h"
#include "app/speciesvalidation.h"
#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "browse/photoimage.h"
#include "browse/photopanel.h"
#include "entry/entrypanel.h"
#include "scales/scalespage.h"
#include "store/datafiles.h"
#include "ui/dialogs.h"
#include "ui/stringgrid.h"
#include "store/stringtable.h"
#include "store/version.h"
#include "ui/filefolders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace verdanta {
namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");

} // namespace

QString TForm1::greetingText()
{
    return QStringLiteral("Здравствуйте :-) !!! Программа для обработки геоботанических данных \"%1\""
                          "  //  Мирвела: лаборатория геоботаники, 2025")
        .arg(programVersion());
}

TForm1::TForm1(Dialogs *dialogs, const QString &workingDirectory, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_workDir(workingDirectory), m_reference(workingDirectory)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(programVersion() + QStringLiteral("  //  Мирвела"));
    paintMoneyGreen(this);
    m_files = new FileCommands(*this, this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheetTables = new QWidget;
    TabSheetTables->setObjectName(QStringLiteral("TabSheetTables"));
    for (QWidget *tab : {TabSheet1, TabSheet2, TabSheet3, TabSheetTables})
        paintMoneyGreen(tab);
    // The data tab packs many grids with fixed column widths: a compact font keeps their
    // captions readable.
    QFont compact = TabSheet1->font();
    compact.setPointSizeF(qMin(compact.pointSizeF(), 8.0));
    TabSheet1->setFont(compact);
    PageControl1->addTab(TabSheet1, QStringLiteral("Данные"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Шкалы"));
    PageControl1->addTab(TabSheetTables, QStringLiteral("Таблицы"));
    PageControl1->addTab(TabSheet3, QStringLiteral("О программе"));
    PageControl1->hide();

    m_history = new StringTable(historyfile::ColumnCount, 100, this);
    buildDataTab();
    // While the splash or the entry panel covers the window, the buttons can't be reached, and
    // neither can their keys.
    m_bars->addKeys(this, [this](bool dataTabOnly) {
        return m_started && !entryShown() && PageControl1->isVisible()
               && (!dataTabOnly || PageControl1->currentWidget() == TabSheet1);
    });

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // The question is about the tab "Данные": it does not follow the person elsewhere.
        if (PageControl1->currentWidget() != TabSheet1)
            m_browser->ButtonNeUdaliatClick();
        if (PageControl1->currentWidget() == TabSheet2)
            m_scales.get();
        else if (PageControl1->currentWidget() == TabSheet3)
            m_about.get();
        else if (PageControl1->currentWidget() == TabSheetTables)
            m_tables.get();
    });
    // Pointer movement over the page control redraws the separator lines of the analysis table.
    for (QWidget *w : {static_cast<QWidget *>(PageControl1), static_cast<QWidget *>(PageControl1->tabBar())}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    m_layout = std::make_unique<WindowLayout>(this);
    m_layout->addSplitter(QStringLiteral("data/splitter"), m_browser->SplitterData);
    m_layout->addSplitter(QStringLiteral("data/contents"), m_browser->SplitterContents);

    m_gauge = new ProgressGauge(this);
    PanelStatus = m_gauge;
    CGaugeStatus = m_gauge->CGaugeStatus;

    // The splash panel, in front of everything until the start-up step has run.
    Panel4 = new QLabel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Image2 = new QLabel(Panel4);
    Image2->setObjectName(QStringLiteral("Image2"));
    // The picture is drawn the first time the splash is painted: a window that starts without
    // its splash (tests, benchmarks) never draws it.
    Image2->installEventFilter(this);

    Timer1Zastavka = new QTimer(this);
    Timer1Zastavka->setObjectName(QStringLiteral("Timer1Zastavka"));
    Timer1Zastavka->setInterval(SplashInterval);
    connect(Timer1Zastavka, &QTimer::timeout, this, &TForm1::Timer1ZastavkaTimer);

    resize(SplashWidth, SplashHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(SplashWidth / 2, SplashHeight / 2));
    Panel4->raise();
}

TForm1::~TForm1()
{
    // The views go before the tables they show; their last events find no handlers.
    m_destroying = true;
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

AboutPage *TForm1::buildAboutPage()
{
    auto *about = new AboutPage(TabSheet3);
    connect(about->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    return about;
}

void TForm1::buildDataTab()
{
    DataToolBars *bars = m_bars = new DataToolBars(TabSheet1, greetingText(), PanelSwitch::SwitchWidth);
    Panel1 = bars->Panel1;
    EditProsmotr = bars->EditProsmotr;
    SpeedButtonRederirod = bars->SpeedButtonRederirod;
    SpeedButtonRedTaxon = bars->SpeedButtonRedTaxon;
    SpeedButtonAmbitor = bars->SpeedButtonAmbitor;
    Panel5 = bars->Panel5;
    SpeedButton1 = bars->SpeedButton1;
    SpeedButton2 = bars->SpeedButton2;
    SpeedButton3 = bars->SpeedButton3;
    SpeedButtonSave = bars->SpeedButtonSave;
    InSav = bars->InSav;
    SpeedButtonRedaktir = bars->SpeedButtonRedaktir;
    SpeedButtonUdalitOpisanie = bars->SpeedButtonUdalitOpisanie;
    SpeedButtonOSWEGIT = bars->SpeedButtonOSWEGIT;
    connect(SpeedButtonRederirod, &QToolButton::clicked, this, &TForm1::SpeedButtonRederirodClick);
    connect(SpeedButtonRedTaxon, &QToolButton::clicked, this, &TForm1::SpeedButtonRedTaxonClick);
    connect(SpeedButtonAmbitor, &QToolButton::clicked, this, &TForm1::SpeedButtonAmbitorClick);
    SpeedButtonCollection = bars->SpeedButtonCollection;
    connect(SpeedButtonCollection, &QToolButton::clicked, this, &TForm1::SpeedButtonCollectionClick);
    m_exchange = new ExchangeCommands({this, m_dialogs, m_workDir, [this]() -> const DescriptionTable & { return m_gbo; },
                                       [this] { return m_files->currentFile(); },
                                       [this] { return m_files->confirmDiscard(); },
                                       [this](const QString &path) { m_files->open(path); },
                                       [this](const QString &text) { setStatusText(text); },
                                       [this] { return m_layout->settings(); }},
                                      this);
    bars->addTools(m_exchange->createButtons(Panel5));
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButtonSave, &QToolButton::clicked, this, &TForm1::SpeedButtonSaveClick);
    // The entry panel covers the buttons while shown; only their keys could reach them then.
    connect(InSav, &QToolButton::clicked, this, [this] {
        if (!entryShown())
            InSavClick();
    });
    connect(SpeedButtonRedaktir, &QToolButton::clicked, this, [this] {
        if (!entryShown())
            SpeedButtonRedaktirClick();
    });
    connect(SpeedButtonUdalitOpisanie, &QToolButton::clicked, this, &TForm1::SpeedButtonUdalitOpisanieClick);
    connect(SpeedButtonOSWEGIT, &QToolButton::clicked, this, &TForm1::SpeedButtonOSWEGITClick);

    m_browser = new DescriptionBrowser(*this, TabSheet1, this);

    auto *page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Panel1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 2, 2);
    body->setSpacing(0);
    body->addWidget(Panel5);
    body->addWidget(m_browser->SplitterData, 1);
    page->addLayout(body, 1);

    CheckListBoxDannue = m_switch = new PanelSwitch(m_browser->StrGr_TOC, m_browser->view->StrGr_YP2,
                                                    m_browser->view->StrGr_YP3, TabSheet1);

    PhotoPanel *photos = m_browser->PanelfurFoto;
    m_switch->followPointer(m_browser->StrGr_TOC->viewport(),
                            {Panel1, EditProsmotr, TabSheet1, photos, photos->ImageFoto1, photos->ImageFoto2,
                             photos->ImageFoto3, photos->ImageFoto4});
    // The data tab lays out the switch and the maintenance tab set; a click in the status line
    // runs its code.
    for (QWidget *w : {TabSheet1, static_cast<QWidget *>(EditProsmotr)})
        w->installEventFilter(this);
    // Tab reaches the switch after the top bar's buttons.
    QWidget::setTabOrder(SpeedButtonAmbitor, CheckListBoxDannue);
    QWidget::setTabOrder(CheckListBoxDannue, m_browser->StrGr_TOC);
}

MaintenanceTabs *TForm1::buildMaintenanceTabs()
{
    auto *pageControl2 = new QTabWidget(TabSheet1);
    pageControl2->setObjectName(QStringLiteral("PageControl2"));
    // Opaque, also beside its tabs: it lies over the data tab.
    paintMoneyGreen(pageControl2);
    pageControl2->hide();
    auto *tabs = new MaintenanceTabs(pageControl2, DataToolBars::TopBarHeight, this, m_gbo, *m_history, m_workDir,
                                     [this](const QString &text) { showError(text); });
    connect(tabs->ButtonZastavka, &QPushButton::clicked, this, [this] { ButtonZastavkaClick(); });
    // What the start-up step and the reloads read so far.
    tabs->RchEd_IFS->setPlainText(m_reference.interfaceText);
    tabs->RchEd_SpV->setPlainText(m_reference.speciesValidText);
    // Stacked as when built with the data tab: over the tab, under the panel switch.
    tabs->arrange();
    CheckListBoxDannue->raise();
    return tabs;
}

ReferenceData::Stores TForm1::referenceStores()
{
    MaintenanceTabs *tabs = m_maintenance.ifBuilt();
    return {tabs ? tabs->RchEd_IFS : nullptr, tabs ? tabs->RchEd_SpV : nullptr, m_history};
}

EntryPanel *TForm1::buildEntryPanel()
{
    auto *panel = new EntryPanel(*this, this);
    m_reference.fillEntryPanel(*panel);
    if (m_started)
        panel->setGeometry(rect());
    // Below the progress gauge and the splash, as when it was built with the window.
    panel->stackUnder(m_gauge);
    return panel;
}

bool TForm1::entryShown() const
{
    return Panel_Vv1.ifBuilt() && Panel_Vv1.ifBuilt()->isVisible();
}

ScalesPage *TForm1::buildScalesPage()
{
    auto *page = new ScalesPage(*this);
    // Narrower or lower than its tool strip and graph, the page scrolls; otherwise it fills the
    // tab.
    auto *scalesArea = new QScrollArea(TabSheet2);
    scalesArea->setObjectName(QStringLiteral("ScrollScales"));
    scalesArea->setFrameShape(QFrame::NoFrame);
    scalesArea->setWidgetResizable(true);
    scalesArea->setWidget(page);
    auto *scalesLayout = new QVBoxLayout(TabSheet2);
    scalesLayout->setContentsMargins(0, 0, 0, 0);
    scalesLayout->addWidget(scalesArea);
    scalesArea->show();
    m_layout->addSplitter(QStringLiteral("scales/splitter"), page->splitter());
    return page;
}

void TForm1::prepareScalesPage(ScalesPage &page)
{
    // What the start-up step does on the page: its headers, then the empty ordination graph.
    if (m_started) {
        page.applyInterfaceTexts();
        page.SpeedButtonORDINAZIAClick();
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TForm1::startSplashTimer()
{
    Timer1Zastavka->start();
}

void TForm1::Timer1ZastavkaTimer()
{
    const bool done = ButtonZastavkaClick();
    // Once only, even when the step stopped on a missing file: its message is not repeated
    // every 800 ms. The window then stays in its splash state.
    Timer1Zastavka->stop();
    if (!done)
        return;
    Panel4->hide();
    if (EntryPanel *panel = Panel_Vv1.ifBuilt())
        panel->setGeometry(rect());
    // A file given on the command line (a double click in a file manager) opens as Open would,
    // once the window is there.
    if (!m_startupFile.isEmpty())
        openFile(std::exchange(m_startupFile, QString()));
}

void TForm1::showError(const QString &text)
{
    m_dialogs->beep();
    m_dialogs->message(this, ErrorTitle, text, Dialogs::Icon::Critical);
}

bool TForm1::ButtonZastavkaClick()
{
    QString error;
    const bool loaded = m_reference.load(referenceStores(), &error);
    if (EntryPanel *panel = Panel_Vv1.ifBuilt())
        m_reference.fillEntryPanel(*panel);
    if (!loaded) {
        showError(error);
        return false;
    }
    setWindowTitle(m_reference.interfaceLines.value(0));
    m_reference.writeInterfaceTexts(Panel_Vv1.ifBuilt(), *m_browser);

    // The headers of the tab "Шкалы" go in before the window is laid out, so that the tables'
    // first widths are those of their captions.
    if (ScalesPage *scales = m_scales.ifBuilt())
        scales->applyInterfaceTexts();

    PageControl1->show();
    // The window as the person left it last time; the first time, the screen less the task bar,
    // so that no part of the window hides behind it.
    if (!m_layout->restore()) {
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            setGeometry(screen->availableGeometry());
            // The geometry is the inside of the window: its frame, title bar included, must fit
            // on the screen too.
            WindowLayout::fitIntoScreen(this);
        }
    }
    PageControl1->setGeometry(rect());
    // Smaller than its tabs need, the parts of the tab "Данные" would lie over each other. A
    // screen smaller still keeps the window within it.
    QSize least = PageControl1->minimumSizeHint();
    if (QScreen *screen = this->screen())
        least = least.boundedTo(screen->availableGeometry().size() - (frameGeometry().size() - size()));
    setMinimumSize(least);

    if (ScalesPage *scales = m_scales.ifBuilt())
        scales->SpeedButtonORDINAZIAClick();
    settleLayouts();
    m_started = true;
    return true;
}

void TForm1::settleLayouts()
{
    // A new size travels up the widget tree one pass of the event loop per level (a grid, its
    // splitter, the tab, the tab widget, the window), so that the window would paint once
    // before its tab widget has its final place and once more after. Settled here, the first
    // frame is the one that stays.
    for (int level = 0; level < MaxLayoutDepth; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// ---------------------------------------------------------------------------------------------
// Seams for the scales page

void TForm1::clearScoreStore(int lastRow)
{
    // The score store has a place for every description row, so the whole range is cleared, and
    // the next "Рассчитать!" refreshes the scores. A page not built yet holds none.
    if (ScalesPage *scales = m_scales.ifBuilt())
        scales->clearScores(lastRow);
}

// ---------------------------------------------------------------------------------------------
// Description file commands

void TForm1::setCurrentDescription(int row)
{
    m_current = row;
    // The highlighted row of the table of contents is always the current description, so that
    // Edit, Delete and "Валидизация" act on the row the person sees selected; the view is
    // refreshed by whoever moved the row.
    m_browser->highlightContentsRow(row);
}

void TForm1::resetTableOfContents(bool photos)
{
    m_browser->clearTableOfContents();
    m_browser->writeTableOfContentsHeader(m_reference.interfaceLines);
    if (photos)
        m_browser->clearPhotos();
}

FileCommandsHost::EntryOutcome TForm1::settleEntry()
{
    if (!entryShown())
        return EntryOutcome::Settled;
    switch (Panel_Vv1->askBeforeLeaving()) {
    case EntryPanel::Leaving::Committed: return EntryOutcome::Settled;
    case EntryPanel::Leaving::Dropped: return EntryOutcome::Drop;
    case EntryPanel::Leaving::Stays: break;
    }
    return EntryOutcome::Stop;
}

void TForm1::dropEntry()
{
    if (entryShown())
        Panel_Vv1->Button3Click();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_started)
        m_layout->save();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Browsing

void TForm1::SpeedButtonUdalitOpisanieClick()
{
    m_browser->setConfirmationPlace(Panel5->mapTo(this, QPoint(0, 24)));
    m_browser->SpeedButtonUdalitOpisanieClick();
}

void TForm1::SpeedButtonRederirodClick()
{
    reloadReference();
    validateCurrentDescription(*this, m_reference.speciesValid, entryShown());
}

// ---------------------------------------------------------------------------------------------
// Entry

QString TForm1::historyFilePath() const
{
    return m_reference.filePath(QStringLiteral("YGREKA.Vrd"));
}

// ---------------------------------------------------------------------------------------------
// Status line, panel switch, maintenance, companion programs

void TForm1::setStatusText(const QString &text)
{
    EditProsmotr->setText(text);
    EditProsmotr->setCursorPosition(0);
}

void TForm1::EditProsmotrClick()
{
    // Only a code reaches for the maintenance mode; any other text does nothing.
    const QString text = EditProsmotr->text();
    if (MaintenanceTabs *tabs = MaintenanceTabs::isCode(text) ? m_maintenance.get() : m_maintenance.ifBuilt())
        tabs->runCode(text);
    CheckListBoxDannue->raise();
}

void TForm1::setSettingsFile(const QString &path)
{
    m_layout->setSettingsFile(path);
    // The file dialogs keep their folders beside the layout.
    filefolders::setSettingsFile(path);
}

QStringList TForm1::reloadReference()
{
    // An open entry panel keeps its lists while the person types; it takes them when shown next.
    return m_reference.reloadChanged(referenceStores(),
                                     entryShown() ? nullptr : Panel_Vv1.ifBuilt());
}

void TForm1::InSavClick()
{
    if (!entryShown())
        reloadReference();
    Panel_Vv1->InSavClick();
}

void TForm1::SpeedButtonRedaktirClick()
{
    if (!entryShown())
        reloadReference();
    Panel_Vv1->SpeedButtonRedaktirClick();
}

void TForm1::flashWindow()
{
    QApplication::alert(this);
}

void TForm1::SpeedButtonORDINAZIAClick()
{
    m_scales->SpeedButtonORDINAZIAClick();
}

QString TForm1::statusText() const
{
    return EditProsmotr->text();
}

StringTable &TForm1::entryHistory()
{
    return *m_history;
}

// ---------------------------------------------------------------------------------------------
// Events

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_destroying)
        return false;
    const QEvent::Type type = event->type();
    if (watched == Image2 && type == QEvent::Paint) {
        if (m_splashPicture.isNull())
            m_splashPicture = Artwork::splashPicture(QSize(SplashWidth, SplashHeight));
        QPainter(Image2).drawPixmap(Image2->rect(), m_splashPicture);
        return true;
    }
    if (watched == TabSheet1 && type == QEvent::Resize) {
        arrangeDataTab();
        return false;
    }
    if ((watched == PageControl1 || watched == PageControl1->tabBar()) && type == QEvent::MouseMove) {
        if (ScalesPage *scales = m_scales.ifBuilt())
            scales->PageControl1MouseMove();
        return false;
    }
    if (watched == EditProsmotr && type == QEvent::MouseButtonRelease)
        EditProsmotrClick();
    return QWidget::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PageControl1->setGeometry(rect());
    Panel4->setGeometry(rect());
    Image2->setGeometry(Panel4->rect());
    if (EntryPanel *panel = Panel_Vv1.ifBuilt(); panel && m_started)
        panel->setGeometry(rect());
}

void TForm1::arrangeDataTab()
{
    // The layouts place the bars and the browsing area; the panel switch and the maintenance
    // tab set lie over them.
    CheckListBoxDannue->move(TabSheet1->width() - PanelSwitch::SwitchWidth - 2, 2);
    CheckListBoxDannue->raise();
    if (MaintenanceTabs *tabs = m_maintenance.ifBuilt())
        tabs->arrange();
    CheckListBoxDannue->raise();
}

} // namespace verdanta
