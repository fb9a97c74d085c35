#include "app/tform1.h"

#include "app/artwork.h"
#include "app/companionprograms.h"
#include "app/speciesvalidation.h"
#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "browse/deletepanel.h"
#include "browse/photoimage.h"
#include "browse/photopanel.h"
#include "entry/entrypanel.h"
#include "scales/scalespage.h"
#include "store/datafiles.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "ui/dialogs.h"
#include "ui/imagecanvas.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace verdanta {
namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const int TopBarHeight = 26;
const int ToolBarWidth = 28;
const int SwitchWidth = 185;
const int SwitchCollapsed = 21;
const int SwitchOpen = 95;

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

QString TForm1::greetingText()
{
    return QStringLiteral("Здравствуйте :-) !!! Программа для обработки геоботанических данных \"Verdanta 1.1\""
                          "  //  Мирвела: лаборатория геоботаники, 2025");
}

TForm1::TForm1(Dialogs *dialogs, const QString &workingDirectory, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_workDir(workingDirectory)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Verdanta 1.1  //  Мирвела"));
    setBackground(this, StringTableModel::moneyGreen());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    for (QWidget *tab : {TabSheet1, TabSheet2, TabSheet3})
        setBackground(tab, StringTableModel::moneyGreen());
    // The data tab packs many grids with fixed column widths: a compact font keeps their
    // captions readable.
    QFont compact = TabSheet1->font();
    compact.setPointSizeF(qMin(compact.pointSizeF(), 8.0));
    TabSheet1->setFont(compact);
    PageControl1->addTab(TabSheet1, QStringLiteral("Данные"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Шкалы"));
    PageControl1->addTab(TabSheet3, QStringLiteral("О программе"));
    PageControl1->hide();

    buildDataTab();
    buildMaintenanceTabs();
    buildAboutTab();
    buildKeys();

    m_scales = new ScalesPage(*this);
    // Narrower or lower than its tool strip and graph, the page scrolls; otherwise it fills the
    // tab.
    auto *scalesArea = new QScrollArea(TabSheet2);
    scalesArea->setObjectName(QStringLiteral("ScrollScales"));
    scalesArea->setFrameShape(QFrame::NoFrame);
    scalesArea->setWidgetResizable(true);
    scalesArea->setWidget(m_scales);
    auto *scalesLayout = new QVBoxLayout(TabSheet2);
    scalesLayout->setContentsMargins(0, 0, 0, 0);
    scalesLayout->addWidget(scalesArea);
    // Pointer movement over the page control redraws the separator lines of the analysis table.
    for (QWidget *w : {static_cast<QWidget *>(PageControl1), static_cast<QWidget *>(PageControl1->tabBar())}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    buildEntryPanel();

    PanelStatus = new QFrame(this);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setFrameShape(QFrame::Box);
    setBackground(PanelStatus, StringTableModel::moneyGreen());
    CGaugeStatus = new QProgressBar(PanelStatus);
    CGaugeStatus->setObjectName(QStringLiteral("CGaugeStatus"));
    CGaugeStatus->setRange(0, 100);
    CGaugeStatus->setValue(0);
    PanelStatus->resize(320, 40);
    CGaugeStatus->setGeometry(10, 8, 300, 24);
    PanelStatus->hide();

    Panel78 = new QFrame(this);
    Panel78->setObjectName(QStringLiteral("Panel78"));
    Panel78->setFrameShape(QFrame::Box);
    setBackground(Panel78, StringTableModel::moneyGreen());
    Image3 = new ImageCanvas(QSize(40, 40), Panel78);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setImage(Artwork::rowCountPicture(QSize(40, 40)).toImage());
    Image3->setToolTip(QStringLiteral("Число строк таблицы описаний"));
    Image3->move(4, 4);
    connect(Image3, &ImageCanvas::clicked, this, &TForm1::Image3Click);
    Memo2 = new QPlainTextEdit(QStringLiteral("5"), Panel78);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(48, 4, 80, 40);
    Panel78->resize(132, 48);
    Panel78->hide();

    // The splash panel, in front of everything until the start-up step has run.
    Panel4 = new QLabel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Image2 = new QLabel(Panel4);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setPixmap(Artwork::splashPicture(QSize(SplashWidth, SplashHeight)));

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

QToolButton *TForm1::toolButton(QWidget *parent, const char *name, const QString &hint, int icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(Artwork::toolIcon(Artwork::Tool(icon)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    return button;
}

void TForm1::buildDataTab()
{
    Panel1 = new QFrame(TabSheet1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMouseTracking(true);
    EditProsmotr = new QLineEdit(greetingText(), Panel1);
    EditProsmotr->setObjectName(QStringLiteral("EditProsmotr"));
    EditProsmotr->setMouseTracking(true);
    EditProsmotr->setCursorPosition(0);

    SpeedButtonRederirod = toolButton(Panel1, "SpeedButtonRederirod", QStringLiteral("Валидизация"),
                                      int(Artwork::Tool::Validate));
    SpeedButtonRederirod->setText(QStringLiteral("Валидизация"));
    SpeedButtonRederirod->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButtonRederirod->setFixedSize(112, 26);
    SpeedButtonRedTaxon = toolButton(Panel1, "SpeedButtonRedTaxon",
                                     QStringLiteral("Запустить программу редактирования списков таксонов"),
                                     int(Artwork::Tool::TaxonEditor));
    SpeedButtonAmbitor = toolButton(Panel1, "SpeedButtonAmbitor",
                                    QStringLiteral("Запустить программу редактирования экологических шкал"),
                                    int(Artwork::Tool::ScaleEditor));
    connect(SpeedButtonRederirod, &QToolButton::clicked, this, &TForm1::SpeedButtonRederirodClick);
    connect(SpeedButtonRedTaxon, &QToolButton::clicked, this, &TForm1::SpeedButtonRedTaxonClick);
    connect(SpeedButtonAmbitor, &QToolButton::clicked, this, &TForm1::SpeedButtonAmbitorClick);

    Panel5 = new QFrame(TabSheet1);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *tools = new QVBoxLayout(Panel5);
    tools->setContentsMargins(1, 1, 1, 1);
    tools->setSpacing(0);
    SpeedButton1 = toolButton(Panel5, "SpeedButton1", QStringLiteral("Создать новый файл"), int(Artwork::Tool::NewFile));
    SpeedButton2 = toolButton(Panel5, "SpeedButton2", QStringLiteral("Открыть"), int(Artwork::Tool::Open));
    SpeedButton3 = toolButton(Panel5, "SpeedButton3", QStringLiteral("Сохранить как ..."), int(Artwork::Tool::SaveAs));
    SpeedButtonSave = toolButton(Panel5, "SpeedButtonSave", QStringLiteral("Сохранить"), int(Artwork::Tool::Save));
    InSav = toolButton(Panel5, "InSav", QStringLiteral("Новое описание (Ctrl+N)"), int(Artwork::Tool::NewDescription));
    InSav->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    SpeedButtonRedaktir = toolButton(Panel5, "SpeedButtonRedaktir", QStringLiteral("Редактировать (Ctrl+E)"),
                                     int(Artwork::Tool::Edit));
    SpeedButtonRedaktir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    SpeedButtonUdalitOpisanie = toolButton(Panel5, "SpeedButtonUdalitOpisanie", QStringLiteral("Удалить описание"),
                                           int(Artwork::Tool::Delete));
    SpeedButtonOSWEGIT = toolButton(Panel5, "SpeedButtonOSWEGIT", QStringLiteral("Обновить данные"),
                                    int(Artwork::Tool::Refresh));
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButtonSave, InSav, SpeedButtonRedaktir,
                           SpeedButtonUdalitOpisanie, SpeedButtonOSWEGIT})
        tools->addWidget(b);
    tools->addStretch();
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButtonSave, &QToolButton::clicked, this, &TForm1::SpeedButtonSaveClick);
    // The entry panel covers the buttons while shown; only their keys could reach them then.
    connect(InSav, &QToolButton::clicked, this, [this] {
        if (!Panel_Vv1->isVisible())
            InSavClick();
    });
    connect(SpeedButtonRedaktir, &QToolButton::clicked, this, [this] {
        if (!Panel_Vv1->isVisible())
            SpeedButtonRedaktirClick();
    });
    connect(SpeedButtonUdalitOpisanie, &QToolButton::clicked, this, &TForm1::SpeedButtonUdalitOpisanieClick);
    connect(SpeedButtonOSWEGIT, &QToolButton::clicked, this, &TForm1::SpeedButtonOSWEGITClick);

    m_browser = new DescriptionBrowser(*this, TabSheet1, this);

    // The top bar over the whole tab: the status line takes the width that the buttons and the
    // panel switch (which lies over the bar's right end, so that it can open downwards) leave.
    Panel1->setFixedHeight(TopBarHeight);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    bar->addWidget(EditProsmotr, 1);
    EditProsmotr->setMinimumWidth(200);
    EditProsmotr->setFixedHeight(TopBarHeight - 4);
    bar->addSpacing(4);
    bar->addWidget(SpeedButtonRederirod);
    bar->addWidget(SpeedButtonRedTaxon);
    bar->addWidget(SpeedButtonAmbitor);
    bar->addSpacing(SwitchWidth + 6);

    Panel5->setFixedWidth(ToolBarWidth);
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

    CheckListBoxDannue = new QListWidget(TabSheet1);
    CheckListBoxDannue->setObjectName(QStringLiteral("CheckListBoxDannue"));
    for (const QString &text : {QStringLiteral("Таблица содержания"), QStringLiteral("2 Ярус"), QStringLiteral("3 Ярус")}) {
        auto *item = new QListWidgetItem(text, CheckListBoxDannue);
        // The check follows the clicks through the click handler, not through Qt.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        // One item fills the collapsed switch.
        item->setSizeHint(QSize(SwitchWidth - 4, SwitchCollapsed - 3));
    }
    CheckListBoxDannue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckListBoxDannue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckListBoxDannue->setMouseTracking(true);
    CheckListBoxDannue->viewport()->setMouseTracking(true);
    CheckListBoxDannue->resize(SwitchWidth, SwitchCollapsed);

    PageControl2 = new QTabWidget(TabSheet1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // Opaque, also beside its tabs: it lies over the data tab.
    setBackground(PageControl2, StringTableModel::moneyGreen());
    PageControl2->hide();

    TabSheet1->setMouseTracking(true);
    const QList<QWidget *> collapsing = {Panel1, EditProsmotr, TabSheet1, m_browser->PanelfurFoto,
                                         m_browser->PanelfurFoto->ImageFoto1, m_browser->PanelfurFoto->ImageFoto2,
                                         m_browser->PanelfurFoto->ImageFoto3, m_browser->PanelfurFoto->ImageFoto4};
    for (QWidget *w : collapsing) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    CheckListBoxDannue->viewport()->installEventFilter(this);
    // From the keyboard: Tab reaches the switch after the top bar's buttons and opens it, the
    // arrow keys choose an item, Space or Enter checks it, leaving closes it.
    CheckListBoxDannue->setFocusPolicy(Qt::StrongFocus);
    CheckListBoxDannue->installEventFilter(this);
    QWidget::setTabOrder(SpeedButtonAmbitor, CheckListBoxDannue);
    QWidget::setTabOrder(CheckListBoxDannue, m_browser->StrGr_TOC);
    m_browser->StrGr_TOC->viewport()->setMouseTracking(true);
    m_browser->StrGr_TOC->viewport()->installEventFilter(this);
}

void TForm1::buildKeys()
{
    // The file commands work from every tab; F5 refreshes the view that the data tab shows.
    // While the splash or the entry panel covers the window, the buttons can't be reached, and
    // neither can their keys.
    const struct { QToolButton *button; QKeySequence key; bool dataTabOnly; } keys[] = {
        {SpeedButton2, QKeySequence(Qt::CTRL | Qt::Key_O), false},
        {SpeedButtonSave, QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {SpeedButton3, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false},
        {SpeedButtonOSWEGIT, QKeySequence(Qt::Key_F5), true},
    };
    for (const auto &k : keys) {
        QToolButton *button = k.button;
        const bool dataTabOnly = k.dataTabOnly;
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->toolTip(), k.key.toString(QKeySequence::NativeText)));
        auto *shortcut = new QShortcut(k.key, this);
        shortcut->setObjectName(button->objectName() + QStringLiteral("Key"));
        connect(shortcut, &QShortcut::activated, this, [this, button, dataTabOnly] {
            if (!m_started || Panel_Vv1->isVisible() || !PageControl1->isVisible())
                return;
            if (dataTabOnly && PageControl1->currentWidget() != TabSheet1)
                return;
            button->click();
        });
    }
}

void TForm1::buildMaintenanceTabs()
{
    auto *gboTab = new QWidget;
    GBO = new StringGrid(&m_gbo, gboTab);
    GBO->setObjectName(QStringLiteral("GBO"));
    auto *gboLayout = new QVBoxLayout(gboTab);
    gboLayout->setContentsMargins(0, 0, 0, 0);
    gboLayout->addWidget(GBO);
    PageControl2->addTab(gboTab, QStringLiteral("GBO"));

    auto *workTab = new QWidget;
    workTab->setObjectName(QStringLiteral("TabSheetSpravochniki"));
    new QVBoxLayout(workTab);
    PageControl2->addTab(workTab, QStringLiteral("Справочники"));

    auto *interfaceTab = new QWidget;
    RchEd_IFS = new QPlainTextEdit(interfaceTab);
    RchEd_IFS->setObjectName(QStringLiteral("RchEd_IFS"));
    RchEd_IFS->setReadOnly(true);
    RchEd_SpV = new QPlainTextEdit(interfaceTab);
    RchEd_SpV->setObjectName(QStringLiteral("RchEd_SpV"));
    RchEd_SpV->setReadOnly(true);
    EditNomerOpisania = new QLineEdit(interfaceTab);
    EditNomerOpisania->setObjectName(QStringLiteral("EditNomerOpisania"));
    ButtonZastavka = new QPushButton(QStringLiteral("Скрыть панель-заставку"), interfaceTab);
    ButtonZastavka->setObjectName(QStringLiteral("ButtonZastavka"));
    connect(ButtonZastavka, &QPushButton::clicked, this, [this] { ButtonZastavkaClick(); });
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), interfaceTab);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setToolTip(QStringLiteral("Клик: \"Interface.txt\" -> \"Interface.vlb\""));
    Memo1->viewport()->installEventFilter(this);
    Button_YGREKA = new QPushButton(QStringLiteral("Button_YGREKA"), interfaceTab);
    Button_YGREKA->setObjectName(QStringLiteral("Button_YGREKA"));
    auto *interfaceLayout = new QGridLayout(interfaceTab);
    interfaceLayout->addWidget(RchEd_IFS, 0, 0, 4, 1);
    interfaceLayout->addWidget(RchEd_SpV, 0, 1, 4, 1);
    interfaceLayout->addWidget(EditNomerOpisania, 0, 2);
    interfaceLayout->addWidget(ButtonZastavka, 1, 2);
    interfaceLayout->addWidget(Button_YGREKA, 2, 2);
    interfaceLayout->addWidget(Memo1, 3, 2);
    PageControl2->addTab(interfaceTab, QStringLiteral("Интерфейс"));

    auto *historyTab = new QWidget;
    YGREKA = new StringGrid(historyfile::ColumnCount, 100, historyTab);
    YGREKA->setObjectName(QStringLiteral("YGREKA"));
    auto *historyLayout = new QVBoxLayout(historyTab);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(YGREKA);
    PageControl2->addTab(historyTab, QStringLiteral("YGREKA"));
}

void TForm1::buildAboutTab()
{
    RichEditHELP = new QTextBrowser(TabSheet3);
    RichEditHELP->setObjectName(QStringLiteral("RichEditHELP"));
    RichEditHELP->setHtml(QStringLiteral(
        "<h2>Verdanta 1.1 // Мирвела</h2>"
        "<p>Программа для обработки геоботанических данных: ввода, хранения и просмотра геоботанических "
        "описаний растительности и оценки экологических условий местообитаний по экологическим шкалам "
        "Л. Г. Раменского.</p>"
        "<h3>Описания</h3>"
        "<p>Каждое описание содержит данные о местоположении и площадке, ярусы растительности и "
        "фенологические фазы, список до 150 видов с проективным покрытием, высотой, ярусом и фазой, "
        "почвенный профиль и до четырёх фотографий. Описания хранятся в файлах «.gbo».</p>"
        "<h3>Метод экологических шкал</h3>"
        "<p>Для каждого вида библиотека шкал задаёт интервал ступеней, в котором вид встречается при "
        "данном обилии. По видам описания программа оценивает положение местообитания на пяти шкалах: "
        "увлажнения (УВ), богатства и засоления почв (БЗ), переменности увлажнения (ПЕР), пастбищной "
        "дигрессии (ДИГ) и аллювиальности (АЛЛ). Оценки (среднее, стандартное отклонение или медиана) "
        "собираются в таблицу анализа; ординационный график располагает описания на двух выбранных "
        "шкалах.</p>"
        "<h3>Советы</h3>"
        "<ul>"
        "<li>Откройте файл кнопкой «Открыть»; выберите описание в таблице содержания, чтобы увидеть его "
        "целиком.</li>"
        "<li>Новое описание записывается в строку, выбранную в таблице содержания: выберите пустую "
        "строку.</li>"
        "<li>Переключатель в правом верхнем углу показывает и скрывает таблицу содержания и ярусы "
        "древостоя.</li>"
        "<li>Двойной клик по первой фотографии увеличивает её, одиночный возвращает.</li>"
        "<li>Не забывайте сохранять файл: при закрытии программа напомнит о несохранённых "
        "изменениях.</li>"
        "</ul>"));
    ImageKOPIA = new QLabel(TabSheet3);
    ImageKOPIA->setObjectName(QStringLiteral("ImageKOPIA"));
    ImageKOPIA->setPixmap(Artwork::aboutPicture(QSize(450, 240)));
    Button1 = new QPushButton(QStringLiteral("Подсчет количества описаний"), TabSheet3);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    auto *layout = new QHBoxLayout(TabSheet3);
    layout->addWidget(RichEditHELP, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(ImageKOPIA);
    side->addWidget(Button1);
    side->addStretch();
    layout->addLayout(side);
}

void TForm1::buildEntryPanel()
{
    Panel_Vv1 = new EntryPanel(*this, this);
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
    Panel_Vv1->setGeometry(rect());
    // A file given on the command line (a double click in a file manager) opens as Open would,
    // once the window is there.
    if (!m_startupFile.isEmpty())
        openFile(std::exchange(m_startupFile, QString()));
}

QString TForm1::filePath(const QString &name) const
{
    return QDir(m_workDir).filePath(name);
}

void TForm1::showError(const QString &text)
{
    m_dialogs->beep();
    m_dialogs->message(this, ErrorTitle, text, Dialogs::Icon::Critical);
}

bool TForm1::loadReferenceLists()
{
    // One guarded block: the first list that can't be read ends it without a message, and the
    // stores after it keep what they held.
    QStringList lines;
    QString error;
    const auto read = [&](const char *name) { return readTextLines(filePath(QLatin1String(name)), &lines, &error); };

    if (!read("SpeciesValid.vlb"))
        return false;
    RchEd_SpV->setPlainText(lines.join(u'\n'));
    m_speciesValid = SpeciesValidator(lines);
    if (!read("SpeciesValidDendro.vlb"))
        return false;
    Panel_Vv1->setTreeSpeciesList(lines);
    if (!read("SpeciesValidKust.vlb"))
        return false;
    Panel_Vv1->setShrubSpeciesList(lines);
    if (!read("SpeciesValidTKA.vlb"))
        return false;
    Panel_Vv1->setTaxonBoxList(lines);
    if (!read("ScaleRAM.vlb"))
        return false;
    m_scaleLibrary = lines;
    if (!read("Taxon.vlb"))
        return false;
    Panel_Vv1->setTaxonReferenceList(lines);
    return true;
}

bool TForm1::ButtonZastavkaClick()
{
    QStringList lines;
    QString error;
    if (!readTextLines(filePath(QStringLiteral("Interface.vlb")), &lines, &error)) {
        showError(error);
        return false;
    }
    m_interfaceLines = lines;
    RchEd_IFS->setPlainText(lines.join(u'\n'));

    loadReferenceLists();

    const QString historyPath = filePath(QStringLiteral("YGREKA.Vrd"));
    QStringList history;
    if (!readTextLines(historyPath, &history, &error)
        || !historyfile::fillFromLines(*YGREKA->table(), history, historyPath, &error)) {
        showError(error);
        return false;
    }

    setWindowTitle(m_interfaceLines.value(0));
    writeInterfaceTexts();

    // Rows 2, 3, 4 (record columns 3 to 5, shown by the table of contents) and 5, 6, 16
    // (author, date, plot area) of the site view are hidden.
    for (int r : {2, 3, 4, 5, 6, 16})
        m_browser->view->StrGr_PRV->setRowHidden(r, true);

    // The entry panel's species grid numbers its rows itself.
    for (int k = 1; k <= 150; ++k)
        m_browser->view->StrGr_TKA->setCell(0, k - 1, QString::number(k));

    // The headers of the tab "Шкалы" go in before the window is laid out, so that the tables'
    // first widths are those of their captions.
    m_scales->applyInterfaceTexts();

    PageControl1->show();
    // The window as the person left it last time; the first time, the screen less the task bar,
    // so that no part of the window hides behind it.
    if (!restoreLayoutSettings()) {
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    }
    PageControl1->setGeometry(rect());

    SpeedButtonORDINAZIAClick();
    m_started = true;
    return true;
}

void TForm1::writeInterfaceTexts()
{
    const auto line = [this](int n) { return m_interfaceLines.value(n); };
    DescriptionView *v = m_browser->view;

    Panel_Vv1->applyInterfaceTexts(m_interfaceLines);
    for (int n = 1; n <= 26; ++n)
        v->StrGr_PRV->setCell(0, n - 1, line(n));
    m_browser->writeTableOfContentsHeader(m_interfaceLines);
    for (int n = 41; n <= 44; ++n)
        v->StrGr_BOD->setCell(n - 40, 1, line(n));
    for (int n = 45; n <= 54; ++n)
        v->StrGr_BOD->setCell(n - 44, 3, line(n));
    // The four layer views take windows of one run of lines, shifted by 8, 1 and 1.
    const struct { StringGrid *view; int first; } layers[] = {
        {v->StrGr_YP1, 55}, {v->StrGr_YP2, 63}, {v->StrGr_YP3, 64}, {v->StrGr_YPK, 65}};
    for (const auto &l : layers)
        for (int c = 0; c <= 7; ++c)
            l.view->setCell(c, 0, line(l.first + c));
    for (int n = 96; n <= 99; ++n)
        v->StrGr_YRV->setCell(n - 96, 0, line(n));
    for (int n = 100; n <= 101; ++n)
        v->StrGr_FEV->setCell(n - 100, 0, line(n));
    m_browser->fitCaptions();
}

// ---------------------------------------------------------------------------------------------
// Seams for the scales page

void TForm1::clearScoreStore(int lastRow)
{
    // The score store has a place for every description row, so the whole range is cleared, and
    // the next "Рассчитать!" refreshes the scores.
    m_scales->clearScores(lastRow);
}

void TForm1::SpeedButtonORDINAZIAClick()
{
    m_scales->SpeedButtonORDINAZIAClick();
}

int TForm1::countDescriptions()
{
    Button1Click();
    return m_descriptionCount;
}

int TForm1::progress() const
{
    return m_gaugeValue;
}

QWidget *TForm1::workTablesPage() const
{
    return PageControl2->widget(1);
}

void TForm1::showProgress()
{
    m_gaugeValue = 0;
    CGaugeStatus->setValue(0);
    m_gaugePainted.invalidate();
    PanelStatus->move((width() - PanelStatus->width()) / 2, (height() - PanelStatus->height()) / 2);
    PanelStatus->show();
    PanelStatus->raise();
}

void TForm1::setProgress(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_gaugeValue)
        return;
    m_gaugeValue = percent;
    if (!PanelStatus->isVisible()) {
        CGaugeStatus->setValue(percent);
        return;
    }
    // The handler runs to its end without returning to the event loop, so the gauge paints
    // itself as its value is set; a refresh changes it about a hundred times per description,
    // and painting each time cost far more than the work it shows: a few times a second is
    // what the eye needs.
    constexpr qint64 GaugePaintInterval = 40;
    if (m_gaugePainted.isValid() && m_gaugePainted.elapsed() < GaugePaintInterval)
        return;
    CGaugeStatus->setValue(percent);
    CGaugeStatus->repaint();
    m_gaugePainted.start();
}

void TForm1::hideProgress()
{
    PanelStatus->hide();
    // The gauge keeps the last value it was given, painted or not.
    CGaugeStatus->setValue(m_gaugeValue);
}

void TForm1::flashWindow()
{
    QApplication::alert(this);
}

// ---------------------------------------------------------------------------------------------
// Description file commands

void TForm1::Button1Click()
{
    m_descriptionCount = m_gbo.countDescriptions();
}

void TForm1::SpeedButton1Click()
{
    const int n = m_gbo.countNonEmptyRows();
    clearScoreStore(n);
    m_gbo.clearAll();
    m_browser->clearTableOfContents();
    m_browser->clearPhotos();
    setStatusText(QStringLiteral("Удалено %1 описаний растительности").arg(n));
    m_browser->writeTableOfContentsHeader(m_interfaceLines);
    m_unsaved = true;
    // The new table belongs to no file yet: a later Save asks for a name instead of overwriting
    // the file that was open before.
    m_fileName.clear();
    setWindowTitle(m_interfaceLines.value(0));
}

void TForm1::SpeedButton2Click()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Открыть");
    // "*" rather than "*.*": on Linux "*.*" would hide files without an extension.
    options.filters = {QStringLiteral("Геоботаническое описание (*.gbo)"), QStringLiteral("Текстовый файл (*.txt)"),
                       QStringLiteral("Все файлы (*)"), QStringLiteral("Библиотеки Verdanta (*.vlb)")};
    options.confirmOverwrite = false;
    const QString name = m_dialogs->openFileName(this, options);
    if (!name.isEmpty())
        openFile(name);
}

void TForm1::openFile(const QString &name)
{
    // The table becomes the file as a whole, so that nothing of the previous file is listed or
    // saved with this one; a file that can't be read leaves it as it was.
    DescriptionTable::FileSummary file;
    QString error;
    if (!m_gbo.readFile(name, &file, &error)) {
        // The file was not loaded, so it doesn't become the current file: a later Save must not
        // overwrite a file the user never saw.
        showError(error);
        return;
    }

    m_browser->clearTableOfContents();
    m_browser->writeTableOfContentsHeader(m_interfaceLines);

    // A file without a single description (a scale library, a text file picked through the
    // other filters) is shown as read, but Save must not replace it with a description file:
    // it does not become the current file, and Save asks for a name.
    const bool holdsDescriptions = m_gbo.countDescriptions() > 0;
    if (holdsDescriptions) {
        m_fileName = name;
        setWindowTitle(QStringLiteral("Verdanta // Мирвела          ") + name);
        setStatusText(QStringLiteral("Файл ") + name + QStringLiteral(" (содержит ") + QString::number(file.lineCount - 1)
                      + QStringLiteral(" записи (записей)) загружен !"));
    } else {
        m_fileName.clear();
        setWindowTitle(m_interfaceLines.value(0));
        setStatusText(QStringLiteral("Файл ") + name
                      + QStringLiteral(" не содержит описаний растительности: он не стал текущим файлом, "
                                       "\"Сохранить\" спросит имя нового файла"));
    }
    clearScoreStore(m_gbo.countNonEmptyRows());
    m_unsaved = false;

    const qint64 beyond = file.descriptionsBeyondLastRow;
    if (beyond > 0) {
        m_dialogs->beep();
        m_dialogs->message(this, QStringLiteral("Мирвела // Внимание"),
                           QStringLiteral("Файл \"%1\" содержит %2 описаний после строки %3. Программа хранит "
                                          "описания только в строках 1–%3: эти описания не показываются и не будут "
                                          "сохранены.")
                               .arg(name)
                               .arg(beyond)
                               .arg(DescriptionTable::LastDescriptionRow),
                           Dialogs::Icon::Warning);
    }

    showProgress();
    for (int i = 1; i <= 49; ++i) {
        setProgress(2 * i);
        m_current = i;
        SpeedButtonOSWEGITClick();
    }
    hideProgress();
    m_current = 1;
    SpeedButtonOSWEGITClick();
}

bool TForm1::SpeedButton3Click()
{
    const int n = m_gbo.countDescriptions();

    FileDialogOptions options;
    options.title = QStringLiteral("Не забывайте предохраняться!");
    options.filters = {QStringLiteral("Геоботаническое описание (*.gbo)"), QStringLiteral("Библиотеки Verdanta (*.vlb)"),
                       QStringLiteral("Изображения Verdanta (*.vli)")};
    options.defaultSuffix = QStringLiteral("gbo");
    options.confirmOverwrite = true;
    const QString name = m_dialogs->saveFileName(this, options);
    if (name.isEmpty())
        return false;

    QString error;
    if (!m_gbo.writeFile(name, &error)) {
        showError(error);
        return false;
    }
    setStatusText(QStringLiteral("Введено и сохранено %1 описаний растительности").arg(n));
    m_unsaved = false;
    // The written file is the one the user now works on: a later Save must write it, not the
    // file opened before.
    m_fileName = name;
    setWindowTitle(QStringLiteral("Verdanta // Мирвела          ") + name);
    return true;
}

void TForm1::SpeedButtonSaveClick()
{
    if (!m_fileName.isEmpty()) {
        const int n = m_gbo.countDescriptions();
        QString error;
        if (m_gbo.writeFile(m_fileName, &error)) {
            setStatusText(QStringLiteral("Введено и сохранено %1 описаний растительности").arg(n));
            m_unsaved = false;
            return;
        }
    }
    // No file yet, or it can't be written: ask for a name, without a message.
    SpeedButton3Click();
}

bool TForm1::FormCloseQuery()
{
    if (!m_unsaved)
        return true;
    m_dialogs->beep();
    const Dialogs::Button answer = m_dialogs->question(
        this, QStringLiteral("МИРВЕЛА \n\n"),
        QStringLiteral("Документ не сохранён! \n\nСохранить докумет? \n\n(Отмена - продолжение работы)  \n\n"),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel), Dialogs::Icon::Question);
    switch (answer) {
    case Dialogs::Button::Yes:
        // Close only when the work is really on disk: a cancelled or failed save keeps the
        // window open.
        return SpeedButton3Click();
    case Dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_started)
        saveLayoutSettings();
    event->accept();
}

std::unique_ptr<QSettings> TForm1::layoutSettings() const
{
    if (!m_settingsFile.isEmpty())
        return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Mirvela"), QStringLiteral("Verdanta"));
}

void TForm1::saveLayoutSettings() const
{
    const std::unique_ptr<QSettings> settings = layoutSettings();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("data/splitter"), m_browser->SplitterData->saveState());
    settings->setValue(QStringLiteral("data/contents"), m_browser->SplitterContents->saveState());
    settings->setValue(QStringLiteral("scales/splitter"), m_scales->splitter()->saveState());
}

bool TForm1::restoreLayoutSettings()
{
    const std::unique_ptr<QSettings> settings = layoutSettings();
    // Each part on its own: a splitter of a changed layout falls back to its default sizes.
    m_browser->SplitterData->restoreState(settings->value(QStringLiteral("data/splitter")).toByteArray());
    m_browser->SplitterContents->restoreState(settings->value(QStringLiteral("data/contents")).toByteArray());
    m_scales->splitter()->restoreState(settings->value(QStringLiteral("scales/splitter")).toByteArray());
    return restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray());
}

// ---------------------------------------------------------------------------------------------
// Browsing

void TForm1::SpeedButtonOSWEGITClick()
{
    m_browser->SpeedButtonOSWEGITClick();
}

void TForm1::StrGr_TOCSelectCell(int column, int row)
{
    m_browser->StrGr_TOCSelectCell(column, row);
}

void TForm1::SpeedButtonUdalitOpisanieClick()
{
    m_browser->setConfirmationPlace(Panel5->mapTo(this, QPoint(0, 24)));
    m_browser->SpeedButtonUdalitOpisanieClick();
}

void TForm1::ButtonUdaliatClick()
{
    m_browser->ButtonUdaliatClick();
}

void TForm1::ButtonNeUdaliatClick()
{
    m_browser->ButtonNeUdaliatClick();
}

void TForm1::SpeedButtonRederirodClick()
{
    validateCurrentDescription(*this, m_speciesValid);
}

// ---------------------------------------------------------------------------------------------
// Entry

void TForm1::InSavClick()
{
    Panel_Vv1->InSavClick();
}

void TForm1::SpeedButtonRedaktirClick()
{
    Panel_Vv1->SpeedButtonRedaktirClick();
}

StringTable &TForm1::entryHistory()
{
    return *YGREKA->table();
}

QString TForm1::historyFilePath() const
{
    return filePath(QStringLiteral("YGREKA.Vrd"));
}

// ---------------------------------------------------------------------------------------------
// Status line, panel switch, maintenance, companion programs

QString TForm1::statusText() const
{
    return EditProsmotr->text();
}

void TForm1::setStatusText(const QString &text)
{
    EditProsmotr->setText(text);
    EditProsmotr->setCursorPosition(0);
}

void TForm1::EditProsmotrClick()
{
    const QString code = EditProsmotr->text();
    if (code == u"ПЖДВ") {
        m_maintenanceShown = true;
        PageControl2->setGeometry(maintenanceArea());
        PageControl2->show();
        PageControl2->raise();
        CheckListBoxDannue->raise();
    } else if (code == u"ПЖДН") {
        PageControl2->hide();
    } else if (code == u"РУЛМЕТ") {
        Panel78->move(width() - Panel78->width() - 8, 60);
        Panel78->show();
        Panel78->raise();
    } else if (code == u"РУЛМЕН") {
        Panel78->hide();
    }
}

void TForm1::Memo1Click()
{
    QStringList lines;
    QString error;
    if (!readTextLines(filePath(QStringLiteral("Interface.txt")), &lines, &error)) {
        showError(error);
        return;
    }
    Memo1->setPlainText(lines.join(u'\n'));
    if (!writeTextLines(filePath(QStringLiteral("Interface.vlb")), lines, &error))
        showError(error);
}

void TForm1::Image3Click()
{
    const QString first = Memo2->toPlainText().section(u'\n', 0, 0);
    int rows = 0;
    if (!parseInteger(first, &rows)) {
        showError(QStringLiteral("\"%1\" не является целым числом: число строк таблицы описаний не изменено.").arg(first));
        return;
    }
    m_gbo.setRowCount(qMax(0, rows));
}

void TForm1::startCompanion(const QString &fileName)
{
    const QString program =
        CompanionPrograms::find(fileName, QCoreApplication::applicationDirPath(), CompanionPrograms::systemSearchPath());
    if (program.isEmpty())
        return; // a missing program does nothing
    m_dialogs->startDetached(program);
}

void TForm1::SpeedButtonRedTaxonClick()
{
    startCompanion(QStringLiteral("Rederirod.exe"));
}

void TForm1::SpeedButtonAmbitorClick()
{
    startCompanion(QStringLiteral("Ambitor.exe"));
}

void TForm1::CheckListBoxDannueMouseMove(int x, int y)
{
    if (x > 0 && y > 0) {
        CheckListBoxDannue->resize(SwitchWidth, SwitchOpen);
        CheckListBoxDannue->raise();
    }
}

void TForm1::collapsePanelSwitch()
{
    CheckListBoxDannue->resize(SwitchWidth, SwitchCollapsed);
}

void TForm1::StrGr_TOCMouseMove()
{
    collapsePanelSwitch();
    const DescriptionView *v = m_browser->view;
    const bool shown[] = {!m_browser->StrGr_TOC->isHidden(), !v->StrGr_YP2->isHidden(), !v->StrGr_YP3->isHidden()};
    for (int i = 0; i < 3; ++i)
        CheckListBoxDannue->item(i)->setCheckState(shown[i] ? Qt::Checked : Qt::Unchecked);
}

void TForm1::CheckListBoxDannueClick()
{
    const auto checked = [this](int i) { return CheckListBoxDannue->item(i)->checkState() == Qt::Checked; };
    DescriptionView *v = m_browser->view;
    m_browser->StrGr_TOC->setVisible(checked(0));
    v->StrGr_YP2->setVisible(checked(1));
    v->StrGr_YP3->setVisible(checked(2));
    v->StrGr_YP2->raise();
    v->StrGr_YP3->raise();
    CheckListBoxDannue->raise();
}

void TForm1::StrGr_TOCMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    m_browser->PanelUdalitOpisanie->hide();
    // The table of contents is not dragged out into a floating window: Qt has no docking for
    // plain widgets, and the drag is optional.
}

// ---------------------------------------------------------------------------------------------
// Events

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_destroying)
        return false;
    const QEvent::Type type = event->type();
    if (watched == TabSheet1 && type == QEvent::Resize) {
        arrangeDataTab();
        return false;
    }
    if (watched == CheckListBoxDannue) {
        if (type == QEvent::FocusIn) {
            CheckListBoxDannueMouseMove(1, 1);
            if (!CheckListBoxDannue->currentItem())
                CheckListBoxDannue->setCurrentRow(0);
        } else if (type == QEvent::FocusOut) {
            collapsePanelSwitch();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (QListWidgetItem *item = CheckListBoxDannue->currentItem()) {
                    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                    CheckListBoxDannueClick();
                }
                return true;
            }
        }
        return false;
    }
    if (watched == CheckListBoxDannue->viewport()) {
        if (type == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            CheckListBoxDannueMouseMove(pos.x(), pos.y());
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (QListWidgetItem *item = CheckListBoxDannue->itemAt(mouse->position().toPoint())) {
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                CheckListBoxDannueClick();
            }
            return true;
        }
        return false;
    }
    if (watched == m_browser->StrGr_TOC->viewport()) {
        if (type == QEvent::MouseMove)
            StrGr_TOCMouseMove();
        else if (type == QEvent::MouseButtonPress)
            StrGr_TOCMouseDown(static_cast<QMouseEvent *>(event)->button());
        return false;
    }
    if (watched == Memo1->viewport()) {
        if (type == QEvent::MouseButtonRelease)
            Memo1Click();
        return false;
    }
    if ((watched == PageControl1 || watched == PageControl1->tabBar()) && type == QEvent::MouseMove) {
        m_scales->PageControl1MouseMove();
        return false;
    }
    if (watched == EditProsmotr && type == QEvent::MouseButtonRelease)
        EditProsmotrClick();
    if (type == QEvent::MouseMove)
        collapsePanelSwitch();
    return QWidget::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PageControl1->setGeometry(rect());
    Panel4->setGeometry(rect());
    Image2->setGeometry(Panel4->rect());
    if (m_started)
        Panel_Vv1->setGeometry(rect());
}

QRect TForm1::maintenanceArea() const
{
    // The tab below its top bar: the status line stays usable, so that "ПЖДН" can be typed to
    // hide the tab set again.
    return TabSheet1->rect().adjusted(0, TopBarHeight, 0, 0);
}

void TForm1::arrangeDataTab()
{
    // The layouts place the bars and the browsing area; the panel switch and the maintenance
    // tab set lie over them.
    CheckListBoxDannue->move(TabSheet1->width() - SwitchWidth - 2, 2);
    CheckListBoxDannue->raise();
    if (m_maintenanceShown)
        PageControl2->setGeometry(maintenanceArea());
    PageControl2->raise();
    CheckListBoxDannue->raise();
}

} // namespace verdanta
