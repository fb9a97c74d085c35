#pragma once

#include <QListWidget>

namespace verdanta {

// A choice list of the tab "Шкалы": 17 pixels high, so that only item 0 shows. Item 0 is a
// display slot that repeats the current choice; the other items are the choices.
//
// Pointer movement over the left half of the list opens it to its expanded height; over the
// right half it closes it and fills the display slot. A click closes it, fills the slot and
// then emits `chosen`. The legend list (`heightOnly`) only opens and closes on movement.
class CollapsibleList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int CollapsedHeight = 17;

    CollapsibleList(const QStringList &choices, int expandedHeight, bool heightOnly, QWidget *parent = nullptr);

    int expandedHeight() const { return m_expandedHeight; }
    // The expanded height less the rows of hidden items.
    int openHeight() const;
    // At least `width`, and wide enough for the widest item's text.
    int fittedWidth(int width) const;
    // The selected item, -1 when none; 0 is the display slot itself.
    int selectedIndex() const;
    QString displayText() const;

    // The movement rule for a pointer at x (list coordinates).
    void pointerMovedTo(int x);
    // The click rule for a click that selected `index`.
    void clickItem(int index);

signals:
    void chosen();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void collapse();
    void fillDisplaySlot();

    int m_expandedHeight;
    bool m_heightOnly;
};

} // namespace verdanta
