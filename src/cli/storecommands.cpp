#include "cli/storecommands.h"

#include "cli/commandsupport.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <limits>

namespace verdanta::cli {
namespace {

bool expectArguments(const QStringList &args, int count, const char *command, QTextStream &err)
{
    if (args.size() == count)
        return true;
    err << "verdanta-cli: " << command << ": ожидается аргументов: " << count << ", получено: " << args.size()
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
        "  resave IN.gbo OUT.gbo    открыть и сохранить: OUT.gbo байт в байт такой, каким его\n"
        "                           записал бы Verdanta\n");
}

int runListCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!expectArguments(args, 1, "list", err))
        return 2;
    DescriptionTable table;
    if (!openDescriptions(args[0], table, nullptr, err))
        return 1;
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
    if (!expectArguments(args, 1, "dump", err))
        return 2;
    DescriptionTable table;
    qint64 lineCount = 0;
    if (!openDescriptions(args[0], table, &lineCount, err))
        return 1;
    out << "[";
    // Rows past the int range hold nothing, as the table keeps no cell there.
    for (qint64 r = 0; r < lineCount; ++r) {
        const int row = int(qMin<qint64>(r, std::numeric_limits<int>::max()));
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
    if (!expectArguments(args, 2, "resave", err))
        return 2;
    DescriptionTable table;
    if (!openDescriptions(args[0], table, nullptr, err))
        return 1;
    QString error;
    if (!table.writeFile(args[1], &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace verdanta::cli
