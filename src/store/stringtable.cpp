/*
 * Keeps the grid as a vector of packed rows that reaches only as far as rows were stored, and
 * turns rows into comma text and back. Reads go through rowAt(), where a missing row stands for
 * empty cells; writes to one row grow the vector through rowStorage(), and whole-table changes put
 * a new vector in place. Signals are emitted once the storage is up to date. The file writers
 * reserve room with lineBound() before writeLine() fills it, since writeLine() checks no bounds.
 */
#include "store/stringtable.h"

#include "store/commarowbuilder.h"
#include "store/commatext.h"
#include "store/textfile.h"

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
    // Only the declared count changes: stored cells past it stay and can still be read.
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
    // The pointer holds only until the vector next grows, shrinks or is replaced.
    return row >= 0 && size_t(row) < m_cells.size() ? &m_cells[size_t(row)] : nullptr;
}

QString StringTable::cell(int column, int row) const
{
    const PackedRow *r = rowAt(row);
    return r ? r->cell(column) : QString();
}

bool StringTable::isCellEmpty(int column, int row) const
{
    const PackedRow *r = rowAt(row);
    return !r || r->isCellEmpty(column);
}

bool StringTable::cellEquals(int column, int row, QStringView text) const
{
    const PackedRow *r = rowAt(row);
    // A row that isn't stored equals only an empty text.
    return r ? r->cellEquals(column, text) : text.isEmpty();
}

PackedRow &StringTable::rowStorage(int row)
{
    // Callers rule out negative rows first, as the cast would turn one into a huge index. Growing
    // fills the gap with rows that have no cells, and moves the rows, so earlier pointers and
    // references to them end here.
    if (size_t(row) >= m_cells.size())
        m_cells.resize(size_t(row) + 1);
    return m_cells[size_t(row)];
}

void StringTable::trimStorage()
{
    // Only rows at the end can go, since removing one in the middle would shift the rows after it.
    // The test is for stored cells, not for text: a last row made of stored empty cells stays.
    while (!m_cells.empty() && !m_cells.back().hasCells())
        m_cells.pop_back();
}

void StringTable::setCell(int column, int row, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    // Without this, writing an empty text far down the table would grow the storage to that row
    // and signal a change that nobody can see.
    if (text.isEmpty() && isCellEmpty(column, row))
        return;
    rowStorage(row).setCell(column, text);
    ++m_generation;
    emit cellChanged(column, row);
}

void StringTable::clearRow(int row)
{
    // A row with no stored cells is already clear, so neither the generation nor the views hear of
    // it.
    if (row < 0 || size_t(row) >= m_cells.size() || !m_cells[size_t(row)].hasCells())
        return;
    m_cells[size_t(row)].clear();
    trimStorage();
    ++m_generation;
    emit rowChanged(row);
}

void StringTable::clearAll()
{
    // Swapping with a temporary frees the vector's memory too; clear() would keep its capacity.
    std::vector<PackedRow>().swap(m_cells);
    ++m_generation;
    emit contentsReset();
}

void StringTable::copyCellsFrom(const StringTable &other)
{
    if (&other == this)
        return;
    std::vector<PackedRow> cells;
    cells.reserve(other.m_cells.size());
    // PackedRow can be moved but not copied, so each row is cloned by name.
    for (const PackedRow &row : other.m_cells)
        cells.push_back(row.clone());
    replaceCells(std::move(cells));
}

void StringTable::takeCellsFrom(StringTable &other)
{
    if (&other == this)
        return;
    std::vector<PackedRow> cells = std::move(other.m_cells);
    other.replaceCells({});
    replaceCells(std::move(cells));
}

void StringTable::replaceCells(std::vector<PackedRow> cells)
{
    // Reported as changed rows rather than a reset, so that a view keeps its current cell and
    // its scrolling.
    const size_t before = m_cells.size();
    m_cells = std::move(cells);
    trimStorage();
    // The range covers the longer of the old and new contents: when 10 stored rows give way to 4,
    // rows 0 to 9 are reported, so that the 6 rows that became empty are redrawn as well.
    const size_t changed = qMax(before, m_cells.size());
    if (changed > 0)
        emit rowsChanged(0, int(changed - 1));
}

void StringTable::replaceRows(std::vector<PackedRow> rows, qint64 rowsToCover)
{
    const size_t before = m_cells.size();
    m_cells = std::move(rows);
    trimStorage();
    ++m_generation;
    const size_t changed = qMax(before, m_cells.size());
    if (changed > 0)
        emit rowsChanged(0, int(changed - 1));
    // The count is only ever raised here, and after the cells are in place, so a listener to
    // shapeChanged() finds the new rows already readable.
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
    // The row is replaced whole, so old cells past the new items go too.
    rowStorage(row) = PackedRow(items);
    ++m_generation;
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
    return commaTextLines(lastRow, m_columns, trailingComma);
}

QStringList StringTable::commaTextLines(int lastRow, int columns, bool trailingComma) const
{
    QStringList lines;
    lines.reserve(qMax(0, lastRow + 1));
    for (int r = 0; r <= lastRow; ++r) {
        QString line;
        appendCommaText(line, r, columns);
        if (trailingComma)
            line += u',';
        lines.append(std::move(line));
    }
    return lines;
}

void StringTable::appendCommaText(QString &out, int row) const
{
    appendCommaText(out, row, m_columns);
}

void StringTable::appendCommaText(QString &out, int row, int columns) const
{
    // A row that isn't stored still gives its separators: 4 columns make ",,,".
    if (const PackedRow *r = rowAt(row))
        r->appendCommaText(out, columns);
    else
        out += QString(qMax(0, columns - 1), u',');
}

qsizetype StringTable::lineBound(int row, int columns) const
{
    const PackedRow *r = rowAt(row);
    // The 3 extra bytes are the trailing comma, CR and LF that writeLine() may add. An unstored
    // row needs one comma fewer than its columns, which the bound covers.
    return (r ? r->commaTextBound(columns) : qsizetype(qMax(columns, 1))) + 3;
}

char *StringTable::writeLine(int row, int columns, bool trailingComma, char *out) const
{
    if (const PackedRow *r = rowAt(row)) {
        out = r->writeCommaText(columns, out);
    } else {
        for (int c = 1; c < columns; ++c)
            *out++ = ',';
    }
    if (trailingComma)
        *out++ = ',';
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

QByteArray StringTable::lineBytes(int row, int columns, bool trailingComma) const
{
    QByteArray bytes(lineBound(row, columns), Qt::Uninitialized);
    const char *end = writeLine(row, columns, trailingComma, bytes.data());
    bytes.truncate(end - bytes.constData() - 2); // without CR LF
    return bytes;
}

QByteArray StringTable::commaTextFileBytes(int lastRow, int columns, bool trailingComma) const
{
    // One buffer large enough for the worst case (every character a doubled quote, every item
    // quoted), written once and cut to what was used: no line is ever a string of its own.
    qsizetype bound = 0;
    for (int r = 0; r <= lastRow; ++r)
        bound += lineBound(r, columns);
    QByteArray bytes(bound, Qt::Uninitialized);
    char *out = bytes.data();
    for (int r = 0; r <= lastRow; ++r)
        out = writeLine(r, columns, trailingComma, out);
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool StringTable::writeCommaTextFile(const QString &path, int lastRow, int columns, bool trailingComma,
                                     QString *error) const
{
    // Pieces of about 256 KB: few enough writes, and little memory beside the table.
    constexpr qsizetype PieceSize = 256 * 1024;
    QByteArray piece;
    int next = 0;
    // The function below is called for one piece after another. `next` and `piece` live outside
    // it, so each call goes on at the row where the last one stopped, and the view it returns
    // holds only until the next call overwrites the buffer.
    return writeTextPieces(
        path,
        [&]() -> QByteArrayView {
            qsizetype used = 0;
            while (next <= lastRow) {
                const qsizetype bound = lineBound(next, columns);
                // The test of `used` lets a row through alone when its bound exceeds the piece
                // size. Otherwise such a row would end every call with nothing written and `next`
                // would never move on.
                if (used > 0 && used + bound > PieceSize)
                    break;
                // Resizing keeps the bytes already written but may move the buffer, so the line
                // below asks for data() anew.
                if (piece.size() < used + bound)
                    piece.resize(qMax(used + bound, PieceSize));
                used = writeLine(next++, columns, trailingComma, piece.data() + used) - piece.constData();
            }
            return QByteArrayView(piece.constData(), used);
        },
        error);
}

void StringTable::setCommaText(int row, QStringView text)
{
    if (row < 0)
        return;
    // The text ends at its first NUL character; whatever follows it is ignored.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    CommaRowBuilder builder;
    builder.start(m_columns);
    builder.feed(text);
    builder.finish();
    // Text that yields no items leaves the row without stored cells, and clearRow() can then trim
    // the storage, which storing an empty row would not do.
    if (builder.items() == 0) {
        clearRow(row);
        return;
    }
    rowStorage(row) = builder.takeRow();
    ++m_generation;
    emit rowChanged(row);
}

} // namespace verdanta
