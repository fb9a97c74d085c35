#include "store/tablefilereader.h"

namespace verdanta {

TableFileReader::TableFileReader(int columns, qsizetype blockSize) : TextFileReader(blockSize), m_columns(columns)
{
}

void TableFileReader::setLimits(qint64 fullRows, qint64 firstColumnRows)
{
    m_fullRows = fullRows;
    m_firstColumnRows = firstColumnRows;
}

void TableFileReader::countFirstColumnBeyondFullRows(const QString &text)
{
    m_countedText = text;
    m_counting = true;
}

void TableFileReader::sizeKnown(qint64 bytes)
{
    // The kept text has at most a byte per byte of the file (an empty item's blank stands for its
    // comma): blocks of the file's size, or of 8 MB for a larger file, of which only what is kept
    // is ever touched.
    m_builder.useSharedBlocks(qsizetype(qBound(qint64(256), bytes + 1024, qint64(8 * 1024 * 1024))));
}

void TableFileReader::startLine()
{
    const bool needFirstColumn = m_line < m_firstColumnRows || m_counting;
    m_builder.start(m_line < m_fullRows ? m_columns : needFirstColumn ? qMin(m_columns, 1) : 0);
    m_started = true;
}

void TableFileReader::linePiece(QByteArrayView bytes)
{
    if (!m_started)
        startLine();
    if (!m_builder.isFull())
        m_builder.feed(bytes);
}

void TableFileReader::lineEnd()
{
    if (!m_started)
        startLine();
    m_builder.finish();
    if (m_counting && m_line >= m_fullRows && m_builder.itemEquals(0, m_countedText))
        ++m_counted;
    if (m_line < m_firstColumnRows && m_builder.items() > 0) {
        if (m_rows.size() <= size_t(m_line))
            m_rows.resize(size_t(m_line) + 1);
        m_rows[size_t(m_line)] = m_builder.takeRow();
    }
    ++m_line;
    m_started = false;
}

} // namespace verdanta
