/*
 * Lays combo boxes over some cells of a two-column, 36-row grid and carries the texts of both to
 * and from the record columns. m_rowBoxes decides how a row is treated: a row found there is saved
 * and tabbed through by its box, and other rows by their grid cell, except the date row, whose
 * three boxes are handled apart. The boxes do not follow the grid's layout by themselves, so
 * placeBoxes() has to run after a column width changes. The Tab order comes from the same map,
 * both for key presses and for a cell editor after which the grid has already moved on.
 */
#include "entry/sitetable.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "store/descriptionrecord.h"
#include "store/fixedlists.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace verdanta {
namespace {

const int CaptionWidth = 136;
// Wide enough for the three date boxes side by side.
const int ValueWidth = 193;
// 41 + 93 + 59 = 193, exactly ValueWidth. A change to one of these widths has to be balanced by
// the others or by ValueWidth, or the date boxes no longer match the cell they cover.
const int DayWidth = 41;
const int MonthWidth = 93;
const int YearWidth = 59;
const int ExtraNameWidth = 140;

} // namespace

// Both blanks are written even around an empty part, so splitDate() can put the parts back in
// place: day "12", no month and year "2004" give "12", two blanks, "2004". Three empty parts give
// a text of two blanks, not an empty one.
QString SiteTable::joinDate(const Date &date)
{
    return date.day + u' ' + date.month + u' ' + date.year;
}

// "12 мая 2004" has its blanks at 2 and 6: the day is the 2 characters before the first, the year
// starts at 7, and the month is the 3 characters from 3. Further blanks inside stay in the month.
// A cell without a blank becomes the day alone.
SiteTable::Date SiteTable::splitDate(const QString &cell)
{
    const qsizetype first = cell.indexOf(u' ');
    if (first < 0)
        return {cell, {}, {}};
    const qsizetype last = cell.lastIndexOf(u' ');
    Date date;
    date.day = cell.left(first);
    date.year = cell.mid(last + 1);
    // With a single blank, as in "12 2004", first and last are the same position: there is nothing
    // between them and the month stays empty.
    if (last > first)
        date.month = cell.mid(first + 1, last - first - 1);
    return date;
}

QString SiteTable::shownYear(const QString &stored)
{
    QString year = stored;
    while (year.endsWith(u'\t'))
        year.chop(1);
    return year;
}

// Undoes shownYear() on the way to the record. A loaded "2004" without a tab is given back without
// one while the box still shows 2004, even if the list has that year with a tab, so saving an
// untouched description does not alter its date. A year found neither way is stored as typed.
QString SiteTable::storedYear(const QString &shown, const QString &loaded)
{
    if (!loaded.isEmpty() && shown == shownYear(loaded))
        return loaded;
    // A year of the list goes into the record as the list has it, with its tab.
    if (fixedlists::years().contains(shown + u'\t'))
        return shown + u'\t';
    return shown;
}

SiteTable::SiteTable(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelTRR"));
    StrGr_TRR = entrywidgets::grid(this, "StrGr_TRR", 2, Rows, RowPitch, true);
    // Column 0 holds the captions (and, on rows 26 to 35, lies under the extra-field name boxes):
    // the values are typed into column 1 only.
    StrGr_TRR->setFixedColumns(1);
    StrGr_TRR->setColumnWidths({CaptionWidth, ValueWidth});

    // Created after the grid, so that Qt stacks the boxes above it. The row numbers are the record
    // column less one; CmbBx_FRM on row 0 is therefore record column 1.
    CmbBx_FRM = overValue(0, "CmbBx_FRM");
    CmbBx_ASS = overValue(1, "CmbBx_ASS");
    CmbBx_PRV = overValue(4, "CmbBx_PRV");
    CmbBx_AVT = overValue(5, "CmbBx_AVT");
    CmbBx_Den = new EntryComboBox(QStringLiteral("CmbBx_Den"), this);
    CmbBx_Mec = new EntryComboBox(QStringLiteral("CmbBx_Mec"), this);
    CmbBx_God = new EntryComboBox(QStringLiteral("CmbBx_God"), this);
    // A tab drawn after each year would push the years out of a box this narrow.
    QStringList years;
    for (const QString &year : fixedlists::years())
        years << shownYear(year);
    CmbBx_God->setItems(years);
    CmbBx_IST = overValue(7, "CmbBx_IST");
    CmbBx_STR = overValue(8, "CmbBx_STR");
    CmbBx_REG = overValue(9, "CmbBx_REG");
    CmbBx_REG->setMaxVisibleItems(50);
    CmbBx_NSP = overValue(10, "CmbBx_NSP");
    CmbBx_OBJ = overValue(11, "CmbBx_OBJ");
    CmbBx_SKD = overValue(15, "CmbBx_SKD");
    CmbBx_NTZ = overValue(17, "CmbBx_NTZ");
    CmbBx_LAN = overValue(18, "CmbBx_LAN");
    CmbBx_TPO = overValue(20, "CmbBx_TPO");
    CmbBx_VZD = overValue(21, "CmbBx_VZD");
    CmbBx_TPV = overValue(22, "CmbBx_TPV");
    CmbBx_VLA = overValue(23, "CmbBx_VLA");
    CmbBx_OBL = overValue(25, "CmbBx_OBL");
    // k % 10 names the tenth box CmbBx_KR0, while its place in the list stays 9.
    for (int k = 1; k <= record::ExtraFieldCount; ++k)
        extraNameBoxes.append(new EntryComboBox(QStringLiteral("CmbBx_KR%1").arg(k % 10), this));
    // Needs the column widths and all the boxes above to be there already.
    placeBoxes();

    StrGr_TRR->installEventFilter(this);
    for (EntryComboBox *box : boxes())
        box->installEventFilter(this);
    // Queued: the grid moves to the next cell first.
    connect(StrGr_TRR->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) { afterEditorTab(hint); }, Qt::QueuedConnection);
}

// Row 6 gives three stops, each row from 26 on gives a name box and then its value, and every
// other row gives one, 48 in all. A row missing from m_rowBoxes yields a null box, which stands
// for its grid cell. The list is built anew at each call, and indices from stopOf() fit it because
// the boxes do not change after construction.
QList<SiteTable::Stop> SiteTable::tabStops() const
{
    QList<Stop> stops;
    for (int row = 0; row < Rows; ++row) {
        if (row == DateRow) {
            stops.append({CmbBx_Den, row});
            stops.append({CmbBx_Mec, row});
            stops.append({CmbBx_God, row});
            continue;
        }
        if (row > 25)
            stops.append({extraNameBoxes[row - 26], row});
        stops.append({m_rowBoxes.value(row), row});
    }
    return stops;
}

// The grid is one widget for many stops, so its current cell decides which stop is meant. If the
// current cell is in column 0 or under a box, no stop matches and the result is -1.
int SiteTable::stopOf(const QObject *watched) const
{
    const QList<Stop> stops = tabStops();
    for (int i = 0; i < stops.size(); ++i) {
        if (stops[i].box ? watched == stops[i].box
                         : watched == StrGr_TRR && StrGr_TRR->currentIndex().row() == stops[i].row
                               && StrGr_TRR->currentIndex().column() == 1)
            return i;
    }
    return -1;
}

void SiteTable::focusStop(int index, Qt::FocusReason reason)
{
    const Stop stop = tabStops().at(index);
    if (stop.box) {
        stop.box->setFocus(reason);
        stop.box->lineEdit()->selectAll();
        return;
    }
    // The cell is made current before the grid gets the focus, so the next Tab is counted from
    // this row.
    StrGr_TRR->setCurrentIndex(StrGr_TRR->model()->index(stop.row, 1));
    StrGr_TRR->setFocus(reason);
}

void SiteTable::afterEditorTab(QAbstractItemDelegate::EndEditHint hint)
{
    // Editors closed in other ways, such as by Enter or Escape, do not move on to a neighbouring
    // cell and need no correction.
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem)
        return;
    const QModelIndex current = StrGr_TRR->currentIndex();
    const QWidget *focus = QApplication::focusWidget();
    // This runs from the event queue, so the focus may have gone elsewhere meanwhile; it must not
    // be pulled back. A newly opened editor is a child of the grid and passes the test.
    if (!current.isValid() || !focus || (focus != StrGr_TRR && !StrGr_TRR->isAncestorOf(focus)))
        return;
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    const QList<Stop> stops = tabStops();
    // The stop of the row reached: its first box going forward, its last one going back.
    for (int j = 0; j < stops.size(); ++j) {
        // Going back the list is read from its end, so arriving on row 6 leads to CmbBx_God, and
        // going forward to CmbBx_Den.
        const int i = forward ? j : int(stops.size()) - 1 - j;
        if (stops[i].row == current.row() && current.column() == 1) {
            if (stops[i].box) {
                // The grid opened the covered cell for typing: what it holds stays as it is.
                StrGr_TRR->finishEditing();
                focusStop(i, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
            return;
        }
    }
}

bool SiteTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
        const bool backtab = key->key() == Qt::Key_Backtab
                             || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
        // An open cell editor takes its Tab itself (afterEditorTab).
        if ((tab || backtab) && !(watched == StrGr_TRR && StrGr_TRR->indexWidget(StrGr_TRR->currentIndex()))) {
            const int i = stopOf(watched);
            const int next = tab ? i + 1 : i - 1;
            // At the first stop going back and the last going forward the key is not consumed, so
            // Qt's usual focus handling can lead out of the table.
            if (i >= 0 && next >= 0 && next < tabStops().size()) {
                focusStop(next, tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Entering the box in m_rowBoxes is what marks the row as covered for placing, tabbing, saving and
// filledValueCaptions().
EntryComboBox *SiteTable::overValue(int row, const char *name)
{
    auto *box = new EntryComboBox(QLatin1String(name), this);
    m_rowBoxes.insert(row, box);
    return box;
}

void SiteTable::placeBoxes()
{
    entrywidgets::placeGrid(StrGr_TRR, QPoint(0, 0));
    for (auto it = m_rowBoxes.cbegin(); it != m_rowBoxes.cend(); ++it)
        it.value()->setGeometry(entrywidgets::overCells(StrGr_TRR, 1, it.key()));
    const QRect date = entrywidgets::overCells(StrGr_TRR, 1, DateRow);
    CmbBx_Den->setGeometry(date.left(), date.top(), DayWidth, date.height());
    CmbBx_Mec->setGeometry(date.left() + DayWidth, date.top(), MonthWidth, date.height());
    CmbBx_God->setGeometry(date.left() + DayWidth + MonthWidth, date.top(), YearWidth, date.height());
    for (int k = 1; k <= record::ExtraFieldCount; ++k) {
        const QRect cell = entrywidgets::overCells(StrGr_TRR, 0, 25 + k);
        // At the starting width this is 136 + 4 = 140, the same as ExtraNameWidth; a caption
        // column widened to 200 gives boxes of 204.
        extraNameBoxes[k - 1]->setGeometry(cell.left(), cell.top(),
                                           qMax(ExtraNameWidth, StrGr_TRR->columnWidth(0) + 4), cell.height());
    }
    resize(StrGr_TRR->size());
}

// The constructor installs the Tab filter on this list and clearBoxes() empties it, so a box left
// out would miss both.
QList<EntryComboBox *> SiteTable::boxes() const
{
    QList<EntryComboBox *> all = m_rowBoxes.values();
    all << CmbBx_Den << CmbBx_Mec << CmbBx_God;
    all << extraNameBoxes;
    return all;
}

void SiteTable::addFields(EntryFields &fields)
{
    using namespace record;
    using entrywidgets::boxField;
    using entrywidgets::cellField;

    // Each field pairs a record column with a way to read and a way to write its text. The date is
    // the one column made from three boxes.
    for (int column = FirstSiteColumn; column <= LastSiteColumn; ++column) {
        const int row = column - 1;
        if (column == DateColumn) {
            fields.append({column,
                           [this] {
                               return joinDate({CmbBx_Den->text(), CmbBx_Mec->text(),
                                                storedYear(CmbBx_God->text(), m_loadedYear)});
                           },
                           [this](const QString &cell) {
                               const Date date = splitDate(cell);
                               CmbBx_Den->setText(date.day);
                               CmbBx_Mec->setText(date.month);
                               // The year is remembered with its tab, if it has one, because the
                               // box shows it without; the reading side above hands it to
                               // storedYear().
                               m_loadedYear = date.year;
                               CmbBx_God->setText(shownYear(date.year));
                           }});
        } else if (EntryComboBox *box = m_rowBoxes.value(row)) {
            fields.append(boxField(column, box));
        } else {
            fields.append(cellField(column, StrGr_TRR, 1, row));
        }
    }
    for (int k = 1; k <= ExtraFieldCount; ++k)
        fields.append(cellField(extraValueColumn(k), StrGr_TRR, 1, 25 + k));
    for (int k = 1; k <= ExtraFieldCount; ++k)
        fields.append(boxField(extraNameColumn(k), extraNameBoxes[k - 1]));
}

void SiteTable::clearBoxes()
{
    // Without this, a year typed for the next description could match the old one and take over
    // its stored form instead of the list's.
    m_loadedYear.clear();
    for (EntryComboBox *box : boxes())
        box->setText(QString());
}

void SiteTable::clearNumbers()
{
    StrGr_TRR->setCell(1, record::FieldNumberColumn - 1, QString());
    StrGr_TRR->setCell(1, record::OfficeNumberColumn - 1, QString());
}

// Only values typed into the grid itself count; rows under a box and the date row are skipped, and
// so are texts of blanks alone. Row 26 is reported as "доп. поле 1", and row 2 with an empty
// caption as "строка 3".
QStringList SiteTable::filledValueCaptions() const
{
    QStringList captions;
    for (int row = 0; row < Rows; ++row) {
        if (row == DateRow || m_rowBoxes.contains(row) || StrGr_TRR->cell(1, row).trimmed().isEmpty())
            continue;
        const int extra = row - 25;
        QString caption = extra >= 1 ? QStringLiteral("доп. поле %1").arg(extra) : StrGr_TRR->cell(0, row).trimmed();
        if (caption.isEmpty())
            caption = QStringLiteral("строка %1").arg(row + 1);
        captions.append(caption);
    }
    return captions;
}

void SiteTable::setCaptions(const QStringList &lines)
{
    // Starting from the constant and not from the present width lets the column shrink again when
    // shorter captions follow long ones. A line missing from the list gives an empty caption.
    int width = CaptionWidth;
    for (int n = 1; n <= 26; ++n) {
        StrGr_TRR->setCell(0, n - 1, lines.value(n));
        width = qMax(width, entrywidgets::textWidth(StrGr_TRR, lines.value(n)));
    }
    StrGr_TRR->setColumnWidth(0, width);
    placeBoxes();
}

} // namespace verdanta
