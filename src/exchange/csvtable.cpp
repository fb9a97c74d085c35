/*
 * Decodes a file's bytes to text, picks the separator from the first line and splits the text in
 * one walk over its characters. A single flag tells whether the walk is inside quotes, where
 * separators and line ends lose their meaning. Decoding comes first, so the parser works the same
 * for files and for text handed in directly.
 */
#include "exchange/csvtable.h"

#include "store/cp1251.h"
#include "store/textfile.h"

#include <QFile>
#include <QStringDecoder>

namespace verdanta::exchange {
namespace {

// The separator: the one the header line uses outside quotes, tab before semicolon before comma
// (a semicolon file's header may hold commas inside names, not the other way round).
QChar separatorOf(const QString &text)
{
    int tabs = 0, semicolons = 0;
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote flips the flag twice and so leaves it as it was.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return tabs > 0 ? u'\t' : semicolons > 0 ? u';' : u',';
}

} // namespace

CsvTable parseCsv(const QString &text)
{
    const QChar separator = separatorOf(text);
    CsvTable table;
    QStringList record;
    QString field;
    // `any` records that the line had a quote or a separator. Without it, a line holding just ""
    // would look empty and be skipped instead of giving one empty cell.
    bool quoted = false, any = false;
    const auto endRecord = [&] {
        if (any || !field.isEmpty() || !record.isEmpty()) {
            record << field;
            table.rows << record;
        }
        record.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else if (c == u'\r' || c == u'\n') {
                // CR LF inside quotes gives one blank, not two: the LF is passed over when a CR
                // stands before it.
                if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r'))
                    field += u' ';
            } else if (c != QChar(0)) {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            // Only a quote at the start of a field opens quoting; in 5"x it is kept as an ordinary
            // character.
            quoted = true;
            any = true;
        } else if (c == separator) {
            record << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else if (c != QChar(0)) {
            field += c;
        }
    }
    // Keeps a last line that has no line break; after a final line break it adds nothing.
    endRecord();
    return table;
}

bool readCsvFile(const QString &path, CsvTable *table, QString *error)
{
    QFile file(path);
    if (!openRegularFile(file, path, error))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        // The decoder knows of errors only after decoding. One invalid sequence is enough to
        // decode all the bytes again as Windows-1251.
        if (utf8.hasError())
            text = fromCp1251(bytes);
    }
    *table = parseCsv(text);
    if (table->rows.isEmpty()) {
        *error = QStringLiteral("%1: в файле нет ни одной строки").arg(path);
        return false;
    }
    return true;
}

} // namespace verdanta::exchange
