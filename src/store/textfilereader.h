#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace verdanta {

// Reads a text file in blocks and hands over each line as it goes, so that memory holds one
// block and whatever the subclass keeps, never the whole file. Lines end at CR, LF or CR LF; a
// final line break gives no empty line after it; a NUL ends the text. A line may arrive in
// several pieces (it crosses a block), but never mixed with the next one.
class TextFileReader
{
public:
    static constexpr qsizetype DefaultBlockSize = 256 * 1024;

    explicit TextFileReader(qsizetype blockSize = DefaultBlockSize);
    virtual ~TextFileReader() = default;

    // Reads the file through linePiece() and lineEnd(). On failure returns false and sets
    // *error to a message that names the file; the lines handed over so far stay handed over.
    bool readFile(const QString &path, QString *error);
    // The same from an open device; `path` names it in messages.
    bool readDevice(QIODevice &device, const QString &path, QString *error);
    // After a read: the line (from 1) that held the NUL which ended the text early, 0 when the
    // text ran to the end of the file.
    qint64 nulLine() const { return m_nulLine; }

protected:
    // More bytes of the current line (Windows-1251).
    virtual void linePiece(QByteArrayView bytes) = 0;
    // The current line ends.
    virtual void lineEnd() = 0;
    // Before the first line: the size of the file in bytes, when it is known.
    virtual void sizeKnown(qint64 bytes) { Q_UNUSED(bytes); }

private:
    qsizetype m_blockSize;
    qint64 m_nulLine = 0;
};

} // namespace verdanta
