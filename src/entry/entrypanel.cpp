#include "entry/entrypanel.h"

#include "entry/entrycombobox.h"
#include "entry/entryhistory.h"
#include "entry/entryhost.h"
#include "entry/fieldlabels.h"
#include "entry/legendgrids.h"
#include "entry/photofields.h"
#include "entry/sitetable.h"
#include "entry/soilprofile.h"
#include "entry/specieslist.h"
#include "entry/woodylayer.h"
#include "store/cp1251.h"
#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/gridlayout.h"
#include "ui/dialogs.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace verdanta {
namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const int Margin = 4;
const int Top = 26;
const int Gap = 6;
// Where the soil profile and the woody layers start, and the tops of the four layer grids.
const int RightColumn = 720;
const int LayerTops[] = {288, 400, 512, 624};

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

EntryPanel::EntryPanel(EntryHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("Panel_Vv1"));
    setBackground(this, StringTableModel::moneyGreen());
    // The panel packs many grids with fixed row pitches: a compact font keeps their texts whole.
    QFont compact = font();
    compact.setPointSizeF(qMin(compact.pointSizeF(), 8.0));
    setFont(compact);

    ScrollBoxVv1 = new QScrollArea(this);
    ScrollBoxVv1->setObjectName(QStringLiteral("ScrollBoxVv1"));
    ScrollBoxVv1->setFrameShape(QFrame::NoFrame);
    ScrollBoxVv1->setWidgetResizable(false);
    PanelVv1Surface = new QWidget;
    PanelVv1Surface->setObjectName(QStringLiteral("PanelVv1Surface"));
    setBackground(PanelVv1Surface, StringTableModel::moneyGreen());
    buildSurface();
    ScrollBoxVv1->setWidget(PanelVv1Surface);
    setBackground(ScrollBoxVv1->viewport(), StringTableModel::moneyGreen());

    buildButtons();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ScrollBoxVv1, 1);
    layout->addWidget(PanelVv1Buttons);

    // The order in which the commit writes the record: columns 1 to 51, the legends, the species,
    // the soil, the woody layers.
    site->addFields(m_fields);
    photos->addFields(m_fields);
    m_fields.append({record::NoteColumn, [this] { return noteText(); },
                     [this](const QString &text) { Memo__PrM->setPlainText(text); }});
    legend->addFields(m_fields);
    species->addFields(m_fields);
    soil->addFields(m_fields);
    for (WoodyLayer *layer : std::as_const(woodyLayers))
        layer->addFields(m_fields);
    QList<int> markColumns;
    for (int n = 1; n <= record::LayerCount; ++n)
        markColumns.append(record::layerSummaryColumn(n, 3));
    for (int k = 1; k <= record::PhenologyRowCount; ++k)
        markColumns.append(record::phaseValueColumn(k));
    for (int i = 0; i < m_fields.size(); ++i)
        if (markColumns.contains(m_fields[i].column))
            m_legendMarkFields.append(i);

    hide();
}

void EntryPanel::buildSurface()
{
    QWidget *s = PanelVv1Surface;
    CmbBx_TAX = new EntryComboBox(QStringLiteral("CmbBx_TAX"), s);
    CmbBx_TAX->setText(QStringLiteral("М И Р В Е Л А  -  СПРАВОЧНИК ПО ТАКСОНАМ"));
    CmbBx_TAX->setMaxVisibleItems(25);
    site = new SiteTable(s);
    Memo__PrM = new QPlainTextEdit(record::EmptyNote, s);
    Memo__PrM->setObjectName(QStringLiteral("Memo__PrM"));
    Memo__PrM->installEventFilter(this);
    photos = new PhotoFields(s, site->width(), m_host);
    species = new SpeciesList(s, m_clickCycle);
    legend = new LegendGrids(s, m_clickCycle);
    soil = new SoilProfile(s);
    for (record::LayerGrid layer : {record::LayerGrid::Tree1, record::LayerGrid::Tree2, record::LayerGrid::Tree3,
                                    record::LayerGrid::Shrub})
        woodyLayers.append(new WoodyLayer(layer, s));
    layOut();
}

void EntryPanel::layOut()
{
    // Left: the site table, the note, the photos.
    site->move(Margin, Top);
    Memo__PrM->setGeometry(Margin, site->geometry().bottom() + Gap, site->width(), 60);
    photos->setWidth(site->width());
    photos->move(Margin, Memo__PrM->geometry().bottom() + Gap);

    // Middle: the species list, the legends under it.
    const int middle = site->geometry().right() + 1 + 2 * Gap;
    species->move(middle, Top);
    legend->move(middle, species->geometry().bottom() + Gap);

    // Right: the soil profile and the four woody layers, at their usual places when the columns
    // to their left leave room.
    const int right = qMax(RightColumn, qMax(species->geometry().right(), legend->geometry().right()) + 1 + Gap);
    soil->move(right, Top);
    int below = soil->geometry().bottom() + 1;
    for (int i = 0; i < woodyLayers.size(); ++i) {
        woodyLayers[i]->move(right, qMax(LayerTops[i], below + Gap));
        below = woodyLayers[i]->geometry().bottom() + 1;
    }

    QRect used;
    for (QWidget *child : PanelVv1Surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != CmbBx_TAX)
            used = used.united(child->geometry());
    PanelVv1Surface->resize(used.right() + 1 + Margin, used.bottom() + 1 + Margin);
    CmbBx_TAX->setGeometry(Margin, 2, PanelVv1Surface->width() - 2 * Margin, 20);
}

void EntryPanel::buildButtons()
{
    PanelVv1Buttons = new QFrame(this);
    PanelVv1Buttons->setObjectName(QStringLiteral("PanelVv1Buttons"));
    PanelVv1Buttons->setFrameShape(QFrame::StyledPanel);
    ButtonGotovoPriviazka = new QPushButton(QStringLiteral("Готово"), PanelVv1Buttons);
    ButtonGotovoPriviazka->setObjectName(QStringLiteral("ButtonGotovoPriviazka"));
    ButtonGotovoPriviazka->setToolTip(QStringLiteral("Готово (Ctrl+Enter)"));
    Buttn_Otm = new QPushButton(QStringLiteral("Отмена"), PanelVv1Buttons);
    Buttn_Otm->setObjectName(QStringLiteral("Buttn_Otm"));
    Buttn_Otm->setToolTip(QStringLiteral("Отмена (Esc)"));
    Label3 = new QLabel(PanelVv1Buttons);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAutoFillBackground(true);
    Label3->hide();
    auto *row = new QHBoxLayout(PanelVv1Buttons);
    row->setContentsMargins(Margin, 3, Margin, 3);
    row->addWidget(ButtonGotovoPriviazka);
    row->addWidget(Buttn_Otm);
    row->addSpacing(12);
    row->addWidget(Label3);
    row->addStretch(1);

    connect(ButtonGotovoPriviazka, &QPushButton::clicked, this, &EntryPanel::ButtonGotovoPriviazkaClick);
    connect(Buttn_Otm, &QPushButton::clicked, this, &EntryPanel::Button3Click);
    // The keys work wherever the focus is while the panel is shown (a shortcut of a hidden
    // widget never fires); an open cell editor takes Esc for itself.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, ButtonGotovoPriviazka, &QPushButton::click);
    }
    // Esc is not a shortcut: an open list or cell editor takes it for itself first, and only an
    // Esc nobody took reaches the panel (keyPressEvent).

    // Enter reaches the box itself, never its line edit.
    site->CmbBx_FRM->installEventFilter(this);
    species->attach(m_host, legend->StrGr_YAR, Label3);
    PanelVv1Surface->setMouseTracking(true);
    PanelVv1Surface->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void EntryPanel::applyInterfaceTexts(const QStringList &lines)
{
    site->setCaptions(lines);
    soil->setCaptions(lines);
    // The four layer grids take windows of one run of lines, shifted by 8, 1 and 1: their row
    // layouts say which, and the exports name the values by the same layouts.
    for (int i = 0; i < woodyLayers.size(); ++i)
        woodyLayers[i]->setCaptions(lines, record::woodyLayouts()[i]->firstCaptionLine);
    legend->setCaptions(lines);
    layOut();
}

void EntryPanel::setTreeSpeciesList(const QStringList &lines)
{
    for (int i = 0; i < 3; ++i)
        woodyLayers[i]->box->setItems(lines);
}

void EntryPanel::setShrubSpeciesList(const QStringList &lines)
{
    woodyLayers[3]->box->setItems(lines);
}

void EntryPanel::setTaxonBoxList(const QStringList &lines)
{
    species->CmbBx_TKA->setItems(lines);
}

void EntryPanel::setTaxonReferenceList(const QStringList &lines)
{
    CmbBx_TAX->setItems(lines);
}

EntryComboBox *EntryPanel::historyBox(int k) const
{
    return PanelVv1Surface->findChild<EntryComboBox *>(EntryHistory::boxName(k));
}

QString EntryPanel::noteText() const
{
    // A line break would split the description's line in the file.
    QString text = Memo__PrM->toPlainText();
    text.replace(u'\n', u' ');
    return text;
}

// ---------------------------------------------------------------------------------------------
// The entry cycle

void EntryPanel::showPanel()
{
    show();
    raise();
    // Typing goes to the panel, not to the controls it covers.
    site->CmbBx_FRM->setFocus();
    ScrollBoxVv1->ensureVisible(0, 0);
}

void EntryPanel::InSavClick()
{
    DescriptionTable &table = m_host.descriptionTable();
    const int current = m_host.currentDescription();
    QString rowNote;
    if (table.isDescription(current)) {
        // A commit into this row would silently replace the description it holds.
        int free = 0;
        for (int r = DescriptionTable::FirstDescriptionRow; r <= DescriptionTable::LastDescriptionRow; ++r)
            if (!table.isDescription(r)) {
                free = r;
                break;
            }
        if (!free) {
            m_host.dialogs().beep();
            m_host.dialogs().message(
                this, QStringLiteral("Мирвела // Нет свободной строки"),
                QStringLiteral("Все строки таблицы описаний (с %1 по %2) заняты: новое описание некуда записать.\n\n"
                               "Удалите ненужное описание или начните новый файл.")
                    .arg(DescriptionTable::FirstDescriptionRow)
                    .arg(DescriptionTable::LastDescriptionRow),
                Dialogs::Icon::Warning);
            return;
        }
        m_host.setCurrentDescription(free);
        rowNote = QStringLiteral("Строка %1 занята описанием: новое описание будет записано в строку %2")
                      .arg(current)
                      .arg(free);
    }

    // The site values stay for the next plot of a series, on purpose; the person is told which.
    site->clearNumbers();
    QStringList carried = site->filledValueCaptions();
    for (const EntryField &field : std::as_const(m_fields))
        if (field.column >= record::LitterColumn && field.column <= record::HorizonDRTextColumn
            && !field.read().trimmed().isEmpty()) {
            carried.append(QStringLiteral("почвенный профиль"));
            break;
        }
    QStringList status;
    if (!rowNote.isEmpty())
        status.append(rowNote);
    if (!carried.isEmpty())
        status.append(QStringLiteral("Из прошлого описания перенесено: %1 (№ полевой и № камеральный пусты)")
                          .arg(carried.join(QStringLiteral(", "))));
    if (!status.isEmpty())
        m_host.setStatusText(status.join(QStringLiteral(". ")));
    soil->placeBoxes(false);
    soil->recolourForNewDescription();
    showPanel();
    m_host.setUnsaved();
    rebuildHistoryLists();
    m_shownTexts = snapshot();
}

void EntryPanel::rebuildHistoryLists()
{
    const QList<QStringList> items = EntryHistory(m_host.entryHistory()).listItems();
    for (int k = 1; k <= EntryHistory::FieldCount; ++k)
        if (EntryComboBox *box = historyBox(k))
            box->setItems(items[k - 1]);
}

void EntryPanel::SpeedButtonRedaktirClick()
{
    showPanel();
    const DescriptionTable &table = m_host.descriptionTable();
    const int r = m_host.currentDescription();
    for (const EntryField &field : std::as_const(m_fields))
        field.write(table.cell(field.column, r));
    for (WoodyLayer *layer : std::as_const(woodyLayers)) {
        layer->clearUnstoredCell();
        layer->showNameUnderBox();
    }
    species->showSpeciesUnderTaxonBox();
    m_host.refreshView();
    m_host.setUnsaved();
    m_shownTexts = snapshot();
}

bool EntryPanel::commit()
{
    // What the person is typing into a cell counts, whether or not the cell was left.
    for (StringGrid *grid : PanelVv1Surface->findChildren<StringGrid *>())
        grid->finishEditing();
    species->takeTaxonBoxText();
    for (WoodyLayer *layer : std::as_const(woodyLayers))
        if (layer->box->hasFocus())
            layer->takeBoxText();
    if (!species->acceptCellsForCommit())
        return false;
    if (!acceptCharactersOutsideCp1251())
        return false;

    DescriptionTable &table = m_host.descriptionTable();
    const int r = m_host.currentDescription();
    // The table holds what the file will hold, so the view shows no character the file loses.
    QStringList texts;
    texts.reserve(m_fields.size());
    bool changes = !table.isDescription(r);
    for (const EntryField &field : std::as_const(m_fields)) {
        texts.append(storedFieldText(field.column, field.read()));
        changes = changes || !table.cellEquals(field.column, r, texts.last());
    }
    // An edited description keeps its identifier, a new one gets its own; a commit that changes
    // nothing leaves the line as it was.
    if (changes) {
        if (table.isDescription(r))
            identifier::stamp(table, r);
        else
            identifier::giveNew(table, r);
    }
    table.setCell(record::MarkerColumn, r, record::Marker);
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        table.setCell(m_fields[i].column, r, texts[i]);

    m_host.refreshView();
    Button3Click();

    EntryHistory history(m_host.entryHistory());
    const QStringList entry = EntryHistory::entryOf(table, r);
    history.append(entry);
    m_pendingHistory.append(entry);
    QString error;
    if (!history.saveShared(m_host.historyFilePath(), &m_pendingHistory, &error)) {
        m_host.dialogs().beep();
        m_host.dialogs().message(this, ErrorTitle,
                                 error + QStringLiteral("\n\nОписание записано в таблицу. История ввода сохранится "
                                                        "в этот файл при следующем вводе описания."),
                                 Dialogs::Icon::Critical);
    }
    return true;
}

bool EntryPanel::acceptCharactersOutsideCp1251()
{
    const QStringList fields = fieldsOutsideCp1251(m_fields);
    if (fields.isEmpty())
        return true;
    const int shown = 12;
    QString list = fields.mid(0, shown).join(u'\n');
    if (fields.size() > shown)
        list += QStringLiteral("\n… и ещё полей: %1").arg(fields.size() - shown);
    Dialogs &dialogs = m_host.dialogs();
    dialogs.beep();
    const Dialogs::Button answer = dialogs.question(
        this, QStringLiteral("Мирвела // Неверный ввод"),
        QStringLiteral("В этих полях есть знаки, которых нет в кодировке Windows-1251 файлов описаний; "
                       "будет записано то, что показано: знак «?» вместо них, а в названиях таксонов "
                       "«x» вместо знака гибрида «×»:\n\n%1\n\n"
                       "Записать описание так? «Нет» — вернуться к вводу и исправить.")
            .arg(list),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No), Dialogs::Button::No, Dialogs::Icon::Warning);
    return answer == Dialogs::Button::Yes;
}

void EntryPanel::Button3Click()
{
    hide();
    photos->reset();
    for (WoodyLayer *layer : std::as_const(woodyLayers))
        layer->reset();
    species->reset();
    Memo__PrM->setPlainText(record::EmptyNote);
    legend->reset();
    site->clearBoxes();
    soil->clearBoxes();
}

bool EntryPanel::CmbBx_FRMKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(site->CmbBx_FRM, &tab);
    return true;
}

QStringList EntryPanel::snapshot() const
{
    QStringList texts;
    texts.reserve(m_fields.size() + 1 + woodyLayers.size());
    for (const EntryField &field : m_fields)
        texts.append(field.read());
    // Names typed into the boxes over the lists and not yet in their rows count as well.
    texts.append(species->unwrittenTaxonText());
    for (WoodyLayer *layer : woodyLayers)
        texts.append(layer->unwrittenBoxText());
    return texts;
}

bool EntryPanel::changedSinceShown() const
{
    return snapshot() != m_shownTexts;
}

EntryPanel::Leaving EntryPanel::askBeforeLeaving()
{
    if (isHidden())
        return Leaving::Committed;
    // A panel as it was shown holds nothing to lose, as for Esc.
    if (!changedSinceShown())
        return Leaving::Dropped;
    Dialogs &dialogs = m_host.dialogs();
    dialogs.beep();
    const Dialogs::Button answer = dialogs.question(
        this, QStringLiteral("Мирвела // Ввод описания"),
        QStringLiteral("Внести описание (Готово)?\n\nДа - записать его в таблицу описаний;\nНет - отказаться от него;\n"
                       "Отмена - вернуться к вводу."),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel), Dialogs::Button::Cancel);
    switch (answer) {
    case Dialogs::Button::Yes:
        return commit() ? Leaving::Committed : Leaving::Stays;
    case Dialogs::Button::No:
        return Leaving::Dropped;
    default:
        return Leaving::Stays;
    }
}

void EntryPanel::EscapePressed()
{
    if (isHidden())
        return;
    if (changedSinceShown()) {
        Dialogs &dialogs = m_host.dialogs();
        dialogs.beep();
        const Dialogs::Button answer =
            dialogs.question(this, QStringLiteral("Мирвела // Отмена ввода"),
                             QStringLiteral("Отменить ввод описания? Введённые данные будут потеряны."),
                             int(Dialogs::Button::Yes) | int(Dialogs::Button::No), Dialogs::Button::No);
        if (answer != Dialogs::Button::Yes)
            return;
    }
    Button3Click();
}

void EntryPanel::keyPressEvent(QKeyEvent *event)
{
    // Only an Esc that no list and no cell editor took comes here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        EscapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EntryPanel::Panel_Vv1MouseMove()
{
    // The default marks are the program's doing, not the person's: what they write counts as
    // shown, so that Esc still cancels at once.
    QStringList before;
    for (int i : std::as_const(m_legendMarkFields))
        before.append(m_fields[i].read());
    legend->drawDefaultMarks();
    for (int j = 0; j < m_legendMarkFields.size(); ++j) {
        const int i = m_legendMarkFields[j];
        const QString now = m_fields[i].read();
        if (now != before[j] && i < m_shownTexts.size())
            m_shownTexts[i] = now;
    }
    photos->refreshThumbnails();
}

bool EntryPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PanelVv1Surface && event->type() == QEvent::MouseMove) {
        // Moves over the controls on the panel pass up to it too; only the bare panel counts.
        if (!PanelVv1Surface->childAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
            Panel_Vv1MouseMove();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == site->CmbBx_FRM && !(key->modifiers() & Qt::ControlModifier))
            return CmbBx_FRMKeyDown(key->key());
        if (watched == Memo__PrM && enter) {
            // The note is one line; Ctrl+Enter still commits from inside it.
            if (key->modifiers() & Qt::ControlModifier)
                ButtonGotovoPriviazka->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verdanta
