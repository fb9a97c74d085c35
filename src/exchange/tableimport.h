#pragma once

#include "exchange/csvtable.h"

#include <QSet>
#include <QStringList>

namespace verdanta {
class DescriptionTable;
}

namespace verdanta::exchange {

// A table of covers made into descriptions, one per plot, each value in the cell the record
// layout gives it.
//
// Layouts. By default the one `export --table matrix` writes: one row per plot, its key in the
// first column, one column per species. With `speciesInRows` the one of published and
// spreadsheet relevé tables: species names in the first column, one column per plot, the plot
// keys in the header. A key column "row" of whole numbers 1 to 1001 puts each plot into that row
// of the description table; other keys number the plots 1, 2, 3 ... and go into "№ полевой".
// A column "id" after the key (as the exports write it, in the covers or the sites table) gives
// each plot its description identifier when it holds a UUID; every other plot gets a new one.
//
// Covers: a number (decimal point or comma) from 0 to 100, "+", "r" or "Ед." ("r" and "*" are
// solitary individuals, "Ед."). 0 is "not in the plot"; "NA" is recorded without a cover. An empty cell means what the matrix
// export means by it, a species recorded without a cover; in the species-in-rows layout, where
// published tables leave blanks, "", "." and "-" mean "not in the plot". A cover that cannot be
// read keeps its species with an empty cover and is reported.
//
// The sites table (one row per plot, the key first, named columns as `export --table sites`
// writes them) fills the site fields, the extra fields under their names, the photos and the
// note. Numbers of the measured fields are written in the files' number format ("55,75").
struct ImportSummary
{
    int plots = 0;
    int records = 0;
    int siteValues = 0;
    // What was read only in part or not at all, one line each, naming the file, the plot and the
    // cell; the names not in the species list.
    QStringList problems;
    QStringList unknownNames;
};

struct ImportRequest
{
    CsvTable covers;
    QString coversName;
    CsvTable sites; // no rows: no sites table
    QString sitesName;
    bool speciesInRows = false;
    // The accepted species names; empty: names are not checked.
    QSet<QString> speciesList;
};

// Fills `gbo` (which should be fresh). False with *error, and `gbo` left unusable, when the
// table cannot become a description file: more than 1001 plots, a plot with more than 150
// species (named), no species column, a key row out of range or given twice.
bool importTables(const ImportRequest &request, DescriptionTable *gbo, ImportSummary *summary, QString *error);

// The accepted names of a species list file ("SpeciesValid.vlb": its title line, then one name
// a line).
QSet<QString> speciesListNames(const QStringList &listLines);

} // namespace verdanta::exchange
