#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

namespace verdanta::exchange {

// A table file as spreadsheets, R and papers' supplements write it, read strictly and as a
// stream: what it says, or a refusal naming the file, the line and the reason.
//
// Encoding: a byte order mark decides (UTF-8, UTF-16 LE, UTF-16 BE). Without one the file must
// be valid UTF-8; it is taken for Windows-1251 only when asked, or when it holds no byte
// sequence valid as UTF-8 beyond ASCII (an old spreadsheet's export). A NUL is refused.
// Separator: the one asked for, else the one of comma, semicolon and tab that splits every
// line of the file into the same number of fields (two or more). Quoting as RFC 4180 has it;
// a quote never closed is refused with the line where it opens. A line break inside a quoted
// field becomes a blank, so no cell holds one. Empty lines are skipped.
//
// open() reads the file through once or twice, keeping only counters; next() then reads it once
// more, a record at a time, so memory is bounded by one record, never by the file.
class CsvReader
{
public:
    enum class Encoding { Auto, Utf8, Cp1251 };
    struct Options
    {
        Encoding encoding = Encoding::Auto;
        QChar separator; // null: found from the file
    };

    CsvReader();
    ~CsvReader();

    // False with errorString() when the file cannot be read exactly.
    bool open(const QString &path, const Options &options);
    QString errorString() const { return m_error; }
    // Which encoding was taken and why, for the user: "UTF-8", "Windows-1251 (...)".
    QString encodingNote() const { return m_encodingNote; }
    QChar separator() const { return m_separator; }
    static QString separatorName(QChar separator);
    // The records (empty lines not counted) and their number of fields.
    qint64 recordCount() const { return m_records; }
    int fieldCount() const { return m_fields; }

    // The next record and the line it begins on; false at the end or on a read failure (then
    // errorString() is set).
    bool next(QStringList *fields, qint64 *line);

    struct Source;
    struct Splitter;

private:
    QString m_path;
    QString m_name; // as messages show it
    QString m_error;
    QString m_encodingNote;
    QChar m_separator;
    qint64 m_records = 0;
    int m_fields = 0;
    std::unique_ptr<Source> m_source;
    std::unique_ptr<Splitter> m_splitter;
    QString m_chunk;
    qsizetype m_at = 0;
    qint64 m_line = 1;
    bool m_previousCr = false;
    bool m_finished = false;
};

} // namespace verdanta::exchange
