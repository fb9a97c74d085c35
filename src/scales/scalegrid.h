#pragma once

#include "ui/stringgrid.h"

#include <functional>

class QLabel;

namespace verdanta {

// A read-only grid of the tab "Шкалы" over a StringTable: its first rows are fixed header rows
// in money green that stay in place while the rows below scroll, with caption panels over them.
// Column widths are given as the visible cell widths (the least they get); each cell is followed
// by a 1-pixel grid line, and rows are 15 pixels high plus their line.
class ScaleGrid : public StringGrid
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 15;

    // How a cell below the header rows is shown: its text, its tool tip (plain text; empty for
    // the cell's own text when it does not show whole) and whether it is greyed as weak.
    struct CellLook
    {
        QString text;
        QString toolTip;
        bool weak = false;
    };
    using LookFunction = std::function<CellLook(int column, int row, const QString &cell)>;

    ScaleGrid(StringTable *table, int headerRows, const QList<int> &cellWidths, QWidget *parent = nullptr);

    // The width of columns 0..last with their grid lines, as the grid's own surface counts it.
    int cellWidthSum(int last) const;

    // A money-green caption panel over the header rows of columns first..last: over both header
    // rows, or over row 0 only (row 1 then stays readable below it). It follows the columns'
    // widths and the sideways scrolling.
    QLabel *addCaption(const QString &text, int first, int last, bool bothRows);
    // These columns widen to show their numbers and short captions whole; the others keep their
    // widths (long free text shows in a tool tip).
    void setFittedColumns(const QList<int> &columns);
    // Fits the columns now rather than after the current event.
    void fitColumns();

    // The table's cells stay as they are; the grid shows them through `look`. Call lookChanged()
    // when what it returns changes without the table changing.
    void setCellLook(LookFunction look);
    // The text a cell below the header rows shows, without the rest of its look (its tool tip
    // above all): what the fitted columns are measured by, the look's text when not given. It
    // must give the look's text.
    using TextFunction = std::function<QString(int column, const QString &cell)>;
    void setShownText(TextFunction text);
    void lookChanged();
    CellLook lookAt(int column, int row) const;
    // The tool tip over a cell, as plain text; empty for none.
    QString toolTipAt(int column, int row) const;

    // Vertical lines drawn over the grid's surface from y = 0 down, in the given colour. They
    // stay until the grid's contents next change or scroll.
    void showSeparators(const QList<int> &xs, const QColor &colour);
    QList<int> separators() const;

signals:
    void cellSelected(int column, int row);
    void pointerMoved();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Caption
    {
        QLabel *label;
        int first;
        int last;
        bool bothRows;
    };

    void hideSeparators();
    void placeCaptions();
    void scheduleFit();
    // The width that shows the widest of a bounded sample of the column's texts.
    int widestOfSample(int column) const;
    QChar widestDigit() const;

    QWidget *m_overlay;
    QList<int> m_widths;
    QList<Caption> m_captions;
    QList<int> m_fitted;
    bool m_fitScheduled = false;
    int m_headerRows;
    LookFunction m_look;
    TextFunction m_text;
};

} // namespace verdanta
