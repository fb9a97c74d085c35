/*
 * Cuts a byte stream into lines and hands them to the subclass as calls: linePiece() for the bytes
 * of a line, if it has any, then lineEnd(). readFile() opens the file and leaves the rest to
 * readDevice(), which needs only an open device. What must survive from one block to the next is
 * kept in a few local flags, so the lines come out the same wherever the blocks happen to be cut.
 */
#include "store/textfilereader.h"

#include "store/textfile.h"

#include <QFile>

#include <memory>

namespace verdanta {
namespace {

// The first CR, LF or NUL in [p, end), or end.
const char *findLineBreak(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The first comparison dismisses nearly every text byte at once. Unsigned, because
        // Windows-1251 letters above 127 would be negative as signed chars and pass it.
        if (c <= '\r' && (c == '\r' || c == '\n' || c == 0))
            return p;
    }
    return end;
}

} // namespace

// At least 1: a read of zero bytes would look like the end of the file.
TextFileReader::TextFileReader(qsizetype blockSize) : m_blockSize(qMax<qsizetype>(1, blockSize))
{
}

bool TextFileReader::readFile(const QString &path, QString *error)
{
    QFile file;
    if (!openRegularFile(file, path, error))
        return false;
    return readDevice(file, path, error);
}

bool TextFileReader::readDevice(QIODevice &device, const QString &path, QString *error)
{
    if (!device.isSequential())
        sizeKnown(device.size());
    const auto block = std::make_unique_for_overwrite<char[]>(size_t(m_blockSize));
    bool lineHasBytes = false;
    bool afterCr = false;
    bool ended = false;
    qint64 linesEnded = 0;
    m_nulLine = 0;
    while (!ended) {
        const qint64 n = device.read(block.get(), m_blockSize);
        if (n < 0) {
            if (error)
                *error = QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(path, device.errorString());
            return false;
        }
        if (n == 0)
            break;
        const char *p = block.get();
        const char *const end = p + n;
        // The LF of a CR LF whose CR ended the previous block.
        if (afterCr && *p == '\n')
            ++p;
        afterCr = false;
        while (p < end) {
            const char *q = findLineBreak(p, end);
            if (q > p) {
                linePiece(QByteArrayView(p, q - p));
                lineHasBytes = true;
            }
            if (q == end)
                break;
            // With "a", LF, "b", NUL the lines are "a" and "b", and m_nulLine is 2.
            if (*q == 0) {
                m_nulLine = linesEnded + 1;
                ended = true;
                break;
            }
            lineEnd();
            ++linesEnded;
            lineHasBytes = false;
            if (*q == '\r') {
                // The LF may still be in the next block. Without the flag it would end an extra,
                // empty line.
                if (q + 1 == end)
                    afterCr = true;
                else if (q[1] == '\n')
                    ++q;
            }
            p = q + 1;
        }
    }
    // The last line has no break of its own; after a final break nothing is pending.
    if (lineHasBytes)
        lineEnd();
    return true;
}

} // namespace verdanta
