/*
 * Names record columns for messages and finds the texts the code page cannot hold. A column is
 * matched against one block of the record after another; inside a block, division of its offset
 * gives the row or slot and the remainder gives the part. The layer grids are tried last, then a
 * plain column number is the fallback.
 */
#include "entry/fieldlabels.h"

#include "store/cp1251.h"
#include "store/descriptionrecord.h"

namespace verdanta {
namespace {

// Walks the grids from the last base down, so the first base not above the column belongs to its
// grid; this needs the bases to rise in array order. Offset 19 gives row 3, column 4. The offset
// has no upper limit here, so the caller must match the other blocks first.
QString layerGridLabel(int column)
{
    using namespace record;
    const LayerGrid grids[] = {LayerGrid::Tree1, LayerGrid::Tree2, LayerGrid::Tree3, LayerGrid::Shrub};
    for (int i = 3; i >= 0; --i) {
        const int base = layerGridBase(grids[i]);
        if (column < base)
            continue;
        const int offset = column - base;
        const QString grid = i < 3 ? QStringLiteral("Древесный ярус %1").arg(i + 1) : QStringLiteral("Кустарники");
        return QStringLiteral("%1, строка %2, столбец %3").arg(grid).arg(offset / 8 + 1).arg(offset % 8 + 1);
    }
    return {};
}

} // namespace

QString entryFieldLabel(int column)
{
    using namespace record;
    if (column >= FirstSiteColumn && column <= LastSiteColumn)
        return siteFieldNames().value(column - 1);
    if (column >= extraValueColumn(1) && column <= extraValueColumn(ExtraFieldCount))
        return QStringLiteral("Доп. поле %1").arg(column - extraValueColumn(1) + 1);
    if (column >= extraNameColumn(1) && column <= extraNameColumn(ExtraFieldCount))
        return QStringLiteral("Название доп. поля %1").arg(column - extraNameColumn(1) + 1);
    if (column >= photoColumn(1) && column <= photoColumn(PhotoCount))
        return QStringLiteral("Фото %1").arg(column - photoColumn(1) + 1);
    if (column == NoteColumn)
        return QStringLiteral("Примечание");
    // Four columns per layer, the name first: offset 5 is layer 2, column 1.
    if (column >= layerNameColumn(1) && column <= layerSummaryColumn(LayerCount, 3)) {
        const int n = (column - layerNameColumn(1)) / 4 + 1;
        const int j = (column - layerNameColumn(1)) % 4;
        return j == 0 ? QStringLiteral("Ярус %1: название").arg(n) : QStringLiteral("Ярус %1: столбец %2").arg(n).arg(j);
    }
    if (column >= phaseNameColumn(1) && column <= phaseValueColumn(PhenologyRowCount)) {
        const int n = (column - phaseNameColumn(1)) / 2 + 1;
        // The parity is that of the record column, not of the offset, so this holds only while
        // phase names sit on even columns.
        return QStringLiteral("Фаза %1: %2").arg(n).arg(column % 2 == 0 ? QStringLiteral("название")
                                                                          : QStringLiteral("знак"));
    }
    if (column >= speciesNameColumn(0) && column <= speciesPhaseColumn(LastSpeciesSlot)) {
        // The order must match the five columns of a species slot: offset 12 is species 3,
        // "высота".
        static const char *const parts[] = {"название", "покрытие", "высота", "ярус", "фаза"};
        const int offset = column - speciesNameColumn(0);
        return QStringLiteral("Вид %1: %2").arg(offset / 5 + 1).arg(QString::fromUtf8(parts[offset % 5]));
    }
    if (column == LitterColumn)
        return QStringLiteral("Покров почвы");
    if (column > LitterColumn && column <= SoilCoverColumn4)
        return column == SoilColourColumn ? QStringLiteral("Покров почвы: цвет")
                                          : QStringLiteral("Покров почвы: столбец %1").arg(column - LitterColumn);
    if (column >= horizonColumn(0, 0) && column <= horizonColumn(HorizonCount - 1, HorizonFieldCount - 1)) {
        // One name per horizon, each taking ten columns, so offset 23 is "A2", column 4. A change
        // to the horizon constants of the record has to be repeated here.
        static const char *const horizons[] = {"A1", "A1/A2", "A2", "A/B", "B1", "B1/B2", "B2", "B/C", "C"};
        const int offset = column - horizonColumn(0, 0);
        return QStringLiteral("Горизонт %1: столбец %2").arg(QLatin1String(horizons[offset / 10])).arg(offset % 10 + 1);
    }
    if (column == HorizonDRColumn1 || column == HorizonDRTextColumn)
        return QStringLiteral("Горизонт D (R): столбец %1").arg(column == HorizonDRColumn1 ? 1 : 2);
    const QString layer = layerGridLabel(column);
    return layer.isEmpty() ? QStringLiteral("Столбец %1").arg(column) : layer;
}

namespace {

// The species of the list and of the tree and shrub layers.
bool isTaxonNameColumn(int column)
{
    using namespace record;
    if (column >= speciesNameColumn(0) && column <= speciesNameColumn(LastSpeciesSlot))
        return (column - speciesNameColumn(0)) % 5 == 0;
    // The four layer grids are treated as one run whose rows each begin with the name. The
    // remainder finds it only while the grids follow each other without a gap that is not a whole
    // number of rows.
    if (column >= layerGridBase(LayerGrid::Tree1) && column < layerGridBase(LayerGrid::Shrub) + 8 * 10)
        return (column - layerGridBase(LayerGrid::Tree1)) % LayerGridColumnCount == 0;
    return false;
}

} // namespace

QString storedFieldText(int column, const QString &text)
{
    return cp1251Stored(isTaxonNameColumn(column) ? withTaxonStandIns(text) : text);
}

QStringList fieldsOutsideCp1251(const EntryFields &fields)
{
    QStringList found;
    for (const EntryField &field : fields) {
        const QString text = field.read();
        // The typed text is tested, not the stored one, so a name with "×" is listed although it
        // is stored with "x". Both texts go into one arg() call, which keeps a "%1" typed by the
        // person from being taken as a placeholder.
        if (!fitsCp1251(text))
            found.append(
                QStringLiteral("%1: «%2»").arg(entryFieldLabel(field.column), storedFieldText(field.column, text)));
    }
    return found;
}

} // namespace verdanta
