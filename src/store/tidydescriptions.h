#pragma once

#include "store/tidytable.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <memory>

namespace verdanta {

class DescriptionTable;

// The rows of a tidy table made one description at a time, so that an export holds at most what
// one description produces.
class TidyRows
{
public:
    virtual ~TidyRows() = default;
    QStringList header;
    // The rows of the next description, in place of what *rows held; false after the last.
    virtual bool next(QList<QVariantList> *rows) = 0;
    // Every row at once: the whole table.
    static TidyTable collect(TidyRows &rows);
};

// The descriptions of a table (rows 1..1001 that hold the record marker) in the tidy forms that
// R (vegan, vegdata) and spreadsheets read. Every table starts with the column "row", the
// description's row number, which joins the tables with each other and with the analysis, and
// the column "id", the description's identifier (descriptionidentifier.h), which stays the same
// under any file name and in every export; a copied description's "id" gets its row appended,
// and each such case is told in the reports. Texts
// are trimmed, and a cell that holds only the blank of an empty field is missing. A species slot
// or a layer-grid row counts as "slot" from 1, as the entry panel numbers them.
class TidyDescriptions
{
public:
    // How the community matrix turns the covers that are no numbers into numbers.
    struct CoverRule
    {
        double plus = 0.1;     // "+"
        double solitary = 0.1; // "Ед."
        // A species recorded without a cover, or with one that is no number: by default the
        // value of "+" (so that the matrix has no missing value, which vegan's ordinations
        // refuse); `missingNA` writes the text "NA" instead, never an empty cell.
        bool missingAsPlus = true;
        double missing = 0.1;
        bool missingNA = false;

        double missingValue() const { return missingAsPlus ? plus : missing; }
    };

    // The number a species' cover text (trimmed) stands for, as the matrix counts it: "+" and
    // "Ед." by the rule, a number in `locale`. False for an empty cover and one that is no number.
    static bool coverNumber(const QString &text, const CoverRule &rule, const QLocale &locale, double *value);

    // Numbers in the description cells (covers "0,5", latitudes) are read in `locale`.
    explicit TidyDescriptions(const DescriptionTable &gbo, const QLocale &locale = QLocale());

    // One row per description: the row, the 26 site fields under the program's own names, the
    // extra fields under the names the descriptions give them, the four photo paths and the note.
    TidyTable sites(QStringList *reports = nullptr) const;
    // The long form: one row per filled species slot, then per filled row of the tree and shrub
    // layer grids, with the column "grid" telling where the row comes from. The values of a
    // layer grid row go under the names the grid's row layout gives them (gridlayout.h).
    TidyTable species(QStringList *reports = nullptr) const;
    // Descriptions x species: one column per species name of the species lists, sorted; the
    // cover as a number, 0 where the description lacks the species. Every cover that cannot
    // become a number (given the rule's missing value), every cover without a species name (left
    // out) and every species listed twice in one description (covers added up) is told in
    // `reports`, one line each, naming the row and the slot.
    TidyTable matrix(const CoverRule &rule, QStringList *reports) const;

    // The same tables one description at a time. The sites and the matrix take a first pass to
    // find their columns (and the matrix tells then what it made of the covers); a repeated
    // identifier is told as its rows come. This object and `reports` must outlive the rows.
    std::unique_ptr<TidyRows> siteRows(QStringList *reports) const;
    std::unique_ptr<TidyRows> speciesRows(QStringList *reports) const;
    std::unique_ptr<TidyRows> matrixRows(const CoverRule &rule, QStringList *reports) const;

private:
    // The extra fields of description `d` under their headers, in field order.
    void extraFields(int d, const std::function<void(const QString &header, const QVariant &value)> &take) const;
    // The covers of description `d` by species, as the matrix counts them; what it had to make of
    // them goes to `report` (when given), and *missing counts the covers given the missing value.
    QHash<QString, double> descriptionCovers(int d, const CoverRule &rule,
                                             const std::function<void(const QString &)> &report, int *missing) const;
    QVariant text(int column, int row) const;
    QVariant value(int column, int row) const;

    const DescriptionTable &m_gbo;
    QLocale m_locale;
};

} // namespace verdanta
