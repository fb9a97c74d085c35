/*
 * Lets Qt item views show a StringTable, reading each cell from the table on demand but keeping
 * its own row and column counts. Cell and row signals meet in noteChanged, which clips the change
 * to those counts and either emits dataChanged at once or adds it to one waiting rectangle that
 * flushChanges reports from the event loop. The counts change only inside the model reset in
 * onReset, which also drops the waiting rectangle.
 */
#include "ui/stringtablemodel.h"

#include "store/stringtable.h"

namespace verdanta {

// The table is read here and kept as a plain pointer, so it must not be null and must outlive the
// model.
StringTableModel::StringTableModel(StringTable *table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_shownRows(table->rowCount()),
      m_shownColumns(table->columnCount())
{
    connect(table, &StringTable::cellChanged, this, &StringTableModel::onCellChanged);
    connect(table, &StringTable::rowChanged, this, &StringTableModel::onRowChanged);
    connect(table, &StringTable::rowsChanged, this, &StringTableModel::onRowsChanged);
    connect(table, &StringTable::contentsReset, this, &StringTableModel::onReset);
    connect(table, &StringTable::shapeChanged, this, &StringTableModel::onReset);
}

void StringTableModel::setFixedRows(int rows)
{
    m_fixedRows = rows;
    onReset();
}

void StringTableModel::setFixedColumns(int columns)
{
    m_fixedColumns = columns;
    onReset();
}

void StringTableModel::setEditable(bool editable)
{
    m_editable = editable;
}

void StringTableModel::setCoalescedUpdates(bool coalesced)
{
    m_coalesced = coalesced;
    // Hands over what is waiting now. A call still queued then finds the empty range 0..-1 and
    // emits nothing.
    if (!coalesced)
        flushChanges();
}

void StringTableModel::setTextColor(const QColor &color)
{
    m_textColor = color;
    onReset();
}

int StringTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_shownRows;
}

int StringTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownColumns;
}

bool StringTableModel::isFixed(const QModelIndex &index) const
{
    return index.row() < m_fixedRows || index.column() < m_fixedColumns;
}

QVariant StringTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // StringTable takes the column first, a model index the row first.
        return m_table->cell(index.column(), index.row());
    case Qt::BackgroundRole:
        return isFixed(index) ? QVariant(moneyGreen()) : QVariant();
    case Qt::ForegroundRole:
        return !isFixed(index) && m_textColor.isValid() ? QVariant(m_textColor) : QVariant();
    default:
        return {};
    }
}

bool StringTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Emits no dataChanged itself: views hear of the edit through the table's signals connected in
    // the constructor.
    m_table->setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags StringTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable && !isFixed(index))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return section;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StringTableModel::onCellChanged(int column, int row)
{
    noteChanged(row, row, column, column);
}

void StringTableModel::onRowChanged(int row)
{
    noteChanged(row, row, 0, m_shownColumns - 1);
}

void StringTableModel::onRowsChanged(int first, int last)
{
    noteChanged(first, last, 0, m_shownColumns - 1);
}

void StringTableModel::noteChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // With 10 rows shown, a change of rows 8..12 is reported as 8..9, and one of row 12 alone is
    // dropped, as index() would be invalid there.
    lastRow = qMin(lastRow, m_shownRows - 1);
    lastColumn = qMin(lastColumn, m_shownColumns - 1);
    if (firstRow > lastRow || firstColumn > lastColumn)
        return;
    if (!m_coalesced) {
        emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
        return;
    }
    if (m_firstRow > m_lastRow) {
        m_firstRow = firstRow;
        m_lastRow = lastRow;
        m_firstColumn = firstColumn;
        m_lastColumn = lastColumn;
    } else {
        // Keeps the bounding rectangle: cells (1,1) and (5,3) become rows 1..5, columns 1..3,
        // untouched cells between them included.
        m_firstRow = qMin(m_firstRow, firstRow);
        m_lastRow = qMax(m_lastRow, lastRow);
        m_firstColumn = qMin(m_firstColumn, firstColumn);
        m_lastColumn = qMax(m_lastColumn, lastColumn);
    }
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &StringTableModel::flushChanges, Qt::QueuedConnection);
    }
}

void StringTableModel::flushChanges()
{
    // Lowered before the emit, so a change made by a slot of dataChanged can post the next flush.
    m_flushPosted = false;
    // The shape may have changed since: only what is still shown is reported.
    const int lastRow = qMin(m_lastRow, m_shownRows - 1);
    const int lastColumn = qMin(m_lastColumn, m_shownColumns - 1);
    const int firstRow = m_firstRow, firstColumn = m_firstColumn;
    // Emptied before the emit for the same reason: clearing afterwards would lose changes noted
    // meanwhile.
    m_firstRow = m_firstColumn = 0;
    m_lastRow = m_lastColumn = -1;
    if (firstRow <= lastRow && firstColumn <= lastColumn)
        emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

void StringTableModel::onReset()
{
    // A reset repaints everything: what was waiting to be reported is in it.
    m_firstRow = m_firstColumn = 0;
    m_lastRow = m_lastColumn = -1;
    beginResetModel();
    // The new counts are taken between the begin and end calls, so views never see them change
    // outside a reset.
    m_shownRows = m_table->rowCount();
    m_shownColumns = m_table->columnCount();
    endResetModel();
}

} // namespace verdanta
