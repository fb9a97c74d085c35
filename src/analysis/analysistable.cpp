/*
 * Sizes the analysis grid, writes its two header rows from the interface text and sets how far the
 * export reaches.
 */
#include "analysis/analysistable.h"

namespace verdanta {

AnalysisTable::AnalysisTable(QObject *parent) : StringTable(ColumnCount, RowCount, parent) {}

void AnalysisTable::setHeaders(const QStringList &interfaceLines)
{
    const auto line = [&](int n) { return interfaceLines.value(n); };
    for (int c = 0; c <= 13; ++c)
        setCell(c, 0, line(78 + c));
    for (int i = 0; i < 5; ++i) {
        setCell(FirstMidpointColumn + i, 0, line(82 + 2 * i));
        setCell(FirstEstimateColumn + 2 * i, 1, line(92));
        setCell(FirstEstimateColumn + 2 * i + 1, 1, line(93));
    }
}

QStringList AnalysisTable::exportLines(int lastDescriptionRow) const
{
    return commaTextLines(rowOfDescription(lastDescriptionRow) + 1, true);
}

} // namespace verdanta
