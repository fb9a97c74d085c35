#include "store/packedrow.h"

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace verdanta {
namespace {

// The size of a large page on the machines we run on.
constexpr size_t LargePage = 2 * 1024 * 1024;

} // namespace

TextBlock::TextBlock(qsizetype capacity) : m_capacity(capacity)
{
    const size_t bytes = size_t(capacity) * sizeof(char16_t);
    if (bytes >= LargePage) {
        // Aligned and whole large pages, which the system may then use for it.
        const size_t rounded = (bytes + LargePage - 1) / LargePage * LargePage;
        m_data = static_cast<char16_t *>(std::aligned_alloc(LargePage, rounded));
#ifdef Q_OS_LINUX
        if (m_data)
            ::madvise(m_data, rounded, MADV_HUGEPAGE);
#endif
    } else {
        m_data = static_cast<char16_t *>(std::malloc(bytes > 0 ? bytes : 1));
    }
    if (!m_data)
        throw std::bad_alloc();
}

TextBlock::~TextBlock()
{
    std::free(m_data);
}

PackedRow::PackedRow(QString text, std::vector<quint32> ends) : m_own(std::move(text)), m_ends(std::move(ends))
{
}

PackedRow::PackedRow(std::shared_ptr<const TextBlock> block, qsizetype start, qsizetype size,
                     std::vector<quint32> ends)
    : m_block(std::move(block)), m_start(start), m_size(size), m_ends(std::move(ends))
{
}

PackedRow::PackedRow(const QStringList &items)
{
    qsizetype size = 0;
    for (const QString &item : items)
        size += item.size();
    m_own.reserve(size);
    m_ends.reserve(size_t(items.size()));
    for (const QString &item : items) {
        m_own += item;
        m_ends.push_back(quint32(m_own.size()));
    }
}

QStringView PackedRow::view(int i) const
{
    if (i < 0 || size_t(i) >= m_ends.size())
        return {};
    const QStringView all = text();
    // Clamped to the text, so that no offset can ever point outside it.
    const qsizetype end = qMin<qsizetype>(m_ends[size_t(i)], all.size());
    const qsizetype start = qMin<qsizetype>(i > 0 ? m_ends[size_t(i) - 1] : 0, end);
    return all.mid(start, end - start);
}

QString PackedRow::cell(int i) const
{
    const QStringView v = view(i);
    if (v.isEmpty())
        return QString();
    // A row of one cell shares its own text instead of copying it.
    if (!m_block && v.size() == m_own.size())
        return m_own;
    return v.toString();
}

void PackedRow::setCell(int i, QStringView text)
{
    if (i < 0)
        return;
    const qsizetype size = this->text().size();
    if (size_t(i) >= m_ends.size()) {
        if (text.isEmpty())
            return;
        m_ends.resize(size_t(i) + 1, quint32(size));
    }
    const qsizetype start = i > 0 ? m_ends[size_t(i) - 1] : 0;
    const qsizetype old = qsizetype(m_ends[size_t(i)]) - start;
    const qsizetype delta = text.size() - old;
    if (old == 0 && text.isEmpty())
        return;
    if (m_block) {
        // A changed row no longer shares its file's block.
        m_own = this->text().toString();
        m_block.reset();
        m_start = m_size = 0;
    }
    m_own.replace(start, old, text.data(), text.size());
    if (delta != 0)
        for (size_t j = size_t(i); j < m_ends.size(); ++j)
            m_ends[j] = quint32(qsizetype(m_ends[j]) + delta);
}

void PackedRow::clear()
{
    m_block.reset();
    m_start = m_size = 0;
    m_own = QString();
    m_ends = {};
}

} // namespace verdanta
