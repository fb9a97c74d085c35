/*
 * Builds description tables from fixed text and loop counters, plus whatever photo paths the
 * caller's function returns. One filler assembles a complete row as a list and hands it over at
 * once; the other sets cells singly and touches just the columns it names. Both start at row 1 and
 * write nothing to row 0.
 */
#include "storebenchdata.h"

#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

namespace verdanta::storebenchdata {

void fillMaximal(DescriptionTable &gbo)
{
    for (int r = 1; r <= DescriptionTable::LastDescriptionRow; ++r) {
        QStringList items;
        items.reserve(record::ColumnCount);
        items.append(record::Marker);
        for (int c = 1; c < record::ColumnCount; ++c)
            items.append(QStringLiteral("Поле %1-%2").arg(r).arg(c));
        // Assigns by index, so the list must already hold ColumnCount items; the species text
        // replaces the filler put there above.
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            items[record::speciesNameColumn(s)] = QStringLiteral("Festuca pratensis, var. \"%1\"").arg(s);
            items[record::speciesCoverColumn(s)] = QStringLiteral("0,5");
        }
        gbo.setRowItems(r, items);
    }
}

void fillBrowsable(DescriptionTable &gbo, int count, QString (*photo)(int row, int n))
{
    for (int r = 1; r <= count; ++r) {
        gbo.setCell(record::MarkerColumn, r, record::Marker);
        for (int c = record::FirstSiteColumn; c <= record::LastSiteColumn; ++c)
            gbo.setCell(c, r, QStringLiteral("Поле %1").arg(c));
        gbo.setCell(record::FieldNumberColumn, r, QString::number(r));
        gbo.setCell(record::AuthorColumn, r, QStringLiteral("Иванова А. Б."));
        gbo.setCell(record::NoteColumn, r, QStringLiteral("Луг в пойме, выпас"));
        for (int s = 0; s < 150; ++s) {
            gbo.setCell(record::speciesNameColumn(s), r, QStringLiteral("Festuca pratensis %1").arg(s));
            gbo.setCell(record::speciesCoverColumn(s), r, QStringLiteral("0,5"));
            // Layers cycle through 1 to 5 and phases through 1 to 4: slot 7 gets layer 3, phase 4.
            gbo.setCell(record::speciesLayerColumn(s), r, QString::number(1 + s % 5));
            gbo.setCell(record::speciesPhaseColumn(s), r, QString::number(1 + s % 4));
        }
        // Photos count from 1, unlike species slots; a null `photo` puts NoPhotoPrompt in each
        // photo cell.
        for (int n = 1; n <= record::PhotoCount; ++n)
            gbo.setCell(record::photoColumn(n), r, photo ? photo(r, n) : record::NoPhotoPrompt);
    }
}

} // namespace verdanta::storebenchdata
