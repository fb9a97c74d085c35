#pragma once

#include <QListWidget>

namespace verdanta {

// The panel switch `CheckListBoxDannue` at the right end of the top bar: "Таблица содержания",
// "2 Ярус" and "3 Ярус" show and hide the table of contents and the views of the second and
// third tree layers. It lies over the bar collapsed to one item and opens downwards while the
// pointer is over it. From the keyboard, Tab reaches it and opens it, the arrow keys choose an
// item, Space or Enter checks it, leaving closes it.
class PanelSwitch : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int SwitchWidth = 185;
    static constexpr int Collapsed = 21;
    static constexpr int Open = 95;

    // The three widgets it shows and hides, in the order of its items.
    PanelSwitch(QWidget *contents, QWidget *layer2, QWidget *layer3, QWidget *parent);

    // The pointer moved over the switch at (x, y): it opens.
    void mouseMovedTo(int x, int y);
    void collapse();
    // Collapses and checks the items whose widgets are visible.
    void followVisible();
    // Shows each widget whose item is checked and hides the others.
    void applyChecks();
    // The pointer moving over the table of contents' viewport makes the switch follow what is
    // visible; moving over any of `collapsing` closes it.
    void followPointer(QWidget *contentsViewport, const QList<QWidget *> &collapsing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(QListWidgetItem *item);

    QWidget *m_targets[3];
    QWidget *m_contentsViewport = nullptr;
    QList<QWidget *> m_collapsing;
};

} // namespace verdanta
