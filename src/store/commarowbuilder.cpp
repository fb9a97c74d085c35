#include "store/commarowbuilder.h"

#include "store/commatextscanner.h"
#include "store/cp1251.h"

#include <cstring>

namespace verdanta {

struct CommaRowBuilder::Sink
{
    // The row is written at `row`: into the scratch buffer, or, with shared blocks, straight
    // into the current block after the rows already taken from it.
    char16_t *row = nullptr;
    qsizetype rowCapacity = 0;
    qsizetype size = 0;
    qsizetype itemStart = 0;
    std::vector<quint32> ends;
    int capacity = 0;

    std::unique_ptr<char16_t[]> scratch;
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
                std::memcpy(bigger->data(), row, size_t(size) * sizeof(char16_t));
            block = std::move(bigger);
            blockUsed = 0;
            row = block->data();
            rowCapacity = block->capacity();
            return;
        }
        const qsizetype grown = qMax(needed, qMax<qsizetype>(2 * scratchCapacity, 256));
        auto bigger = std::make_unique_for_overwrite<char16_t[]>(size_t(grown));
        if (size > 0)
            std::memcpy(bigger.get(), scratch.get(), size_t(size) * sizeof(char16_t));
        scratch = std::move(bigger);
        scratchCapacity = grown;
        row = scratch.get();
        rowCapacity = grown;
    }

    char16_t *reserve(qsizetype n)
    {
        if (size + n > rowCapacity)
            grow(size + n);
        return row + size;
    }

    void append(const char *p, qsizetype n)
    {
        if (n == 0)
            return;
        char16_t *out = reserve(n);
        const char16_t *characters = cp1251Characters();
        for (qsizetype i = 0; i < n; ++i)
            out[i] = characters[static_cast<unsigned char>(p[i])];
        size += n;
    }

    void append(const char16_t *p, qsizetype n)
    {
        if (n == 0)
            return;
        char16_t *out = reserve(n);
        std::memcpy(out, p, size_t(n) * sizeof(char16_t));
        size += n;
    }

    void chopOne()
    {
        if (size > itemStart)
            --size;
    }

    void endItem()
    {
        if (full())
            return;
        if (size == itemStart) {
            *reserve(1) = u' ';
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
    m_sink->blockChars = qMax<qsizetype>(blockChars, 1);
    m_sink->block.reset();
    m_sink->blockUsed = 0;
    m_sink->begin();
}

void CommaRowBuilder::start(int capacity)
{
    m_sink->begin();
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
}

int CommaRowBuilder::items() const
{
    return int(m_sink->ends.size());
}

QStringView CommaRowBuilder::item(int i) const
{
    if (i < 0 || i >= items())
        return {};
    const qsizetype start = i > 0 ? m_sink->ends[size_t(i) - 1] : 0;
    return QStringView(m_sink->row + start, qsizetype(m_sink->ends[size_t(i)]) - start);
}

PackedRow CommaRowBuilder::takeRow()
{
    Sink &s = *m_sink;
    std::vector<quint32> ends(s.ends.begin(), s.ends.end());
    if (s.blockChars > 0 && s.itemStart > 0) {
        PackedRow row(s.block, s.blockUsed, s.itemStart, std::move(ends));
        s.blockUsed += s.itemStart;
        s.begin();
        return row;
    }
    QString text(reinterpret_cast<const QChar *>(s.row), s.itemStart);
    return PackedRow(std::move(text), std::move(ends));
}

} // namespace verdanta
