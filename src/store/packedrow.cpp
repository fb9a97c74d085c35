#include "store/packedrow.h"

namespace verdanta {

PackedRow::PackedRow(QString text, std::vector<quint32> ends) : m_text(std::move(text)), m_ends(std::move(ends))
{
}

PackedRow::PackedRow(const QStringList &items)
{
    qsizetype size = 0;
    for (const QString &item : items)
        size += item.size();
    m_text.reserve(size);
    m_ends.reserve(size_t(items.size()));
    for (const QString &item : items) {
        m_text += item;
        m_ends.push_back(quint32(m_text.size()));
    }
}

QStringView PackedRow::view(int i) const
{
    if (i < 0 || size_t(i) >= m_ends.size())
        return {};
    // Clamped to the text, so that no offset can ever point outside it.
    const qsizetype end = qMin<qsizetype>(m_ends[size_t(i)], m_text.size());
    const qsizetype start = qMin<qsizetype>(i > 0 ? m_ends[size_t(i) - 1] : 0, end);
    return QStringView(m_text).mid(start, end - start);
}

QString PackedRow::cell(int i) const
{
    const QStringView v = view(i);
    if (v.isEmpty())
        return QString();
    // A row of one cell shares its text instead of copying it.
    if (v.size() == m_text.size())
        return m_text;
    return v.toString();
}

void PackedRow::setCell(int i, QStringView text)
{
    if (i < 0)
        return;
    if (size_t(i) >= m_ends.size()) {
        if (text.isEmpty())
            return;
        m_ends.resize(size_t(i) + 1, quint32(m_text.size()));
    }
    const qsizetype start = i > 0 ? m_ends[size_t(i) - 1] : 0;
    const qsizetype old = qsizetype(m_ends[size_t(i)]) - start;
    const qsizetype delta = text.size() - old;
    if (old == 0 && text.isEmpty())
        return;
    m_text.replace(start, old, text.data(), text.size());
    if (delta != 0)
        for (size_t j = size_t(i); j < m_ends.size(); ++j)
            m_ends[j] = quint32(qsizetype(m_ends[j]) + delta);
}

void PackedRow::clear()
{
    m_text = QString();
    m_ends = {};
}

} // namespace verdanta
