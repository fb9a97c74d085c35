/*
 * Turns vegetation descriptions into two tables, shows them in two grids and writes the visible
 * one to a file. A build reads the controls, takes relevés from the open file or a collection, has
 * them analysed into `m_result`, and passes on to `showResult`, which lays that result out in the
 * chosen style. Controls of style alone go straight to `showResult`, while grouping, layers and
 * the thresholds take effect at the next build. Saving works from what the last build left in
 * `m_result`, `m_options`, `m_inputs` and the grids, not from the present state of the controls.
 * Long work runs through `runWhileAnswering`, so events can arrive in the middle of a build and
 * `m_building` has to turn a second one away.
 */
#include "tables/tablespage.h"

#include "collection/collectionquery.h"
#include "store/csvformat.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "synoptic/collectionreleves.h"
#include "synoptic/laidtable.h"
#include "synoptic/tableoutput.h"
#include "tables/tablegrid.h"
#include "tables/tableshost.h"
#include "ui/dialogs.h"
#include "ui/keepanswering.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace verdanta {
namespace {

using namespace verdanta::synoptic;

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const QString CsvFilter = QStringLiteral("Таблица CSV для R (*.csv)");
const QString HtmlFilter = QStringLiteral("Документ HTML (*.html *.htm)");
const QString OdtFilter = QStringLiteral("Текст ODF (*.odt)");

// Like `label`, `check` and `edit` below, sets an object name, by which `findChild` and style
// sheets can reach the widget, and a parent, which deletes it. The page's member pointers
// therefore own nothing.
QToolButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QCheckBox *check(const QString &name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// `width` is a minimum in pixels: the layout may make the field wider, but not narrower.
QLineEdit *edit(const QString &name, const QString &placeholder, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    e->setMinimumWidth(width);
    return e;
}

// Compares canonical paths, so a relative path or a symbolic link to a file counts as that file.
// `canonicalFilePath` is empty for a file that does not exist; without the check for that, two
// missing files would compare equal. A new name is thus never the same file as an input.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// The host must already have its description table here: `fillGroupFields` reads its extra fields
// and the last lines connect to its signals. Starting values are set before the style controls are
// connected, so that none of them calls `showResult` before the grids and the label exist.
TablesPage::TablesPage(TablesHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("TablesPage"));

    // First row: where the descriptions come from.
    CmbBx_Source = new QComboBox(this);
    CmbBx_Source->setObjectName(QStringLiteral("CmbBx_Source"));
    // The order matters: `fromCollection` takes index 1 for the collection.
    CmbBx_Source->addItems({QStringLiteral("Открытый файл"), QStringLiteral("Коллекция")});
    Edit_Collection = edit(QStringLiteral("Edit_Collection"), QStringLiteral("файл коллекции или postgresql://…"), 220,
                           this);
    SpeedButtonCollectionFile = button(QStringLiteral("SpeedButtonCollectionFile"), QStringLiteral("…"), this);
    SpeedButtonCollectionFile->setToolTip(QStringLiteral("Выбрать файл коллекции"));
    // The filter fields are children of one panel, so hiding the panel hides the whole set.
    PanelCollectionFilter = new QWidget(this);
    PanelCollectionFilter->setObjectName(QStringLiteral("PanelCollectionFilter"));
    Edit_Species = edit(QStringLiteral("Edit_Species"), QStringLiteral("вид"), 110, PanelCollectionFilter);
    Edit_Genus = edit(QStringLiteral("Edit_Genus"), QStringLiteral("род"), 70, PanelCollectionFilter);
    Edit_Formation = edit(QStringLiteral("Edit_Formation"), QStringLiteral("формация"), 80, PanelCollectionFilter);
    Edit_Association = edit(QStringLiteral("Edit_Association"), QStringLiteral("ассоциация"), 80, PanelCollectionFilter);
    Edit_Author = edit(QStringLiteral("Edit_Author"), QStringLiteral("автор"), 70, PanelCollectionFilter);
    Edit_Region = edit(QStringLiteral("Edit_Region"), QStringLiteral("регион"), 70, PanelCollectionFilter);
    Edit_YearFrom = edit(QStringLiteral("Edit_YearFrom"), QStringLiteral("год с"), 45, PanelCollectionFilter);
    Edit_YearTo = edit(QStringLiteral("Edit_YearTo"), QStringLiteral("по"), 45, PanelCollectionFilter);
    auto *filters = new QHBoxLayout(PanelCollectionFilter);
    filters->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit *e : {Edit_Species, Edit_Genus, Edit_Formation, Edit_Association, Edit_Author, Edit_Region,
                         Edit_YearFrom, Edit_YearTo})
        filters->addWidget(e);

    // Second row: grouping and what the cells show.
    CmbBx_GroupField = new QComboBox(this);
    CmbBx_GroupField->setObjectName(QStringLiteral("CmbBx_GroupField"));
    // Any field name may be typed: an extra field of the collection's descriptions, say.
    CmbBx_GroupField->setEditable(true);
    // Without this, Enter in the box would add the typed text to its list.
    CmbBx_GroupField->setInsertPolicy(QComboBox::NoInsert);
    CmbBx_GroupField->setMinimumWidth(170);
    fillGroupFields();
    CheckBoxSkipUngrouped = check(QStringLiteral("CheckBoxSkipUngrouped"), QStringLiteral("без «без группы»"), this);
    CheckBoxSkipUngrouped->setToolTip(QStringLiteral("Описания с пустым полем группы не входят в таблицы"));
    CheckBoxLayers = check(QStringLiteral("CheckBoxLayers"), QStringLiteral("по ярусам"), this);
    CheckBoxLayers->setToolTip(QStringLiteral("Вид в каждом ярусе - отдельная строка"));
    CheckBoxFidelity = check(QStringLiteral("CheckBoxFidelity"), QStringLiteral("верность φ"), this);
    CheckBoxFidelity->setToolTip(QStringLiteral("Стандартизованный к равным группам коэффициент φ рядом с постоянством"));
    CmbBx_Suffix = new QComboBox(this);
    CmbBx_Suffix->setObjectName(QStringLiteral("CmbBx_Suffix"));
    // `showResult` goes by the index: 1 is the number of descriptions, anything else the per cent.
    CmbBx_Suffix->addItems({QStringLiteral("процент"), QStringLiteral("число описаний")});
    CmbBx_Suffix->setToolTip(QStringLiteral("Что стоит индексом при классе постоянства"));
    CheckBoxSuperscript = check(QStringLiteral("CheckBoxSuperscript"), QStringLiteral("надстрочный"), this);
    CheckBoxSuperscript->setChecked(true);
    SpinPhi = new QDoubleSpinBox(this);
    SpinPhi->setObjectName(QStringLiteral("SpinPhi"));
    SpinPhi->setRange(0, 1);
    SpinPhi->setDecimals(2);
    SpinPhi->setSingleStep(0.05);
    SpinPhi->setValue(0.25);
    SpinPhi->setPrefix(QStringLiteral("φ ≥ "));
    SpinPhi->setToolTip(QStringLiteral("Диагностический вид: стандартизованный φ не меньше этого"));
    SpinP = new QDoubleSpinBox(this);
    SpinP->setObjectName(QStringLiteral("SpinP"));
    // The prefix states a strict comparison, under which a limit of 0 could admit no species; the
    // range therefore starts at 0.0001, the smallest step four decimals can show.
    SpinP->setRange(0.0001, 1);
    SpinP->setDecimals(4);
    SpinP->setSingleStep(0.01);
    SpinP->setValue(0.05);
    SpinP->setPrefix(QStringLiteral("p < "));
    SpinP->setToolTip(QStringLiteral("и точный критерий Фишера (односторонний) меньше этого"));
    SpeedButtonTablesBuild = button(QStringLiteral("SpeedButtonTablesBuild"), QStringLiteral("Построить"), this);
    SpeedButtonTablesSave = button(QStringLiteral("SpeedButtonTablesSave"), QStringLiteral("Сохранить…"), this);
    LabelTablesMessage = new QLabel(this);
    LabelTablesMessage->setObjectName(QStringLiteral("LabelTablesMessage"));
    // The label shows field names as typed and error texts; as plain text, markup in them stays
    // visible characters.
    LabelTablesMessage->setTextFormat(Qt::PlainText);

    PageControlTables = new QTabWidget(this);
    PageControlTables->setObjectName(QStringLiteral("PageControlTables"));
    // Made without a parent: `addTab` hands the grid to the tab widget, which then owns it.
    StrGr_SYN = new TableGrid;
    StrGr_SYN->setObjectName(QStringLiteral("StrGr_SYN"));
    StrGr_REL = new TableGrid;
    StrGr_REL->setObjectName(QStringLiteral("StrGr_REL"));
    PageControlTables->addTab(StrGr_SYN, QStringLiteral("Синоптическая таблица"));
    PageControlTables->addTab(StrGr_REL, QStringLiteral("Таблица описаний"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto *source = new QHBoxLayout;
    source->addWidget(label(QStringLiteral("LabelSource"), QStringLiteral("Описания:"), this));
    source->addWidget(CmbBx_Source);
    source->addWidget(Edit_Collection);
    source->addWidget(SpeedButtonCollectionFile);
    source->addWidget(PanelCollectionFilter);
    source->addStretch(1);
    layout->addLayout(source);
    auto *options = new QHBoxLayout;
    options->addWidget(label(QStringLiteral("LabelGroupField"), QStringLiteral("Группы по полю:"), this));
    options->addWidget(CmbBx_GroupField);
    options->addWidget(CheckBoxSkipUngrouped);
    options->addWidget(CheckBoxLayers);
    options->addSpacing(8);
    options->addWidget(label(QStringLiteral("LabelSuffix"), QStringLiteral("Индекс:"), this));
    options->addWidget(CmbBx_Suffix);
    options->addWidget(CheckBoxSuperscript);
    options->addWidget(CheckBoxFidelity);
    options->addWidget(SpinPhi);
    options->addWidget(SpinP);
    options->addSpacing(8);
    options->addWidget(SpeedButtonTablesBuild);
    options->addWidget(SpeedButtonTablesSave);
    options->addStretch(1);
    layout->addLayout(options);
    layout->addWidget(LabelTablesMessage);
    // The stretch factor gives the spare height to the tables rather than to the rows of controls.
    layout->addWidget(PageControlTables, 1);

    // Changes what is visible and nothing else: the tables on show stay until the next build.
    const auto sourceChanged = [this] {
        const bool collection = fromCollection();
        Edit_Collection->setVisible(collection);
        SpeedButtonCollectionFile->setVisible(collection);
        PanelCollectionFilter->setVisible(collection);
    };
    // Called once by hand, since the signal comes only with a later change. The box starts at
    // index 0, the open file, so the collection's controls begin hidden.
    sourceChanged();
    connect(CmbBx_Source, &QComboBox::currentIndexChanged, this, sourceChanged);
    connect(SpeedButtonCollectionFile, &QToolButton::clicked, this, [this] {
        FileDialogOptions o;
        o.title = QStringLiteral("Коллекция описаний");
        o.filters = {QStringLiteral("Коллекция SQLite (*.sqlite *.db)"), QStringLiteral("Все файлы (*)")};
        const QString path = m_host.dialogs().openFileName(this, o);
        // A cancelled dialog returns an empty path, and the address typed before stays.
        if (!path.isEmpty())
            Edit_Collection->setText(path);
    });
    connect(SpeedButtonTablesBuild, &QToolButton::clicked, this, &TablesPage::SpeedButtonTablesBuildClick);
    // Enter in a field the person has typed into builds, as "Построить" would.
    connect(CmbBx_GroupField->lineEdit(), &QLineEdit::returnPressed, this, &TablesPage::SpeedButtonTablesBuildClick);
    for (QLineEdit *e : {Edit_Collection, Edit_Species, Edit_Genus, Edit_Formation, Edit_Association, Edit_Author,
                         Edit_Region, Edit_YearFrom, Edit_YearTo})
        connect(e, &QLineEdit::returnPressed, this, &TablesPage::SpeedButtonTablesBuildClick);
    connect(SpeedButtonTablesSave, &QToolButton::clicked, this, &TablesPage::SpeedButtonTablesSaveClick);
    // The look of the cells changes without new numbers.
    for (QCheckBox *c : {CheckBoxFidelity, CheckBoxSuperscript})
        connect(c, &QCheckBox::toggled, this, [this] { showResult(); });
    // Connected to `showResult`, not to a build: the index is part of the style, and `m_result`
    // holds the figures already.
    connect(CmbBx_Suffix, &QComboBox::currentIndexChanged, this, [this] { showResult(); });

    // A file opened, edited or closed makes the file's tables out of date.
    DescriptionTable &gbo = m_host.descriptionTable();
    // The flag is set in every case, but the hint appears only on a visible page whose source is
    // the file. A hidden page needs none, because `showEvent` rebuilds it when it is next shown
    // with that source.
    const auto stale = [this] {
        m_stale = true;
        if (isVisible() && !fromCollection())
            LabelTablesMessage->setText(QStringLiteral("Описания изменились: нажмите «Построить»."));
    };
    connect(&gbo, &StringTable::contentsReset, this, stale);
    connect(&gbo, &StringTable::rowsChanged, this, stale);
    connect(&gbo, &StringTable::rowChanged, this, stale);
    connect(&gbo, &StringTable::cellChanged, this, stale);
    connect(&gbo, &StringTable::shapeChanged, this, stale);
}

bool TablesPage::fromCollection() const
{
    return CmbBx_Source->currentIndex() == 1;
}

// Refills the list while keeping the text in the box, even a typed name that the list does not
// have. Runs in the constructor and again at each build from the open file, whose extra fields may
// have changed.
void TablesPage::fillGroupFields()
{
    // Taken before `clear`, which empties the edit line as well. It is empty on the first call,
    // and the last line then chooses «Ассоциация».
    const QString current = CmbBx_GroupField->currentText();
    CmbBx_GroupField->clear();
    QStringList names = record::siteFieldNames();
    // The usual groupings first.
    names.removeAll(QStringLiteral("Ассоциация"));
    // Both names are removed and then put in front, so neither stands twice. Prepending reverses
    // the order of the calls: «Ассоциация», prepended last, comes first and «Формация» second.
    names.removeAll(QStringLiteral("Формация"));
    names.prepend(QStringLiteral("Формация"));
    names.prepend(QStringLiteral("Ассоциация"));
    // An extra field that differs from a listed name only in case, such as «формация», is not
    // added a second time.
    for (const QString &extra : extraFieldNames(m_host.descriptionTable()))
        if (!names.contains(extra, Qt::CaseInsensitive))
            names << extra;
    CmbBx_GroupField->addItems(names);
    CmbBx_GroupField->setCurrentText(current.isEmpty() ? QStringLiteral("Ассоциация") : current);
}

// A collection is never queried merely because the tab is shown: that waits for the button or
// Enter.
void TablesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The open file's tables are built when the tab is first shown, and again when the file
    // has changed since.
    if (!fromCollection() && (m_stale || !m_built))
        SpeedButtonTablesBuildClick();
}

// The message box is modal, so callers put the page in its final state before calling this.
void TablesPage::showError(const QString &text)
{
    m_host.dialogs().beep();
    m_host.dialogs().message(this, ErrorTitle, text, Dialogs::Icon::Critical);
}

// Reads the controls into local values first, then computes on a worker, then shows. Widgets
// belong to the window's thread, so the work handed to `runWhileAnswering` must use those locals
// and not the controls. A missing address or a wrong year returns before `m_result` is touched,
// leaving the former tables on show.
void TablesPage::SpeedButtonTablesBuildClick()
{
    // The event loop runs during the work below, so a click, Enter or a show event can get here
    // again before the first build has ended.
    if (m_building)
        return;
    m_building = true;
    m_built = true;
    // Clears the flag on every way out, the early returns included; left set, it would block all
    // later builds.
    const auto done = qScopeGuard([this] { m_building = false; });
    GroupField field;
    // A name that is refused is replaced both in `field` and in the box, so that the box does not
    // go on showing a grouping the tables do not have.
    if (!GroupField::fromName(CmbBx_GroupField->currentText(), &field)) {
        field = GroupField();
        CmbBx_GroupField->setCurrentText(QStringLiteral("Ассоциация"));
    }
    // The thresholds and the two check boxes go into the analysis itself, which is why changing
    // them does not redraw the tables at once.
    SynopticOptions options;
    options.layers = CheckBoxLayers->isChecked();
    options.skipUngrouped = CheckBoxSkipUngrouped->isChecked();
    options.minPhi = SpinPhi->value();
    options.maxP = SpinP->value();

    QList<Releve> releves;
    QStringList inputs;
    QString error;
    bool failed = false;
    if (fromCollection()) {
        const QString address = Edit_Collection->text().trimmed();
        if (address.isEmpty()) {
            showError(QStringLiteral("Укажите коллекцию: её файл или адрес сервера."));
            return;
        }
        collection::CollectionFilter filter;
        filter.species = Edit_Species->text();
        filter.genus = Edit_Genus->text();
        filter.formation = Edit_Formation->text();
        filter.association = Edit_Association->text();
        filter.author = Edit_Author->text();
        filter.region = Edit_Region->text();
        // Pairs each box with the filter member it fills. A blank box is passed over and leaves
        // that member at its default; text that is not an integer, such as «abc», stops the build
        // with a message before any query starts.
        for (auto [box, year] : {std::pair{Edit_YearFrom, &filter.yearFrom}, std::pair{Edit_YearTo, &filter.yearTo}}) {
            int y = 0;
            if (box->text().trimmed().isEmpty())
                continue;
            if (!parseInteger(box->text(), &y)) {
                showError(QStringLiteral("«%1» не является годом.").arg(box->text()));
                return;
            }
            *year = y;
        }
        if (!address.contains(QLatin1String("://")))
            inputs << address;
        // The search and the reading run on a worker with a connection of its own.
        runWhileAnswering([&] {
            // The lambda works on locals by reference, and the lines after the call read `failed`,
            // `error` and `m_result`, so the work must be finished when the call returns. The
            // analysis is skipped after a failed read.
            failed = !collectionReleves(address, filter, field, &releves, &inputs, &error);
            if (!failed)
                m_result = analyse(releves, field.caption(), options);
        });
    } else {
        // The open table is read here, on the window's thread, and the worker gets the list made
        // from it: the person may edit the table while the analysis runs.
        releves = relevesOf(m_host.descriptionTable(), field, m_host.descriptionFilePath());
        inputs << m_host.descriptionFilePath();
        // `field` has been read already, and the box keeps its text, so refreshing the list does
        // not change this build.
        fillGroupFields();
        // Cleared before the work, not after it: an edit made while the analysis runs sets the
        // flag again, and the new tables rightly count as out of date.
        m_stale = false;
        runWhileAnswering([&] { m_result = analyse(releves, field.caption(), options); });
    }
    // The former result gives way to a fresh one carrying the error, so that old figures do not
    // pass for the answer to this query. The page is redrawn before the modal message opens.
    if (failed) {
        m_result = SynopticResult();
        m_result.message = error;
        showResult();
        showError(error);
        return;
    }
    // `none_of` is true for an empty list, so without the check for relevés a query that found
    // nothing would be told that its field is missing. The message set here takes the place of the
    // usual counts in `showResult`.
    if (field.kind == GroupField::Kind::Extra && !releves.isEmpty()
        && std::none_of(releves.cbegin(), releves.cend(), [](const Releve &r) { return r.hasField; }))
        m_result.message = QStringLiteral("Поля «%1» нет: это не поле описания, и ни одно описание не даёт доп. поля с "
                                          "таким названием; все описания - «без группы».")
                               .arg(field.extraName);
    // Stored only once the build has succeeded, so that a later save checks against the sources of
    // these tables and uses the options they were computed with.
    m_inputs = inputs;
    m_options = options;
    showResult();
}

// Lays out `m_result` anew in the style the controls now give, without analysing again. Called at
// the end of a build and by each change of style.
void TablesPage::showResult()
{
    TableStyle style;
    style.fidelity = CheckBoxFidelity->isChecked();
    style.superscript = CheckBoxSuperscript->isChecked();
    style.suffix = CmbBx_Suffix->currentIndex() == 1 ? TableStyle::Suffix::Count : TableStyle::Suffix::Percent;
    // A large query's relevé table takes a while to lay out; the window keeps answering.
    LaidTable synopticLaid, releveLaid;
    // The style has been read beforehand and the layouts go into locals; the grids, being widgets,
    // are filled after the call, back on the window's thread.
    runWhileAnswering([&] {
        synopticLaid = synopticTable(m_result, style);
        releveLaid = releveTable(m_result, style);
    });
    StrGr_SYN->showTable(std::move(synopticLaid));
    StrGr_REL->showTable(std::move(releveLaid));
    // A message from the analysis or the build is shown instead of the counts.
    if (!m_result.message.isEmpty()) {
        LabelTablesMessage->setText(m_result.message);
        return;
    }
    int diagnostic = 0;
    // A species counts as diagnostic when its `block` is 0 or more; the comparison adds 1 or 0.
    for (const SpeciesRow &s : m_result.species)
        diagnostic += s.block >= 0;
    // The values go in through one call of `arg`, which replaces the markers in a single pass. In
    // a chain of calls, a typed field name containing %4 would itself be taken for a marker.
    QString text = QStringLiteral("Описаний: %1, групп: %2 (по полю «%3»), видов: %4, из них диагностических: %5.")
                       .arg(QString::number(m_result.releves.size()), QString::number(m_result.groups.size()),
                            m_result.fieldCaption, QString::number(m_result.species.size()),
                            QString::number(diagnostic));
    if (m_result.leftOut)
        text += QStringLiteral(" Без группы оставлено: %1.").arg(m_result.leftOut);
    // What the cover figures leave out, in the tool tip (the first hundred lines).
    QString tip;
    // The label gives the full number and the tip at most 100 lines: with 250 remarks it says 250,
    // and the tip ends in «…». Exactly 100 remarks fit without that mark.
    if (!m_result.reports.isEmpty()) {
        text += QStringLiteral(" Замечаний о покрытиях: %1 (см. подсказку).").arg(m_result.reports.size());
        tip = m_result.reports.mid(0, 100).join(u'\n');
        if (m_result.reports.size() > 100)
            tip += QStringLiteral("\n…");
    }
    LabelTablesMessage->setText(text);
    // Qt guesses whether a tool tip is rich text. The conversion escapes any markup in the remarks
    // and keeps their lines from wrapping. An empty tip is set as an empty string, which removes
    // the one from an earlier build.
    LabelTablesMessage->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap));
}

// Saves the table of the current tab. HTML and ODF text are made from the grid's laid-out table
// and so carry its style; CSV is made from the figures in `m_result`, which the style controls do
// not affect.
void TablesPage::SpeedButtonTablesSaveClick()
{
    const bool synopticShown = PageControlTables->currentWidget() == StrGr_SYN;
    const TableGrid *grid = synopticShown ? StrGr_SYN : StrGr_REL;
    // With nothing to save, the reason the build gave is repeated if there is one; otherwise the
    // person is told to build first.
    if (m_result.isEmpty()) {
        showError(m_result.message.isEmpty() ? QStringLiteral("Таблица пуста: сначала нажмите «Построить».")
                                             : m_result.message);
        return;
    }
    FileDialogOptions o;
    o.title = synopticShown ? QStringLiteral("Сохранить синоптическую таблицу") : QStringLiteral("Сохранить таблицу описаний");
    o.filters = {CsvFilter, HtmlFilter, OdtFilter};
    o.defaultSuffix = QStringLiteral("csv");
    o.fileName = synopticShown ? QStringLiteral("синоптическая.csv") : QStringLiteral("описания.csv");
    if (!fromCollection() && !m_host.descriptionFilePath().isEmpty())
        o.directory = QFileInfo(m_host.descriptionFilePath()).absolutePath();
    const QString path = m_host.dialogs().saveFileName(this, o);
    if (path.isEmpty())
        return;
    // Checks the sources of the last build, even if another source has been chosen since. An open
    // file that was never saved has left an empty path in the list, which is passed over.
    for (const QString &input : std::as_const(m_inputs)) {
        if (!input.isEmpty() && sameFile(path, input)) {
            showError(QStringLiteral("Файл %1 - это файл описаний, из которого построена таблица; выберите другое имя.")
                          .arg(path));
            return;
        }
    }
    // The name's ending decides, whatever its case: «T.HTML» gives HTML. An ending other than
    // html, htm or odt, or none, gives CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        bytes = htmlDocument(grid->laidTable()).toUtf8();
    } else if (suffix == QLatin1String("odt")) {
        bytes = odfDocument(grid->laidTable());
    } else {
        // The relevé rows take `m_options`, the options of the build, since the check boxes may
        // have been changed after it.
        const TidyTable rows = synopticShown ? synopticRows(m_result) : releveRows(m_result, m_options);
        bytes = CsvFormat().document(rows).toUtf8();
    }
    QString error;
    // With empty bytes the write is not attempted, so an existing file keeps its contents; `error`
    // is then empty too, and the general message is shown in its place.
    if (bytes.isEmpty() || !writeTextBytes(path, bytes, &error)) {
        showError(error.isEmpty() ? QStringLiteral("Не удалось составить документ %1.").arg(path) : error);
        return;
    }
    m_host.setStatusText(QStringLiteral("Таблица сохранена: %1").arg(path));
}

} // namespace verdanta
