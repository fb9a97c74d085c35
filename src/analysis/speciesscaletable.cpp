/*
 * Fills the on-screen species table from one description and the score store. Headers, row numbers
 * and contents are written by separate calls, and showing a description leaves the header rows
 * alone.
 */
#include "analysis/speciesscaletable.h"

#include "analysis/scorestore.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"

namespace verdanta {

SpeciesScaleTable::SpeciesScaleTable(QObject *parent) : StringTable(ColumnCount, RowCount, parent) {}

void SpeciesScaleTable::setHeaders(const QStringList &interfaceLines)
{
    // Column pairs 2 and 3 up to 10 and 11 get the captions; value() yields an empty text when the
    // list is too short.
    for (int i = 0; i < 5; ++i) {
        setCell(2 + 2 * i, 1, interfaceLines.value(92));
        setCell(3 + 2 * i, 1, interfaceLines.value(93));
    }
}

void SpeciesScaleTable::numberRows()
{
    for (int s = 0; s < ShownSlotCount; ++s)
        setCell(0, s + HeaderRowCount, QString::number(s + 1));
}

void SpeciesScaleTable::showDescription(const DescriptionTable &gbo, const ScoreStore &store, int descriptionRow,
                                        const QLocale &locale, bool clearNumbers)
{
    for (int s = 0; s < ShownSlotCount; ++s) {
        const int row = s + HeaderRowCount;
        QStringList items = rowItems(row);
        // After this the numbers stay blank until numberRows() is called again.
        if (clearNumbers)
            items[0].clear();
        items[1] = gbo.cell(record::speciesNameColumn(s), descriptionRow);
        for (int k = 0; k < ScoreStore::SetCount; ++k) {
            const float score = store.score(k, descriptionRow, s);
            items[2 + k] = score != 0 ? formatNumber(double(score), locale) : QString();
        }
        // The row is written back in one step, so old scores are replaced together with the taxon.
        setRowItems(row, items);
    }
}

} // namespace verdanta
