#pragma once

#include "exchange/coverscale.h"
#include "exchange/csvreader.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace verdanta::exchange {

// A table of covers made into description files, one description per plot: exactly what the
// table says, or a refusal that names the file, the line (and the column) and the reason, with
// nothing written.
//
// Layouts. By default the one `export --table matrix` writes: one row per plot, its key in the
// first column, one column per species. With `speciesInRows` the one of published relevé
// tables: species names in the first column, one column per plot, the plot keys in the first
// header row; the other header rows (`headerRows`) are site fields named in the first column
// ("date", "altitude", "area" or a column name of `export --table sites`). A key column "row"
// of whole numbers 1 to 1001 puts each plot into that row of the file; any other keys (numbers
// too) go into "№ полевой" and the plots take rows 1, 2, 3 ... in the order of the table.
//
// Cells: in every layout an empty cell, "0", "-" and "." mean "not in the plot", "NA" "in the
// plot, cover not given"; any other cell is a code of the chosen cover scale (CoverScale) or is
// refused. The formula guard's apostrophe ("'-x") that our spreadsheet tables carry is dropped.
//
// The sites table (one row per plot, the key first, named columns as `export --table sites`
// writes them) fills the site fields, the extra fields under their names, the photos and the
// note. Numbers of the measured fields are written in the files' number format ("55,75"). A
// date with a two-digit year is refused unless `century` is given; a date the date reader
// cannot read is kept as written and reported.
//
// Limits of a description file: 1001 descriptions (more only with `split`, into several files
// "NAME-1.gbo", "NAME-2.gbo" ...) and 150 species a description. The covers are read as a
// stream; what is kept is what the files will hold.
struct ImportOptions
{
    bool speciesInRows = false;
    int headerRows = 1;
    CoverScale scale;
    int century = 0; // 19 or 20 for two-digit years; 0 refuses them
    bool split = false;
    CsvReader::Options csv;
    // The accepted species names; empty: names are not checked.
    QSet<QString> speciesList;
};

struct ImportSummary
{
    int plots = 0;
    int records = 0;
    qint64 absentCells = 0;
    int siteValues = 0;
    // Per table, the encoding and the separator taken.
    QStringList notes;
    // Values kept as written though a reader could not take them (dates), naming file, line
    // and column; names not in the species list.
    QStringList problems;
    QStringList unknownNames;
    // Every conversion of the scale with its count: "шкала Браун-Бланке: 3 → 37,5 % (ячеек: 4)".
    QStringList conversions;
};

class TableImport
{
public:
    TableImport();
    ~TableImport();

    // Reads and checks the covers (and the sites table when `sitesPath` is not empty); writes
    // nothing. False with *error naming the file, the line and the reason.
    bool read(const QString &coversPath, const QString &sitesPath, const ImportOptions &options, QString *error);

    const ImportSummary &summary() const { return m_summary; }
    // The summary as the user reads it: the counts first, then each conversion.
    QStringList summaryLines() const;

    // The files write() makes for `outPath`: `outPath` itself, or with `split` and more than
    // 1001 plots NAME-1.gbo, NAME-2.gbo ...
    QStringList fileNames(const QString &outPath) const;
    bool write(const QString &outPath, QStringList *written, QString *error) const;

    struct Data;

private:
    std::unique_ptr<Data> d;
    ImportSummary m_summary;
};

// The accepted names of a species list file ("SpeciesValid.vlb": its title line, then one name
// a line).
QSet<QString> speciesListNames(const QStringList &listLines);

} // namespace verdanta::exchange
