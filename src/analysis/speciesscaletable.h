#pragma once

#include "store/stringtable.h"

#include <QLocale>

namespace verdanta {

class DescriptionTable;
class ScoreStore;

// The species scale table `StrGr_ScD`: rows 0 and 1 are the header, row s + 2 shows species
// slot s (0..99) of one description: column 0 its number, column 1 its taxon, columns 2..11 its
// ten scores in score-set order (a score of 0 is an empty cell).
class SpeciesScaleTable : public StringTable
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 12;
    static constexpr int RowCount = 102;
    static constexpr int HeaderRowCount = 2;
    static constexpr int ShownSlotCount = 100;

    explicit SpeciesScaleTable(QObject *parent = nullptr);

    // Row 1: line 92 over every minimum column, line 93 over every maximum column.
    void setHeaders(const QStringList &interfaceLines);
    // Column 0 of rows 2..101 gets "1".."100".
    void numberRows();
    // Shows the description in row `descriptionRow`. Columns 1..11 of rows 2..101 are emptied
    // first, or every column when `clearNumbers` (the scale refresh does that).
    void showDescription(const DescriptionTable &gbo, const ScoreStore &store, int descriptionRow,
                         const QLocale &locale, bool clearNumbers = false);
};

} // namespace verdanta
