#pragma once

#include <QStyledItemDelegate>

namespace verdanta {

// The delegate of the system's grids: it draws a cell as the style's own item drawing does, with
// less work for the two kinds of cell the window is made of.
// - An empty cell that is neither selected nor current, with no colour, icon or check of its own,
//   draws nothing: the view's background shows as it would anyway.
// - A cell of one line of plain text, neither selected, current nor being edited, is laid out
//   once: the style lays out its text three or four times (for the places of the check, the icon
//   and the text, then to elide it and again to draw it). Only under the style whose drawing this
//   repeats; any other style draws every cell itself.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // Whether a cell's drawing follows from the model's data alone, so that an empty cell is
    // known from the data without making its whole style option. A subclass whose
    // initStyleOption() dresses cells itself (a colour of its own) returns false.
    virtual bool optionFromModelAlone() const { return true; }
};

} // namespace verdanta
