#include "entry/specieslist.h"

#include "entry/clickcycle.h"
#include "entry/entrycombobox.h"
#include "entry/entryhost.h"
#include "entry/entrywidgets.h"
#include "entry/fedkeys.h"
#include "store/descriptionrecord.h"
#include "store/numbertext.h"
#include "ui/dialogs.h"
#include "ui/imagecanvas.h"
#include "ui/markpainter.h"
#include "ui/rowframe.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"
#include "ui/wheelguard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>

namespace verdanta {
namespace {

const QList<int> SpeciesWidths = {21, 189, 31, 30, 15};
const int PhaseWidth = 13;
// The cancel empties the rows a little past the last slot.
const int LastClearedRow = 152;
// The frame lines run across the whole panel; each control shows its part of them.
const int FrameRight = 745;

const QString InputTitle = QStringLiteral("Мирвела // Неверный ввод");
const QString RangeMessage = QStringLiteral("Проективное покрытие измеряется в диапазоне от 0 до 100 %");
const QString NumberMessage = QStringLiteral("Введите число (например 0,5 или 10), + или Ед. (*) ");
const QString RepeatTitle = QStringLiteral("Мирвела // Повторный ввод");
const QString RepeatMessage = QStringLiteral("Этот вид уже внесён!");
const QString Plus = QStringLiteral("+");
const QString Solitary = QStringLiteral("Ед.");

// The keys of the letters "е" and "у" in either keyboard layout, and the asterisk: each stands
// for solitary individuals.
bool isSolitaryToken(const QString &text)
{
    static const QStringList tokens = {QStringLiteral("е"), QStringLiteral("Е"), QStringLiteral("у"),
                                       QStringLiteral("У"), QStringLiteral("t"), QStringLiteral("T"),
                                       QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("*"), Solitary};
    return tokens.contains(text);
}

// The rows whose selection turns the list to another page, and the track bar position of it.
int pageOf(int row)
{
    switch (row) {
    case 37: return 0;
    case 38: case 71: return 500;
    case 72: case 106: return 1020;
    case 107: case 141: return 1550;
    case 142: return 1670;
    default: return -1;
    }
}

void setColours(QLabel *label, const QColor &background, const QColor &text)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

} // namespace

SpeciesList::SpeciesList(QWidget *parent, ClickCycle &cycle) : QWidget(parent), m_cycle(cycle)
{
    setObjectName(QStringLiteral("PanelSpecies"));
    PanelSpeciesFrame = new QWidget(this);
    PanelSpeciesFrame->setObjectName(QStringLiteral("PanelSpeciesFrame"));
    Panel_SPE = new QWidget(PanelSpeciesFrame);
    Panel_SPE->setObjectName(QStringLiteral("Panel_SPE"));
    Panel_SPE->setAutoFillBackground(true);

    StrGr_SPE = entrywidgets::grid(Panel_SPE, "StrGr_SPE", SpeciesWidths.size(), Rows, RowPitch, true);
    // Row r lies at 15 r of the panel, level with its marks on the strips.
    StrGr_SPE->setFrameShape(QFrame::NoFrame);
    StrGr_SPE->setColumnWidths(SpeciesWidths);
    int x = 0;
    for (int w : SpeciesWidths)
        x += w;
    StrGr_SPE->setGeometry(0, 0, x, Rows * RowPitch);
    for (int k = 1; k <= Rows; ++k)
        StrGr_SPE->setCell(0, k - 1, QString::number(k));

    Image_SpY = new ImageCanvas(QSize(MarkPainter::StripWidth, PanelHeight), Panel_SPE);
    Image_SpY->setObjectName(QStringLiteral("Image_SpY"));
    Image_SpY->move(x, 0);
    x += MarkPainter::StripWidth;

    // The phases are set by clicking, never typed.
    StrGr_SPF = entrywidgets::grid(Panel_SPE, "StrGr_SPF", 1, Rows, RowPitch, false);
    StrGr_SPF->setFrameShape(QFrame::NoFrame);
    StrGr_SPF->setColumnWidths({PhaseWidth});
    StrGr_SPF->setGeometry(x, 0, PhaseWidth, Rows * RowPitch);
    x += PhaseWidth;

    Image_SpF = new ImageCanvas(QSize(MarkPainter::StripWidth, PanelHeight), Panel_SPE);
    Image_SpF->setObjectName(QStringLiteral("Image_SpF"));
    Image_SpF->move(x, 0);
    x += MarkPainter::StripWidth;
    Panel_SPE->setGeometry(0, CaptionHeight, x, PanelHeight);

    // Over the grids and strips, under the taxon box.
    m_frame = new RowFrame(Panel_SPE);
    m_frame->setGeometry(0, 0, x, PanelHeight);

    CmbBx_TKA = new EntryComboBox(QStringLiteral("CmbBx_TKA"), Panel_SPE);
    CmbBx_TKA->setMaxVisibleItems(66);
    // The items it has until the taxon list is loaded at start-up.
    CmbBx_TKA->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5"), QStringLiteral("6")});
    moveTaxonBox(0);

    struct Caption { const char *text; int width; const char *hint; };
    const Caption strip[] = {
        {"№", 21, nullptr},
        {"Вид / Species", 189, nullptr},
        {"%", 31, "Проективное покрытие, %"},
        {"см", 30, "Высота особей, см"},
        {"Ярус", SpeciesWidths.last() + MarkPainter::StripWidth, nullptr},
        {"Фен.", PhaseWidth + MarkPainter::StripWidth, "Фенологическая фаза"},
    };
    int left = 0;
    for (const Caption &c : strip) {
        auto *label = new QLabel(QString::fromUtf8(c.text), PanelSpeciesFrame);
        label->setGeometry(left, 0, c.width, CaptionHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        label->setAutoFillBackground(true);
        if (c.hint)
            label->setToolTip(QString::fromUtf8(c.hint));
        captions.append(label);
        left += c.width;
    }
    PanelSpeciesFrame->setGeometry(0, 0, x, FrameHeight);

    TrackBar1 = new QSlider(Qt::Vertical, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, TrackBarMaximum);
    TrackBar1->setSingleStep(10);
    TrackBar1->setPageStep(20);
    // Position 0 at the top, where the list starts.
    TrackBar1->setInvertedAppearance(true);
    TrackBar1->setInvertedControls(true);
    TrackBar1->setGeometry(x + 1, 0, 22, FrameHeight);
    connect(TrackBar1, &QSlider::valueChanged, this, &SpeciesList::TrackBar1Change);
    resize(TrackBar1->geometry().right() + 1, FrameHeight);

    connect(StrGr_SPE, &StringGrid::selectCell, this, &SpeciesList::gridSelected);
    connect(StrGr_SPF, &StringGrid::selectCell, this, &SpeciesList::StrGr_SPFSelectCell);
    new FedKeys(StrGr_SPE);
    StrGr_SPE->installEventFilter(this);
    CmbBx_TKA->installEventFilter(this);
    CmbBx_TKA->lineEdit()->installEventFilter(this);
    // The wheel anywhere over the list turns it as the track bar does; over the taxon box too,
    // unless the person has clicked into it.
    WheelGuard::installApplicationWide();
    for (QObject *w : wheelTargets())
        w->installEventFilter(this);
}

void SpeciesList::attach(EntryHost &host, const StringGrid *layerSummary, QLabel *totalsLine)
{
    m_host = &host;
    m_layerSummary = layerSummary;
    m_totals = totalsLine;
}

void SpeciesList::showSpeciesUnderTaxonBox()
{
    m_nameOnArrival = StrGr_SPE->cell(SpeciesColumn, taxonBoxRow());
    CmbBx_TKA->setText(m_nameOnArrival);
}

void SpeciesList::takeTaxonBoxText()
{
    if (CmbBx_TKA->hasFocus())
        StrGr_SPE->setCell(SpeciesColumn, taxonBoxRow(), CmbBx_TKA->text());
}

QString SpeciesList::unwrittenTaxonText() const
{
    const QString text = CmbBx_TKA->text();
    return text == StrGr_SPE->cell(SpeciesColumn, taxonBoxRow()) ? QString() : text;
}

void SpeciesList::TrackBar1Change(int position)
{
    Panel_SPE->move(Panel_SPE->x(), CaptionHeight - position);
    for (QLabel *caption : std::as_const(captions))
        caption->raise();
}

void SpeciesList::moveTaxonBox(int row)
{
    CmbBx_TKA->setGeometry(TaxonBoxLeft, RowPitch * row, TaxonBoxWidth, RowPitch + 1);
}

int SpeciesList::taxonBoxRow() const
{
    return CmbBx_TKA->y() / RowPitch;
}

void SpeciesList::addFields(EntryFields &fields)
{
    using namespace record;
    for (int s = 0; s <= LastSpeciesSlot; ++s) {
        for (int g = 1; g <= 4; ++g)
            fields.append(entrywidgets::cellField(speciesGridColumn(s, g), StrGr_SPE, g, s));
        fields.append(entrywidgets::cellField(speciesPhaseColumn(s), StrGr_SPF, 0, s));
    }
}

void SpeciesList::reset()
{
    for (int r = 0; r <= LastClearedRow; ++r) {
        for (int g = 1; g <= 4; ++g)
            StrGr_SPE->setCell(g, r, QString());
        StrGr_SPF->setCell(0, r, QString());
    }
    for (ImageCanvas *strip : {Image_SpY, Image_SpF})
        MarkPainter::clearStrip(strip);
    CmbBx_TKA->setText(QString());
    m_nameOnArrival.clear();
    m_selected = QPoint(-1, -1);
    moveTaxonBox(0);
    m_frame->clear();
}

// ---------------------------------------------------------------------------------------------
// The selection step

std::array<double, 5> SpeciesList::layerSums() const
{
    std::array<double, 5> sums{};
    for (int r = 0; r < Rows; ++r) {
        const int layer = MarkPainter::layerMarkNumber(StrGr_SPE->cell(LayerColumn, r));
        const QString cover = StrGr_SPE->cell(CoverColumn, r);
        if (!layer || cover == Plus || cover == Solitary)
            continue;
        // A cover that is empty or no number yet (it is checked when its cell is left) adds nothing.
        double value = 0;
        if (parseNumber(cover, &value))
            sums[layer - 1] += value;
    }
    return sums;
}

void SpeciesList::showTotals(const std::array<double, 5> &sums)
{
    if (!m_totals)
        return;
    QString text = QStringLiteral("Суммарное проективное покрытие ярусов: 1-") + formatNumber(sums[0]);
    for (int n = 2; n <= 5; ++n)
        text += QStringLiteral("   %1-").arg(n) + formatNumber(sums[n - 1]);
    m_totals->setText(text);
    m_totals->show();

    if (!m_layerSummary)
        return;
    bool exceeded = false;
    for (int n = 1; n <= 5; ++n) {
        const QString declared = m_layerSummary->cell(1, n);
        // A layer without a declared cover has nothing to contradict.
        if (declared.trimmed().isEmpty())
            continue;
        double value = 0;
        // A declared cover that is no number leaves the colours as they are.
        if (!parseNumber(declared, &value))
            return;
        exceeded = exceeded || value > sums[n - 1];
    }
    if (exceeded)
        setColours(m_totals, Qt::red, QColor(192, 192, 192));
    else
        setColours(m_totals, StringTableModel::moneyGreen(), palette().color(QPalette::WindowText));
}

void SpeciesList::gridSelected(int c, int r)
{
    if (QPoint(c, r) == m_selected && StrGr_SPE->gridModel()->isEditable())
        return;
    StrGr_SPESelectCell(c, r);
}

void SpeciesList::StrGr_SPESelectCell(int c, int r)
{
    m_selected = QPoint(c, r);
    showTotals(layerSums());

    if (c == LayerColumn) {
        const int n = m_cycle.nextLayer();
        StrGr_SPE->setCell(LayerColumn, r, n == ClickCycle::LayerCleared ? QString() : QString::number(n));
        // Every further click on a layer cell is a new selection, never an open editor.
        StrGr_SPE->gridModel()->setEditable(false);
        MarkPainter::drawLayerMark(Image_SpY, QPoint(0, RowPitch * r), n);
    } else {
        StrGr_SPE->gridModel()->setEditable(true);
        m_cycle.reset();
    }

    CmbBx_TKA->setVisible(c == SpeciesColumn);
    moveTaxonBox(r);

    checkCellLeft();
    m_previous = QPoint(c, r);

    showSpeciesUnderTaxonBox();
    drawRowFrame(r);
    turnPage(r);
}

QString SpeciesList::cellRefusal(int c, int r)
{
    QString text = StrGr_SPE->cell(c, r);
    if (isSolitaryToken(text)) {
        text = Solitary;
        StrGr_SPE->setCell(c, r, text);
    }
    if (c != CoverColumn || text == Plus || text.isEmpty() || text == u" " || text == Solitary)
        return {};
    double value = 0;
    const bool number = parseNumber(text, &value);
    if (number && value >= 0 && value <= 100)
        return {};
    return number ? RangeMessage : NumberMessage;
}

void SpeciesList::refuse(const QString &message)
{
    if (!m_host)
        return;
    m_host->dialogs().beep();
    m_host->dialogs().message(this, InputTitle, message, Dialogs::Icon::Warning);
}

void SpeciesList::checkCellLeft()
{
    const int c = m_previous.x();
    const int r = m_previous.y();
    const QString refusal = cellRefusal(c, r);
    if (refusal.isEmpty())
        return;
    refuse(refusal);
    StrGr_SPE->setCell(c, r, QString());
}

bool SpeciesList::acceptCellsForCommit()
{
    // The cell the person is in has not been left; every cover may also have come from a file.
    QList<QPoint> cells;
    if (m_selected.x() >= 0)
        cells.append(m_selected);
    for (int r = 0; r < Rows; ++r)
        cells.append(QPoint(CoverColumn, r));
    for (const QPoint &cell : std::as_const(cells)) {
        const QString refusal = cellRefusal(cell.x(), cell.y());
        if (refusal.isEmpty())
            continue;
        refuse(refusal);
        // The text stays for the person to mend, in the cell that has the focus.
        showCell(cell.x(), cell.y());
        return false;
    }
    return true;
}

void SpeciesList::showCell(int c, int r)
{
    // The list turns so that the row is in its frame.
    const int top = RowPitch * r;
    const int position = TrackBar1->value();
    const int shown = FrameHeight - CaptionHeight;
    if (top < position || top + RowPitch > position + shown) {
        TrackBar1->setValue(qBound(0, top - shown / 2, TrackBarMaximum));
        TrackBar1Change(TrackBar1->value());
    }
    const QModelIndex index = StrGr_SPE->model()->index(r, c);
    if (StrGr_SPE->currentIndex() != index)
        StrGr_SPE->setCurrentIndex(index);
    StrGr_SPE->setFocus(Qt::OtherFocusReason);
}

void SpeciesList::drawRowFrame(int r)
{
    // On the grids the lines above and below the row; on the strips those of the mark's box.
    QList<QLine> lines;
    const auto across = [&](const QWidget *w, int top, int bottom) {
        const int left = w->x();
        const int right = qMin(w->geometry().right(), FrameRight);
        lines.append(QLine(left, top, right, top));
        lines.append(QLine(left, bottom, right, bottom));
    };
    const int y = RowPitch * r;
    across(StrGr_SPE, y - 1, y + RowPitch - 1);
    across(Image_SpY, y + 1, y + 16);
    across(StrGr_SPF, y - 1, y + RowPitch - 1);
    across(Image_SpF, y + 1, y + 16);
    m_frame->setLines(lines);
}

void SpeciesList::turnPage(int row)
{
    const int position = pageOf(row);
    if (position < 0)
        return;
    TrackBar1->setValue(position);
    TrackBar1Change(position);
}

// ---------------------------------------------------------------------------------------------
// The phase cycle

void SpeciesList::StrGr_SPFSelectCell(int, int r)
{
    const int n = m_cycle.nextPhase();
    StrGr_SPF->setCell(0, r, n == ClickCycle::PhaseCleared ? QString() : QString::number(n));
    MarkPainter::drawPhaseMark(Image_SpF, QPoint(0, RowPitch * r), n);
}

// ---------------------------------------------------------------------------------------------
// The taxon box

bool SpeciesList::CmbBx_TKAKeyDown(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    taxonCommit(enter);
    return enter;
}

void SpeciesList::CmbBx_TKADblClick()
{
    // A double click on a species cell lands in the box over it: the person means to change that
    // name, so the box takes the focus for typing and stays on its row. What it shows is its
    // row's name already (or what was typed, which goes in whole).
    StrGr_SPE->setCell(SpeciesColumn, taxonBoxRow(), CmbBx_TKA->text());
    CmbBx_TKA->setFocus(Qt::MouseFocusReason);
}

void SpeciesList::taxonCommit(bool finished)
{
    const QString t = CmbBx_TKA->text();
    const int b = taxonBoxRow();
    if (finished && !t.isEmpty()) {
        // A warning only: the same species may stand in two layers. The box's own row counts with
        // the name it held when the box came to it: the keys that typed this name have already
        // written it there (one keystroke behind, or whole once completed from the list or
        // followed by an arrow key), and that is no second entry.
        for (int r = 0; r <= record::LastSpeciesSlot; ++r) {
            const QString listed = r == b ? m_nameOnArrival : StrGr_SPE->cell(SpeciesColumn, r);
            if (listed != t || !m_host)
                continue;
            m_host->dialogs().beep();
            m_host->dialogs().message(this, RepeatTitle, RepeatMessage, Dialogs::Icon::Warning);
        }
    }
    // While the person types, the cell follows one keystroke behind; Enter writes the whole name.
    StrGr_SPE->setCell(SpeciesColumn, b, t);
    if (finished && b < LastRow) {
        moveTaxonBox(b + 1);
        showSpeciesUnderTaxonBox();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys and the wheel

bool SpeciesList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == CmbBx_TKA)
            return CmbBx_TKAKeyDown(key->key());
        if (watched == StrGr_SPE && key->matches(QKeySequence::Paste) && !StrGr_SPE->indexWidget(StrGr_SPE->currentIndex())) {
            // A name pasted into the species cell shows in the taxon box over it.
            StrGr_SPE->pasteIntoSelection();
            showSpeciesUnderTaxonBox();
            return true;
        }
        if (watched == StrGr_SPE && CmbBx_TKA->isVisible() && StrGr_SPE->currentIndex().column() == SpeciesColumn
            && !StrGr_SPE->indexWidget(StrGr_SPE->currentIndex()) && !key->text().isEmpty()
            && key->text().at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The taxon box covers the species cell: a name typed there goes into the box, in
            // place of the name it shows.
            CmbBx_TKA->setFocus(Qt::OtherFocusReason);
            CmbBx_TKA->lineEdit()->selectAll();
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(CmbBx_TKA, &copy);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        if (watched == CmbBx_TKA->lineEdit())
            CmbBx_TKADblClick();
        // Quick clicks on a layer or phase cell each advance the cycle.
        const QPoint layer = watched == StrGr_SPE->viewport()
                                 ? entrywidgets::doubleClickedCurrentCell(StrGr_SPE, event) : QPoint(-1, -1);
        if (layer.x() == LayerColumn) {
            StrGr_SPESelectCell(layer.x(), layer.y());
            return true;
        }
        const QPoint phase = watched == StrGr_SPF->viewport()
                                 ? entrywidgets::doubleClickedCurrentCell(StrGr_SPF, event) : QPoint(-1, -1);
        if (phase.x() >= 0) {
            StrGr_SPFSelectCell(phase.x(), phase.y());
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // A name typed into the box and left unfinished (the cell is one keystroke behind) goes
        // into its row whole when the person turns to something else.
        if (watched == CmbBx_TKA && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            StrGr_SPE->setCell(SpeciesColumn, taxonBoxRow(), CmbBx_TKA->text());
        break;
    case QEvent::Wheel:
        if (wheelTargets().contains(watched)) {
            QCoreApplication::sendEvent(TrackBar1, event);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QList<QObject *> SpeciesList::wheelTargets() const
{
    // The taxon box passes the wheel on to the panel under it (WheelGuard).
    return {StrGr_SPE->viewport(), StrGr_SPF->viewport(), Image_SpY, Image_SpF, Panel_SPE};
}

void SpeciesList::wheelEvent(QWheelEvent *event)
{
    // The captions pass the wheel up to here.
    QCoreApplication::sendEvent(TrackBar1, event);
}

} // namespace verdanta
