#pragma once

#include "synoptic/laidtable.h"
#include "ui/stringgrid.h"

namespace verdanta {

// A read-only grid showing one laid-out table: its heading rows fixed, the cells of diagnostic
// species shaded, the constancy classes aligned on their numerals, a block's caption across the
// table, and each cell's tool tip (plain text). Wider or longer than its place, it scrolls.
class TableGrid : public StringGrid
{
    Q_OBJECT
public:
    explicit TableGrid(QWidget *parent = nullptr);

    void showTable(synoptic::LaidTable table);
    const synoptic::LaidTable &laidTable() const { return m_table; }
    // The cell as laid out; an empty one outside the table.
    synoptic::LaidCell laidCell(int column, int row) const;
    // The width the numerals of this grid's constancy cells take, so that they end at one place.
    int numeralWidth() const { return m_numeralWidth; }

protected:
    bool viewportEvent(QEvent *event) override;

private:
    synoptic::LaidTable m_table;
    int m_numeralWidth = 0;
};

} // namespace verdanta
