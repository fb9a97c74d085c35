#pragma once

#include "store/commarowbuilder.h"
#include "store/packedrow.h"
#include "store/textfilereader.h"

#include <limits>
#include <vector>

namespace verdanta {

// Reads a file of comma-text lines into table rows: line i fills row i by the comma-text rule,
// at most `columns` cells. Only what is kept costs memory: rows past the limits keep column 0
// alone, or nothing, however long the file is.
class TableFileReader : public TextFileReader
{
public:
    static constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();

    explicit TableFileReader(int columns, qsizetype blockSize = DefaultBlockSize);

    // Rows from `fullRows` on keep only column 0; rows from `firstColumnRows` on keep nothing
    // (they are still counted).
    void setLimits(qint64 fullRows, qint64 firstColumnRows);
    // Counts the rows from `fullRows` on whose column 0 equals `text`, kept or not.
    void countFirstColumnBeyondFullRows(const QString &text);

    // The lines read, all of them.
    qint64 lineCount() const { return m_line; }
    qint64 countedRows() const { return m_counted; }
    // Row i of the file; rows without any cell are empty.
    std::vector<PackedRow> takeRows()
    {
        m_builder.releaseUnusedBlock();
        return std::move(m_rows);
    }

protected:
    void linePiece(QByteArrayView bytes) override;
    void lineEnd() override;
    void sizeKnown(qint64 bytes) override;

private:
    void startLine();

    int m_columns;
    qint64 m_fullRows = NoLimit;
    qint64 m_firstColumnRows = NoLimit;
    QString m_countedText;
    bool m_counting = false;

    CommaRowBuilder m_builder;
    std::vector<PackedRow> m_rows;
    qint64 m_line = 0;
    qint64 m_counted = 0;
    bool m_started = false;
};

} // namespace verdanta
