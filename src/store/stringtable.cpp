#include "store/stringtable.h"

#include "store/commarowbuilder.h"
#include "store/commatext.h"

#include <limits>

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

const PackedRow *StringTable::rowAt(int row) const
{
    return row >= 0 && size_t(row) < m_cells.size() ? &m_cells[size_t(row)] : nullptr;
}

QString StringTable::cell(int column, int row) const
{
    const PackedRow *r = rowAt(row);
    return r ? r->cell(column) : QString();
}

QStringView StringTable::cellView(int column, int row) const
{
    const PackedRow *r = rowAt(row);
    return r ? r->view(column) : QStringView();
}

PackedRow &StringTable::rowStorage(int row)
{
    if (size_t(row) >= m_cells.size())
        m_cells.resize(size_t(row) + 1);
    return m_cells[size_t(row)];
}

void StringTable::trimStorage()
{
    while (!m_cells.empty() && !m_cells.back().hasCells())
        m_cells.pop_back();
}

void StringTable::setCell(int column, int row, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    if (text.isEmpty() && cellView(column, row).isEmpty())
        return;
    rowStorage(row).setCell(column, text);
    emit cellChanged(column, row);
}

void StringTable::clearRow(int row)
{
    if (row < 0 || size_t(row) >= m_cells.size() || !m_cells[size_t(row)].hasCells())
        return;
    m_cells[size_t(row)].clear();
    trimStorage();
    emit rowChanged(row);
}

void StringTable::clearAll()
{
    m_cells = {};
    emit contentsReset();
}

void StringTable::replaceRows(std::vector<PackedRow> rows, qint64 rowsToCover)
{
    const size_t before = m_cells.size();
    m_cells = std::move(rows);
    trimStorage();
    const size_t changed = qMax(before, m_cells.size());
    if (changed > 0)
        emit rowsChanged(0, int(changed - 1));
    if (m_rows < rowsToCover)
        setRowCount(int(qMin<qint64>(rowsToCover, std::numeric_limits<int>::max())));
}

bool StringTable::isRowEmpty(int row) const
{
    const PackedRow *r = rowAt(row);
    return !r || r->isBlank();
}

QStringList StringTable::rowItems(int row) const
{
    QStringList items;
    items.reserve(m_columns);
    const PackedRow *r = rowAt(row);
    for (int c = 0; c < m_columns; ++c)
        items.append(r ? r->cell(c) : QString());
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
    rowStorage(row) = PackedRow(items);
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
    const PackedRow *r = rowAt(row);
    if (r)
        out.reserve(out.size() + r->text().size() + m_columns);
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0)
            out += u',';
        if (r)
            appendCommaItem(out, r->view(c));
    }
}

QByteArray StringTable::commaTextFileBytes(int lastRow, int columns, bool trailingComma) const
{
    // One buffer large enough for the worst case (every character a doubled quote, every item
    // quoted), written once and cut to what was used: no line is ever a string of its own.
    qsizetype bound = 0;
    for (int r = 0; r <= lastRow; ++r) {
        const PackedRow *row = rowAt(r);
        bound += 2 * (row ? row->text().size() : 0) + 3 * qsizetype(qMax(columns, 1)) + 3;
    }
    QByteArray bytes(bound, Qt::Uninitialized);
    char *out = bytes.data();
    for (int r = 0; r <= lastRow; ++r) {
        const PackedRow *row = rowAt(r);
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                *out++ = ',';
            if (row)
                out = writeCommaItem(row->view(c), out);
        }
        if (trailingComma)
            *out++ = ',';
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

void StringTable::setCommaText(int row, QStringView text)
{
    if (row < 0)
        return;
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    CommaRowBuilder builder;
    builder.start(m_columns);
    builder.feed(text);
    builder.finish();
    if (builder.items() == 0) {
        clearRow(row);
        return;
    }
    rowStorage(row) = builder.takeRow();
    emit rowChanged(row);
}

} // namespace verdanta
