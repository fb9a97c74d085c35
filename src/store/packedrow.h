#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace verdanta {

// A large block of Windows-1251 bytes that the rows read from one file share: their cells lie in
// it one after another. Reading a file of a thousand rows fills two or three such blocks instead
// of making a thousand allocations, and the system can back a block with large pages, so that
// first touching the memory costs a few faults instead of thousands.
class TextBlock
{
public:
    explicit TextBlock(qsizetype capacity);
    ~TextBlock();
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    qsizetype capacity() const { return m_capacity; }
    // Gives the pages after the first `used` bytes back to the system: the last block of a file
    // is rarely full, and a large page only partly used would stay resident whole.
    void releaseAfter(qsizetype used);

private:
    char *m_data;
    qsizetype m_capacity;
    size_t m_allocated;
};

// The cells of one table row kept in one stretch of memory: their texts one after another, and
// where each ends. A row of 1159 cells costs one or two blocks of memory instead of 1159, and a
// cell's string is made only when someone asks for it.
//
// The texts are kept as Windows-1251 bytes (a byte per character, as the files hold them), with
// 16-bit ends within the row. Two kinds of row can't be kept so, and keep their text as UTF-16
// with 32-bit ends instead: a row longer than 65535 bytes, and a row holding a character that
// the code page has no byte for (typed by the user, still to be saved), which must read back as
// it was typed.
//
// The bytes are either the row's own or a stretch of a TextBlock shared with other rows of the
// same file; a row that is changed takes its own copy first.
//
// The row has as many cells as were ever stored in it (cells() of them), empty ones included; a
// cell past them reads as empty.
class PackedRow
{
public:
    // The longest row kept as bytes.
    static constexpr qsizetype MaxCompactBytes = 0xFFFF;

    PackedRow();
    PackedRow(PackedRow &&) noexcept;
    PackedRow &operator=(PackedRow &&) noexcept;
    ~PackedRow();
    // A copy, made only when asked for: it shares the bytes with this row until either changes.
    PackedRow clone() const;

    // The cells' bytes one after another, `ends[i]` where cell i ends (cell i starts where cell
    // i - 1 ends, or at 0): a copy of `bytes`.
    PackedRow(QByteArrayView bytes, const std::vector<quint32> &ends);
    // The same over `size` bytes of `block` from `start`, shared with the block.
    PackedRow(std::shared_ptr<const TextBlock> block, qsizetype start, qsizetype size, const std::vector<quint32> &ends);
    // The cells' texts one after another.
    PackedRow(QStringView text, const std::vector<quint32> &ends);
    explicit PackedRow(const QStringList &items);

    int cells() const;
    bool hasCells() const { return cells() > 0; }
    // True when every cell is empty.
    bool isBlank() const;
    // True when the row keeps its text as UTF-16 (see above).
    bool isWide() const { return m_wide != nullptr; }

    QString cell(int i) const;
    bool isCellEmpty(int i) const;
    bool cellEquals(int i, QStringView text) const;
    // Grows the row with empty cells as far as `i` when the text is not empty.
    void setCell(int i, QStringView text);
    void clear();

    // The comma text of cells 0..columns-1, Windows-1251, at `out`, which has room for
    // commaTextBound(columns) bytes; returns the end of what it wrote.
    char *writeCommaText(int columns, char *out) const;
    qsizetype commaTextBound(int columns) const;
    void appendCommaText(QString &out, int columns) const;

private:
    struct Wide;

    QByteArrayView bytes() const
    {
        return m_block ? QByteArrayView(m_block->data() + m_start, m_size) : QByteArrayView(m_own);
    }
    qsizetype start(int i) const { return i > 0 ? m_ends[size_t(i) - 1] : 0; }
    QByteArrayView cellBytes(int i) const;
    QStringView wideCell(int i) const;
    void keepBytes(QByteArrayView bytes, const std::vector<quint32> &ends);
    void keepText(QStringView text, const std::vector<quint32> &ends);
    // Turns a row kept as bytes into one kept as text.
    void widen();

    std::shared_ptr<const TextBlock> m_block;
    // 32 bits each, as a row of a table may be one of 100000: the size is at most
    // MaxCompactBytes, and a row further into its block than 32 bits reach keeps its own copy.
    quint32 m_start = 0;
    quint32 m_size = 0;
    QByteArray m_own;
    std::vector<quint16> m_ends;
    std::unique_ptr<Wide> m_wide;
};

} // namespace verdanta
