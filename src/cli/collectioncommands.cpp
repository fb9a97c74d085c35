/*
 * Runs the `collection` subcommands on a database of imported description files.
 * runCollectionCommand takes the subcommand's name off the arguments and passes the rest to one
 * handler. find, export and duplicates share openFiltered, which parses the options, reads the
 * filter and opens the collection for reading; import parses its own arguments and is the one that
 * opens for writing, and stats takes no filter. The handlers leave the work to CollectionImporter
 * or CollectionQuery and format what comes back. Results go to `out` and messages to `err`; code 2
 * means unusable arguments, 1 a failed run.
 */
#include "cli/collectioncommands.h"

#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "store/csvformat.h"
#include "store/numbertext.h"

#include <QElapsedTimer>
#include <QLocale>

namespace verdanta::cli {

// The names that readCollectionFilter reads, in the form the option parser takes. A new filter has
// to be added in both places: missing here, its option is not announced to the parser; missing
// there, its value is ignored. The list is built on the first call and lives until the program
// ends, so returning a reference is fine.
const QStringList &collectionFilterOptions()
{
    static const QStringList options = {
        QStringLiteral("species"), QStringLiteral("genus"), QStringLiteral("formation"), QStringLiteral("association"),
        QStringLiteral("author"),  QStringLiteral("region"), QStringLiteral("text"),    QStringLiteral("year-from"),
        QStringLiteral("year-to")};
    return options;
}

namespace {

// Leaves `year` untouched when the option is not given, so an empty optional means no limit was
// asked for; that is success too. A value that is no whole number is reported and returns false,
// again without touching `year`.
bool yearOption(const CommandOptions &o, const QString &name, const char *command, std::optional<int> *year,
                QTextStream &err)
{
    if (!o.has(name))
        return true;
    int y = 0;
    if (!parseInteger(o.value(name).trimmed(), &y)) {
        // Quotes the value as typed, though it was parsed with the spaces around it removed.
        err << "verdanta-cli: " << command << ": --" << name << ": \"" << o.value(name) << "\" не является годом"
            << Qt::endl;
        return false;
    }
    *year = y;
    return true;
}

} // namespace

// Copies the text conditions as they are, without checks, and converts the years. The && stops at
// the first bad year, so at most one message is written. After false the filter is partly filled
// and must not be used; openFiltered returns 2 in that case.
bool readCollectionFilter(const CommandOptions &o, collection::CollectionFilter *f, const char *command,
                          QTextStream &err)
{
    f->species = o.value(QStringLiteral("species"));
    f->genus = o.value(QStringLiteral("genus"));
    f->formation = o.value(QStringLiteral("formation"));
    f->association = o.value(QStringLiteral("association"));
    f->author = o.value(QStringLiteral("author"));
    f->region = o.value(QStringLiteral("region"));
    f->text = o.value(QStringLiteral("text"));
    return yearOption(o, QStringLiteral("year-from"), command, &f->yearFrom, err)
           && yearOption(o, QStringLiteral("year-to"), command, &f->yearTo, err);
}

namespace {

using namespace verdanta::collection;

bool openCollection(CollectionDatabase &db, const QString &address, CollectionDatabase::Access access,
                    QTextStream &err)
{
    QString error;
    // The address stands in this process's arguments, which every user of the machine may list.
    CollectionAddress parsed;
    // Parsed here only to look for a password. Finding one gives a warning and the collection is
    // opened all the same; an address that does not parse is not reported here but still goes to
    // open() below.
    if (CollectionAddress::parse(address, &parsed, &error) && !parsed.password().isEmpty())
        err << "verdanta-cli: пароль в адресе коллекции виден другим программам в списке процессов; "
               "храните его в PGPASSWORD или ~/.pgpass"
            << Qt::endl;
    // Drops what parse() may have left, so that the message below can only come from open().
    error.clear();
    if (db.open(address, access, &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

// The collection and the filters of find and export; 0 when they are read and the collection is
// open, else the exit code.
int openFiltered(const QStringList &args, const QStringList &valued, const QStringList &flags, const char *command,
                 CommandOptions *o, CollectionFilter *filter, CollectionDatabase &db, QTextStream &err)
{
    // The filter names are added for each caller, so a command passes only the options of its own.
    if (!parseCommandOptions(args, collectionFilterOptions() + valued, flags, command, o, err))
        return 2;
    // `out` in `valued` also marks the file as required: export passes it and must get --out,
    // while find and duplicates do not and need just the collection. The message changes in the
    // same way.
    if (o->file.isEmpty() || (valued.contains(QStringLiteral("out")) && !o->has(QStringLiteral("out")))) {
        err << "verdanta-cli: " << command << ": нужна коллекция"
            << (valued.contains(QStringLiteral("out")) ? " и --out ФАЙЛ.gbo" : "") << " (см. verdanta-cli --help)"
            << Qt::endl;
        return 2;
    }
    if (!readCollectionFilter(*o, filter, "collection", err))
        return 2;
    // The collection is opened last, after the arguments have passed, so a mistyped option does
    // not touch the database. From here on a failure is 1, not 2.
    return openCollection(db, o->file, CollectionDatabase::Access::Read, err) ? 0 : 1;
}

// Walks the arguments itself, because import takes any number of paths after the collection.
// --prune may stand anywhere among them; the order of the rest matters, as the first one is the
// collection.
int runImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList positional;
    bool prune = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--prune")) {
            prune = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an option, so a path that begins with a single dash is
            // still taken as a path.
            err << "verdanta-cli: collection import: неизвестный параметр " << a << " (см. verdanta-cli --help)"
                << Qt::endl;
            return 2;
        } else {
            positional << a;
        }
    }
    // The collection and at least one path make two, so `import base.db` alone is refused before
    // the database is opened for writing.
    if (positional.size() < 2) {
        err << "verdanta-cli: collection import: нужны коллекция и хотя бы один файл или папка" << Qt::endl;
        return 2;
    }
    CollectionDatabase db;
    // takeFirst() also removes the address from the list, which leaves just the paths for run()
    // below.
    if (!openCollection(db, positional.takeFirst(), CollectionDatabase::Access::Write, err))
        return 1;
    CollectionImporter importer(db);
    importer.setPrune(prune);
    QElapsedTimer clock;
    clock.start();
    // Progress only for an import long enough to wonder about.
    importer.setProgress([&](const ImportProgress &p) {
        // The clock counts milliseconds from just before the run, so calls in the first second
        // print nothing and each later one prints a line. The lambda holds `err` and `clock` by
        // reference; both outlive run().
        if (clock.elapsed() > 1000)
            err << "импорт " << p.file << "/" << p.fileCount << ": " << p.path << " (описаний: " << p.descriptions
                << ")" << Qt::endl;
    });
    ImportSummary summary;
    importer.run(positional, &summary);
    // The messages end in '\n' and are flushed together further down, before the summary goes to
    // `out`, so that they come first when both streams share a terminal.
    for (const QString &w : std::as_const(summary.warnings))
        err << "verdanta-cli: " << w << '\n';
    for (const QString &e : std::as_const(summary.errors))
        err << "verdanta-cli: " << e << '\n';
    if (summary.stopped)
        err << "verdanta-cli: " << summary.stopText() << '\n';
    // Files that are gone are listed with or without --prune; only the ending tells whether they
    // were removed.
    for (const QString &g : std::as_const(summary.gone))
        err << "verdanta-cli: файла больше нет: " << g << (prune ? " (удалён из коллекции)" : " (--prune удалит его)")
            << '\n';
    err.flush();
    out << summary.text() << '\n';
    out.flush();
    // Only summary.failed decides the code here. Warnings, files that are gone and the stop
    // message do not change it by themselves.
    return summary.failed ? 1 : 0;
}

// Prints each match as the query delivers it instead of collecting them first, so the number of
// matches does not add to the memory used here.
int runFind(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    CollectionFilter filter;
    CollectionDatabase db;
    if (const int code = openFiltered(args, {}, {QStringLiteral("csv")}, "collection find", &o, &filter, db, err))
        return code;
    const bool csv = o.flags.contains(QStringLiteral("csv"));
    const CsvFormat format;
    // Written before the query runs, so a search without matches still gives a CSV with its
    // header. The tab-separated form has no header.
    if (csv)
        out << format.line(matchColumns()) << '\n';
    QString error;
    const bool ok = CollectionQuery(db).find(filter, [&](const CollectionMatch &m) {
        const QStringList cells = matchCells(m);
        if (csv) {
            out << format.line(cells) << '\n';
        } else {
            // The tab goes before every cell but the first, so the line has none at its end. Cells
            // pass through tsvField() here, while format.line() takes them as they are.
            for (qsizetype i = 0; i < cells.size(); ++i)
                out << (i ? "\t" : "") << tsvField(cells[i]);
            out << '\n';
        }
        return true;
    }, &error);
    // Rows printed before a failure stay printed. They are flushed ahead of the message, and only
    // code 1 tells the caller that the list may be incomplete.
    out.flush();
    if (!ok) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

// openFiltered has made sure that --out was given. The writing is done by exportMatches(), which
// returns the names of the files and the number of descriptions for the closing line.
int runExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    CollectionFilter filter;
    CollectionDatabase db;
    if (const int code = openFiltered(args, {QStringLiteral("out")}, {QStringLiteral("split")}, "collection export", &o,
                                      &filter, db, err))
        return code;
    QStringList written;
    qint64 count = 0;
    QString error;
    // With --split the result may be several files, hence a list of names. On failure only the
    // message is printed, not which files were named until then.
    if (!CollectionQuery(db).exportMatches(filter, o.value(QStringLiteral("out")), o.flags.contains(QStringLiteral("split")),
                                           &written, &count, &error)) {
        err << "verdanta-cli: collection export: " << error << Qt::endl;
        return 1;
    }
    out << "описаний: " << count << "; записано: " << written.join(QStringLiteral(", ")) << '\n';
    out.flush();
    return 0;
}

// Uses the same filter as find to choose the descriptions that are compared, and prints one line
// for each pair.
int runDuplicates(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    CollectionFilter filter;
    CollectionDatabase db;
    if (const int code = openFiltered(args, {QStringLiteral("min-similarity")}, {QStringLiteral("csv")},
                                      "collection duplicates", &o, &filter, db, err))
        return code;
    // Without --min-similarity the threshold keeps the default of DuplicateOptions.
    DuplicateOptions options;
    if (o.has(QStringLiteral("min-similarity"))) {
        bool ok = false;
        const QString text = o.value(QStringLiteral("min-similarity")).trimmed();
        // A decimal comma is accepted as well: "0,8" becomes "0.8" and is read by the C locale,
        // whatever the system's own locale is.
        options.minSimilarity = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
        // 1 itself is allowed, but 0 is not; a percentage such as 80 is refused as greater than 1.
        if (!ok || options.minSimilarity <= 0 || options.minSimilarity > 1) {
            err << "verdanta-cli: collection duplicates: --min-similarity: \"" << text
                << "\" - нужно число больше 0 и не больше 1 (0.8)" << Qt::endl;
            return 2;
        }
    }
    // The pairs are collected in full before the first line is printed, unlike in find, so a
    // failed comparison leaves `out` empty, without even the header.
    QList<DuplicatePair> pairs;
    QString error;
    if (!CollectionQuery(db).duplicates(filter, options, &pairs, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    const bool csv = o.flags.contains(QStringLiteral("csv"));
    const CsvFormat format;
    const QStringList header{QStringLiteral("file_a"), QStringLiteral("row_a"), QStringLiteral("file_b"),
                             QStringLiteral("row_b"),  QStringLiteral("ball"),  QStringLiteral("jaccard")};
    if (csv)
        out << format.line(header) << '\n';
    for (const DuplicatePair &p : std::as_const(pairs)) {
        // The order must match `header` above. QString::number() writes a point in any locale, and
        // four places turn 0.8 into "0.8000".
        const QStringList cells{p.a.file, QString::number(p.a.row), p.b.file, QString::number(p.b.row),
                                QString::number(p.ball, 'f', 4), QString::number(p.jaccard, 'f', 4)};
        if (csv) {
            out << format.line(cells) << '\n';
        } else {
            for (qsizetype i = 0; i < cells.size(); ++i)
                out << (i ? "\t" : "") << tsvField(cells[i]);
            out << '\n';
        }
    }
    out.flush();
    return 0;
}

// Takes the collection and nothing else: both option lists are empty, and no filter is read, so
// the numbers cover the whole collection.
int runStats(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseCommandOptions(args, {}, {}, "collection stats", &o, err))
        return 2;
    if (o.file.isEmpty()) {
        err << "verdanta-cli: collection stats: нужна коллекция" << Qt::endl;
        return 2;
    }
    CollectionDatabase db;
    if (!openCollection(db, o.file, CollectionDatabase::Access::Read, err))
        return 1;
    CollectionStats s;
    QString error;
    // Nothing is printed until the query has succeeded, so a failure leaves no half of the
    // statistics on `out`.
    if (!CollectionQuery(db).stats(&s, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    out << "файлов: " << s.files << '\n'
        << "описаний: " << s.descriptions << '\n'
        << "записей о видах: " << s.speciesRecords << '\n'
        << "разных названий: " << s.distinctNames << '\n'
        << "самые частые виды:\n";
    // The count comes before the name, separated by a tab; the name goes through tsvField() so
    // that it stays one field.
    for (const auto &[name, n] : std::as_const(s.topSpecies))
        out << n << '\t' << tsvField(name) << '\n';
    out.flush();
    return 0;
}

} // namespace

QString collectionCommandsUsage()
{
    return QStringLiteral(
        "  collection import КОЛЛЕКЦИЯ ПУТЬ... [--prune]\n"
        "                           файлы описаний (ПУТЬ - файл или папка, где ищутся все .gbo)\n"
        "                           в коллекцию: файл SQLite или postgresql://пользователь@сервер/база\n"
        "                           (пароль - из PGPASSWORD или ~/.pgpass). Неизменённые файлы\n"
        "                           пропускаются, изменённые заменяются целиком; о файлах, которых\n"
        "                           больше нет, сообщается (--prune удаляет их из коллекции)\n"
        "  collection find КОЛЛЕКЦИЯ [--species ВИД] [--genus РОД] [--formation Т] [--association Т]\n"
        "          [--author Т] [--region Т] [--text СЛОВО] [--year-from Г] [--year-to Г] [--csv]\n"
        "                           подходящие описания, по строке на описание: file, row, field_number,\n"
        "                           office_number, formation, association, author, date, year, region\n"
        "                           через табуляцию (--csv: CSV с заголовком, UTF-8). Условия\n"
        "                           складываются по И; без учёта регистра; тексты - подстрокой,\n"
        "                           --species - название целиком, --genus - первое слово названия\n"
        "  collection export КОЛЛЕКЦИЯ [условия find] --out ФАЙЛ.gbo [--split]\n"
        "                           подходящие описания новым файлом описаний, строки байт в байт\n"
        "                           как в исходных файлах; больше 1001 описания - только с --split\n"
        "                           (ФАЙЛ-1.gbo, ФАЙЛ-2.gbo, ...)\n"
        "  collection duplicates КОЛЛЕКЦИЯ [условия find] [--min-similarity 0.8] [--csv]\n"
        "                           вероятные дубликаты: пары описаний одного года (и дня, если он\n"
        "                           указан у обоих) не дальше 1 км друг от друга (без года или\n"
        "                           координат - по остальному) со сходством Болла по покрытиям не\n"
        "                           ниже порога; у каждого описания - до 4 самых похожих. Строка на\n"
        "                           пару: file_a, row_a, file_b, row_b, ball, jaccard\n"
        "  collection stats КОЛЛЕКЦИЯ\n"
        "                           файлы, описания, записи о видах, разные названия, 20 самых\n"
        "                           частых видов\n");
}

// Returns the handler's exit code unchanged. A new subcommand needs a branch here, its name in the
// message at the end and its lines in collectionCommandsUsage.
int runCollectionCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList rest = args;
    // With no arguments the name is empty, matches no branch and ends in the message below;
    // takeFirst() must not be called on an empty list.
    const QString sub = rest.isEmpty() ? QString() : rest.takeFirst();
    if (sub == QLatin1String("import"))
        return runImport(rest, out, err);
    if (sub == QLatin1String("find"))
        return runFind(rest, out, err);
    if (sub == QLatin1String("export"))
        return runExport(rest, out, err);
    if (sub == QLatin1String("stats"))
        return runStats(rest, out, err);
    if (sub == QLatin1String("duplicates"))
        return runDuplicates(rest, out, err);
    err << "verdanta-cli: collection: ожидается import, find, export, stats или duplicates (см. verdanta-cli --help)"
        << Qt::endl;
    return 2;
}

} // namespace verdanta::cli
