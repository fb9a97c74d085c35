#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace verdanta {

// The cells of one table row kept in one buffer: their texts one after another, and where each
// ends. A row of 1159 cells is two blocks of memory instead of 1159, and a cell's text is made
// only when someone asks for it.
//
// The row has as many cells as were ever stored in it (cells() of them), empty ones included; a
// cell past them reads as empty.
class PackedRow
{
public:
    PackedRow() = default;
    // `ends[i]` is where cell i ends in `text`; cell i starts where cell i - 1 ends (or at 0).
    PackedRow(QString text, std::vector<quint32> ends);
    explicit PackedRow(const QStringList &items);

    int cells() const { return int(m_ends.size()); }
    bool hasCells() const { return !m_ends.empty(); }
    // True when every cell is empty.
    bool isBlank() const { return m_text.isEmpty(); }

    // Valid until the row changes.
    QStringView view(int i) const;
    QString cell(int i) const;
    // Grows the row with empty cells as far as `i` when the text is not empty.
    void setCell(int i, QStringView text);
    void clear();

    // The characters of all cells together.
    const QString &text() const { return m_text; }

private:
    QString m_text;
    std::vector<quint32> m_ends;
};

} // namespace verdanta
