#include "store/commarowbuilder.h"

#include "store/commatextscanner.h"
#include "store/cp1251.h"

#include <cstring>

namespace verdanta {

struct CommaRowBuilder::Sink
{
    std::unique_ptr<char16_t[]> text;
    qsizetype size = 0;
    qsizetype capacityChars = 0;
    std::vector<quint32> ends;
    qsizetype itemStart = 0;
    int capacity = 0;
    CommaTextScanner<Sink> scanner{*this};

    char16_t *reserve(qsizetype n)
    {
        if (size + n > capacityChars) {
            const qsizetype grown = qMax(size + n, qMax<qsizetype>(2 * capacityChars, 256));
            auto bigger = std::make_unique_for_overwrite<char16_t[]>(size_t(grown));
            if (size > 0)
                std::memcpy(bigger.get(), text.get(), size_t(size) * sizeof(char16_t));
            text = std::move(bigger);
            capacityChars = grown;
        }
        return text.get() + size;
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

void CommaRowBuilder::start(int capacity)
{
    m_sink->size = 0;
    m_sink->itemStart = 0;
    m_sink->ends.clear();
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
    return QStringView(m_sink->text.get() + start, qsizetype(m_sink->ends[size_t(i)]) - start);
}

PackedRow CommaRowBuilder::takeRow()
{
    QString text(reinterpret_cast<const QChar *>(m_sink->text.get()), m_sink->itemStart);
    return PackedRow(std::move(text), std::vector<quint32>(m_sink->ends.begin(), m_sink->ends.end()));
}

} // namespace verdanta
