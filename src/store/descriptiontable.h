#pragma once

#include "store/stringtable.h"

namespace verdanta {

// The description table: one description per row, 1159 columns. Row 0 is the header row and is
// never a description; rows 1 to 1001 are the places of descriptions. Open may fill later rows
// from a longer file; they are neither counted, listed nor saved.
class DescriptionTable : public StringTable
{
    Q_OBJECT
public:
    static constexpr int FirstDescriptionRow = 1;
    static constexpr int LastDescriptionRow = 1001;
    static constexpr int InitialRowCount = 5;
    // Rows that Open and New scan for non-empty column 0.
    static constexpr int LastScannedRow = 100000;

    explicit DescriptionTable(QObject *parent = nullptr);

    bool isDescription(int row) const;
    // Rows among 0..1001 whose column 0 holds the marker.
    int countDescriptions() const;
    // The highest such row, 0 when there is none.
    int lastDescriptionRow() const;
    // The description rows among 1..1001, in row order.
    QList<int> descriptionRows() const;
    // Rows among 0..100000 whose column 0 is not empty (row 0 included).
    int countNonEmptyRows() const;

    // The lines of a description file: rows 0 to lastDescriptionRow(), each the comma text of
    // its 1159 cells followed by one more comma.
    QStringList fileLines() const;
    // The same lines as the file's bytes (Windows-1251, CR LF), made in one pass.
    QByteArray fileBytes() const;
    // Writes those bytes to the file a few rows at a time, replacing it atomically as
    // writeTextBytes() does. On failure *error names the file and the problem.
    bool writeFile(const QString &path, QString *error) const;
    // Fills row i from line i by the comma-text rule, raising the row count to cover every line.
    // Later rows are left as they are; callers that load a file clear the table first.
    void fillFromLines(const QStringList &lines);

    // What Open learns about a file beyond what the table keeps.
    struct FileSummary
    {
        // Every line of the file.
        qint64 lineCount = 0;
        // Rows after LastDescriptionRow whose column 0 is the record marker: descriptions that
        // are neither listed nor saved.
        qint64 descriptionsBeyondLastRow = 0;
        // The line (from 1) holding a NUL byte, where the text ended early: the rest of the file
        // was not read. 0 when the whole file was read.
        qint64 nulLine = 0;
    };
    enum class Accept { AnyFile, WithDescriptionsOnly };
    // Open's reading: the table becomes the file, row i filled from line i by the comma-text
    // rule, and the row count is raised to cover every line. Memory stays bounded by what is
    // used: rows up to LastDescriptionRow keep every cell, rows up to LastScannedRow their
    // column 0 only, later rows nothing. On failure the table stays as it was and *error names
    // the file and the problem. With WithDescriptionsOnly a file none of whose rows 1 to
    // LastDescriptionRow is a description (a library, a picture) is such a failure, unless it is
    // what Save writes for an empty table (its blank header line alone); *summary still tells
    // what was read.
    bool readFile(const QString &path, FileSummary *summary, QString *error, Accept accept = Accept::AnyFile);

    // readFile() in two steps. readRows() touches no table, so that it can run on another
    // thread while the window still shows this one; takeRows() then makes this table the file.
    struct ReadRows
    {
        std::vector<PackedRow> rows;
        qint64 lineCount = 0;
    };
    static bool readRows(const QString &path, ReadRows *read, FileSummary *summary, QString *error,
                         Accept accept = Accept::AnyFile);
    void takeRows(ReadRows &&read);
};

} // namespace verdanta
