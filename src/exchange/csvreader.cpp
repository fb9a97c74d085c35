/*
 * Reads a delimited text file in several passes over the same bytes and hands out its records one
 * at a time. open() settles the encoding from the first bytes and a byte scan, then feeds the
 * decoded characters to one Splitter for each candidate separator and keeps the one whose reading
 * has no fault. After that it rewinds the Source and sets up a collecting Splitter, which next()
 * drives from the shared chunk, position and line members. So next() needs an open() that returned
 * true, and it treats a result that disagrees with what open() counted as a file changed in
 * between.
 */
#include "exchange/csvreader.h"

#include "store/cp1251.h"
#include "store/textfile.h"

#include <QFileInfo>

namespace verdanta::exchange {
namespace {

// Reads stop at this many bytes wherever that falls, so a character, a CR LF pair or a quoted
// field may be cut in two. All state that spans characters therefore lives outside the chunk
// loops.
constexpr qint64 ChunkSize = 1 << 20;

enum class Decoding { Utf8, Cp1251, Utf16Le, Utf16Be };

// What a pass over the bytes finds: whether they are UTF-8, the first line that is not, whether
// any sequence beyond ASCII is valid UTF-8, and the first NUL.
struct ByteScan
{
    bool valid = true;
    // Line numbers start at 1, so 0 stands for "none found" here and in nulLine.
    qint64 badLine = 0;
    bool multibyte = false;
    qint64 nulLine = 0;
};

// Returns false only when seeking or reading fails. Bytes that are not UTF-8 are a finding in
// *scan, not a failure, and the scan goes on to the end because multibyte and nulLine may still
// change.
bool scanBytes(QFile &file, qint64 offset, ByteScan *scan, QString *error)
{
    if (!file.seek(offset)) {
        *error = file.errorString();
        return false;
    }
    qint64 line = 1;
    bool previousCr = false;
    int need = 0;          // continuation bytes still due
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the next continuation byte
    QByteArray chunk;
    while (true) {
        chunk = file.read(ChunkSize);
        if (chunk.isEmpty()) {
            // An empty read means either the end or an error, and only the file's error state
            // tells them apart.
            if (file.error() != QFileDevice::NoError) {
                *error = file.errorString();
                return false;
            }
            break;
        }
        for (const char ch : std::as_const(chunk)) {
            const auto b = static_cast<unsigned char>(ch);
            if (b == 0 && scan->nulLine == 0)
                scan->nulLine = line;
            // Inside a sequence the byte must lie in lo..hi. Only the first continuation byte can
            // have a narrowed range, so the full one is restored once it passes. E0 A0 80 runs
            // need 2, 1, 0 and sets multibyte.
            if (need > 0) {
                if (b >= lo && b <= hi) {
                    lo = 0x80;
                    hi = 0xBF;
                    if (--need == 0)
                        scan->multibyte = true;
                    continue;
                }
                // The byte that broke the sequence is not consumed: it falls through and is judged
                // again as a line break, ASCII or the start of a new sequence.
                need = 0;
                if (scan->valid) {
                    scan->valid = false;
                    scan->badLine = line;
                }
            }
            // CR, LF and CR LF each count as one break: the CR moves the line on, and an LF right
            // after it does not. The loops in open() and next() use the same rule, so line numbers
            // agree between passes.
            if (b == '\n') {
                if (!previousCr)
                    ++line;
            } else if (b == '\r') {
                ++line;
            }
            previousCr = b == '\r';
            if (b < 0x80)
                continue;
            // RFC 3629: no overlong forms, no surrogates, nothing beyond U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF) {
                // C0 and C1 are left out because they could only begin overlong forms of ASCII.
                need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need = 2;
                if (b == 0xE0)
                    lo = 0xA0;
                else if (b == 0xED)
                    hi = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                need = 3;
                if (b == 0xF0)
                    lo = 0x90;
                else if (b == 0xF4)
                    hi = 0x8F;
            } else if (scan->valid) {
                scan->valid = false;
                scan->badLine = line;
            }
        }
    }
    // The file ended while continuation bytes were still due.
    if (need > 0 && scan->valid) {
        scan->valid = false;
        scan->badLine = line;
    }
    return true;
}

} // namespace

// The file's characters, a chunk at a time.
struct CsvReader::Source
{
    QFile file;
    Decoding decoding = Decoding::Utf8;
    qint64 start = 0; // after the byte order mark
    // Keeps the bytes of a character cut by the end of a chunk until the next decode() call, so
    // one decoder has to serve a whole pass.
    QStringDecoder utf8{QStringDecoder::Utf8};
    // True while the first byte of a UTF-16 unit waits in carry for its second, possibly across
    // chunks.
    bool oddByte = false;
    char carry = 0;
    bool truncated = false; // UTF-16 that ends in the middle of a character

    // Starts a new pass. The decoder is replaced because it may hold half a character from the
    // previous pass; carry needs no reset, since it is read only while oddByte is true.
    bool rewind()
    {
        utf8 = QStringDecoder(QStringDecoder::Utf8);
        oddByte = false;
        truncated = false;
        return file.seek(start);
    }

    // False at the end (or on a read failure: file.error()).
    bool nextChunk(QString *text)
    {
        const QByteArray bytes = file.read(ChunkSize);
        if (bytes.isEmpty()) {
            // A byte still waiting at the end means an odd number of UTF-16 bytes. On a read
            // failure the flag may be set too, so callers check file.error() first.
            truncated = oddByte;
            return false;
        }
        switch (decoding) {
        case Decoding::Utf8: *text = utf8.decode(bytes); break;
        case Decoding::Cp1251: *text = fromCp1251(bytes); break;
        case Decoding::Utf16Le:
        case Decoding::Utf16Be: {
            text->resize(0);
            text->reserve(bytes.size() / 2 + 1);
            const bool le = decoding == Decoding::Utf16Le;
            // Bytes are paired by hand so that a unit may straddle two chunks. For 41 04 little
            // endian gives 0x41 | 0x0400 = 0x0441, and 04 41 gives the same unit in big endian. A
            // chunk of a single byte yields empty text and still returns true.
            for (const char b : bytes) {
                if (!oddByte) {
                    carry = b;
                    oddByte = true;
                    continue;
                }
                oddByte = false;
                const auto first = static_cast<unsigned char>(carry), second = static_cast<unsigned char>(b);
                text->append(QChar(le ? char16_t(first | second << 8) : char16_t(first << 8 | second)));
            }
            break;
        }
        }
        return true;
    }
};

// One separator's reading of the characters: quoting, fields and records. Counting only in
// open(), collecting the fields in next().
struct CsvReader::Splitter
{
    // The separator and collect are filled by position in open(), so these two members must stay
    // first and in this order.
    QChar separator;
    bool collect = false;

    // pendingQuote: a quote was met inside quotes and the next character decides its meaning.
    // afterClose: the quoted part of this field has ended. any: the current line has at least one
    // character, which is what makes it a record.
    bool quoted = false, pendingQuote = false, fieldStart = true, afterClose = false, any = false;
    bool breakInQuotes = false; // a CR was turned into a blank; its LF is not another one
    int fields = 1;
    qint64 recordLine = 0;
    qint64 records = 0;
    int firstCount = 0;
    qint64 badLine = 0; // the first record whose field count differs from the first record's
    int badCount = 0;
    qint64 openLine = 0;  // where the last quoted field opened
    qint64 strayLine = 0; // text after a closing quote
    bool unclosed = false;
    qint64 midQuotes = 0; // quotes inside unquoted fields: a writer that quotes would never leave one

    QString field;
    QStringList record;
    bool ready = false; // `record` holds a whole record

    // Takes one character; line is the line that character stands on, so callers advance their
    // count only after the call. With collect on, a finished record must be taken before more is
    // fed, or the next one is appended to it.
    void feed(QChar c, qint64 line)
    {
        if (pendingQuote) {
            pendingQuote = false;
            // A doubled quote is one literal quote and the field stays quoted: "a""b" gives a"b.
            if (c == u'"') {
                if (collect)
                    field += c;
                return;
            }
            // Any other character shows that the earlier quote closed the field. The character
            // itself is then handled below as one outside quotes.
            quoted = false;
            afterClose = true;
        }
        if (quoted) {
            if (c == u'"') {
                pendingQuote = true;
                breakInQuotes = false;
            } else if (collect) {
                if (c == u'\r' || c == u'\n') {
                    // A CR LF inside quotes gives one blank, not two: the CR adds it and the LF
                    // straight after is skipped.
                    if (!(c == u'\n' && breakInQuotes))
                        field += u' ';
                    breakInQuotes = c == u'\r';
                } else {
                    field += c;
                    breakInQuotes = false;
                }
            }
            return;
        }
        // For CR LF the CR ends the record and the LF ends an empty one, which endRecord() ignores
        // because any is false. Blank lines vanish the same way.
        if (c == u'\r' || c == u'\n') {
            endRecord();
            return;
        }
        if (!any)
            recordLine = line;
        any = true;
        if (c == separator) {
            ++fields;
            fieldStart = true;
            afterClose = false;
            if (collect) {
                record << field;
                field.clear();
            }
            return;
        }
        // A quote opens a quoted field only as its very first character. After a leading blank it
        // is plain text and counts in midQuotes.
        if (c == u'"' && fieldStart) {
            quoted = true;
            openLine = line;
            fieldStart = false;
            breakInQuotes = false;
            return;
        }
        // Blanks between a closing quote and the separator are tolerated and dropped. Other text
        // there is a fault, and the first such line is kept.
        if (afterClose && c != u' ' && strayLine == 0)
            strayLine = line;
        if (c == u'"' && !afterClose)
            ++midQuotes;
        fieldStart = false;
        if (collect && !afterClose)
            field += c;
    }

    // Closes the current line. The per-line state is reset even when the line was empty, while the
    // counters and first-fault lines last for the whole pass.
    void endRecord()
    {
        if (any) {
            ++records;
            if (records == 1)
                firstCount = fields;
            else if (fields != firstCount && badLine == 0) {
                badLine = recordLine;
                badCount = fields;
            }
            if (collect) {
                // No separator follows the last field, so it is added here: a,b stores a at the
                // comma and b at the line end.
                record << field;
                ready = true;
            }
        }
        field.clear();
        fields = 1;
        fieldStart = true;
        afterClose = false;
        any = false;
    }

    // Must run once after the last character: a final line without a break is counted only here,
    // and a quote at the very end is confirmed as a closing one. After a final line break it adds
    // no record.
    void finish()
    {
        if (pendingQuote) {
            pendingQuote = false;
            quoted = false;
        }
        if (quoted) {
            unclosed = true;
            if (records == 0)
                firstCount = fields; // the fields before the quote, to tell the likeliest separator
        } else
            endRecord();
    }

    // The first thing wrong with this reading and its line; 0 when none.
    qint64 firstProblem(QString *text, const QString &name) const
    {
        qint64 line = 0;
        const auto take = [&](qint64 at, const QString &what) {
            if (at > 0 && (line == 0 || at < line)) {
                line = at;
                *text = what;
            }
        };
        // openLine is set by every opening quote, so it means a fault only together with unclosed.
        if (unclosed)
            take(openLine, QStringLiteral("%1, строка %2: кавычка открывает ячейку и не закрыта до конца файла")
                               .arg(name)
                               .arg(openLine));
        take(strayLine, QStringLiteral("%1, строка %2: после закрывающей кавычки ячейка продолжается (кавычка внутри "
                                       "ячейки пишется двумя кавычками)")
                            .arg(name)
                            .arg(strayLine));
        take(badLine, QStringLiteral("%1, строка %2: ячеек %3, а в первой строке %4 (разделитель - %5)")
                          .arg(name)
                          .arg(badLine)
                          .arg(badCount)
                          .arg(firstCount)
                          .arg(separatorName(separator)));
        return line;
    }
};

// Both are defined here, not in the header, because unique_ptr needs the full Source and Splitter
// types to destroy them.
CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

QString CsvReader::separatorName(QChar separator)
{
    return separator == u'\t' ? QStringLiteral("табуляция")
           : separator == u';' ? QStringLiteral("точка с запятой")
                               : QStringLiteral("запятая");
}

// Fails with m_error set at the first thing that makes the reading uncertain. The order matters:
// the encoding must be fixed before any character can reach a Splitter, and the separator before
// records can be collected.
bool CsvReader::open(const QString &path, const Options &options)
{
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_source = std::make_unique<Source>();
    Source &src = *m_source;
    src.file.setFileName(path);
    if (!openRegularFile(src.file, path, &m_error))
        return false;
    const auto readFailure = [&] {
        m_error = QStringLiteral("%1: %2").arg(path, src.file.errorString());
        return false;
    };
    // peek() leaves the read position alone, and three bytes hold the longest mark tested.
    const QByteArray head = src.file.peek(3);
    QString reason;
    if (head.startsWith("\xEF\xBB\xBF")) {
        src.decoding = Decoding::Utf8;
        src.start = 3;
        m_encodingNote = QStringLiteral("UTF-8 (по метке порядка байтов)");
    } else if (head.startsWith("\xFF\xFE")) {
        src.decoding = Decoding::Utf16Le;
        src.start = 2;
        m_encodingNote = QStringLiteral("UTF-16 LE (по метке порядка байтов)");
    } else if (head.startsWith("\xFE\xFF")) {
        src.decoding = Decoding::Utf16Be;
        src.start = 2;
        m_encodingNote = QStringLiteral("UTF-16 BE (по метке порядка байтов)");
    }
    const bool utf16 = src.decoding == Decoding::Utf16Le || src.decoding == Decoding::Utf16Be;
    // UTF-16 skips the byte scan because zero bytes are normal in it. Its NULs and broken
    // surrogates are caught in the character pass below.
    if (!utf16) {
        ByteScan scan;
        if (!scanBytes(src.file, src.start, &scan, &reason))
            return readFailure();
        if (scan.nulLine > 0) {
            m_error = QStringLiteral("%1, строка %2: байт NUL (0x00) - такого в тексте таблицы не бывает%3")
                          .arg(m_name)
                          .arg(scan.nulLine)
                          .arg(src.start == 0
                                   ? QStringLiteral("; если это UTF-16, сохраните таблицу с меткой порядка байтов")
                                   : QString());
            return false;
        }
        // A UTF-8 mark outranks the encoding option: with it, even a request for cp1251 leads to
        // the UTF-8 check.
        if (src.start == 3 || options.encoding == Encoding::Utf8) {
            if (!scan.valid) {
                m_error = QStringLiteral("%1, строка %2: байты не UTF-8%3")
                              .arg(m_name)
                              .arg(scan.badLine)
                              .arg(src.start == 3 ? QStringLiteral(", хотя файл начинается меткой UTF-8") : QString());
                return false;
            }
            if (src.start == 0)
                m_encodingNote = QStringLiteral("UTF-8 (--encoding utf-8)");
        } else if (options.encoding == Encoding::Cp1251) {
            src.decoding = Decoding::Cp1251;
            m_encodingNote = QStringLiteral("Windows-1251 (--encoding cp1251)");
        } else if (scan.valid) {
            m_encodingNote = scan.multibyte ? QStringLiteral("UTF-8") : QStringLiteral("UTF-8 (только ASCII)");
        } else if (!scan.multibyte) {
            src.decoding = Decoding::Cp1251;
            m_encodingNote = QStringLiteral("Windows-1251 (не UTF-8 со строки %1, и ни одной последовательности UTF-8 "
                                            "вне ASCII)")
                                 .arg(scan.badLine);
        } else {
            m_error = QStringLiteral("%1, строка %2: байты не UTF-8, а в других строках есть символы UTF-8 - файл не "
                                     "UTF-8 и, возможно, не Windows-1251; если это Windows-1251, укажите "
                                     "--encoding cp1251")
                          .arg(m_name)
                          .arg(scan.badLine);
            return false;
        }
    }

    // The structure, for each separator that may be the file's.
    QList<Splitter> splitters;
    // All candidates see the same characters in one pass, so detection costs no further reading. A
    // requested separator leaves a single candidate.
    for (QChar s : options.separator.isNull() ? QList<QChar>{u',', u';', u'\t'} : QList<QChar>{options.separator})
        splitters.append(Splitter{s});
    if (!src.rewind())
        return readFailure();
    qint64 line = 1;
    bool previousCr = false, pendingHigh = false;
    QString chunk;
    while (src.nextChunk(&chunk)) {
        for (const QChar c : std::as_const(chunk)) {
            if (utf16) {
                if (c.isNull()) {
                    m_error = QStringLiteral("%1, строка %2: символ NUL - такого в тексте таблицы не бывает")
                                  .arg(m_name)
                                  .arg(line);
                    return false;
                }
                // A low surrogate must come exactly when a high one is pending. D83D DE00 passes;
                // a lone DE00, or D83D followed by a letter, is refused.
                if (pendingHigh != c.isLowSurrogate() || (pendingHigh && c.isHighSurrogate())) {
                    m_error = QStringLiteral("%1, строка %2: испорченный UTF-16 (половина суррогатной пары)")
                                  .arg(m_name)
                                  .arg(line);
                    return false;
                }
                pendingHigh = c.isHighSurrogate();
            }
            for (Splitter &s : splitters)
                s.feed(c, line);
            if (c == u'\n') {
                if (!previousCr)
                    ++line;
            } else if (c == u'\r') {
                ++line;
            }
            previousCr = c == u'\r';
        }
    }
    // Checked before truncated, so that a read error is not reported as a cut-off file.
    if (src.file.error() != QFileDevice::NoError)
        return readFailure();
    if (src.truncated || pendingHigh) {
        m_error = QStringLiteral("%1, строка %2: файл UTF-16 обрывается посреди символа").arg(m_name).arg(line);
        return false;
    }
    for (Splitter &s : splitters)
        s.finish();

    const Splitter *chosen = nullptr;
    if (!options.separator.isNull()) {
        // A requested separator need not split the first line: a table of one column is accepted
        // here, unlike in detection.
        chosen = &splitters[0];
        if (chosen->firstProblem(&m_error, m_name) > 0)
            return false;
    } else {
        QList<const Splitter *> fitting;
        // Without the minimum of two, a separator that never occurs would fit, since it leaves one
        // cell on every line.
        for (const Splitter &s : splitters)
            if (s.firstCount >= 2 && s.firstProblem(&reason, m_name) == 0)
                fitting << &s;
        // A table whose cells are quoted as RFC 4180 has it shows quotes inside fields only under
        // a separator it was not written with.
        if (fitting.size() > 1) {
            // For lines like x;"a,b" both readings give two cells, but the comma finds quotes
            // inside x;"a and b" while the semicolon finds none, so the semicolon wins. When no
            // reading or several are clean, the tie stands.
            QList<const Splitter *> clean;
            for (const Splitter *s : std::as_const(fitting))
                if (s->midQuotes == 0)
                    clean << s;
            if (clean.size() == 1)
                fitting = clean;
        }
        // Lines like 1,5;2,5 split evenly into three cells by comma and two by semicolon; choosing
        // silently could garble the numbers, so the user must decide.
        if (fitting.size() > 1) {
            QStringList names;
            for (const Splitter *s : fitting)
                names << QStringLiteral("%1 (ячеек: %2)").arg(separatorName(s->separator)).arg(s->firstCount);
            m_error = QStringLiteral("%1: каждую строку одинаково делят и %2; укажите разделитель: --sep "
                                     "comma|semicolon|tab")
                          .arg(m_name, names.join(QStringLiteral(", и ")));
            return false;
        }
        if (fitting.isEmpty()) {
            // The likeliest separator is the one that splits the first line the most; its first
            // fault is what the user must mend.
            const Splitter *best = nullptr;
            // On equal counts the earlier candidate stays, in the order comma, semicolon, tab.
            for (const Splitter &s : splitters)
                if (s.firstCount >= 2 && (!best || s.firstCount > best->firstCount))
                    best = &s;
            if (!best) {
                m_error = QStringLiteral("%1: в первой строке одна ячейка - ни запятая, ни точка с запятой, ни "
                                         "табуляция её не делят; в таблице нужны ключ и хотя бы один столбец")
                              .arg(m_name);
                return false;
            }
            const qint64 at = best->firstProblem(&m_error, m_name);
            if (at == best->badLine)
                m_error += QStringLiteral("; ни один разделитель не делит каждую строку на одинаковое число ячеек");
            return false;
        }
        chosen = fitting[0];
    }
    if (chosen->records == 0) {
        m_error = QStringLiteral("%1: в файле нет ни одной строки").arg(path);
        return false;
    }
    m_separator = chosen->separator;
    m_records = chosen->records;
    m_fields = chosen->firstCount;
    // The counting splitters stored no text, so a fresh one with collect on reads the file again
    // from the start.
    m_splitter = std::make_unique<Splitter>(Splitter{m_separator, true});
    if (!src.rewind())
        return readFailure();
    m_line = 1;
    m_previousCr = false;
    m_chunk.clear();
    m_at = 0;
    return true;
}

// Returns as soon as one record is complete and leaves the rest of the chunk for the next call. A
// false result at the plain end leaves m_error untouched.
bool CsvReader::next(QStringList *fields, qint64 *line)
{
    Splitter &s = *m_splitter;
    while (true) {
        if (m_at == m_chunk.size()) {
            m_chunk.clear();
            m_at = 0;
            if (!m_source->nextChunk(&m_chunk)) {
                if (m_source->file.error() != QFileDevice::NoError) {
                    m_error = QStringLiteral("%1: %2").arg(m_path, m_source->file.errorString());
                    return false;
                }
                // finish() may run only once. It can still yield a last record without a line
                // break, so the end is reported one call later in that case.
                if (m_finished)
                    return false;
                m_finished = true;
                s.finish();
                // open() refuses a file with an unclosed quote, so meeting one now means the
                // contents differ.
                if (s.unclosed) {
                    m_error = QStringLiteral("%1: файл изменился во время чтения").arg(m_name);
                    return false;
                }
                if (!s.ready)
                    return false;
            }
        }
        // Stops right after the break that completed the record. The LF of a CR LF is then fed on
        // the next call, where m_previousCr keeps it from counting as a new line.
        while (!s.ready && m_at < m_chunk.size()) {
            const QChar c = m_chunk[m_at++];
            s.feed(c, m_line);
            if (c == u'\n') {
                if (!m_previousCr)
                    ++m_line;
            } else if (c == u'\r') {
                ++m_line;
            }
            m_previousCr = c == u'\r';
        }
        if (s.ready) {
            s.ready = false;
            // The swap hands the cells over without copying; the caller's old contents land in
            // s.record and must be cleared before the next record is collected.
            fields->swap(s.record);
            s.record.clear();
            *line = s.recordLine;
            // The file is read again after open() checked it; another program may have written
            // to it meanwhile.
            if (fields->size() != m_fields) {
                m_error = QStringLiteral("%1, строка %2: файл изменился во время чтения").arg(m_name).arg(*line);
                return false;
            }
            return true;
        }
    }
}

} // namespace verdanta::exchange
