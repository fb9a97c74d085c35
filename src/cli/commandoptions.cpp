#include "cli/commandoptions.h"

#include "store/csvformat.h"
#include "store/textfile.h"

namespace verdanta::cli {
namespace {

// QLocale takes any name and falls back to C for the ones it doesn't know: a mistyped --locale
// would silently change the number format.
bool knownLocale(const QString &name)
{
    if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return true;
    return QLocale(name).language() != QLocale::C;
}

} // namespace

bool parseCommandOptions(const QStringList &args, const QStringList &valued, const QStringList &flags,
                         const char *command, CommandOptions *options, QTextStream &err, int maxFiles)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (flags.contains(name)) {
                options->flags.insert(name);
                continue;
            }
            if (!valued.contains(name)) {
                err << "verdanta-cli: " << command << ": неизвестный параметр " << a << " (см. verdanta-cli --help)"
                    << Qt::endl;
                return false;
            }
            if (i + 1 >= args.size()) {
                err << "verdanta-cli: " << command << ": после " << a << " нужно значение" << Qt::endl;
                return false;
            }
            options->values[name] = args[++i];
            if (name == QLatin1String("locale") && !knownLocale(options->values[name])) {
                err << "verdanta-cli: " << command << ": неизвестная локаль \"" << options->values[name]
                    << "\" (например: ru_RU, en_US, C)" << Qt::endl;
                return false;
            }
        } else if (options->files.size() < maxFiles) {
            options->files.append(a);
            options->file = options->files.constFirst();
        } else {
            err << "verdanta-cli: " << command << ": лишний аргумент \"" << a << "\"" << Qt::endl;
            return false;
        }
    }
    return true;
}

bool choiceOption(const CommandOptions &options, const QString &option, const QStringList &names, int firstIndex,
                  int *index, QTextStream &err)
{
    if (!options.has(option))
        return true;
    const qsizetype i = names.indexOf(options.value(option));
    if (i < 0) {
        err << "verdanta-cli: --" << option << ": ожидается одно из: " << names.join(QStringLiteral(", "))
            << Qt::endl;
        return false;
    }
    *index = firstIndex + int(i);
    return true;
}

QLocale localeOption(const CommandOptions &options)
{
    return options.has(QStringLiteral("locale")) ? QLocale(options.value(QStringLiteral("locale")))
                                                 : QLocale(QLocale::Russian, QLocale::Russia);
}

bool csvFormatOptions(const CommandOptions &options, CsvFormat *format, QTextStream &err)
{
    int separator = 0, decimal = 0, bom = -1;
    if (!choiceOption(options, QStringLiteral("sep"),
                      {QStringLiteral("comma"), QStringLiteral("tab"), QStringLiteral("semicolon")}, 0, &separator,
                      err)
        || !choiceOption(options, QStringLiteral("decimal"), {QStringLiteral("point"), QStringLiteral("comma")}, 0,
                         &decimal, err)
        || !choiceOption(options, QStringLiteral("bom"), {QStringLiteral("no"), QStringLiteral("yes")}, 0, &bom, err))
        return false;
    format->separator = CsvFormat::Separator(separator);
    format->decimal = CsvFormat::Decimal(decimal);
    // A spreadsheet opened with a double click takes a file without the mark for the system's
    // 8-bit code page and garbles every Cyrillic letter; R's read.csv takes the mark for a
    // character of the first name. So the mark goes with the spreadsheet's decimal comma.
    format->byteOrderMark = bom >= 0 ? bom == 1 : format->decimal == CsvFormat::Decimal::Comma;
    // A file for a spreadsheet keeps a cell such as "=HYPERLINK(...)" text; R gets cells verbatim.
    format->guardFormulas = format->byteOrderMark || format->decimal == CsvFormat::Decimal::Comma;
    return true;
}

bool readFileLines(const QString &path, QStringList *lines, QTextStream &err)
{
    QString error;
    if (readTextLines(path, lines, &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

bool writeOutput(const QString &path, const QString &text, QTextStream &out, QTextStream &err)
{
    if (path.isEmpty()) {
        out << text;
        out.flush();
        return true;
    }
    QString error;
    if (writeTextBytes(path, text.toUtf8(), &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

} // namespace verdanta::cli
