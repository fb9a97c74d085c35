#pragma once

#include <QLine>
#include <QList>
#include <QWidget>

namespace verdanta {

// The red frame around the current row of a grid: 1 px horizontal lines laid over the grid and
// its companions (mark strips, a second column). It takes no mouse input, so clicks reach the
// controls under it, and only its lines are drawn, so a new row's frame leaves no trace of the
// last one.
class RowFrame : public QWidget
{
    Q_OBJECT
public:
    explicit RowFrame(QWidget *parent);

    // Horizontal lines in this widget's coordinates, each from x1 to x2 inclusive.
    void setLines(const QList<QLine> &lines);
    const QList<QLine> &lines() const { return m_lines; }
    void clear() { setLines({}); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect bounds() const;

    QList<QLine> m_lines;
};

} // namespace verdanta
