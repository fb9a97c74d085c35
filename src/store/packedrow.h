#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace verdanta {

// A large block of text that the rows read from one file share: their cells lie in it one after
// another. Reading a file of a thousand rows fills two or three such blocks instead of making a
// thousand allocations, and the system can back a block with large pages, so that first touching
// the memory costs a few faults instead of thousands.
class TextBlock
{
public:
    explicit TextBlock(qsizetype capacity);
    ~TextBlock();
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;

    char16_t *data() { return m_data; }
    const char16_t *data() const { return m_data; }
    qsizetype capacity() const { return m_capacity; }

private:
    char16_t *m_data;
    qsizetype m_capacity;
};

// The cells of one table row kept in one stretch of text: their texts one after another, and
// where each ends. A row of 1159 cells costs one or two blocks of memory instead of 1159, and a
// cell's text is made only when someone asks for it.
//
// The text is either the row's own or a stretch of a TextBlock shared with other rows of the same
// file; a row that is changed takes its own copy first.
//
// The row has as many cells as were ever stored in it (cells() of them), empty ones included; a
// cell past them reads as empty.
class PackedRow
{
public:
    PackedRow() = default;
    // `ends[i]` is where cell i ends in `text`; cell i starts where cell i - 1 ends (or at 0).
    PackedRow(QString text, std::vector<quint32> ends);
    // The same over `size` characters of `block` from `start`.
    PackedRow(std::shared_ptr<const TextBlock> block, qsizetype start, qsizetype size, std::vector<quint32> ends);
    explicit PackedRow(const QStringList &items);

    int cells() const { return int(m_ends.size()); }
    bool hasCells() const { return !m_ends.empty(); }
    // True when every cell is empty.
    bool isBlank() const { return text().isEmpty(); }

    // Valid until the row changes.
    QStringView view(int i) const;
    QString cell(int i) const;
    // Grows the row with empty cells as far as `i` when the text is not empty.
    void setCell(int i, QStringView text);
    void clear();

    // The characters of all cells together.
    QStringView text() const
    {
        return m_block ? QStringView(m_block->data() + m_start, m_size) : QStringView(m_own);
    }

private:
    std::shared_ptr<const TextBlock> m_block;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
    QString m_own;
    std::vector<quint32> m_ends;
};

} // namespace verdanta
