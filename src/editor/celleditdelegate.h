#pragma once

#include <QStyledItemDelegate>

namespace verdanta::ambitor {

// In-place editing of one grid cell with a single-line edit the size of the cell. The typed text
// reaches the table only in setModelData (Enter, Tab, leaving the cell); Esc drops it.
class CellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as the library file can hold it: a line break or NUL inside a cell would split the
    // row or end the file when it is read back, so each becomes a blank. A character that
    // Windows-1251 lacks stays: saving names its cells and asks.
    static QString storableText(const QString &typed);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

} // namespace verdanta::ambitor
