/*
 * Keeps text on one line at two points: a validator rewrites it inside the line edit, and the
 * delegate flattens it again on its way to the model.
 */
#include "ui/singleline.h"

#include "store/commatext.h"

#include <QComboBox>
#include <QLineEdit>

namespace verdanta {

QValidator::State SingleLineValidator::validate(QString &input, int &position) const
{
    if (hasLineBreak(input)) {
        // CR LF becomes one blank: the cursor moves back by what was dropped before it.
        const int dropped = int(input.left(position).size() - singleLineText(input.left(position)).size());
        input = singleLineText(input);
        // With "a", CR, LF, "b" and the cursor at 3, the part before the cursor shrinks from 3
        // characters to 2, so it lands at 2, still before "b".
        position = qBound(0, position - dropped, int(input.size()));
    }
    return Acceptable;
}

void keepSingleLine(QLineEdit *edit)
{
    // A line edit holds one validator, so one already set stays. The new one is the edit's child
    // and is deleted with it.
    if (edit && !edit->validator())
        edit->setValidator(new SingleLineValidator(edit));
}

void keepSingleLine(QComboBox *box)
{
    if (box && box->lineEdit())
        keepSingleLine(box->lineEdit());
}

QWidget *SingleLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        keepSingleLine(edit);
    return editor;
}

void SingleLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, singleLineText(edit->text()), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace verdanta
