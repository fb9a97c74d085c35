#pragma once

#include "store/descriptiontable.h"
#include "store/stringtable.h"

namespace verdanta {

// The analysis table `StrGr_ScE`: rows 0 and 1 are the header, row d + 1 belongs to the
// description in row d of the description table. Columns 0..3 are the identity (office number,
// keywords, formation, association), 4..13 the ten estimates in score-set order and 14..18 the
// midpoints of the five scales.
//
// It has a row for every row that can hold a description (1..1001), so a file with descriptions
// far down shows, exports and draws all of them.
class AnalysisTable : public StringTable
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 19;
    static constexpr int HeaderRowCount = 2;
    static constexpr int RowCount = DescriptionTable::LastDescriptionRow + 2;
    static constexpr int FirstEstimateColumn = 4;
    static constexpr int FirstMidpointColumn = 14;
    static constexpr int LastColumn = 18;

    static constexpr int rowOfDescription(int descriptionRow) { return descriptionRow + 1; }
    static constexpr int estimateColumn(int scoreSet) { return FirstEstimateColumn + scoreSet; }
    static constexpr int midpointColumn(int scale) { return FirstMidpointColumn + scale; }

    explicit AnalysisTable(QObject *parent = nullptr);

    // Header cells from the interface text lines 78..93 (a missing line is an empty text).
    void setHeaders(const QStringList &interfaceLines);

    // The lines of the analysis export: rows 0 to lastDescriptionRow + 2 (the header rows, the
    // rows up to the last description and the row after it), each the comma text of its 19
    // cells followed by one more comma.
    QStringList exportLines(int lastDescriptionRow) const;
};

} // namespace verdanta
