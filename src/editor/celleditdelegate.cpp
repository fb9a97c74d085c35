/*
 * Moves a cell's text between the model and a frameless line edit: createEditor builds the edit,
 * setEditorData fills it from the edit role, and setModelData passes the typed text through
 * storableText before the model gets it.
 */
#include "editor/celleditdelegate.h"

#include "store/commatext.h"
#include "ui/singleline.h"

#include <QLineEdit>

namespace verdanta::ambitor {

QString CellEditDelegate::storableText(const QString &typed)
{
    return singleLineText(typed);
}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    keepSingleLine(edit);
    return edit;
}

void CellEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void CellEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // For an editor that isn't a QLineEdit the cast gives null and the cell keeps its text.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, storableText(edit->text()), Qt::EditRole);
}

void CellEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

} // namespace verdanta::ambitor
