/*
 * Builds a new descriptions file from a cover table, with optional sites and species list files.
 * The command line is turned into ImportOptions, then TableImport reads the sources, names the
 * files it is going to write, and writes them. Output names are compared with the inputs twice:
 * the main one before reading, the others once reading has made them known. Notes and problems go
 * to stderr before writing, the summary to stdout after it.
 */
#include "cli/exchangecommands.h"

#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "exchange/tableimport.h"
#include "store/numbertext.h"

namespace verdanta::cli {

int runImportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseCommandOptions(args,
                             {QStringLiteral("out"), QStringLiteral("sites"), QStringLiteral("list"),
                              QStringLiteral("scale"), QStringLiteral("encoding"), QStringLiteral("sep"),
                              QStringLiteral("header-rows"), QStringLiteral("century")},
                             {QStringLiteral("species-in-rows"), QStringLiteral("split"), QStringLiteral("show-scale")},
                             "import", &o, err))
        return 2;
    exchange::ImportOptions options;
    // fromName() fills options.scale directly; without --scale the default scale of ImportOptions
    // stays.
    if (o.has(QStringLiteral("scale"))
        && !exchange::CoverScale::fromName(o.value(QStringLiteral("scale")), &options.scale)) {
        err << "verdanta-cli: import: --scale: ожидается одно из: "
            << exchange::CoverScale::names().join(QStringLiteral(", ")) << Qt::endl;
        return 2;
    }
    // Placed after --scale and before the check for files, so `import --show-scale --scale NAME`
    // prints the named scale without needing a table or --out.
    if (o.flags.contains(QStringLiteral("show-scale"))) {
        out << options.scale.describe();
        return 0;
    }
    const QString output = o.value(QStringLiteral("out"));
    if (o.file.isEmpty() || output.isEmpty()) {
        err << "verdanta-cli: import: нужны таблица покрытий и --out НОВЫЙ.gbo (см. verdanta-cli --help)" << Qt::endl;
        return 2;
    }
    // The number after each list is the value of its first choice: --encoding cp1251 gives 2 and
    // --century 20 gives 20. The initial values 0, -1 and -1 therefore mean "not given".
    int encoding = 0, separator = -1, century = -1;
    if (!choiceOption(o, QStringLiteral("encoding"), {QStringLiteral("utf-8"), QStringLiteral("cp1251")}, 1, &encoding,
                      err)
        || !choiceOption(o, QStringLiteral("sep"),
                         {QStringLiteral("comma"), QStringLiteral("semicolon"), QStringLiteral("tab")}, 0, &separator,
                         err)
        || !choiceOption(o, QStringLiteral("century"), {QStringLiteral("19"), QStringLiteral("20")}, 19, &century, err))
        return 2;
    options.csv.encoding = exchange::CsvReader::Encoding(encoding);
    // The string follows the order of the --sep choices: comma 0, semicolon 1, tab 2. At -1 the
    // separator setting of the options is left as it was.
    if (separator >= 0)
        options.csv.separator = QStringLiteral(",;\t").at(separator);
    // A century that was not given passes on as 0, not as -1.
    options.century = qMax(century, 0);
    options.speciesInRows = o.flags.contains(QStringLiteral("species-in-rows"));
    options.split = o.flags.contains(QStringLiteral("split"));
    if (o.has(QStringLiteral("header-rows"))) {
        int rows = 0;
        if (!parseInteger(o.value(QStringLiteral("header-rows")), &rows) || rows < 1 || rows > 100) {
            err << "verdanta-cli: import: --header-rows: нужно целое число от 1 до 100" << Qt::endl;
            return 2;
        }
        // Needs options.speciesInRows, so that flag has to be set above. A value of 1 is accepted
        // in either layout.
        if (rows > 1 && !options.speciesInRows) {
            err << "verdanta-cli: import: --header-rows больше 1 - только с --species-in-rows" << Qt::endl;
            return 2;
        }
        options.headerRows = rows;
    }
    const QString sites = o.value(QStringLiteral("sites"));
    // The sites and list entries are empty strings when those options are absent.
    const QStringList inputs{o.file, sites, o.value(QStringLiteral("list"))};
    if (!outputIsNoInput(output, inputs, "import", err))
        return 2;
    if (o.has(QStringLiteral("list"))) {
        QStringList lines;
        if (!readFileLines(o.value(QStringLiteral("list")), &lines, err))
            return 1;
        options.speciesList = exchange::speciesListNames(lines);
    }

    exchange::TableImport import;
    QString error;
    if (!import.read(o.file, sites, options, &error)) {
        err << "verdanta-cli: import: " << error << Qt::endl;
        return 1;
    }
    // An import may produce more files than the one named in --out, and their names are asked for
    // after reading. They are compared with the inputs before write(), because afterwards a source
    // could already be overwritten; the main output has passed this check above.
    const QStringList files = import.fileNames(output);
    for (const QString &file : files)
        if (file != output && !outputIsNoInput(file, inputs, "import", err))
            return 2;
    // Printed before writing, so the messages about the source data appear even if write() fails.
    // None of them stops the import.
    const exchange::ImportSummary &summary = import.summary();
    for (const QString &note : summary.notes)
        err << "verdanta-cli: import: " << note << '\n';
    for (const QString &p : summary.problems)
        err << "verdanta-cli: import: " << p << '\n';
    for (const QString &name : summary.unknownNames)
        err << "verdanta-cli: import: вид \"" << name << "\" не из списка видов; записан как есть\n";
    err.flush();
    QStringList written;
    if (!import.write(output, &written, &error)) {
        err << "verdanta-cli: import: " << error << Qt::endl;
        return 1;
    }
    for (const QString &line : import.summaryLines())
        out << line << '\n';
    // With a single file the list would only repeat the --out name.
    if (written.size() > 1)
        out << "Файлы: " << written.join(QStringLiteral(", ")) << '\n';
    return 0;
}

} // namespace verdanta::cli
