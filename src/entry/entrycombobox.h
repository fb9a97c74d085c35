#pragma once

#include <QComboBox>
#include <QStringList>

class QMouseEvent;

namespace verdanta {

// An editable drop-down box of the entry panel. The person may pick an item or type any text;
// the entry cycle reads and sets only the text, never a list position. A sorted box keeps its
// items in alphabetical order as they are added. List changes never change the text shown.
//
// What the person types is what the box holds: the list suggests matching items in a popup to
// pick from (arrow keys or the mouse), it never completes or replaces the typed text, so a genus
// typed alone stays a genus. Enter while the suggestions are open closes them and reaches the
// box as any Enter does; a click elsewhere closes them and reaches what was clicked. A line break pasted into the box becomes a blank.
class EntryComboBox : public QComboBox
{
    Q_OBJECT
public:
    // A box named `name`, starting with the text and items the panel gives that name (none when
    // the name has no start of its own).
    EntryComboBox(const QString &name, QWidget *parent);

    QString text() const { return currentText(); }
    void setText(const QString &text);

    bool isSorted() const { return m_sorted; }
    void setSorted(bool sorted) { m_sorted = sorted; }

    QStringList items() const;
    // Replaces the items (sorting them when the box is sorted); the text stays.
    void setItems(const QStringList &items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QStringList &items);
    // A press outside the suggestions: closes them and delivers the press to what lies under it.
    bool passClickOn(const QMouseEvent *press);

    bool m_sorted = false;
};

} // namespace verdanta
