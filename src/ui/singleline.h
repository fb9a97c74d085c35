#pragma once

#include "ui/gridcelldelegate.h"

#include <QValidator>

class QComboBox;
class QLineEdit;

namespace verdanta {

// Every cell of the system's files is one line: a line break typed or pasted into a single-line
// control would split the row in two when the file is read back. These pieces make the controls
// take each line break (CR LF, CR or LF) and each NUL as one blank, as the text arrives.

// Accepts every text, with its line breaks turned into blanks.
class SingleLineValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

// The line edit (or the editable box's line edit) keeps its text on one line.
void keepSingleLine(QLineEdit *edit);
void keepSingleLine(QComboBox *box);

// A grid delegate whose cell editors keep their text on one line, and which stores nothing but
// one line whatever an editor hands it.
class SingleLineDelegate : public GridCellDelegate
{
    Q_OBJECT
public:
    using GridCellDelegate::GridCellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace verdanta
