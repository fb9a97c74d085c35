/*
 * Turns comma text, fed in pieces, into the characters of one row plus the end offset of each
 * item. The scanner parses the pieces and calls back into Sink, which gathers characters and
 * closes items. A caller runs start(), feed() as often as needed and finish(), then reads the
 * items or calls takeRow(). Rows stay one byte per character until a character does not fit the
 * code page. With shared blocks, successive rows lie one after another in the same block, so
 * taking a row needs no copy.
 */
#include "store/commarowbuilder.h"

#include "store/commatextscanner.h"
#include "store/cp1251.h"

#include <cstring>

namespace verdanta {

struct CommaRowBuilder::Sink
{
    // The row is written as Windows-1251 bytes at `row`: into the scratch buffer, or, with shared
    // blocks, straight into the current block after the rows already taken from it. A row fed a
    // character that the code page has no byte for goes on as text, in `wide`.
    char *row = nullptr;
    qsizetype rowCapacity = 0;
    QString wide;
    bool isWide = false;
    qsizetype size = 0;
    qsizetype itemStart = 0;
    // Item i runs from ends[i - 1], or 0 for the first, up to ends[i]. Items "ab", empty and "c"
    // are stored as "ab c" with ends 2, 3, 4.
    std::vector<quint32> ends;
    int capacity = 0;

    std::unique_ptr<char[]> scratch;
    qsizetype scratchCapacity = 0;

    qsizetype blockChars = 0; // 0: no shared blocks
    std::shared_ptr<TextBlock> block;
    qsizetype blockUsed = 0;

    CommaTextScanner<Sink> scanner{*this};

    void begin()
    {
        size = 0;
        itemStart = 0;
        ends.clear();
        isWide = false;
        wide.clear();
        // A row that was not taken is overwritten here, because blockUsed moves only in takeRow().
        if (blockChars > 0) {
            row = block ? block->data() + blockUsed : nullptr;
            rowCapacity = block ? block->capacity() - blockUsed : 0;
        } else {
            row = scratch.get();
            rowCapacity = scratchCapacity;
        }
    }

    void grow(qsizetype needed)
    {
        if (blockChars > 0) {
            // The rows taken keep the old block; the row being written moves to a new one.
            auto bigger = std::make_shared<TextBlock>(qMax(blockChars, 2 * needed));
            if (size > 0)
                std::memcpy(bigger->data(), row, size_t(size));
            if (block)
                block->releaseAfter(blockUsed);
            // Only the unfinished row was copied, so it now starts at offset 0 of the new block.
            block = std::move(bigger);
            blockUsed = 0;
            row = block->data();
            rowCapacity = block->capacity();
            return;
        }
        // Doubling keeps repeated appends cheap: the first request gives 256 bytes, and a need for
        // 257 then gives 512.
        const qsizetype grown = qMax(needed, qMax<qsizetype>(2 * scratchCapacity, 256));
        auto bigger = std::make_unique_for_overwrite<char[]>(size_t(grown));
        if (size > 0)
            std::memcpy(bigger.get(), scratch.get(), size_t(size));
        scratch = std::move(bigger);
        scratchCapacity = grown;
        row = scratch.get();
        rowCapacity = grown;
    }

    char *reserve(qsizetype n)
    {
        if (size + n > rowCapacity)
            grow(size + n);
        return row + size;
    }

    // One byte stands for one character, so size, itemStart and ends stay valid after the switch.
    // The row remains text until begin().
    void widen()
    {
        wide = fromCp1251(QByteArrayView(row, size));
        isWide = true;
    }

    void append(const char *p, qsizetype n)
    {
        if (n == 0)
            return;
        if (isWide) {
            wide += fromCp1251(QByteArrayView(p, n));
        } else {
            std::memcpy(reserve(n), p, size_t(n));
        }
        size += n;
    }

    void append(const char16_t *p, qsizetype n)
    {
        if (n == 0)
            return;
        // A failed encoding may leave bytes in the reserved space, but size has not moved yet, so
        // widen() converts only what was accepted earlier and the whole piece is then appended as
        // text.
        if (!isWide && !encodeCp1251Exactly(QStringView(p, n), reserve(n)))
            widen();
        if (isWide)
            wide.append(reinterpret_cast<const QChar *>(p), n);
        size += n;
    }

    void chopOne()
    {
        // Stops at the start of the current item, so a character of an item already closed is
        // never removed.
        if (size > itemStart) {
            --size;
            if (isWide)
                wide.chop(1);
        }
    }

    void endItem()
    {
        // Once full, itemStart stays put, so surplus characters remain past it and finish() cuts
        // them off.
        if (full())
            return;
        // An empty item is stored as one space, so each stored item has at least one character.
        if (size == itemStart) {
            if (isWide)
                wide += u' ';
            else
                *reserve(1) = ' ';
            ++size;
        }
        ends.push_back(quint32(size));
        itemStart = size;
    }

    bool full() const { return ends.size() >= size_t(capacity); }
};

CommaRowBuilder::CommaRowBuilder() : m_sink(std::make_unique<Sink>())
{
}

CommaRowBuilder::~CommaRowBuilder() = default;

void CommaRowBuilder::useSharedBlocks(qsizetype blockChars)
{
    // At least 1, since 0 would mean no shared blocks.
    m_sink->blockChars = qMax<qsizetype>(blockChars, 1);
    m_sink->block.reset();
    m_sink->blockUsed = 0;
    m_sink->begin();
}

// A row not yet taken lies past blockUsed, so take it before this call.
void CommaRowBuilder::releaseUnusedBlock()
{
    if (m_sink->block)
        m_sink->block->releaseAfter(m_sink->blockUsed);
}

void CommaRowBuilder::start(int capacity)
{
    m_sink->begin();
    // A negative capacity would turn into a huge limit in full(); as 0 it makes the row full from
    // the start.
    m_sink->capacity = qMax(0, capacity);
}

void CommaRowBuilder::feed(QByteArrayView cp1251)
{
    m_sink->scanner.feed(cp1251.data(), cp1251.data() + cp1251.size());
}

void CommaRowBuilder::feed(QStringView text)
{
    const char16_t *p = text.utf16();
    m_sink->scanner.feed(p, p + text.size());
}

bool CommaRowBuilder::isFull() const
{
    return m_sink->full();
}

void CommaRowBuilder::finish()
{
    m_sink->scanner.finish();
    // A part of an item that was never ended is no item.
    m_sink->size = m_sink->itemStart;
    if (m_sink->isWide)
        m_sink->wide.truncate(m_sink->itemStart);
}

int CommaRowBuilder::items() const
{
    return int(m_sink->ends.size());
}

// Compares in place without building a string; equal lengths can be tested first because a byte is
// one character.
bool CommaRowBuilder::itemEquals(int i, QStringView text) const
{
    if (i < 0 || i >= items())
        return false;
    const Sink &s = *m_sink;
    const qsizetype start = i > 0 ? s.ends[size_t(i) - 1] : 0;
    const qsizetype size = qsizetype(s.ends[size_t(i)]) - start;
    if (size != text.size())
        return false;
    if (s.isWide)
        return QStringView(s.wide).sliced(start, size) == text;
    const char16_t *characters = cp1251Characters();
    for (qsizetype k = 0; k < size; ++k)
        if (characters[static_cast<unsigned char>(s.row[start + k])] != text[k].unicode())
            return false;
    return true;
}

QString CommaRowBuilder::item(int i) const
{
    if (i < 0 || i >= items())
        return QString();
    const Sink &s = *m_sink;
    const qsizetype start = i > 0 ? s.ends[size_t(i) - 1] : 0;
    const qsizetype size = qsizetype(s.ends[size_t(i)]) - start;
    if (s.isWide)
        return QStringView(s.wide).sliced(start, size).toString();
    return fromCp1251(QByteArrayView(s.row + start, size));
}

// Only for a row still held as bytes. The view points into the row's own memory, which a later row
// may overwrite.
QByteArrayView CommaRowBuilder::itemBytes(int i) const
{
    const Sink &s = *m_sink;
    Q_ASSERT(!s.isWide);
    if (i < 0 || i >= items())
        return {};
    const qsizetype start = i > 0 ? s.ends[size_t(i) - 1] : 0;
    return QByteArrayView(s.row + start, qsizetype(s.ends[size_t(i)]) - start);
}

// Call finish() first, since the text branch passes on all of `wide`, including any unfinished
// item.
PackedRow CommaRowBuilder::takeRow()
{
    Sink &s = *m_sink;
    if (s.isWide)
        return PackedRow(QStringView(s.wide), s.ends);
    if (s.blockChars > 0 && s.itemStart > 0 && s.itemStart <= PackedRow::MaxCompactBytes) {
        PackedRow row(s.block, s.blockUsed, s.itemStart, s.ends);
        // With 100 bytes used and a row of 40, the next row starts at 140. begin() then empties
        // the builder, so items() is 0 after this branch, while the other two leave the row
        // readable until start().
        s.blockUsed += s.itemStart;
        s.begin();
        return row;
    }
    // A row too long to be kept as bytes is kept as text, and its place in the block is left
    // to the next row.
    return PackedRow(QByteArrayView(s.row, s.itemStart), s.ends);
}

} // namespace verdanta
