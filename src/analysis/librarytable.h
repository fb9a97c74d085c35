#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace verdanta {

// The scale library as the refresh reads it: line i of the library list is row i, split into its
// 7 cells by the comma-text rule (an empty field becomes a single blank, missing fields stay
// empty). Row 0 is the header and never a scale line.
class LibraryTable
{
public:
    struct Row
    {
        QString key;       // column 0: the scale key
        QString soil;      // column 1: soil-texture condition, "0" for none
        QString zone;      // column 2: natural-zone condition, "0" for none
        QString taxon;     // column 3
        QString abundance; // column 4: "1".."5"
        QString minimum;   // column 5: integer text, "0" for none
        QString maximum;   // column 6: integer text, "0" for none
    };

    explicit LibraryTable(const QStringList &lines = {});

    // L, the number of library lines (the header included).
    int lineCount() const { return int(m_rows.size()); }
    // Rows 0..L-1; row L (one past the last line) and beyond read as empty.
    const Row &row(int i) const;
    // Row i repeats the key, taxon and class of row i - 1, joined without separators.
    bool repeatsPrevious(int i) const;

private:
    std::vector<Row> m_rows;
};

} // namespace verdanta
