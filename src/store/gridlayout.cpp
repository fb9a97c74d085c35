/*
 * Builds the tables that tell which record column holds which value of a panel grid, and under
 * what name and unit. Each layout is a static made on first use and handed out as const, so
 * pointers to it and to its values stay valid while the program runs. The woody layouts are
 * derived from one caption list, the species and layer summary ones are written out.
 */
#include "store/gridlayout.h"

namespace verdanta::record {
namespace {

// The value captions of the run of lines the woody grids' captions come from, by line of
// "Interface.vlb": lines 56 to 62 and 66 to 72 caption the seven values; 63, 64 and 65 are the
// species captions of tree layers 2 and 3 and of the shrub layer, which tree layers 2 and 3 also
// show over value columns.
struct Caption
{
    int line;
    const char *name;
    const char *description;
    const char *unit;
};

constexpr Caption WoodyCaptions[] = {
    {56, "height_m", "height", "m"},
    {57, "diameter_cm", "stem diameter", "cm"},
    {58, "age_years", "age", "years"},
    {59, "closure", "crown closure (fraction of 1)", ""},
    {60, "stems", "number of stems", ""},
    {61, "site_class", "site class (bonitet)", ""},
    {62, "vitality", "vitality", ""},
    {64, "tree3_species", "column captioned as the species of tree layer 3", ""},
    {65, "shrub_species", "column captioned as the species of the shrub layer", ""},
    {66, "height_m", "height", "m"},
    {67, "diameter_cm", "stem diameter", "cm"},
    {68, "age_years", "age", "years"},
    {69, "closure", "crown closure (fraction of 1)", ""},
    {70, "stems", "number of stems", ""},
    {71, "site_class", "site class (bonitet)", ""},
    {72, "vitality", "vitality", ""},
};

GridRowLayout woody(LayerGrid grid, const char *name, const char *description, int firstCaptionLine)
{
    GridRowLayout layout;
    layout.name = QString::fromLatin1(name);
    layout.description = QString::fromLatin1(description);
    layout.rowCount = layerGridRowCount(grid);
    layout.firstColumn = layerGridBase(grid);
    layout.columnsPerRow = LayerGridColumnCount;
    layout.firstCaptionLine = firstCaptionLine;
    for (int c = 1; c < LayerGridColumnCount; ++c) {
        const int line = firstCaptionLine + c;
        for (const Caption &caption : WoodyCaptions)
            if (caption.line == line)
                layout.values.append({c, QString::fromLatin1(caption.name), QString::fromLatin1(caption.description),
                                      QString::fromLatin1(caption.unit), line});
    }
    return layout;
}

} // namespace

int GridRowLayout::valueColumn(int n, QStringView valueName) const
{
    const GridValue *v = value(valueName);
    // For height_m in row 2 of tree layer 2 this is 1000 + 8 * 1 + 3 = 1011. The row is not
    // checked, and vitality in row 10 of the shrub grid comes to 1080 + 72 + 7 = 1159, while the
    // record ends at column 1158.
    return v ? rowColumn(n) + v->gridColumn : -1;
}

const GridValue *GridRowLayout::value(QStringView valueName) const
{
    for (const GridValue &v : values)
        if (v.name == valueName)
            return &v;
    return nullptr;
}

const GridRowLayout &layerGridLayout(LayerGrid grid)
{
    // The enum value is the index, so the entries have to stand in the order of LayerGrid.
    static const GridRowLayout layouts[] = {
        woody(LayerGrid::Tree1, "tree1", "tree layer 1", 55),
        woody(LayerGrid::Tree2, "tree2", "tree layer 2", 63),
        woody(LayerGrid::Tree3, "tree3", "tree layer 3", 64),
        woody(LayerGrid::Shrub, "shrub", "shrub layer (undergrowth and young trees)", 65),
    };
    return layouts[int(grid)];
}

const QList<const GridRowLayout *> &woodyLayouts()
{
    static const QList<const GridRowLayout *> all = {
        &layerGridLayout(LayerGrid::Tree1), &layerGridLayout(LayerGrid::Tree2), &layerGridLayout(LayerGrid::Tree3),
        &layerGridLayout(LayerGrid::Shrub)};
    return all;
}

const QStringList &woodyValueNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const Caption &c : WoodyCaptions)
            if (!out.contains(QLatin1String(c.name)))
                out << QString::fromLatin1(c.name);
        return out;
    }();
    return names;
}

const GridRowLayout &speciesRowLayout()
{
    static const GridRowLayout layout = [] {
        GridRowLayout l;
        l.name = QStringLiteral("species");
        l.description = QStringLiteral("species list");
        l.rowCount = SpeciesSlotCount;
        // Grid columns run from 1 to 5 here, so the base is 90, one before the first name at 91.
        // Column 0 of a row is therefore column 5 of the row before: row 2 starts at 95, the phase
        // of slot 0.
        l.firstColumn = speciesGridColumn(0, 0);
        l.columnsPerRow = 5;
        l.nameColumn = 1;
        l.values = {{2, QStringLiteral("cover"), QStringLiteral("projective cover"), QStringLiteral("%"), -1},
                    {3, QStringLiteral("height"), QStringLiteral("height of individuals"), QStringLiteral("cm"), -1},
                    {4, QStringLiteral("layer"), QStringLiteral("layer"), QString(), -1},
                    {5, QStringLiteral("phase"), QStringLiteral("phenological phase"), QString(), -1}};
        return l;
    }();
    return layout;
}

const GridRowLayout &layerSummaryLayout()
{
    // Captions "Ярус", "Покрытие, %", "Высота, м", "Знак" (lines 96 to 99).
    static const GridRowLayout layout = [] {
        GridRowLayout l;
        l.name = QStringLiteral("layer");
        l.description = QStringLiteral("layer summary");
        l.rowCount = LayerCount;
        // The name is grid column 0 here, the default of nameColumn. The cover of layer 3 is 60 +
        // 4 * 2 + 1 = 69, as in layerSummaryColumn(3, 1).
        l.firstColumn = layerNameColumn(1);
        l.columnsPerRow = 4;
        l.firstCaptionLine = 96;
        l.values = {{1, QStringLiteral("cover"), QStringLiteral("total cover of the layer"), QStringLiteral("%"), 97},
                    {2, QStringLiteral("height_m"), QStringLiteral("height of the layer"), QStringLiteral("m"), 98},
                    {3, QStringLiteral("mark"), QStringLiteral("layer mark number"), QString(), 99}};
        return l;
    }();
    return layout;
}

} // namespace verdanta::record
