#pragma once

#include <QAbstractTableModel>
#include <QColor>

namespace verdanta {

class StringTable;

// The one adapter between a StringTable and a QTableView. The view shows the table's declared
// rows and columns; fixed rows and columns (the grid's captions) are painted money green and
// cannot be edited. Cells are read on demand, so a view over a huge table costs only what it shows.
class StringTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static QColor moneyGreen() { return QColor(192, 220, 192); }

    explicit StringTableModel(StringTable *table, QObject *parent = nullptr);

    StringTable *table() const { return m_table; }

    void setFixedRows(int rows);
    void setFixedColumns(int columns);
    int fixedRows() const { return m_fixedRows; }
    int fixedColumns() const { return m_fixedColumns; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Text colour of the non-fixed cells (the table of contents writes in red, for one).
    void setTextColor(const QColor &color);
    // Changed cells reach the views once per turn of the event loop, as one change: a handler
    // that rewrites the table many times (Open's fifty view refreshes) marks the grid for one
    // repaint, and a synchronous repaint elsewhere in the window meanwhile does not paint it.
    // The cells themselves are always current.
    void setCoalescedUpdates(bool coalesced);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void onCellChanged(int column, int row);
    void onRowChanged(int row);
    void onRowsChanged(int first, int last);
    void onReset();
    void noteChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void flushChanges();
    bool isFixed(const QModelIndex &index) const;

    StringTable *m_table;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = false;
    QColor m_textColor;
    int m_shownRows;
    int m_shownColumns;
    bool m_coalesced = false;
    bool m_flushPosted = false;
    // The rows and columns changed since the last flush; empty when none.
    int m_firstRow = 0, m_lastRow = -1, m_firstColumn = 0, m_lastColumn = -1;
};

} // namespace verdanta
