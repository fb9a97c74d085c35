/*
 * Runs three commands over a .gbo description file: printing a range of columns as tab-separated
 * lines, dumping the table as JSON, and writing the table back out. Words are parsed first, then
 * the table is opened, and output starts only after both succeed. A bad command line returns 2, a
 * failure to open, be allowed to rewrite, or write returns 1, and messages go to err so that out
 * carries data alone.
 */
#include "cli/storecommands.h"

#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <limits>

namespace verdanta::cli {
namespace {

// The file names a command takes, with its flags; an unknown option is named as such.
bool parseStoreCommand(const QStringList &args, int fileCount, const QStringList &flags, const char *command,
                       CommandOptions *options, QTextStream &err)
{
    if (!parseCommandOptions(args, {}, flags, command, options, err, fileCount))
        return false;
    // The count must match exactly: resave with a single name ends below with "expected 2, got 1"
    // and the caller returns 2.
    if (options->files.size() == fileCount)
        return true;
    err << "verdanta-cli: " << command << ": ожидается файлов: " << fileCount << ", получено: " << options->files.size()
        << " (см. verdanta-cli --help)" << Qt::endl;
    return false;
}

QString jsonString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString storeCommandsUsage()
{
    return QStringLiteral(
        "  list FILE.gbo            одна строка на строку описаний: номер строки, затем поля\n"
        "                           \"№ полевой\", \"№ камеральный\", \"Ключевые слова\", \"Автор\",\n"
        "                           \"Дата\" (столбцы 3-7), через табуляцию, UTF-8; табуляция,\n"
        "                           перевод строки и \\ внутри поля пишутся как \\t, \\n, \\\\\n"
        "  dump FILE.gbo            таблица описаний так, как её оставляет открытие файла:\n"
        "                           строки 0 .. последняя строка файла, массив JSON из массивов\n"
        "                           по 1159 строк, UTF-8\n"
        "  resave IN.gbo OUT.gbo [--keep-first-1001] [--keep-before-nul]\n"
        "                           открыть и сохранить: OUT.gbo байт в байт такой, каким его\n"
        "                           записал бы Verdanta (OUT.gbo может быть и IN.gbo).\n")
           + keepOptionsUsage();
}

int runListCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseStoreCommand(args, 1, {}, "list", &o, err))
        return 2;
    DescriptionTable table;
    if (!openDescriptions(o.file, table, nullptr, err))
        return 1;
    // The row number printed is the table's own, so gaps between description rows stay visible.
    // tsvField keeps a tab or line break inside a cell from splitting the line.
    for (int row : table.descriptionRows()) {
        out << row;
        for (int c = record::FieldNumberColumn; c <= record::DateColumn; ++c)
            out << '\t' << tsvField(table.cell(c, row));
        out << '\n';
    }
    out.flush();
    return 0;
}

int runDumpCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseStoreCommand(args, 1, {}, "dump", &o, err))
        return 2;
    DescriptionTable table;
    qint64 lineCount = 0;
    if (!openDescriptions(o.file, table, &lineCount, err))
        return 1;
    out << "[";
    // Rows past the int range hold nothing, as the table keeps no cell there.
    for (qint64 r = 0; r < lineCount; ++r) {
        // The index is clamped before the cast: r = 2147483648 reads row 2147483647, where a bare
        // cast would give a negative row.
        const int row = int(qMin<qint64>(r, std::numeric_limits<int>::max()));
        // The separator goes before a row, not after it, so no comma trails the last one. With
        // lineCount 0 the loop is skipped and the output is "[", a line break and "]", still a
        // valid empty array.
        out << (r ? ",\n[" : "\n[");
        for (int c = 0; c < table.columnCount(); ++c)
            out << (c ? "," : "") << jsonString(table.cell(c, row));
        out << "]";
    }
    out << "\n]\n";
    out.flush();
    return 0;
}

int runResaveCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    CommandOptions o;
    if (!parseStoreCommand(args, 2, {KeepFirst1001Option, KeepBeforeNulOption}, "resave", &o, err))
        return 2;
    DescriptionTable table;
    DescriptionTable::FileSummary summary;
    // The table is filled before anything is written, which is what lets OUT.gbo name the same
    // file as IN.gbo. The summary collected here feeds the check that follows.
    if (!openDescriptions(o.files[0], table, nullptr, err, &summary))
        return 1;
    // Asked before writeFile, so a refusal leaves the output file as it was.
    if (!mayRewriteDescriptions(summary, o.files[0], o.flags.contains(KeepFirst1001Option),
                                o.flags.contains(KeepBeforeNulOption), "resave", err))
        return 1;
    QString error;
    if (!table.writeFile(o.files[1], &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace verdanta::cli
