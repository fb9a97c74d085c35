#include "scales/scalespage.h"

#include "analysis/graphfile.h"
#include "analysis/ordinationpainter.h"
#include "analysis/refreshprogress.h"
#include "scales/backgroundcalculation.h"
#include "scales/collapsiblelist.h"
#include "scales/scalegrid.h"
#include "scales/scaleshost.h"
#include "scales/shownnumber.h"
#include "store/descriptionrecord.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/dialogs.h"
#include "ui/stringtablemodel.h"
#include "store/version.h"
#include "ui/filefolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace verdanta {

namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const QColor SeparatorGreen(0, 128, 0);

// The order matters to Panel2MouseMove, which writes the extra field names into items 26 + k. The
// list puts its display slot at item 0, so the site field names have to fill items 1 to 26 for the
// extra fields to start at 27.
QStringList legendItems()
{
    QStringList items;
    const QStringList &names = record::siteFieldNames();
    for (int i = 0; i < names.size(); ++i)
        items << names[i] + (i + 1 == names.size() ? QStringLiteral("\t\t") : QStringLiteral("\t"));
    // One empty item fewer than there are extra fields: the item with the lone tab below takes the
    // place of the last one.
    for (int k = 1; k < record::ExtraFieldCount; ++k)
        items << QString();
    items << QStringLiteral("\t") << QStringLiteral("Примечание") << QStringLiteral("Убрать легенду");
    return items;
}

void paintMoneyGreen(QWidget *w)
{
    // A child widget does not paint its own palette background unless this is on, so the colour
    // set below would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, StringTableModel::moneyGreen());
    w->setPalette(p);
}

// The settings the window keeps its layout in.
std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QStringLiteral("Mirvela"), QStringLiteral("Verdanta"));
}

const QColor WeakGrey(128, 128, 128);

const QString CsvFilter = QStringLiteral("CSV для R и таблиц (*.csv)");

// The save dialog of the graph lists every picture format the platform can write, and SVG.
QStringList pictureFilters()
{
    // SVG is added by hand because QImageWriter does not write it. A format "png" becomes the
    // pattern "*.png" and the filter "PNG (*.png)".
    QStringList patterns, filters;
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    formats << QByteArrayLiteral("svg");
    for (const QByteArray &format : formats) {
        const QString f = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + f;
        filters << QStringLiteral("%1 (*.%2)").arg(f.toUpper(), f);
    }
    // The joint filter stands first and holds the patterns of all the single ones that follow.
    return QStringList{QStringLiteral("Все изображения (%1)").arg(patterns.join(u' '))} + filters;
}

} // namespace

// The host's progress panel as the refresh drives it.
class ScalesPage::Progress : public RefreshProgress
{
public:
    // Keeps a reference only, so the host has to outlive the page that owns this object.
    explicit Progress(ScalesHost &host) : m_host(host) {}
    void show() override { m_host.showProgress(); }
    void setPercent(int percent) override
    {
        // The refresh reports every slot; the panel only needs the changes.
        if (percent != m_host.progress())
            m_host.setProgress(percent);
    }
    int percent() const override { return m_host.progress(); }
    void hide() override { m_host.hideProgress(); }

private:
    ScalesHost &m_host;
};

ScalesPage::ScalesPage(ScalesHost &host, QWidget *parent)
    : QWidget(parent), m_host(host), m_session(host.descriptionTable()), m_progress(new Progress(host))
{
    setObjectName(QStringLiteral("TabSheet2"));
    paintMoneyGreen(this);
    // The small font of the original form: the captions and grids are laid out for it.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    buildTables();
    sizeColumnsByShownNumbers();
    buildGraphPanel();
    buildTopStrip();

    // The top strip over the whole width; below it the analysis table over the graph, and the
    // species scale table beside them. Extra height goes to the two tables, extra width to the
    // analysis table; the person moves the splitter between them.
    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("PanelAnalysis"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(StrGr_ScE, 1);
    // Under the table what its grey means and how many decimals it shows; the graph's own
    // choices just above the graph, so that neither widens the tab at 1366 pixels.
    leftLayout->addWidget(buildEstimateLegend());
    leftLayout->addWidget(buildGraphOptions());
    leftLayout->addWidget(PanelORDINAZII);
    StrGr_ScE->setMinimumHeight(AnalysisTable::HeaderRowCount * (ScaleGrid::RowHeight + 1) + 60);
    StrGr_ScD->setMinimumWidth(200);
    SplitterScales = new QSplitter(Qt::Horizontal);
    SplitterScales->setObjectName(QStringLiteral("SplitterScales"));
    SplitterScales->setChildrenCollapsible(false);
    SplitterScales->addWidget(left);
    SplitterScales->addWidget(StrGr_ScD);
    SplitterScales->setStretchFactor(0, 1);
    SplitterScales->setStretchFactor(1, 0);
    fitSplitter();
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Panel2);
    page->addWidget(SplitterScales, 1);

    const DescriptionTable *gbo = &host.descriptionTable();
    connect(gbo, &StringTable::cellChanged, this, &ScalesPage::descriptionsChanged);
    connect(gbo, &StringTable::rowChanged, this, &ScalesPage::descriptionsChanged);
    connect(gbo, &StringTable::rowsChanged, this, &ScalesPage::descriptionsChanged);
    connect(gbo, &StringTable::contentsReset, this, &ScalesPage::descriptionsChanged);
}

void ScalesPage::descriptionsChanged()
{
    // A commit writes a thousand cells: the page follows once, after the handler that wrote them.
    if (m_followPending)
        return;
    m_followPending = true;
    QTimer::singleShot(0, this, &ScalesPage::followDescriptions);
}

void ScalesPage::followDescriptions()
{
    m_followPending = false;
    if (m_session.dropGoneDescriptions() > 0)
        SpeedButtonORDINAZIAClick();
    showStaleness();
}

void ScalesPage::showStaleness()
{
    LabelStaleResults->setVisible(m_session.resultsStale());
    LabelConflictEstimates->setVisible(m_session.lastMethod() == estimates::Method::Intersection);
}

bool ScalesPage::calculationNeedsRefresh() const
{
    return !m_session.refreshDone() || !m_session.scoresCurrent();
}

QSplitter *ScalesPage::splitter() const
{
    return SplitterScales;
}

ScalesPage::~ScalesPage()
{
    // Progress is created without a parent, so nothing else deletes it.
    delete m_progress;
}

void ScalesPage::buildTopStrip()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(25);
    Panel2->setMouseTracking(true);
    Panel2->installEventFilter(this);

    Panel10 = new QWidget(Panel2);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFixedSize(129, 25);
    const auto button = [this](const char *name, int x, const QString &hint, QStyle::StandardPixmap icon,
                               void (ScalesPage::*handler)()) {
        auto *b = new QToolButton(Panel10);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 0, 25, 25);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    SpeedButton6 = button("SpeedButton6", 0, QStringLiteral("Рассчитать!"), QStyle::SP_MediaPlay,
                          &ScalesPage::SpeedButton6Click);
    SpeedButtonORDINAZIA = button("SpeedButtonORDINAZIA", 25, QStringLiteral("Построить графики ординации"),
                                  QStyle::SP_FileDialogContentsView, &ScalesPage::SpeedButtonORDINAZIAClick);
    SpeedButton4OSVEGITRANENSKOGO =
        button("SpeedButton4OSVEGITRANENSKOGO", 50, QStringLiteral("Обновить данные экологических шкал"),
               QStyle::SP_BrowserReload, &ScalesPage::SpeedButton4OSVEGITRANENSKOGOClick);
    SpeedButtonSaveRAMTAB = button("SpeedButtonSaveRAMTAB", 75, QStringLiteral("Сохранить таблицу анализа"),
                                   QStyle::SP_DialogSaveButton, &ScalesPage::SpeedButtonSaveRAMTABClick);
    SpeedButton5 = button("SpeedButton5", 100, QStringLiteral("Сохранить график ординации"), QStyle::SP_DriveFDIcon,
                          &ScalesPage::SpeedButton5Click);

    // The lists open downwards over the tables, so they lie over the strip rather than in it:
    // each follows a place of its width that the strip's layout keeps beside its caption.
    const auto list = [this](const char *name, const QStringList &choices, int expanded, int width,
                             bool heightOnly = false) {
        auto *l = new CollapsibleList(choices, expanded, heightOnly, this);
        l->setObjectName(QString::fromLatin1(name));
        // The form's widths were for a smaller font: every choice shows whole.
        width = l->fittedWidth(width);
        l->resize(width, CollapsibleList::CollapsedHeight);
        auto *place = new QWidget(Panel2);
        place->setFixedSize(width, CollapsibleList::CollapsedHeight);
        place->setAttribute(Qt::WA_TransparentForMouseEvents);
        place->installEventFilter(this);
        m_listPlaces.append({l, place});
        return l;
    };
    ListBoxRamMethod = list("ListBoxRamMethod",
                            {QStringLiteral("Среднее"), QStringLiteral("Смещ Станд Откл"), QStringLiteral("Медиана"),
                             QStringLiteral("Пересечение")},
                            75, 97);
    ListBox4GorizOS = list("ListBox4GorizOS",
                           {QStringLiteral("Степень увлажнения"), QStringLiteral("Богатство-засоление"),
                            QStringLiteral("Переменность увлажнения"), QStringLiteral("Пастбищная дигрессия"),
                            QStringLiteral("Степень аллювиальности")},
                           90, 145);
    ListBox3VertOS = list("ListBox3VertOS",
                          {QStringLiteral("Богатство-засоление"), QStringLiteral("Переменность увлажнения"),
                           QStringLiteral("Пастбищная дигрессия"), QStringLiteral("Степень аллювиальности")},
                          70, 145);
    LstBx_LEG = list("LstBx_LEG", legendItems(), 511, 161, true);
    LstBx_VOr = list("LstBx_VOr",
                     {QStringLiteral("Интервалы и точки"), QStringLiteral("Только точки"),
                      QStringLiteral("Только интервалы")},
                     60, 129);
    // Choosing a method does not recalculate; every graph choice redraws at once.
    for (CollapsibleList *l : {ListBox4GorizOS, ListBox3VertOS, LstBx_VOr, LstBx_LEG})
        connect(l, &CollapsibleList::chosen, this, &ScalesPage::SpeedButtonORDINAZIAClick);
    LstBx_LEG->installEventFilter(this);
    showExtraFieldItems();

    // Left to right as on the form: the tools, the method, then each caption before its list.
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 4, 0);
    strip->setSpacing(0);
    strip->addWidget(Panel10, 0, Qt::AlignTop);
    const QString captions[] = {QString(), QStringLiteral("Горизонтальная  ось"), QStringLiteral("Вертикальная ось"),
                                QStringLiteral("Легенда"), QStringLiteral("Вид графика")};
    for (int i = 0; i < m_listPlaces.size(); ++i) {
        if (!captions[i].isEmpty()) {
            strip->addSpacing(10);
            auto *label = new QLabel(captions[i], Panel2);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            strip->addWidget(label);
        }
        strip->addSpacing(6);
        strip->addWidget(m_listPlaces[i].second);
    }
    strip->addStretch(1);

    for (CollapsibleList *l : {ListBoxRamMethod, ListBox4GorizOS, ListBox3VertOS, LstBx_LEG, LstBx_VOr})
        l->raise();
}

void ScalesPage::placeLists()
{
    // Only x follows the layout. The fixed y of 4 centres 17 pixels of list in the 25 pixels of
    // the strip.
    for (const auto &[list, place] : std::as_const(m_listPlaces))
        list->move(place->mapTo(this, QPoint(0, 0)).x(), 4);
}

void ScalesPage::buildTables()
{
    QList<int> analysisWidths = {25, 82, 89, 104};
    for (int i = 0; i < 15; ++i)
        analysisWidths << 25;
    StrGr_ScE = new ScaleGrid(&m_session.analysisTable(), AnalysisTable::HeaderRowCount, analysisWidths, this);
    StrGr_ScE->setObjectName(QStringLiteral("StrGr_ScE"));
    connect(StrGr_ScE, &ScaleGrid::cellSelected, this, &ScalesPage::StrGr_ScESelectCell);
    connect(StrGr_ScE, &ScaleGrid::pointerMoved, this, &ScalesPage::StrGr_ScEMouseMove);

    QList<int> speciesWidths = {22, 171};
    for (int i = 0; i < 10; ++i)
        speciesWidths << 30;
    StrGr_ScD = new ScaleGrid(&m_session.speciesTable(), SpeciesScaleTable::HeaderRowCount, speciesWidths, this);
    StrGr_ScD->setObjectName(QStringLiteral("StrGr_ScD"));

    // The caption panels, each over its columns' header rows; the scales' panels cover row 0
    // only, so that "мин" and "макс" stay readable below them.
    const QString scales[] = {QStringLiteral("УВЛАЖН"), QStringLiteral("БОГ-ЗАС"), QStringLiteral("ПЕРЕМ"),
                              QStringLiteral("ДИГРЕС"), QStringLiteral("АЛЛЮВ")};
    const QString midpoints[] = {QStringLiteral("УВ"), QStringLiteral("БЗ"), QStringLiteral("ПЕР"),
                                 QStringLiteral("ДИГ"), QStringLiteral("АЛЛ")};
    StrGr_ScE->addCaption(QStringLiteral("№"), 0, 0, true);
    StrGr_ScE->addCaption(QStringLiteral("Ключев. слова"), 1, 1, true);
    StrGr_ScE->addCaption(QStringLiteral("Формация"), 2, 2, true);
    StrGr_ScE->addCaption(QStringLiteral("Ассоциация"), 3, 3, true);
    for (int k = 0; k < 5; ++k)
        StrGr_ScE->addCaption(scales[k], 4 + 2 * k, 5 + 2 * k, false);
    for (int k = 0; k < 5; ++k)
        StrGr_ScE->addCaption(midpoints[k], 14 + k, 14 + k, true);
    StrGr_ScD->addCaption(QStringLiteral("№"), 0, 0, true);
    StrGr_ScD->addCaption(QStringLiteral("Вид / Species"), 1, 1, true);
    for (int k = 0; k < 5; ++k)
        StrGr_ScD->addCaption(scales[k], 2 + 2 * k, 3 + 2 * k, false);

    // Numbers and the short captions show whole; keywords, formation, association and taxon
    // names are free text.
    QList<int> fitted = {0};
    for (int c = 4; c <= 18; ++c)
        fitted << c;
    StrGr_ScE->setFittedColumns(fitted);
    fitted = {0};
    for (int c = 2; c <= 11; ++c)
        fitted << c;
    StrGr_ScD->setFittedColumns(fitted);

    // Numbers show rounded, whole in their tool tips; an estimate also tells what it rests on,
    // and a weak one is greyed.
    StrGr_ScE->setCellLook([this](int column, int row, const QString &cell) {
        ScaleGrid::CellLook look{cell, QString(), false};
        if (column < AnalysisTable::FirstEstimateColumn || cell.isEmpty())
            return look;
        look.text = shownNumber(cell, decimals(), m_session.locale());
        look.toolTip = cell;
        const int scale = column < AnalysisTable::FirstMidpointColumn ? (column - AnalysisTable::FirstEstimateColumn) / 2
                                                                      : column - AnalysisTable::FirstMidpointColumn;
        const EstimateBasis &basis = m_session.bases().of(row - 1);
        if (basis.known) {
            look.toolTip += u'\n' + basis.summary(scale);
            look.weak = basis.weak(scale);
        }
        // The intersection tells its support, and a conflict looks as uncertain as a weak basis.
        const intersection::Row &cut = m_session.intersectionOf(row - 1);
        if (cut.known && cut.scales[std::size_t(scale)].known) {
            const intersection::Estimate &e = cut.scales[std::size_t(scale)];
            look.toolTip += u'\n' + e.summary(m_session.intersectionWeight());
            look.weak = look.weak || e.conflict();
        }
        return look;
    });
    StrGr_ScD->setCellLook([this](int column, int, const QString &cell) {
        if (column < 2 || cell.isEmpty())
            return ScaleGrid::CellLook{cell, QString(), false};
        return ScaleGrid::CellLook{shownNumber(cell, decimals(), m_session.locale()), cell, false};
    });
}

void ScalesPage::sizeColumnsByShownNumbers()
{
    // What the fitted columns depend on: the numbers as shown, not the tool tips and greying.
    StrGr_ScE->setShownText([this](int column, const QString &cell) {
        return column < AnalysisTable::FirstEstimateColumn ? cell : shownNumber(cell, decimals(), m_session.locale());
    });
    StrGr_ScD->setShownText([this](int column, const QString &cell) {
        return column < 2 ? cell : shownNumber(cell, decimals(), m_session.locale());
    });
}

QWidget *ScalesPage::buildEstimateLegend()
{
    // What the grey means and the decimals on one line; below it, each only while it applies,
    // what a conflict of the intersection is and that the tables are older than the descriptions.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelEstimateLegend"));
    auto *lines = new QVBoxLayout(panel);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(1);
    auto *layout = new QHBoxLayout;
    lines->addLayout(layout);
    LabelWeakEstimates = new QLabel(
        QStringLiteral("Серым курсивом - оценки по менее чем 3 видам или менее чем 25 % покрытия"), panel);
    LabelWeakEstimates->setObjectName(QStringLiteral("LabelWeakEstimates"));
    LabelWeakEstimates->setTextFormat(Qt::PlainText);
    QFont italic = LabelWeakEstimates->font();
    italic.setItalic(true);
    LabelWeakEstimates->setFont(italic);
    QPalette p = LabelWeakEstimates->palette();
    p.setColor(QPalette::WindowText, WeakGrey);
    LabelWeakEstimates->setPalette(p);
    layout->addWidget(LabelWeakEstimates);
    layout->addStretch(1);
    auto *caption = new QLabel(QStringLiteral("Знаков после запятой:"), panel);
    layout->addWidget(caption);
    SpinBoxDecimals = new QSpinBox(panel);
    SpinBoxDecimals->setObjectName(QStringLiteral("SpinBoxDecimals"));
    SpinBoxDecimals->setRange(0, 3);
    bool ok = false;
    const int kept = settings()->value(decimalsKey()).toInt(&ok);
    SpinBoxDecimals->setValue(ok ? qBound(0, kept, 3) : DefaultDecimals);
    caption->setBuddy(SpinBoxDecimals);
    layout->addWidget(SpinBoxDecimals);
    connect(SpinBoxDecimals, &QSpinBox::valueChanged, this, &ScalesPage::decimalsChosen);

    LabelConflictEstimates = new QLabel(
        QStringLiteral("Серым курсивом и конфликты пересечения: наибольшую опору делят отдельные интервалы, "
                       "или она не больше половины"),
        panel);
    LabelConflictEstimates->setObjectName(QStringLiteral("LabelConflictEstimates"));
    LabelConflictEstimates->setTextFormat(Qt::PlainText);
    LabelConflictEstimates->setFont(italic);
    LabelConflictEstimates->setPalette(p);
    LabelConflictEstimates->hide();
    lines->addWidget(LabelConflictEstimates);
    LabelStaleResults = new QLabel(
        QStringLiteral("Описания изменены после расчёта: \"Рассчитать!\" обновит таблицу и график"), panel);
    LabelStaleResults->setObjectName(QStringLiteral("LabelStaleResults"));
    LabelStaleResults->setTextFormat(Qt::PlainText);
    QPalette red = LabelStaleResults->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    LabelStaleResults->setPalette(red);
    LabelStaleResults->hide();
    lines->addWidget(LabelStaleResults);
    return panel;
}

QWidget *ScalesPage::buildGraphOptions()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("PanelGraphOptions"));
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(16, 2, 4, 0);
    CheckBoxAllLabels = new QCheckBox(QStringLiteral("все подписи"), column);
    CheckBoxAllLabels->setObjectName(QStringLiteral("CheckBoxAllLabels"));
    CheckBoxAllLabels->setToolTip(QStringLiteral("Подписать каждое описание, даже если подписи налезают друг на друга"));
    CheckBoxFitAxes = new QCheckBox(QStringLiteral("оси по данным"), column);
    CheckBoxFitAxes->setObjectName(QStringLiteral("CheckBoxFitAxes"));
    CheckBoxFitAxes->setToolTip(QStringLiteral("Оси от наименьшего до наибольшего значения данных"));
    for (QCheckBox *box : {CheckBoxAllLabels, CheckBoxFitAxes}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &ScalesPage::SpeedButtonORDINAZIAClick);
    }
    layout->addSpacing(16);
    auto *caption = new QLabel(QStringLiteral("Размер при сохранении:"), column);
    layout->addWidget(caption);
    CmbBx_GraphSize = new QComboBox(column);
    CmbBx_GraphSize->setObjectName(QStringLiteral("CmbBx_GraphSize"));
    CmbBx_GraphSize->addItems({QStringLiteral("как на экране"), QStringLiteral("×2"), QStringLiteral("×3")});
    caption->setBuddy(CmbBx_GraphSize);
    layout->addWidget(CmbBx_GraphSize);
    layout->addSpacing(16);
    LabelReferenceReloaded = new QLabel(column);
    LabelReferenceReloaded->setObjectName(QStringLiteral("LabelReferenceReloaded"));
    LabelReferenceReloaded->setTextFormat(Qt::PlainText);
    // It takes the room left and never widens the tab (the whole text is its tool tip).
    LabelReferenceReloaded->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelReferenceReloaded->hide();
    layout->addWidget(LabelReferenceReloaded, 1);
    return column;
}

int ScalesPage::decimals() const
{
    // The spin box is still null when buildTables first fits the columns; the default serves until
    // buildEstimateLegend makes it.
    return SpinBoxDecimals ? SpinBoxDecimals->value() : DefaultDecimals;
}

int ScalesPage::graphScale() const
{
    // Index 0 is the size on screen and gives 1; "×3" at index 2 gives 3.
    return CmbBx_GraphSize->currentIndex() + 1;
}

// Only the way the cells are shown changes; the tables keep their full numbers. lookChanged also
// fits the columns again, since more decimals need more width.
void ScalesPage::decimalsChosen(int decimals)
{
    settings()->setValue(decimalsKey(), decimals);
    StrGr_ScE->lookChanged();
    StrGr_ScD->lookChanged();
}

void ScalesPage::buildGraphPanel()
{
    PanelORDINAZII = new QWidget(this);
    PanelORDINAZII->setObjectName(QStringLiteral("PanelORDINAZII"));
    PanelORDINAZII->setFixedSize(713, 377 + GraphNoteHeight);
    paintMoneyGreen(PanelORDINAZII);
    Image2RamGraf = new QLabel(PanelORDINAZII);
    Image2RamGraf->setObjectName(QStringLiteral("Image2RamGraf"));
    Image2RamGraf->setGeometry(16, 8, OrdinationPainter::Width, OrdinationPainter::Height);
    m_graph = QImage(OrdinationPainter::Width, OrdinationPainter::Height, QImage::Format_RGB32);
    m_graph.fill(Qt::white);
    Image2RamGraf->setPixmap(QPixmap::fromImage(m_graph));
    // Under the graph, where the person looks: what the graph leaves out.
    LabelGraphNote = new QLabel(PanelORDINAZII);
    LabelGraphNote->setObjectName(QStringLiteral("LabelGraphNote"));
    LabelGraphNote->setTextFormat(Qt::PlainText);
    LabelGraphNote->setGeometry(16, 8 + OrdinationPainter::Height, OrdinationPainter::Width, GraphNoteHeight);
}

// Passes the list positions on as they are: -1 when nothing is selected, 0 for the display slot,
// and the real choices from 1. The painter has to deal with the first two.
OrdinationChoices ScalesPage::choices() const
{
    OrdinationChoices c;
    c.horizontal = ListBox4GorizOS->selectedIndex();
    c.vertical = ListBox3VertOS->selectedIndex();
    c.view = LstBx_VOr->selectedIndex();
    c.legend = LstBx_LEG->selectedIndex();
    c.allLabels = CheckBoxAllLabels->isChecked();
    c.fitAxes = CheckBoxFitAxes->isChecked();
    return c;
}

void ScalesPage::applyInterfaceTexts()
{
    m_session.setInterfaceLines(m_host.interfaceLines());
    m_session.speciesTable().numberRows();
    // Fitted at once: the fit that a table change schedules runs only when control returns to the
    // event loop, and fitSplitter below already needs the final widths.
    StrGr_ScE->fitColumns();
    StrGr_ScD->fitColumns();
    fitSplitter();
}

void ScalesPage::fitSplitter()
{
    // The species scale table as wide as its columns; the analysis table and the graph get what
    // they need, and the rest goes to them too.
    const int scrollBar = StrGr_ScD->verticalScrollBar()->sizeHint().width();
    // cellWidthSum leaves out the last grid line, and the 1 puts it back. The twelve starting
    // widths make 493 pixels, 505 with their lines, where the sum gives 504.
    const int speciesWidth = StrGr_ScD->cellWidthSum(StrGr_ScD->model()->columnCount() - 1) + 1 + scrollBar;
    const int analysisWidth = StrGr_ScE->cellWidthSum(AnalysisTable::LastColumn) + 1 + scrollBar;
    const QWidget *left = SplitterScales->widget(0);
    // The left side also holds the graph panel, fixed at 713 pixels, so the table's own width may
    // be too little; the larger of the two counts.
    SplitterScales->setSizes({qMax(analysisWidth, left->minimumSizeHint().width()), speciesWidth});
}

void ScalesPage::clearScores(int lastRow)
{
    m_session.clearScores(lastRow);
    showStaleness();
    // The empty graph, as at start-up: the grid and axes of the current choices, and no mark of
    // any description until the next calculation.
    const DescriptionTable noDescriptions;
    QString error;
    OrdinationPainter(m_session.analysisTable(), noDescriptions, m_session.locale()).render(&m_graph, choices(), &error);
    Image2RamGraf->setPixmap(QPixmap::fromImage(m_graph));
}

void ScalesPage::showError(const QString &text)
{
    m_host.dialogs().beep();
    m_host.dialogs().message(this, ErrorTitle, text, Dialogs::Icon::Critical);
}

void ScalesPage::takeChangedReference()
{
    const QStringList reloaded = m_host.reloadReference();
    if (reloaded.isEmpty())
        return;
    // Every score rests on the library: a new one scores all descriptions again.
    if (reloaded.contains(QStringLiteral("ScaleRAM.vlb")))
        m_session.requireRefresh();
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    const QString names = reloaded.join(QStringLiteral(", "));
    LabelReferenceReloaded->setText(QStringLiteral("%1 %2 заново (%3)")
                                        .arg(names, reloaded.size() == 1 ? QStringLiteral("прочитан")
                                                                         : QStringLiteral("прочитаны"),
                                             time));
    LabelReferenceReloaded->setToolTip(
        QStringLiteral("Изменились на диске после того, как были прочитаны, и прочитаны заново в %1: %2").arg(time, names));
    LabelReferenceReloaded->show();
}

bool ScalesPage::refresh()
{
    takeChangedReference();
    m_host.countDescriptions();
    QString error;
    if (m_session.refresh(m_host.scaleLibrary(), m_progress, &error))
        return true;
    showError(error);
    return false;
}

void ScalesPage::SpeedButton4OSVEGITRANENSKOGOClick()
{
    refresh();
    showStaleness();
}

void ScalesPage::SpeedButton6Click()
{
    if (m_calculating)
        return;
    takeChangedReference();
    if (calculationNeedsRefresh())
        m_host.countDescriptions();
    QString error;
    Graph graph;
    const bool calculated = calculate(ListBoxRamMethod->selectedIndex(), &graph, &error);
    showStaleness();
    if (!calculated) {
        showError(error);
        return;
    }
    m_host.flashWindow();
    showGraph(graph);
}

bool ScalesPage::calculate(int methodIndex, Graph *graph, QString *error)
{
    // The window goes on painting while the work runs elsewhere, the graph of its result drawn
    // there too; a press that reaches the button meanwhile (not the person's: their input
    // waits) starts no second calculation.
    const QScopedValueRollback<bool> calculating(m_calculating, true);
    const OrdinationChoices chosen = choices();
    return calculateWhileAnswering(m_session, methodIndex, m_host.scaleLibrary(), m_progress, error,
                                   [&](const AnalysisSession &result) { *graph = drawGraph(result, chosen); });
}

void ScalesPage::SpeedButtonORDINAZIAClick()
{
    showGraph(drawGraph(m_session, choices()));
}

ScalesPage::Graph ScalesPage::drawGraph(const AnalysisSession &session, const OrdinationChoices &chosen)
{
    Graph graph;
    OrdinationPainter painter(session.analysisTable(), session.descriptionTable(), session.locale());
    painter.setBases(&session.bases());
    graph.drawn = painter.plot(chosen, &graph.plot, &graph.error);
    OrdinationLayout layout;
    graph.image = OrdinationPainter::image(graph.plot, 1, &layout);
    graph.labelsLeftOut = layout.labelsLeftOut;
    return graph;
}

void ScalesPage::showGraph(const Graph &graph)
{
    m_plot = graph.plot;
    m_graph = graph.image;
    Image2RamGraf->setPixmap(QPixmap::fromImage(m_graph));
    showLeftOut(graph.labelsLeftOut);
    if (!graph.drawn)
        showError(graph.error);
}

void ScalesPage::showLeftOut(int labelsLeftOut)
{
    QStringList notes;
    // Before the first calculation every description lacks data: that is no news.
    if (m_plot.leftOut > 0 && m_session.refreshDone())
        notes << OrdinationPainter::leftOutText(m_plot.leftOut);
    if (labelsLeftOut > 0)
        notes << OrdinationPainter::labelsLeftOutText(labelsLeftOut) + QStringLiteral(" (все показывает \"все подписи\")");
    LabelGraphNote->setText(notes.join(QStringLiteral("; ")));
}

void ScalesPage::SpeedButtonSaveRAMTABClick()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Мирвела // ") + programVersion();
    options.filters = {QStringLiteral("Текстовый файл (*.txt)"), CsvFilter};
    options.defaultSuffix = QStringLiteral("txt");
    options.confirmOverwrite = true;
    const QString name = filefolders::saveFileName(m_host.dialogs(), this, options, filefolders::Kind::Tables);
    if (name.isEmpty())
        return;
    // The name says the form: ".csv" is the tidy table for R and spreadsheets (one header row,
    // decimal point, UTF-8, formulas guarded), anything else the program's own text export.
    QString error;
    const CsvFormat csv = CsvFormat().withFormulasGuarded();
    const bool ok = name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
                        ? writeTextBytes(name, csv.document(m_session.tidyAnalysisTable()).toUtf8(), &error)
                        : writeTextLines(name, m_session.exportLines(), &error);
    if (!ok)
        showError(error);
}

void ScalesPage::SpeedButton5Click()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Сохранить график ординации");
    options.filters = pictureFilters();
    options.defaultSuffix = QStringLiteral("jpeg");
    options.confirmOverwrite = true;
    const QString name = filefolders::saveFileName(m_host.dialogs(), this, options, filefolders::Kind::Exports);
    // In the format the name says (a Windows bitmap for a name Qt has no writer for). A failure
    // is ignored, as it always was, but the file is written aside and replaced only when whole,
    // so a failure never costs the picture saved before.
    if (!name.isEmpty())
        graphfile::write(name, m_plot, graphScale(), nullptr);
}

// Any column of a row will do. The header rows stand for no description and leave the species
// table as it was.
void ScalesPage::StrGr_ScESelectCell(int column, int row)
{
    Q_UNUSED(column);
    if (row >= AnalysisTable::HeaderRowCount)
        m_session.showSpeciesOfAnalysisRow(row);
}

void ScalesPage::StrGr_ScEMouseMove()
{
    // The lines stand after the text columns and after the minimum and maximum pairs, each on the
    // grid line that ends its column: x = 303 and 563 at the starting widths. Any change or
    // scrolling of the grid hides them, so every movement shows them anew.
    StrGr_ScE->showSeparators({StrGr_ScE->cellWidthSum(3), StrGr_ScE->cellWidthSum(13)}, SeparatorGreen);
}

void ScalesPage::PageControl1MouseMove()
{
    StrGr_ScEMouseMove();
}

void ScalesPage::Panel2MouseMove()
{
    const DescriptionTable &gbo = m_host.descriptionTable();
    const int current = m_host.currentDescription();
    for (int k = 1; k <= record::ExtraFieldCount; ++k)
        LstBx_LEG->item(26 + k)->setText(gbo.cell(record::extraNameColumn(k), current));
    showExtraFieldItems();
}

void ScalesPage::showExtraFieldItems()
{
    // An extra field without a name is no choice: its item is not listed.
    for (int k = 1; k <= record::ExtraFieldCount; ++k) {
        QListWidgetItem *item = LstBx_LEG->item(26 + k);
        item->setHidden(item->text().trimmed().isEmpty());
    }
}

void ScalesPage::LstBx_LEGEnter()
{
    Panel2MouseMove();
}

bool ScalesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // Moving one place moves the others beside it, so placeLists sets all the lists whichever
        // place reported. Both kinds of event matter, as the strip's layout may shift a place
        // without resizing it.
        for (const auto &place : std::as_const(m_listPlaces))
            if (watched == place.second)
                placeLists();
    }
    if (watched == Panel2 && event->type() == QEvent::MouseMove)
        Panel2MouseMove();
    else if (watched == LstBx_LEG && event->type() == QEvent::FocusIn)
        LstBx_LEGEnter();
    // The events are only watched, not consumed: the widgets still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace verdanta
