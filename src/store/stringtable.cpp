#include "store/stringtable.h"

#include "store/commatext.h"

namespace verdanta {

StringTable::StringTable(int columns, int rows, QObject *parent)
    : QObject(parent), m_columns(columns), m_rows(rows)
{
}

void StringTable::setColumnCount(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = qMax(0, columns);
    emit shapeChanged();
}

void StringTable::setRowCount(int rows)
{
    if (rows == m_rows)
        return;
    m_rows = qMax(0, rows);
    emit shapeChanged();
}

QString StringTable::cell(int column, int row) const
{
    if (row < 0 || column < 0 || size_t(row) >= m_cells.size())
        return QString();
    const QStringList &cells = m_cells[size_t(row)];
    return column < cells.size() ? cells[column] : QString();
}

QStringList &StringTable::rowStorage(int row)
{
    if (size_t(row) >= m_cells.size())
        m_cells.resize(size_t(row) + 1);
    return m_cells[size_t(row)];
}

void StringTable::trimStorage()
{
    while (!m_cells.empty() && m_cells.back().isEmpty())
        m_cells.pop_back();
}

void StringTable::setCell(int column, int row, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    if (text.isEmpty() && cell(column, row).isEmpty())
        return;
    QStringList &cells = rowStorage(row);
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
    emit cellChanged(column, row);
}

void StringTable::clearRow(int row)
{
    if (row < 0 || size_t(row) >= m_cells.size() || m_cells[size_t(row)].isEmpty())
        return;
    m_cells[size_t(row)].clear();
    trimStorage();
    emit rowChanged(row);
}

void StringTable::clearAll()
{
    m_cells.clear();
    emit contentsReset();
}

bool StringTable::isRowEmpty(int row) const
{
    if (row < 0 || size_t(row) >= m_cells.size())
        return true;
    for (const QString &c : m_cells[size_t(row)])
        if (!c.isEmpty())
            return false;
    return true;
}

QStringList StringTable::rowItems(int row) const
{
    QStringList items;
    items.reserve(m_columns);
    const QStringList *cells = (row >= 0 && size_t(row) < m_cells.size()) ? &m_cells[size_t(row)] : nullptr;
    for (int c = 0; c < m_columns; ++c)
        items.append(cells && c < cells->size() ? cells->at(c) : QString());
    return items;
}

void StringTable::setRowItems(int row, const QStringList &items)
{
    if (row < 0)
        return;
    if (items.isEmpty()) {
        clearRow(row);
        return;
    }
    rowStorage(row) = items;
    emit rowChanged(row);
}

QString StringTable::commaText(int row) const
{
    QString out;
    appendCommaText(out, row);
    return out;
}

QStringList StringTable::commaTextLines(int lastRow, bool trailingComma) const
{
    QStringList lines;
    lines.reserve(qMax(0, lastRow + 1));
    for (int r = 0; r <= lastRow; ++r) {
        QString line;
        appendCommaText(line, r);
        if (trailingComma)
            line += u',';
        lines.append(std::move(line));
    }
    return lines;
}

void StringTable::appendCommaText(QString &out, int row) const
{
    verdanta::appendCommaText(out, rowItems(row));
}

void StringTable::setCommaText(int row, QStringView text)
{
    if (row < 0)
        return;
    QStringList items = splitCommaText(text, m_columns);
    if (items.isEmpty()) {
        clearRow(row);
        return;
    }
    rowStorage(row) = std::move(items);
    emit rowChanged(row);
}

} // namespace verdanta
