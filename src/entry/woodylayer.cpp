/*
 * Runs one layer's grid together with the species box that floats over its column 0. Selecting a
 * cell moves the box to that row and loads the name there; Enter or a double click writes the box
 * into the grid and steps down; losing the focus writes the text if it was changed. m_boxRow and
 * m_textOnArrival carry the state between these steps, so the text must be loaded again whenever
 * the box is put on another row. The record's column map decides which cells can be edited, stored
 * or must stay blank.
 */
#include "entry/woodylayer.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "entry/fedkeys.h"
#include "ui/rowframe.h"
#include "ui/singleline.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace verdanta {
namespace {

// The names share the six-character prefix "StrGr_"; the constructor cuts it off with name + 6, so
// a new name must keep that length.
const char *gridName(record::LayerGrid layer)
{
    switch (layer) {
    case record::LayerGrid::Tree1: return "StrGr_Yr1";
    case record::LayerGrid::Tree2: return "StrGr_Yr2";
    case record::LayerGrid::Tree3: return "StrGr_Yr3";
    case record::LayerGrid::Shrub: break;
    }
    return "StrGr_YrK";
}

bool hasColumn(record::LayerGrid layer, int column, int row)
{
    // Cells are named column first here, as in the grid, while layerGridColumn takes the row
    // first. A result of ColumnCount or more means the record has no place for the cell.
    return record::layerGridColumn(layer, row, column) < record::ColumnCount;
}

// Draws the caption row in two lines, and the shrub grid's last cell (row 10, column 7) as a
// caption cell that takes no typing: it would lie one past the 1159 columns of the record, which
// description files can't hold, so anything typed there would be silently lost at the commit.
class WoodyLayerDelegate : public SingleLineDelegate
{
public:
    WoodyLayerDelegate(record::LayerGrid layer, QObject *parent) : SingleLineDelegate(parent), m_layer(layer) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without an editor the view can't start editing the cell.
        if (!hasColumn(m_layer, index.column(), index.row()))
            return nullptr;
        return SingleLineDelegate::createEditor(parent, option, index);
    }

protected:
    bool optionFromModelAlone() const override { return false; }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Goes straight to Qt's base class, past SingleLineDelegate, because the caption row has
        // to wrap.
        QStyledItemDelegate::initStyleOption(option, index);
        // The caption row is tested first, so hasColumn is asked about data rows alone.
        if (index.row() == 0)
            option->features |= QStyleOptionViewItem::WrapText;
        else if (!hasColumn(m_layer, index.column(), index.row()))
            option->backgroundBrush = StringTableModel::moneyGreen();
    }

private:
    record::LayerGrid m_layer;
};

// The width a value column needs to show its caption in two lines.
int captionWidth(const StringGrid *grid, const QString &caption)
{
    int width = 0;
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
        width = qMax(width, entrywidgets::textWidth(grid, word));
    // Half the whole text plus 10 px leaves room for an uneven break, and no word may be cut.
    // Words of 30 and 50 px in a caption of 84 px give max(50, 52) = 52.
    return qMax(width, entrywidgets::textWidth(grid, caption) / 2 + 10);
}

} // namespace

WoodyLayer::WoodyLayer(record::LayerGrid layer, QWidget *parent) : QWidget(parent), m_layer(layer)
{
    const char *name = gridName(layer);
    // "StrGr_Yr1" gives "PanelYr1" here and "CmbBx_Yr1" for the box below.
    setObjectName(QStringLiteral("Panel") + QLatin1String(name + 6));
    grid = entrywidgets::grid(this, name, record::LayerGridColumnCount, lastRow() + 1, RowPitch, true);
    grid->setFixedRows(1);
    grid->setDefaultColumnWidth(ValueWidth);
    grid->setColumnWidth(0, NameWidth);
    grid->setRowHeight(0, 2 * RowPitch);
    grid->setItemDelegate(new WoodyLayerDelegate(layer, grid));
    // The fixed caption row has a view of its own, which needs its own delegate to wrap the
    // captions.
    if (QTableView *captions = grid->fixedRowsView())
        captions->setItemDelegate(new WoodyLayerDelegate(layer, captions));
    entrywidgets::placeGrid(grid, QPoint(0, 0));
    resize(grid->size());

    // Over the grid, under the box.
    m_frame = new RowFrame(this);
    m_frame->setGeometry(grid->geometry());

    // Made after the grid and the frame: later siblings stack higher in Qt, so this order keeps
    // the box on top.
    box = new EntryComboBox(QStringLiteral("CmbBx_") + QLatin1String(name + 6), this);
    placeBox(1);

    connect(grid, &StringGrid::selectCell, this, &WoodyLayer::StrGr_YrSelectCell);
    new FedKeys(grid);
    // Without tracking, move events would come just while a button is held, and the box would not
    // follow the column's width.
    grid->viewport()->setMouseTracking(true);
    grid->viewport()->installEventFilter(this);
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
}

void WoodyLayer::StrGr_YrSelectCell(int c, int r)
{
    // In other columns the box is hidden but still moves along, so m_boxRow is the selected row
    // either way.
    box->setVisible(c == 0);
    placeBox(r);
    setBoxText(grid->cell(0, r));
    // The lines above and below the row, across the grid.
    const int top = grid->frameWidth() + grid->rowViewportPosition(r);
    // The frame has the grid's geometry, so the grid's border is added to the viewport position.
    // With a 1 px border, a 16 px row at viewport y 32 has top 33 and bottom 48, and the lines run
    // at 32 and 48.
    const int bottom = top + grid->rowHeight(r) - 1;
    const int right = m_frame->width() - 1;
    m_frame->setLines({QLine(0, top - 1, right, top - 1), QLine(0, bottom, right, bottom)});
}

bool WoodyLayer::CmbBx_YrKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    commitBox();
    return true;
}

void WoodyLayer::CmbBx_YrDblClick()
{
    commitBox();
}

void WoodyLayer::commitBox()
{
    // No check of the name: any tree or shrub may be typed.
    grid->setCell(0, m_boxRow, box->text());
    // On the last row the box stays where it is; with the new baseline a later loss of focus finds
    // nothing to write.
    m_textOnArrival = box->text();
    if (m_boxRow < lastRow()) {
        placeBox(m_boxRow + 1);
        // Must follow placeBox, which has just changed m_boxRow.
        setBoxText(grid->cell(0, m_boxRow));
    }
}

void WoodyLayer::setBoxText(const QString &text)
{
    // Text set by the program becomes the baseline at once, so takeBoxText doesn't mistake it for
    // typing.
    box->setText(text);
    m_textOnArrival = text;
}

QString WoodyLayer::unwrittenBoxText() const
{
    return box->text() == grid->cell(0, m_boxRow) ? QString() : box->text();
}

void WoodyLayer::takeBoxText()
{
    // Compared with the text on arrival, not with the cell: if the cell was changed through the
    // grid meanwhile, an untouched box doesn't overwrite it.
    if (box->text() != m_textOnArrival) {
        grid->setCell(0, m_boxRow, box->text());
        m_textOnArrival = box->text();
    }
}

void WoodyLayer::StrGr_YrMouseMove()
{
    if (box->width() != grid->columnWidth(0) + 3)
        box->resize(grid->columnWidth(0) + 3, box->height());
}

bool WoodyLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // True swallows Enter; other keys go on to the box.
        if (watched == box)
            return CmbBx_YrKeyDown(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == box->lineEdit())
            CmbBx_YrDblClick();
        break;
    case QEvent::MouseMove:
        if (watched == grid->viewport())
            StrGr_YrMouseMove();
        break;
    case QEvent::FocusOut:
        // Not when the box's own list opens.
        if (watched == box && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            takeBoxText();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WoodyLayer::showNameUnderBox()
{
    setBoxText(grid->cell(0, m_boxRow));
}

void WoodyLayer::placeBox(int row)
{
    m_boxRow = row;
    const QRect cell = entrywidgets::overCells(grid, 0, row);
    box->setGeometry(cell.left(), cell.top(), grid->columnWidth(0) + 3, cell.height());
}

void WoodyLayer::addFields(EntryFields &fields)
{
    for (int n = 1; n <= lastRow(); ++n)
        for (int c = 0; c < record::LayerGridColumnCount; ++c)
            if (hasColumn(m_layer, c, n))
                fields.append(entrywidgets::cellField(record::layerGridColumn(m_layer, n, c), grid, c, n));
}

void WoodyLayer::clearUnstoredCell()
{
    // Searches by hasColumn instead of naming the cell, so it follows the record's layout and
    // leaves stored cells alone.
    for (int n = 1; n <= lastRow(); ++n)
        for (int c = 0; c < record::LayerGridColumnCount; ++c)
            if (!hasColumn(m_layer, c, n))
                grid->setCell(c, n, QString());
}

void WoodyLayer::reset()
{
    for (int n = 1; n <= lastRow(); ++n)
        for (int c = 0; c < record::LayerGridColumnCount; ++c)
            grid->setCell(c, n, QString());
    // Also resets the baseline, so the cancelled name can't be written back when the focus leaves.
    setBoxText(QString());
    placeBox(1);
    m_frame->clear();
}

void WoodyLayer::setCaptions(const QStringList &lines, int first)
{
    for (int c = 0; c < record::LayerGridColumnCount; ++c) {
        // value() gives an empty string past the end of the list, so a short list leaves captions
        // blank.
        const QString caption = lines.value(first + c);
        grid->setCell(c, 0, caption);
        // A caption needing 52 px gets 52, one needing 30 gets 40, one needing 150 gets 120.
        // Column 0 keeps NameWidth.
        if (c > 0)
            grid->setColumnWidth(c, qBound(ValueWidth, captionWidth(grid, caption), MaxValueWidth));
    }
    // New column widths change the grid's full size; the frame and the panel take theirs from it,
    // so they come after.
    grid->resize(entrywidgets::fullSize(grid));
    m_frame->setGeometry(grid->geometry());
    resize(grid->size());
}

} // namespace verdanta
