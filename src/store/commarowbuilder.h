#pragma once

#include "store/packedrow.h"

#include <QByteArrayView>
#include <QStringView>

#include <memory>
#include <vector>

namespace verdanta {

// Makes one table row from its comma text (the reading rule of CommaTextScanner), cell by cell
// into one buffer of Windows-1251 bytes. The text may arrive in pieces, as bytes from a file or as
// text.
// The buffers stay from one row to the next, so a file of many rows costs one allocation per
// row, or, with shared blocks, a few for the whole file.
class CommaRowBuilder
{
public:
    CommaRowBuilder();
    ~CommaRowBuilder();
    CommaRowBuilder(const CommaRowBuilder &) = delete;
    CommaRowBuilder &operator=(const CommaRowBuilder &) = delete;

    // Rows taken from now on keep their bytes in blocks of `blockChars` bytes shared with the
    // other rows taken, written in place (a file read at once), instead of a copy each.
    void useSharedBlocks(qsizetype blockChars);
    // After the last row: gives the unused end of the current block back to the system.
    void releaseUnusedBlock();
    // Begins a row that keeps at most `capacity` items; later items are dropped.
    void start(int capacity);
    void feed(QByteArrayView cp1251);
    void feed(QStringView text);
    // Nothing more of this text can change the row.
    bool isFull() const;
    // Ends the text. An empty item is kept as a single blank, so that it still fills its cell.
    void finish();
    int items() const;
    // Whether item i of the finished row is `text`.
    bool itemEquals(int i, QStringView text) const;
    // Item i of the finished row as text; empty beyond the row's items.
    QString item(int i) const;
    // Item i of a row fed as bytes, as those Windows-1251 bytes (valid until the next row
    // starts); empty beyond the row's items.
    QByteArrayView itemBytes(int i) const;
    // The finished row. A row not taken leaves its place to the next one.
    PackedRow takeRow();

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};

} // namespace verdanta
