#pragma once

#include "store/descriptionrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta::record {

// What the columns of one row of a grid of the entry panel hold, as the panel's captions say:
// the one description that the panel's captions, the species export, the Darwin Core
// measurements and the collection all read, so that a value goes under the same name
// everywhere.
//
// The captions of the four woody layer grids are windows of one run of lines of
// "Interface.vlb", shifted by 8, 1 and 1 lines. So tree layer 2 shows, over its columns 1 and 2,
// the captions of the species columns of tree layer 3 and of the shrub layer, and its height,
// diameter, age, closure and stems stand in columns 3 to 7; tree layer 3 has its values in
// columns 2 to 7, ending with the site class. The files hold the values where the panel showed
// them, so the layout follows the captions.
struct GridValue
{
    int gridColumn = 0;
    // The record column of grid row n is rowColumn(n) + gridColumn.
    QString name;        // the export name, ASCII ("height_m")
    QString description; // in English, for Darwin Core's measurementType ("tree height")
    QString unit;        // "m", "cm", "%", "years", or empty
    // The line of "Interface.vlb" (from 0, the title line) that captions the column, -1 none.
    int captionLine = -1;
};

struct GridRowLayout
{
    QString name;        // "tree1", "tree2", "tree3", "shrub", "species", "layer"
    QString description; // "tree layer 1"
    int rowCount = 0;
    // The record column of grid column 0 of row n (from 1).
    int firstColumn = 0;
    int columnsPerRow = 0;
    // The line of "Interface.vlb" that captions grid column c is firstCaptionLine + c (-1: the
    // grid's captions are set elsewhere).
    int firstCaptionLine = -1;
    // The grid column of the species or layer name.
    int nameColumn = 0;
    QList<GridValue> values;

    int rowColumn(int n) const { return firstColumn + columnsPerRow * (n - 1); }
    // The column of value `name` in row n, -1 when the grid has no such value.
    int valueColumn(int n, QStringView valueName) const;
    const GridValue *value(QStringView valueName) const;
};

const GridRowLayout &layerGridLayout(LayerGrid grid);
// The four woody layer grids in order: tree layers 1 to 3, the shrub layer.
const QList<const GridRowLayout *> &woodyLayouts();
// The names of every value of the woody grids, each once, in the order the exports write them.
const QStringList &woodyValueNames();

// The species list, one row per slot from 1 (slot s + 1 is grid row s): name, cover, height,
// layer, phase.
const GridRowLayout &speciesRowLayout();
// The layer summary, rows 1 to 5: name, declared cover, height, layer mark.
const GridRowLayout &layerSummaryLayout();

} // namespace verdanta::record
