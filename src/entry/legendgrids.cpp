/*
 * Lays out the two legend grids with name boxes over their first columns and a canvas for marks on
 * the strip to their right, and keeps number and drawing in step. Selecting a mark cell takes the
 * next number from the click cycle, which the panel owns and passes in; the number then goes into
 * the cell and its mark onto the canvas in one step. Row 0 of both grids is the header, so entry n
 * stands in row n while its box has index n - 1. Whatever changes a column width must end in
 * placeGrids(), since boxes, strip and widget size all follow from the widths.
 */
#include "entry/legendgrids.h"

#include "entry/clickcycle.h"
#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "store/descriptionrecord.h"
#include "store/fixedlists.h"
#include "store/stringtable.h"
#include "ui/imagecanvas.h"
#include "ui/markpainter.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"

namespace verdanta {
namespace {

// Name columns wide enough for the longest starting names, value columns as narrow as the
// captions allow.
const QList<int> LayerWidths = {185, 30, 30, 30};
// Starting widths and also the lower limits in setCaptions(), which indexes both lists by grid
// column.
const QList<int> PhaseWidths = {320, 30};

int columnsWidth(const StringGrid *grid)
{
    int width = 0;
    for (int c = 0; c < grid->table()->columnCount(); ++c)
        width += grid->columnWidth(c);
    return width;
}

} // namespace

LegendGrids::LegendGrids(QWidget *parent, ClickCycle &cycle) : QWidget(parent), m_cycle(cycle)
{
    using namespace record;
    setObjectName(QStringLiteral("PanelLegends"));

    StrGr_YAR = entrywidgets::grid(this, "StrGr_YAR", 4, LayerCount + 1, RowPitch, true);
    StrGr_YAR->setFixedRows(1);
    StrGr_YAR->setColumnWidths(LayerWidths);
    for (int n = 1; n <= LayerCount; ++n)
        layerNameBoxes.append(new EntryComboBox(QStringLiteral("CmbBx_ya%1").arg(n), this));

    // The phase numbers are set by clicking, never typed.
    StrGr_FEN = entrywidgets::grid(this, "StrGr_FEN", 2, PhenologyRowCount + 1, RowPitch, false);
    StrGr_FEN->setFixedRows(1);
    StrGr_FEN->setColumnWidths(PhaseWidths);
    for (int p = 1; p <= PhenologyRowCount; ++p)
        phaseNameBoxes.append(new EntryComboBox(QStringLiteral("CmbBx_fe%1").arg(p), this));

    // A child of the viewport, so that the canvas shares the coordinates of the cells; one row
    // taller than the legend, for the header.
    layerMarks = new ImageCanvas(QSize(MarkStripWidth, (LayerCount + 1) * RowPitch), StrGr_YAR->viewport());
    layerMarks->setObjectName(QStringLiteral("LayerLegendMarks"));
    phaseMarks = new ImageCanvas(QSize(MarkStripWidth, (PhenologyRowCount + 1) * RowPitch), StrGr_FEN->viewport());
    phaseMarks->setObjectName(QStringLiteral("PhaseLegendMarks"));
    for (ImageCanvas *marks : {layerMarks, phaseMarks})
        MarkPainter::clearStrip(marks);
    placeGrids();

    connect(StrGr_YAR, &StringGrid::selectCell, this, &LegendGrids::StrGr_YARSelectCell);
    connect(StrGr_FEN, &StringGrid::selectCell, this, &LegendGrids::StrGr_FENSelectCell);
    StrGr_YAR->viewport()->installEventFilter(this);
    StrGr_FEN->viewport()->installEventFilter(this);
}

bool LegendGrids::eventFilter(QObject *watched, QEvent *event)
{
    // Quick clicks on a mark cell each advance the cycle.
    if (watched == StrGr_YAR->viewport()) {
        const QPoint cell = entrywidgets::doubleClickedCurrentCell(StrGr_YAR, event);
        // Only the mark column is taken; a double click elsewhere in this grid still opens the
        // cell editor.
        if (cell.x() == LayerMarkColumn) {
            StrGr_YARSelectCell(cell.x(), cell.y());
            return true;
        }
    } else if (watched == StrGr_FEN->viewport()) {
        const QPoint cell = entrywidgets::doubleClickedCurrentCell(StrGr_FEN, event);
        // Any cell of this grid sets its row's mark, so here it is enough that a cell was hit.
        if (cell.x() >= 0) {
            StrGr_FENSelectCell(cell.x(), cell.y());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LegendGrids::placeGrids()
{
    // Both grids get the same strip position, taken from the wider one. At the starting widths
    // that is max(275, 350) + 4 = 354, and the 18-pixel strip makes the widget 372 wide.
    m_markX = qMax(columnsWidth(StrGr_YAR), columnsWidth(StrGr_FEN)) + 4;
    const int width = m_markX + MarkStripWidth;
    StrGr_YAR->setGeometry(0, 0, width, entrywidgets::fullSize(StrGr_YAR).height());
    // bottom() is the last pixel row inside the upper grid, so adding 6 leaves five blank rows
    // between the grids.
    StrGr_FEN->setGeometry(0, StrGr_YAR->geometry().bottom() + 6, width, entrywidgets::fullSize(StrGr_FEN).height());
    // Boxes come after both setGeometry() calls, because overCells() adds the grid's position.
    for (int n = 1; n <= record::LayerCount; ++n)
        layerNameBoxes[n - 1]->setGeometry(entrywidgets::overCells(StrGr_YAR, 0, n));
    for (int p = 1; p <= record::PhenologyRowCount; ++p)
        phaseNameBoxes[p - 1]->setGeometry(entrywidgets::overCells(StrGr_FEN, 0, p));
    // Row r's mark has its origin at (markX, 15 r) of the grid's cells.
    for (ImageCanvas *marks : {layerMarks, phaseMarks})
        marks->move(m_markX - StrGr_YAR->frameWidth(), 0);
    resize(width, StrGr_FEN->geometry().bottom() + 1);
}

void LegendGrids::addFields(EntryFields &fields)
{
    using namespace record;
    using entrywidgets::boxField;
    using entrywidgets::cellField;
    for (int n = 1; n <= LayerCount; ++n)
        fields.append(boxField(layerNameColumn(n), layerNameBoxes[n - 1]));
    // The outer loop runs over the summary columns, so column 1 of all layers is written before
    // column 2 of the first.
    for (int j = 1; j <= 3; ++j)
        for (int n = 1; n <= LayerCount; ++n)
            fields.append(cellField(layerSummaryColumn(n, j), StrGr_YAR, j, n));
    for (int p = 1; p <= PhenologyRowCount; ++p)
        fields.append(boxField(phaseNameColumn(p), phaseNameBoxes[p - 1]));
    for (int p = 1; p <= PhenologyRowCount; ++p)
        fields.append(cellField(phaseValueColumn(p), StrGr_FEN, 1, p));
}

void LegendGrids::reset()
{
    // The cells are emptied directly rather than through setLayerMark(), and the strips are wiped
    // whole below; the click cycle is not touched.
    for (int n = 1; n <= record::LayerCount; ++n)
        StrGr_YAR->setCell(LayerMarkColumn, n, QString());
    for (int p = 1; p <= record::PhenologyRowCount; ++p)
        StrGr_FEN->setCell(PhaseMarkColumn, p, QString());
    for (ImageCanvas *marks : {layerMarks, phaseMarks})
        MarkPainter::clearStrip(marks);
    for (EntryComboBox *box : std::as_const(layerNameBoxes))
        box->setText(QString());
    for (EntryComboBox *box : std::as_const(phaseNameBoxes))
        box->setText(QString());
}

void LegendGrids::setCaptions(const QStringList &lines)
{
    for (int n = 96; n <= 99; ++n) {
        const int c = n - 96;
        StrGr_YAR->setCell(c, 0, lines.value(n));
        StrGr_YAR->setColumnWidth(c, qMax(LayerWidths[c], entrywidgets::textWidth(StrGr_YAR, lines.value(n))));
    }
    for (int n = 100; n <= 101; ++n) {
        const int c = n - 100;
        StrGr_FEN->setCell(c, 0, lines.value(n));
        StrGr_FEN->setColumnWidth(c, qMax(PhaseWidths[c], entrywidgets::textWidth(StrGr_FEN, lines.value(n))));
    }
    // The widths may have grown, so the strip position and the boxes over the cells have to be
    // worked out again.
    placeGrids();
}

// ---------------------------------------------------------------------------------------------
// The marks

void LegendGrids::setLayerMark(int row, int number)
{
    // The cleared value is stored as an empty cell, which is also what drawDefaultMarks() takes as
    // free, yet it is still passed to the painter. Row 3 has its mark at y = 45.
    StrGr_YAR->setCell(LayerMarkColumn, row, number == ClickCycle::LayerCleared ? QString() : QString::number(number));
    MarkPainter::drawLayerMark(layerMarks, QPoint(0, RowPitch * row), number);
}

void LegendGrids::setPhaseMark(int row, int number)
{
    StrGr_FEN->setCell(PhaseMarkColumn, row, number == ClickCycle::PhaseCleared ? QString() : QString::number(number));
    MarkPainter::drawPhaseMark(phaseMarks, QPoint(0, RowPitch * row), number);
}

// Runs for every selection the grid reports, by mouse or by key, so moving through the mark column
// with the arrows sets numbers too.
void LegendGrids::StrGr_YARSelectCell(int c, int r)
{
    if (c == LayerMarkColumn) {
        setLayerMark(r, m_cycle.nextLayer());
        // Every further click there is a new selection, never an open editor.
        StrGr_YAR->gridModel()->setEditable(false);
    } else {
        // Editing was switched off for the whole grid by the last mark click and must come back
        // here, or covers could not be typed. Leaving the mark column also restarts the cycle.
        StrGr_YAR->gridModel()->setEditable(true);
        m_cycle.reset();
    }
}

void LegendGrids::StrGr_FENSelectCell(int, int r)
{
    // The column is ignored, and unlike the layer grid no cell here resets the cycle.
    setPhaseMark(r, m_cycle.nextPhase());
}

// Runs on mouse moves over the panel, so it must be harmless to repeat: once a number is set the
// cell is no longer empty and the row is skipped. A renamed layer or phase, or a number already
// there, is left as it is.
void LegendGrids::drawDefaultMarks()
{
    for (int n = 1; n <= 2; ++n) {
        // The starting text is looked up by the box's object name, so renaming a box in the
        // constructor would end its default mark; a null result skips the row.
        const ComboStart *start = fixedlists::comboStart(layerNameBoxes[n - 1]->objectName());
        if (start && layerNameBoxes[n - 1]->text() == start->initialText
            && StrGr_YAR->cell(LayerMarkColumn, n).isEmpty())
            setLayerMark(n, n);
    }
    // All phase rows are covered here, against only the first two layers above; phase 3 with its
    // starting name gets number 3.
    for (int k = 1; k <= record::PhenologyRowCount; ++k) {
        const ComboStart *start = fixedlists::comboStart(phaseNameBoxes[k - 1]->objectName());
        if (start && phaseNameBoxes[k - 1]->text() == start->initialText
            && StrGr_FEN->cell(PhaseMarkColumn, k).isEmpty())
            setPhaseMark(k, k);
    }
}

} // namespace verdanta
