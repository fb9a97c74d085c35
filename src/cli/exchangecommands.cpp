/*
 * Exports description files as a GeoJSON point collection, a condensed Cornell matrix or a Darwin
 * Core Archive, and holds the help text for these and for table import. isExchangeExport looks at
 * the raw words to tell whether the command belongs here; runExchangeExport then parses them,
 * checks the combination and branches by format. GeoJSON and the archive pull their input through
 * an `open` callback that refills one table per file, while the Cornell branch loads its file
 * beforehand. Exit code 2 is returned only before openDescriptions is first called.
 */
#include "cli/exchangecommands.h"

#ifdef VERDANTA_CLI_ANALYSIS
#include "analysis/analysissession.h"
#endif
#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "cli/exportcommands.h"
#include "exchange/cepexport.h"
#include "exchange/dwcaexport.h"
#include "exchange/geojsonexport.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace verdanta::cli {
namespace {

// The words of a command: several file names, "--name value" pairs and "--flag" switches.
struct Words
{
    QStringList files;
    // Its own `files` list stays empty, because parseWords passes on no bare words; the names are
    // in the list above.
    CommandOptions options;
};

// Takes the file names out first, so parseCommandOptions with its default limit of one file never
// meets them. A valued option carries its next word along: in "a.gbo --out b.json c.gbo" the files
// are a.gbo and c.gbo. An option left without a value, or an unknown one, goes through alone and
// is reported there.
bool parseWords(const QStringList &args, const QStringList &valued, const QStringList &flags, const char *command,
                Words *w, QTextStream &err)
{
    QStringList named;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            named << args[i];
            if (valued.contains(args[i].mid(2)) && i + 1 < args.size())
                named << args[++i];
        } else {
            w->files << args[i];
        }
    }
    return parseCommandOptions(named, valued, flags, command, &w->options, err);
}

bool writeBytes(const QString &path, const QByteArray &bytes, QTextStream &err)
{
    QString error;
    if (writeTextBytes(path, bytes, &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

// Leaves *value as it was when the option is absent, so the rule's default holds. The C locale is
// tried before the Russian one, which lets both a decimal point and a decimal comma through.
bool coverNumber(const CommandOptions &o, const QString &option, double *value, QTextStream &err)
{
    if (!o.has(option))
        return true;
    const QString text = o.value(option);
    if (parseNumber(text, value, QLocale::c()) || parseNumber(text, value, QLocale(QLocale::Russian)))
        return true;
    err << "verdanta-cli: export: --" << option << ": \"" << text << "\" не является числом" << Qt::endl;
    return false;
}

// The archive, reading one description file at a time: the memory of one file, not of all.
int exportDarwinCore(const QStringList &files, const CommandOptions &o, const QString &output, QTextStream &err)
{
    exchange::DwcaMetadata metadata;
    // An option that was not given reads as an empty string, so a missing title or contact reaches
    // the writer as empty text and does not stop the export.
    metadata.title = o.value(QStringLiteral("title"));
    metadata.contact = o.value(QStringLiteral("creator"));
    // Without --licence the default of DwcaMetadata stays; a name that dwcaLicence does not know
    // is refused before any description is read.
    if (o.has(QStringLiteral("licence"))) {
        metadata.licence = o.value(QStringLiteral("licence"));
        if (!exchange::dwcaLicence(metadata.licence)) {
            err << "verdanta-cli: export: --licence: \"" << metadata.licence
                << "\" - нужна cc0, cc-by или cc-by-nc" << Qt::endl;
            return 2;
        }
    }
    // Numbers start at 1 in the order of the list: "sd" has place 1, so it becomes 1 + 1 = 2, the
    // value tested below for the standard deviation. A new method must keep the list, these tests
    // and AnalysisSession in step.
    int method = -1;
    if (!choiceOption(o, QStringLiteral("method"), {QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("median")},
                      1, &method, err))
        return 2;
    // Declared outside the block because the callback below holds it by reference and is called
    // from writeDarwinCoreArchive, after the block has ended.
    QStringList library;
    exchange::DwcEstimates estimates;
    if (o.has(QStringLiteral("library"))) {
        if (!readFileLines(o.value(QStringLiteral("library")), &library, err))
            return 1;
        estimates.library = QFileInfo(o.value(QStringLiteral("library"))).fileName();
        estimates.method = method == 2 ? QStringLiteral("population standard deviation")
                         : method == 3 ? QStringLiteral("median")
                                       : QStringLiteral("mean");
#ifdef VERDANTA_CLI_ANALYSIS
        estimates.table = [&library, method, &err](const DescriptionTable &gbo) {
            AnalysisSession session(gbo, QLocale(QLocale::Russian));
            QString error;
            // The callback has no error result, so a failed calculation is told on `err` and
            // answered with an empty table.
            if (!session.calculate(method, library, nullptr, &error)) {
                err << "verdanta-cli: export: " << error << Qt::endl;
                return TidyTable();
            }
            return session.tidyAnalysisTable();
        };
#else
        err << "verdanta-cli: export: --library: эта сборка без анализа по шкалам" << Qt::endl;
        return 2;
#endif
    }

    exchange::DwcaSources sources;
    // Names and the `open` callback share one index: entry i here must describe files[i], so both
    // have to follow the order of the command line.
    for (const QString &file : files)
        sources.fileNames << QFileInfo(file).fileName();
    // One table serves every call of `open`. The pointer handed out stays valid, but its contents
    // are those of the last file opened, so nothing read from it may be kept by reference across
    // calls.
    DescriptionTable table;
    sources.open = [&](int i, QString *error) -> const DescriptionTable * {
        if (openDescriptions(files[i], table, nullptr, err))
            return &table;
        *error = QStringLiteral("файл описаний не прочитан: ") + files[i];
        return nullptr;
    };
    QStringList warnings;
    QString error;
    // A null pointer stands for an export without estimates; the structure is passed only when
    // --library filled it.
    const bool made = exchange::writeDarwinCoreArchive(sources, metadata, o.has(QStringLiteral("library")) ? &estimates : nullptr,
                                                       output, &warnings, &error);
    // Printed before the result is looked at, so the warnings collected up to a failure are shown
    // too.
    for (const QString &warning : warnings)
        err << "verdanta-cli: export: " << warning << '\n';
    if (!made) {
        err << "verdanta-cli: export: " << output << ": " << error << Qt::endl;
        return 1;
    }
    err.flush();
    return 0;
}

} // namespace

// Works on words not yet parsed and must cope with incomplete ones: --table as the last word gives
// an empty name and false. The test for t matters, since with -1 the lookup would read word 0, and
// a first file called "cep" would pass for a format.
bool isExchangeExport(const QStringList &args)
{
    const qsizetype t = args.indexOf(QStringLiteral("--table"));
    const QString table = t >= 0 ? args.value(t + 1) : QString();
    return args.contains(QStringLiteral("--dwca")) || table == QLatin1String("geojson")
        || table == QLatin1String("cep");
}

int runExchangeExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Words w;
    // With no flags in the list, each option here takes the next word. "--dwca out.zip a.gbo"
    // therefore gives the archive out.zip and one input, a.gbo.
    if (!parseWords(args,
                    {QStringLiteral("table"), QStringLiteral("out"), QStringLiteral("dwca"), QStringLiteral("plus"),
                     QStringLiteral("solitary"), QStringLiteral("missing"), QStringLiteral("title"),
                     QStringLiteral("creator"), QStringLiteral("licence"), QStringLiteral("library"),
                     QStringLiteral("method")},
                    {}, "export", &w, err))
        return 2;
    const CommandOptions &o = w.options;
    const bool dwca = o.has(QStringLiteral("dwca"));
    const QString table = o.value(QStringLiteral("table"));
    // The two values are equal when both options are given and when neither is, so one comparison
    // refuses both cases.
    if (w.files.isEmpty() || dwca == o.has(QStringLiteral("table"))) {
        err << "verdanta-cli: export: нужны файлы описаний и либо --table geojson|cep, либо --dwca АРХИВ.zip"
            << Qt::endl;
        return 2;
    }
    // The output name is required because two files are written, and the name of the code table is
    // derived from it.
    if (table == QLatin1String("cep") && (w.files.size() != 1 || !o.has(QStringLiteral("out")))) {
        err << "verdanta-cli: export: --table cep: нужны один файл описаний и --out ФАЙЛ.cep (рядом пишется "
               "таблица кодов видов)"
            << Qt::endl;
        return 2;
    }
    TidyDescriptions::CoverRule rule;
    // The chain stops at the first bad value, so one message is printed, and this happens before
    // any file is opened, whichever format was asked for.
    if (!coverNumber(o, QStringLiteral("plus"), &rule.plus, err)
        || !coverNumber(o, QStringLiteral("solitary"), &rule.solitary, err)
        || !missingCoverOption(o, QLocale(QLocale::Russian), &rule, err))
        return 2;
    // Empty when GeoJSON is asked for without --out, which means standard output; outputIsNoInput
    // skips an empty name.
    const QString output = dwca ? o.value(QStringLiteral("dwca")) : o.value(QStringLiteral("out"));
    // The Cornell export also writes its code table, so that derived path must not be an input
    // either.
    if (!outputIsNoInput(output, w.files, "export", err)
        || (table == QLatin1String("cep") && !outputIsNoInput(exchange::cepCodesPath(output), w.files, "export", err)))
        return 2;

    QStringList warnings;
    // Captures the list by reference because the exporters fill it later. Clearing it keeps a
    // second call from repeating lines.
    const auto tell = [&] {
        for (const QString &warning : warnings)
            err << "verdanta-cli: export: " << warning << '\n';
        warnings.clear();
        err.flush();
    };
    if (dwca)
        return exportDarwinCore(w.files, o, output, err);

    if (table == QLatin1String("geojson")) {
        // A feature at a time, one file in memory at a time.
        exchange::DescriptionFiles files;
        for (const QString &file : w.files)
            files.fileNames << QFileInfo(file).fileName();
        DescriptionTable current;
        // Refills `current` on each call, so a feature has to be finished before the next file is
        // opened.
        files.open = [&](int i, QString *error) -> const DescriptionTable * {
            if (openDescriptions(w.files[i], current, nullptr, err))
                return &current;
            *error = QStringLiteral("файл описаний не прочитан: ") + w.files[i];
            return nullptr;
        };
        exchange::GeoJsonPieces pieces(files, &warnings);
        bool written = true;
        if (output.isEmpty()) {
            // An empty piece ends the loop both at the end of the data and on an error;
            // pieces.error() tells them apart afterwards. Each piece is decoded on its own, so it
            // must not end in the middle of a UTF-8 character.
            for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
                out << QString::fromUtf8(piece);
            out.flush();
            // Checked after the flush, since buffered text may fail to be written only then.
            written = out.status() == QTextStream::Ok;
        } else {
            // Whole or not at all: a file that cannot be read leaves no cut-off collection.
            QSaveFile file(output);
            written = file.open(QIODevice::WriteOnly);
            // If the file did not open, no piece is drawn at all; a short write ends the loop
            // before the next piece is made.
            for (QByteArray piece = written ? pieces.next() : QByteArray(); written && !piece.isEmpty();
                 piece = pieces.next())
                written = file.write(piece) == piece.size();
            // After cancelWriting, commit() drops the temporary file and returns false, so a file
            // already at that path keeps its contents.
            if (!written || !pieces.error().isEmpty())
                file.cancelWriting();
            if (!file.commit() && pieces.error().isEmpty())
                err << "verdanta-cli: " << writeFailureText(output, file.size(), file.errorString()) << Qt::endl;
            written = written && pieces.error().isEmpty();
        }
        tell();
        if (!pieces.error().isEmpty())
            err << "verdanta-cli: export: " << pieces.error() << Qt::endl;
        return written && pieces.error().isEmpty() ? 0 : 1;
    }

    // Owns the tables that `sources` points to. Growth of the vector moves the pointers and not
    // the tables, so the addresses stored below stay valid.
    std::vector<std::unique_ptr<DescriptionTable>> tables;
    QList<exchange::DescriptionSource> sources;
    for (const QString &file : w.files) {
        tables.push_back(std::make_unique<DescriptionTable>());
        if (!openDescriptions(file, *tables.back(), nullptr, err))
            return 1;
        sources.append({QFileInfo(file).fileName(), tables.back().get()});
    }

    TidyTable codes;
    // Reads the first source alone, which the one-file check above makes sufficient. The matrix
    // and `codes` come from the same call and belong together: the codes file explains the short
    // names in this matrix.
    const QByteArray cep = exchange::cornellCondensed(*sources[0].table, QStringLiteral("Verdanta: ") + sources[0].fileName,
                                                      rule, &warnings, &codes);
    // Told before writing, so the warnings appear even if the pair cannot be written.
    tell();
    QString error;
    if (!exchange::writeCepPair(output, cep, codes, &error)) {
        err << "verdanta-cli: export: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

// The option names are typed by hand and repeat the list given to parseWords, so a new export
// option needs a change in both places. The import section describes a command that
// runExchangeExport does not run.
QString exchangeCommandsUsage()
{
    return QStringLiteral(
        "  export FILE.gbo... --table geojson [--out ФАЙЛ]\n"
        "                           точки описаний для ГИС (GeoJSON, RFC 7946, WGS-84):\n"
        "                           описание без читаемых координат - объект без геометрии;\n"
        "                           id объекта - идентификатор описания; altitude и plot_area -\n"
        "                           число или null, как записано - altitude_text, plot_area_text;\n"
        "                           что не прочитано (координата, дата) - строка в stderr\n"
        "  export FILE.gbo --table cep --out ФАЙЛ.cep [--plus ЧИСЛО] [--solitary ЧИСЛО]\n"
        "          [--missing ЧИСЛО|NA]\n"
        "                           матрица в сжатом формате Корнелла (TWINSPAN, CANOCO,\n"
        "                           vegan::read.cep); рядом ФАЙЛ.cep.codes.csv - коды видов\n"
        "                           (8 знаков) и полные названия; пишутся оба файла или ни\n"
        "                           одного, и чужой файл с именем таблицы кодов не заменяется\n"
        "                           (код 1); покрытия как в --table matrix (NA - вид не входит)\n"
        "  export FILE.gbo... --dwca АРХИВ.zip [--title НАЗВАНИЕ] [--creator КОНТАКТ]\n"
        "          [--licence cc0|cc-by|cc-by-nc] [--library LIB.vlb [--method mean|sd|median]]\n"
        "                           Darwin Core Archive для GBIF: события (описания), встречи\n"
        "                           видов и пород ярусов, измерения (ярус, фаза, высота, значения\n"
        "                           ярусов с единицами, почва; с --library - оценки по шкалам);\n"
        "                           eventID - urn:uuid: и идентификатор описания (не зависит от\n"
        "                           имени файла); лицензия по умолчанию cc-by; авторы описаний -\n"
        "                           создатели набора, --creator (или первый автор) - контакт;\n"
        "                           файлы читаются по одному\n"
        "  import ТАБЛИЦА.csv --out НОВЫЙ.gbo [--sites SITES.csv] [--species-in-rows]\n"
        "          [--header-rows N] [--scale percent|braun-blanquet|londo|domin|presence]\n"
        "          [--encoding utf-8|cp1251] [--sep comma|semicolon|tab] [--century 19|20]\n"
        "          [--split] [--list SpeciesValid.vlb]\n"
        "                           таблица покрытий -> новый файл описаний, по описанию на\n"
        "                           площадку: по умолчанию как пишет --table matrix (строка -\n"
        "                           площадка), --species-in-rows - виды в строках, площадки в\n"
        "                           столбцах (--header-rows N: после строки ключей площадок -\n"
        "                           строки полей date, altitude, area или столбцов --table\n"
        "                           sites); --sites - поля описаний (как пишет --table sites).\n"
        "                           Пусто, 0, - и . - вида нет, NA - вид без покрытия, прочее -\n"
        "                           код шкалы --scale (--scale ИМЯ --show-scale печатает её).\n"
        "                           Таблица, которую нельзя прочитать точно, не записывается:\n"
        "                           в stderr файл, строка, столбец и причина, код 1. Больше\n"
        "                           1001 площадки - только с --split (НОВЫЙ-1.gbo, ...);\n"
        "                           названия не из списка видов - строка в stderr\n");
}

} // namespace verdanta::cli
