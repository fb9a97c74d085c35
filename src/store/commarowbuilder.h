#pragma once

#include "store/packedrow.h"

#include <QByteArrayView>
#include <QStringView>

#include <memory>
#include <vector>

namespace verdanta {

// Makes one table row from its comma text (the reading rule of CommaTextScanner), cell by cell
// into one buffer. The text may arrive in pieces, as Windows-1251 bytes from a file or as text.
// The buffers stay from one row to the next, so a file of many rows costs one allocation per
// row, or, with shared blocks, a few for the whole file.
class CommaRowBuilder
{
public:
    CommaRowBuilder();
    ~CommaRowBuilder();
    CommaRowBuilder(const CommaRowBuilder &) = delete;
    CommaRowBuilder &operator=(const CommaRowBuilder &) = delete;

    // Rows taken from now on keep their text in blocks of `blockChars` characters shared with
    // the other rows taken, written in place (a file read at once), instead of a copy each.
    void useSharedBlocks(qsizetype blockChars);
    // Begins a row that keeps at most `capacity` items; later items are dropped.
    void start(int capacity);
    void feed(QByteArrayView cp1251);
    void feed(QStringView text);
    // Nothing more of this text can change the row.
    bool isFull() const;
    // Ends the text. An empty item is kept as a single blank, so that it still fills its cell.
    void finish();
    int items() const;
    // Item i of the finished row; valid until the next start().
    QStringView item(int i) const;
    // The finished row. A row not taken leaves its place to the next one.
    PackedRow takeRow();

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};

} // namespace verdanta
