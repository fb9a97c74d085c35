#include "entry/legendgrids.h"

#include "entry/entrycombobox.h"
#include "entry/entrywidgets.h"
#include "store/descriptionrecord.h"
#include "ui/stringgrid.h"

namespace verdanta {

LegendGrids::LegendGrids(QWidget *surface, QPoint topLeft) : QObject(surface)
{
    using namespace record;

    // Column widths wide enough for the captions; the marks go to the right of them.
    StrGr_YAR = entrywidgets::grid(surface, "StrGr_YAR", 4, LayerCount + 1, RowPitch, true);
    StrGr_YAR->setFixedRows(1);
    StrGr_YAR->setColumnWidths({190, 70, 60, 34});
    StrGr_YAR->setGeometry(QRect(topLeft, QSize(Width, entrywidgets::fullSize(StrGr_YAR).height())));
    for (int n = 1; n <= LayerCount; ++n) {
        auto *box = new EntryComboBox(QStringLiteral("CmbBx_ya%1").arg(n), surface);
        box->setGeometry(entrywidgets::overCells(StrGr_YAR, 0, n));
        layerNameBoxes.append(box);
    }

    // The phase numbers are set by clicking, never typed.
    StrGr_FEN = entrywidgets::grid(surface, "StrGr_FEN", 2, PhenologyRowCount + 1, RowPitch, false);
    StrGr_FEN->setFixedRows(1);
    StrGr_FEN->setColumnWidths({320, 34});
    const QPoint fenTop(topLeft.x(), StrGr_YAR->geometry().bottom() + 5);
    StrGr_FEN->setGeometry(QRect(fenTop, QSize(Width, entrywidgets::fullSize(StrGr_FEN).height())));
    for (int p = 1; p <= PhenologyRowCount; ++p) {
        auto *box = new EntryComboBox(QStringLiteral("CmbBx_fe%1").arg(p), surface);
        box->setGeometry(entrywidgets::overCells(StrGr_FEN, 0, p));
        phaseNameBoxes.append(box);
    }
}

void LegendGrids::addFields(EntryFields &fields)
{
    using namespace record;
    using entrywidgets::boxField;
    using entrywidgets::cellField;
    for (int n = 1; n <= LayerCount; ++n)
        fields.append(boxField(layerNameColumn(n), layerNameBoxes[n - 1]));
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
    for (int n = 1; n <= record::LayerCount; ++n)
        StrGr_YAR->setCell(3, n, QString());
    for (int p = 1; p <= record::PhenologyRowCount; ++p)
        StrGr_FEN->setCell(1, p, QString());
    for (EntryComboBox *box : std::as_const(layerNameBoxes))
        box->setText(QString());
    for (EntryComboBox *box : std::as_const(phaseNameBoxes))
        box->setText(QString());
}

void LegendGrids::setCaptions(const QStringList &lines)
{
    for (int n = 96; n <= 99; ++n)
        StrGr_YAR->setCell(n - 96, 0, lines.value(n));
    for (int n = 100; n <= 101; ++n)
        StrGr_FEN->setCell(n - 100, 0, lines.value(n));
}

int LegendGrids::bottom() const
{
    return StrGr_FEN->geometry().bottom();
}

} // namespace verdanta
