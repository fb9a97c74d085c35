/*
 * Stores one table row as a single run of text with the end offset of each cell. A compact row
 * holds Windows-1251 bytes, either as a slice of a TextBlock that rows can share or in m_own; a
 * row that cannot be compact lives in m_wide as UTF-16. Methods ask m_wide first, because the byte
 * fields are empty while it is set. setCell() moves a row from the block to its own bytes, or to
 * m_wide when the new text demands it, and does not move it back.
 */
#include "store/packedrow.h"

#include "store/commatext.h"
#include "store/cp1251.h"

#include <QVarLengthArray>

#include <cstdlib>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace verdanta {
namespace {

// The size of a large page on the machines we run on.
constexpr size_t LargePage = 2 * 1024 * 1024;

} // namespace

// At least one byte is asked for, because malloc(0) may return null, which counts below as out of
// memory.
TextBlock::TextBlock(qsizetype capacity) : m_capacity(capacity), m_allocated(size_t(qMax<qsizetype>(capacity, 1)))
{
    if (m_allocated >= LargePage) {
        // Aligned and whole large pages, which the system may then use for it.
        m_allocated = (m_allocated + LargePage - 1) / LargePage * LargePage;
        // aligned_alloc() wants a size that is a multiple of the alignment, so 3 MiB has become 4
        // MiB above. Its memory goes back through free(), like malloc()'s.
        m_data = static_cast<char *>(std::aligned_alloc(LargePage, m_allocated));
#ifdef Q_OS_LINUX
        if (m_data)
            ::madvise(m_data, m_allocated, MADV_HUGEPAGE);
#endif
    } else {
        m_data = static_cast<char *>(std::malloc(m_allocated));
    }
    if (!m_data)
        throw std::bad_alloc();
}

TextBlock::~TextBlock()
{
    std::free(m_data);
}

void TextBlock::releaseAfter(qsizetype used)
{
#ifdef Q_OS_LINUX
    // Only the blocks from aligned_alloc() are sure to start on a page boundary, which madvise()
    // requires.
    if (m_allocated < LargePage)
        return;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Rounded up so that the page with the last used byte stays: with 4096-byte pages, 5000 used
    // bytes keep 8192. The content behind that is lost, though the addresses stay allocated.
    const size_t from = (size_t(qMax<qsizetype>(used, 0)) + page - 1) / page * page;
    if (from < m_allocated)
        ::madvise(m_data + from, m_allocated - from, MADV_DONTNEED);
#else
    Q_UNUSED(used);
#endif
}

// A row kept as text: a character outside the code page, or more than 65535 bytes.
struct PackedRow::Wide
{
    QString text;
    std::vector<quint32> ends;

    QStringView cell(int i) const
    {
        if (i < 0 || size_t(i) >= ends.size())
            return {};
        // Clamped to the text, so that no end can ever point outside it.
        const qsizetype end = qMin<qsizetype>(ends[size_t(i)], text.size());
        const qsizetype start = qMin<qsizetype>(i > 0 ? ends[size_t(i) - 1] : 0, end);
        return QStringView(text).mid(start, end - start);
    }

    void setCell(int i, QStringView cell)
    {
        if (size_t(i) >= ends.size()) {
            if (cell.isEmpty())
                return;
            // Cells between the old last one and i get the end of the text as their end, which
            // makes them empty.
            ends.resize(size_t(i) + 1, quint32(text.size()));
        }
        const qsizetype start = i > 0 ? ends[size_t(i) - 1] : 0;
        const qsizetype old = qsizetype(ends[size_t(i)]) - start;
        const qsizetype delta = cell.size() - old;
        // With ends {2, 3, 6}, three characters put into cell 1 replace the one at offset 2; delta
        // is 2 and the ends become {2, 5, 8}.
        text.replace(start, old, cell.data(), cell.size());
        if (delta != 0)
            for (size_t j = size_t(i); j < ends.size(); ++j)
                ends[j] = quint32(qsizetype(ends[j]) + delta);
    }
};

// These are defined here because m_wide's unique_ptr needs the complete type Wide to delete it.
PackedRow::PackedRow() = default;
PackedRow::PackedRow(PackedRow &&) noexcept = default;
PackedRow &PackedRow::operator=(PackedRow &&) noexcept = default;
PackedRow::~PackedRow() = default;

PackedRow PackedRow::clone() const
{
    PackedRow copy;
    // The block is shared, not copied: it is const, and setCell() copies a row's bytes out of it
    // before changing them.
    copy.m_block = m_block;
    copy.m_start = m_start;
    copy.m_size = m_size;
    copy.m_own = m_own;
    copy.m_ends = m_ends;
    if (m_wide)
        copy.m_wide = std::make_unique<Wide>(*m_wide);
    return copy;
}

PackedRow::PackedRow(QByteArrayView bytes, const std::vector<quint32> &ends)
{
    keepBytes(bytes, ends);
}

PackedRow::PackedRow(std::shared_ptr<const TextBlock> block, qsizetype start, qsizetype size,
                     const std::vector<quint32> &ends)
{
    // m_start has 32 bits and the compact cell ends have 16, so a row too far into the block or
    // too long does not refer to the block but keeps a copy.
    if (size > MaxCompactBytes || start > qsizetype(std::numeric_limits<quint32>::max())) {
        keepBytes(QByteArrayView(block->data() + start, size), ends);
        return;
    }
    m_block = std::move(block);
    m_start = quint32(start);
    m_size = quint32(size);
    m_ends.assign(ends.begin(), ends.end());
}

PackedRow::PackedRow(QStringView text, const std::vector<quint32> &ends)
{
    keepText(text, ends);
}

PackedRow::PackedRow(const QStringList &items)
{
    QString text;
    std::vector<quint32> ends;
    qsizetype size = 0;
    for (const QString &item : items)
        size += item.size();
    text.reserve(size);
    ends.reserve(size_t(items.size()));
    for (const QString &item : items) {
        text += item;
        // The items "a", "" and "bc" give the text "abc" and the ends 1, 1 and 3.
        ends.push_back(quint32(text.size()));
    }
    keepText(text, ends);
}

void PackedRow::keepBytes(QByteArrayView bytes, const std::vector<quint32> &ends)
{
    if (bytes.size() > MaxCompactBytes) {
        // One byte is one character in this code page, so ends counted in bytes hold for the
        // decoded text too.
        m_wide = std::make_unique<Wide>(Wide{fromCp1251(bytes), ends});
        return;
    }
    m_own = bytes.toByteArray();
    m_size = quint32(m_own.size());
    m_ends.assign(ends.begin(), ends.end());
}

void PackedRow::keepText(QStringView text, const std::vector<quint32> &ends)
{
    if (text.size() <= MaxCompactBytes) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        if (encodeCp1251Exactly(text, bytes.data())) {
            keepBytes(bytes, ends);
            return;
        }
    }
    m_wide = std::make_unique<Wide>(Wide{text.toString(), ends});
}

int PackedRow::cells() const
{
    return int(m_wide ? m_wide->ends.size() : m_ends.size());
}

bool PackedRow::isBlank() const
{
    return m_wide ? m_wide->text.isEmpty() : m_size == 0;
}

QByteArrayView PackedRow::cellBytes(int i) const
{
    // A row may have fewer cells than the table has columns; the missing ones read as empty.
    if (i < 0 || size_t(i) >= m_ends.size())
        return {};
    // Clamped to the bytes, so that no end can ever point outside them.
    const QByteArrayView all = bytes();
    const qsizetype end = qMin<qsizetype>(m_ends[size_t(i)], all.size());
    const qsizetype from = qMin(start(i), end);
    return all.sliced(from, end - from);
}

QString PackedRow::cell(int i) const
{
    if (m_wide) {
        const QStringView v = m_wide->cell(i);
        // A row of one cell shares its text instead of copying it.
        return v.size() == m_wide->text.size() ? m_wide->text : v.toString();
    }
    const QByteArrayView b = cellBytes(i);
    return b.isEmpty() ? QString() : fromCp1251(b);
}

bool PackedRow::isCellEmpty(int i) const
{
    return m_wide ? m_wide->cell(i).isEmpty() : cellBytes(i).isEmpty();
}

bool PackedRow::cellEquals(int i, QStringView text) const
{
    if (m_wide)
        return m_wide->cell(i) == text;
    const QByteArrayView b = cellBytes(i);
    if (b.size() != text.size())
        return false;
    const char16_t *characters = cp1251Characters();
    for (qsizetype k = 0; k < b.size(); ++k)
        if (characters[static_cast<unsigned char>(b[k])] != text[k].unicode())
            return false;
    return true;
}

void PackedRow::widen()
{
    auto wide = std::make_unique<Wide>();
    // Text and ends are copied before clear() drops them, and m_wide is set after it because
    // clear() resets that too.
    wide->text = fromCp1251(bytes());
    wide->ends.assign(m_ends.begin(), m_ends.end());
    clear();
    m_wide = std::move(wide);
}

void PackedRow::setCell(int i, QStringView text)
{
    if (i < 0)
        return;
    if (m_wide) {
        m_wide->setCell(i, text);
        return;
    }
    if (size_t(i) >= m_ends.size()) {
        if (text.isEmpty())
            return;
        m_ends.resize(size_t(i) + 1, quint16(m_size));
    }
    const qsizetype from = start(i);
    const qsizetype old = qsizetype(m_ends[size_t(i)]) - from;
    if (old == 0 && text.isEmpty())
        return;
    QVarLengthArray<char, 256> encoded(text.size());
    // Tested before the bytes are touched, so that widen() still finds the old text whole and the
    // new cell goes in afterwards.
    if (qsizetype(m_size) - old + text.size() > MaxCompactBytes || !encodeCp1251Exactly(text, encoded.data())) {
        widen();
        m_wide->setCell(i, text);
        return;
    }
    if (m_block) {
        // A changed row no longer shares its file's block.
        m_own = bytes().toByteArray();
        // The bytes had to be copied first, since this may free the block.
        m_block.reset();
        m_start = 0;
    }
    m_own.replace(from, old, QByteArrayView(encoded.constData(), encoded.size()));
    m_size = quint32(m_own.size());
    const qsizetype delta = text.size() - old;
    if (delta != 0)
        for (size_t j = size_t(i); j < m_ends.size(); ++j)
            m_ends[j] = quint16(qsizetype(m_ends[j]) + delta);
}

void PackedRow::clear()
{
    m_block.reset();
    m_start = m_size = 0;
    m_own = QByteArray();
    m_ends = {};
    m_wide.reset();
}

qsizetype PackedRow::commaTextBound(int columns) const
{
    // Every character a doubled quote, every item quoted, a comma after each.
    const qsizetype text = m_wide ? m_wide->text.size() : m_size;
    // A row of 1159 empty cells gets 3477. writeCommaText() does not check its buffer, so callers
    // size it by this bound; it puts commas only between items, which leaves room for a trailing
    // one.
    return 2 * text + 3 * qsizetype(qMax(columns, 1));
}

char *PackedRow::writeCommaText(int columns, char *out) const
{
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            *out++ = ',';
        out = m_wide ? writeCommaItem(m_wide->cell(c), out) : writeCommaItem(cellBytes(c), out);
    }
    return out;
}

void PackedRow::appendCommaText(QString &out, int columns) const
{
    // A wide row may hold characters the code page lacks, so it is appended as text item by item.
    // A compact row is written as bytes and decoded in one call.
    if (m_wide) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += u',';
            appendCommaItem(out, m_wide->cell(c));
        }
        return;
    }
    QVarLengthArray<char, 1024> bytes(commaTextBound(columns));
    const char *end = writeCommaText(columns, bytes.data());
    out += fromCp1251(QByteArrayView(bytes.constData(), end - bytes.constData()));
}

} // namespace verdanta
