#include "entry/woodylayer.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

#include <QStyledItemDelegate>

namespace verdanta {
namespace {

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
    return record::layerGridColumn(layer, row, column) < record::ColumnCount;
}

// Draws the caption row in two lines, and the shrub grid's last cell (row 10, column 7) as a
// caption cell that takes no typing: it would lie one past the 1159 columns of the record, which
// description files can't hold, so anything typed there would be silently lost at the commit.
class WoodyLayerDelegate : public QStyledItemDelegate
{
public:
    WoodyLayerDelegate(record::LayerGrid layer, QObject *parent) : QStyledItemDelegate(parent), m_layer(layer) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!hasColumn(m_layer, index.column(), index.row()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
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
    return qMax(width, entrywidgets::textWidth(grid, caption) / 2 + 10);
}

} // namespace

WoodyLayer::WoodyLayer(record::LayerGrid layer, QWidget *parent) : QWidget(parent), m_layer(layer)
{
    const char *name = gridName(layer);
    setObjectName(QStringLiteral("Panel") + QLatin1String(name + 6));
    grid = entrywidgets::grid(this, name, record::LayerGridColumnCount, lastRow() + 1, RowPitch, true);
    grid->setFixedRows(1);
    grid->setDefaultColumnWidth(ValueWidth);
    grid->setColumnWidth(0, NameWidth);
    grid->setRowHeight(0, 2 * RowPitch);
    grid->setItemDelegate(new WoodyLayerDelegate(layer, grid));
    if (QTableView *captions = grid->fixedRowsView())
        captions->setItemDelegate(new WoodyLayerDelegate(layer, captions));
    entrywidgets::placeGrid(grid, QPoint(0, 0));
    resize(grid->size());

    box = new EntryComboBox(QStringLiteral("CmbBx_") + QLatin1String(name + 6), this);
    placeBox(1);
}

void WoodyLayer::showNameUnderBox()
{
    box->setText(grid->cell(0, m_boxRow));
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
    box->setText(QString());
    placeBox(1);
}

void WoodyLayer::setCaptions(const QStringList &lines, int first)
{
    for (int c = 0; c < record::LayerGridColumnCount; ++c) {
        const QString caption = lines.value(first + c);
        grid->setCell(c, 0, caption);
        if (c > 0)
            grid->setColumnWidth(c, qBound(ValueWidth, captionWidth(grid, caption), MaxValueWidth));
    }
    grid->resize(entrywidgets::fullSize(grid));
    resize(grid->size());
}

} // namespace verdanta
