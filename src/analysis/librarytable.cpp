/*
 * Splits the library lines into rows of cells once, at construction, and answers later reads by
 * index, with an empty row for an index out of range.
 */
#include "analysis/librarytable.h"

#include "store/commatext.h"
#include "store/datafiles.h"

namespace verdanta {

LibraryTable::LibraryTable(const QStringList &lines)
{
    m_rows.reserve(size_t(lines.size()));
    for (const QString &line : lines) {
        QStringList cells = splitCommaText(line, scalelibrary::ColumnCount);
        // Short lines are padded first, because the next statement reads all seven cells by index.
        while (cells.size() < scalelibrary::ColumnCount)
            cells.append(QString());
        m_rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
}

const LibraryTable::Row &LibraryTable::row(int i) const
{
    static const Row empty;
    return i >= 0 && size_t(i) < m_rows.size() ? m_rows[size_t(i)] : empty;
}

bool LibraryTable::repeatsPrevious(int i) const
{
    const Row &a = row(i);
    // For i = 0 this is the empty row, so the first row needs no special case.
    const Row &b = row(i - 1);
    // The join, not the cells: "РамУвлA" + "B" equals "РамУвл" + "AB".
    return a.key + a.taxon + a.abundance == b.key + b.taxon + b.abundance;
}

} // namespace verdanta
