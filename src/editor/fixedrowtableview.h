#pragma once

#include <QTableView>

namespace verdanta::ambitor {

// A table view whose row 0 stays at the top while the other rows scroll under it, as the fixed
// caption row of a grid does. Row 0 is drawn by a second view over the first row of the viewport;
// both views share the model, the column widths and the horizontal scrolling.
class FixedRowTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FixedRowTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The view that shows row 0.
    QTableView *fixedRowView() const { return m_fixedRow; }

    // Commits the text of an open cell editor to the model and closes the editor, so that a
    // command started from the menu works on what the person has typed.
    void finishEditing();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFixedRow();

    QTableView *m_fixedRow;
};

} // namespace verdanta::ambitor
