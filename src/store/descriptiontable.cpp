/*
 * Treats a string table as a description table: finds the rows that carry the marker, saves the
 * rows up to the last of them and loads files. Loading has two steps, readRows() into a separate
 * ReadRows and takeRows() from there into the table, so a refused file never reaches the table.
 * Listing and saving both rest on the marker test, and lastDescriptionRow() sets where a saved
 * file ends.
 */
#include "store/descriptiontable.h"

#include "store/descriptionrecord.h"
#include "store/tablefilereader.h"

namespace verdanta {

DescriptionTable::DescriptionTable(QObject *parent)
    : StringTable(record::ColumnCount, InitialRowCount, parent)
{
}

bool DescriptionTable::isDescription(int row) const
{
    return cellEquals(record::MarkerColumn, row, record::Marker);
}

int DescriptionTable::countDescriptions() const
{
    int n = 0;
    // usedRowCount() is a count, hence the minus one: with 3 used rows the scan ends at row 2, and
    // with none last is -1 and the loop does not run.
    const int last = qMin(LastDescriptionRow, usedRowCount() - 1);
    for (int r = 0; r <= last; ++r)
        n += isDescription(r) ? 1 : 0;
    return n;
}

int DescriptionTable::lastDescriptionRow() const
{
    for (int r = qMin(LastDescriptionRow, usedRowCount() - 1); r >= FirstDescriptionRow; --r)
        if (isDescription(r))
            return r;
    // Row 0 is the header, so 0 can stand for none: the writers then put out the header row alone.
    return 0;
}

QList<int> DescriptionTable::descriptionRows() const
{
    QList<int> rows;
    const int last = qMin(LastDescriptionRow, usedRowCount() - 1);
    for (int r = FirstDescriptionRow; r <= last; ++r)
        if (isDescription(r))
            rows.append(r);
    return rows;
}

int DescriptionTable::countNonEmptyRows() const
{
    int n = 0;
    const int last = qMin(LastScannedRow, usedRowCount() - 1);
    for (int r = 0; r <= last; ++r)
        n += isCellEmpty(record::MarkerColumn, r) ? 0 : 1;
    return n;
}

QStringList DescriptionTable::fileLines() const
{
    return commaTextLines(lastDescriptionRow(), true);
}

QByteArray DescriptionTable::fileBytes() const
{
    return commaTextFileBytes(lastDescriptionRow(), columnCount(), true);
}

bool DescriptionTable::writeFile(const QString &path, QString *error) const
{
    return writeCommaTextFile(path, lastDescriptionRow(), columnCount(), true, error);
}

bool DescriptionTable::readFile(const QString &path, FileSummary *summary, QString *error, Accept accept)
{
    ReadRows read;
    if (!readRows(path, &read, summary, error, accept))
        return false;
    takeRows(std::move(read));
    return true;
}

namespace {

// What Save writes for a table without descriptions: the header row alone, each of its cells
// empty or the single blank an empty field reads back as. Such a file opens as an empty table;
// any other file without descriptions (a library, an exported analysis, a picture) is refused.
bool isEmptyTableFile(const std::vector<PackedRow> &rows, qint64 lineCount)
{
    // Tested from left to right, so rows[0] is touched only when there is exactly one row.
    if (lineCount != 1 || rows.size() != 1 || rows[0].cells() != record::ColumnCount)
        return false;
    for (int c = 0; c < record::ColumnCount; ++c) {
        const QString cell = rows[0].cell(c);
        if (!cell.isEmpty() && cell != QLatin1String(" "))
            return false;
    }
    return true;
}

} // namespace

bool DescriptionTable::readRows(const QString &path, ReadRows *read, FileSummary *summary, QString *error,
                                Accept accept)
{
    TableFileReader reader(record::ColumnCount);
    // The limits are row counts, not row numbers: 1002 full rows are rows 0 to 1001, and 100001
    // rows reach row 100000.
    reader.setLimits(LastDescriptionRow + 1, LastScannedRow + 1);
    reader.countFirstColumnBeyondFullRows(record::Marker);
    if (!reader.readFile(path, error))
        return false;
    if (summary) {
        summary->lineCount = reader.lineCount();
        summary->descriptionsBeyondLastRow = reader.countedRows();
        summary->nulLine = reader.nulLine();
    }
    std::vector<PackedRow> rows = reader.takeRows();
    if (accept == Accept::WithDescriptionsOnly) {
        // Only rows 1 to 1001 are searched. A marker further down does not make a file acceptable,
        // since those rows are neither listed nor saved.
        const size_t last = qMin(rows.size(), size_t(LastDescriptionRow) + 1);
        bool any = false;
        for (size_t r = FirstDescriptionRow; r < last && !any; ++r)
            any = rows[r].cell(record::MarkerColumn) == record::Marker;
        if (!any && !isEmptyTableFile(rows, reader.lineCount())) {
            if (error)
                *error = QStringLiteral("Файл \"%1\" не содержит описаний растительности: он не открыт.").arg(path);
            return false;
        }
    }
    read->rows = std::move(rows);
    read->lineCount = reader.lineCount();
    return true;
}

void DescriptionTable::takeRows(ReadRows &&read)
{
    replaceRows(std::move(read.rows), read.lineCount);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    read.rows.clear();
}

void DescriptionTable::fillFromLines(const QStringList &lines)
{
    // The count only grows: 3 lines put into a table of 5 rows leave rows 3 and 4 as they were.
    if (rowCount() < lines.size())
        setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        setCommaText(i, lines[i]);
}

} // namespace verdanta
