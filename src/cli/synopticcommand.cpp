/*
 * Builds a synoptic table or a table of releves from description files or from a collection query.
 * Both sources end in one list of releves, which analyse() groups and evaluates; the result is
 * then laid out as an HTML or ODF document, or written as CSV rows. The grouping field has to be
 * settled before any input is read, because the releves are built with it. The output path is
 * compared with the inputs after reading, when the collection's source files are known. Bad
 * arguments return 2, file and document failures 1.
 */
#include "cli/synopticcommand.h"

#include "cli/collectioncommands.h"
#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "collection/collectionquery.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "synoptic/collectionreleves.h"
#include "synoptic/laidtable.h"
#include "synoptic/synopticanalysis.h"
#include "synoptic/tableoutput.h"

#include <algorithm>

namespace verdanta::cli {
namespace {

using namespace verdanta::synoptic;
using namespace verdanta::collection;

const char *const Command = "synoptic";

// Reads a number with a decimal point or in the given locale and accepts it within low..high, both
// ends included. *value is written on success alone, so the caller's default survives an absent
// option. A text that parses in the C locale is judged by that reading: --p 1.5 is refused as
// above 1, without a second attempt in the locale.
bool numberOption(const CommandOptions &o, const QString &option, const QLocale &locale, double low, double high,
                  double *value, QTextStream &err)
{
    if (!o.has(option))
        return true;
    const QString text = o.value(option);
    double v = 0;
    if ((parseNumber(text, &v, QLocale::c()) || parseNumber(text, &v, locale)) && v >= low && v <= high) {
        *value = v;
        return true;
    }
    err << "verdanta-cli: synoptic: --" << option << ": \"" << text << "\" - ожидается число от "
        << locale.toString(low) << " до " << locale.toString(high) << Qt::endl;
    return false;
}

// The descriptions a collection query finds.
int collectionInput(const CommandOptions &o, const GroupField &field, QList<Releve> *releves, QStringList *sources,
                    QTextStream &err)
{
    // The result is an exit code, not a bool: 2 for a bad search condition, 1 when the collection
    // cannot be read, 0 on success.
    CollectionFilter filter;
    if (!readCollectionFilter(o, &filter, Command, err))
        return 2;
    QString error;
    if (!collectionReleves(o.value(QStringLiteral("collection")), filter, field, releves, sources, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// Keep the indentation: commandUsage() in main.cpp takes a line with two spaces and a word as the
// start of a command and lines with three or more spaces as its continuation.
QString synopticCommandUsage()
{
    return QStringLiteral(
        "  synoptic FILE.gbo... | --collection КОЛЛЕКЦИЯ [условия collection find]\n"
        "          [--group association|formation|ПОЛЕ] [--skip-ungrouped] [--layers]\n"
        "          [--table synoptic|releves] [--fidelity] [--suffix percent|count] [--spaced]\n"
        "          [--phi ЧИСЛО] [--p ЧИСЛО] [--plus ЧИСЛО] [--solitary ЧИСЛО] [--locale ИМЯ]\n"
        "          [--csv [--sep ...] [--decimal ...] [--bom ...] | --html | --odt] [--out ФАЙЛ]\n"
        "                           синоптическая таблица (виды x группы: класс постоянства I-V\n"
        "                           с процентом или числом описаний, с --fidelity - phi,\n"
        "                           стандартизованный к равным группам) или таблица описаний\n"
        "                           (--table releves: покрытия как записаны). Группы - по\n"
        "                           ассоциации (по умолчанию), формации, полю описания или доп.\n"
        "                           полю с таким названием; описания без значения - группа\n"
        "                           \"без группы\" (--skip-ungrouped: не входят). --layers: вид в\n"
        "                           каждом ярусе отдельно. Диагностический вид группы: phi\n"
        "                           станд. не меньше --phi (0.25) и точный критерий Фишера\n"
        "                           (односторонний) p < --p (0.05); такие виды идут блоками своих\n"
        "                           групп, по убыванию phi, остальные - по общей встречаемости.\n"
        "                           --csv (по умолчанию): длинная форма для R, UTF-8; --html:\n"
        "                           документ для текстового редактора; --odt: текст ODF (только\n"
        "                           с --out). Числа в документах - в локали --locale (русской)\n");
}

int runSynopticCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    // The collection's search conditions are accepted by the parser in every case, so that using
    // them without --collection gets its own message below.
    const QStringList valued = QStringList{QStringLiteral("collection"), QStringLiteral("group"), QStringLiteral("table"),
                                           QStringLiteral("suffix"),     QStringLiteral("phi"),   QStringLiteral("p"),
                                           QStringLiteral("plus"),       QStringLiteral("solitary"),
                                           QStringLiteral("locale"),     QStringLiteral("out"),   QStringLiteral("sep"),
                                           QStringLiteral("decimal"),    QStringLiteral("bom")}
                               + collectionFilterOptions();
    const QStringList flags = {QStringLiteral("layers"), QStringLiteral("skip-ungrouped"), QStringLiteral("fidelity"),
                               QStringLiteral("spaced"), QStringLiteral("csv"),            QStringLiteral("html"),
                               QStringLiteral("odt")};
    if (!parseCommandOptions(args, valued, flags, Command, &o, err, 100000))
        return 2;
    const bool collection = o.has(QStringLiteral("collection"));
    // The two sides are equal when both sources are given (true == true) or neither is (false ==
    // false); exactly one source passes.
    if (collection == !o.files.isEmpty()) {
        err << "verdanta-cli: synoptic: нужны файлы описаний или --collection КОЛЛЕКЦИЯ (одно из двух)" << Qt::endl;
        return 2;
    }
    if (!collection) {
        for (const QString &f : collectionFilterOptions()) {
            if (o.has(f)) {
                err << "verdanta-cli: synoptic: --" << f << " - условие поиска в коллекции, нужна --collection" << Qt::endl;
                return 2;
            }
        }
    }
    // Counts the format flags. A sum of 0 is allowed and leads to the CSV branch at the end.
    const int formats = int(o.flags.contains(QStringLiteral("csv"))) + int(o.flags.contains(QStringLiteral("html")))
                        + int(o.flags.contains(QStringLiteral("odt")));
    if (formats > 1) {
        err << "verdanta-cli: synoptic: --csv, --html и --odt - только одно из них" << Qt::endl;
        return 2;
    }
    const bool html = o.flags.contains(QStringLiteral("html"));
    const bool odt = o.flags.contains(QStringLiteral("odt"));
    const QString outPath = o.value(QStringLiteral("out"));
    // An ODF document is written by path through writeTextBytes(), with no branch for standard
    // output, so a missing path is refused before any work is done.
    if (odt && outPath.isEmpty()) {
        err << "verdanta-cli: synoptic: --odt пишется только в файл: нужен --out ФАЙЛ.odt" << Qt::endl;
        return 2;
    }
    // Both hold the position of the choice and are used as truth values later: a non-zero table
    // means releves, a non-zero suffix means counts.
    int table = 0;
    int suffix = 0;
    if (!choiceOption(o, QStringLiteral("table"), {QStringLiteral("synoptic"), QStringLiteral("releves")}, 0, &table, err)
        || !choiceOption(o, QStringLiteral("suffix"), {QStringLiteral("percent"), QStringLiteral("count")}, 0, &suffix,
                         err))
        return 2;
    // Checked whatever the format, so a wrong --sep is an error with --html too, although the CSV
    // branch alone uses the result.
    CsvFormat csv;
    if (!csvFormatOptions(o, &csv, err))
        return 2;
    const QLocale locale = localeOption(o);
    SynopticOptions options;
    // The same locale serves for reading covers, for the numeric options below and for the numbers
    // of the HTML and ODF documents; CSV output goes by CsvFormat instead.
    options.coverLocale = locale;
    options.layers = o.flags.contains(QStringLiteral("layers"));
    options.skipUngrouped = o.flags.contains(QStringLiteral("skip-ungrouped"));
    // Phi is a correlation, hence -1 to 1; p is a probability, 0 to 1; the values standing for the
    // cover marks are limited to 0 to 100. Options not given keep the defaults of SynopticOptions.
    if (!numberOption(o, QStringLiteral("phi"), locale, -1, 1, &options.minPhi, err)
        || !numberOption(o, QStringLiteral("p"), locale, 0, 1, &options.maxP, err)
        || !numberOption(o, QStringLiteral("plus"), locale, 0, 100, &options.plus, err)
        || !numberOption(o, QStringLiteral("solitary"), locale, 0, 100, &options.solitary, err))
        return 2;
    // Without --group the default-constructed field is used.
    GroupField field;
    if (o.has(QStringLiteral("group")) && !GroupField::fromName(o.value(QStringLiteral("group")), &field)) {
        err << "verdanta-cli: synoptic: --group: нужно название поля" << Qt::endl;
        return 2;
    }

    QList<Releve> releves;
    // Everything the output must not overwrite: the files named here, or the collection and the
    // description files its query reports.
    QStringList inputs = o.files;
    if (collection) {
        const QString address = o.value(QStringLiteral("collection"));
        // An address with "://" is not a local file, so there is nothing on disk to compare the
        // output with.
        if (!address.contains(QLatin1String("://")))
            inputs << address;
        // A non-zero code is already the exit code and is returned as it is; the message has been
        // printed.
        if (const int code = collectionInput(o, field, &releves, &inputs, err))
            return code;
    } else {
        for (const QString &path : std::as_const(o.files)) {
            DescriptionTable gbo;
            qint64 lines = 0;
            if (!openDescriptions(path, gbo, &lines, err))
                return 1;
            // Releves accumulate in the order of the command line, and one file that fails to open
            // ends the command before any output.
            releves += relevesOf(gbo, field, path);
        }
    }
    // Neither an input file nor a file of the collection's descriptions is written over.
    if (!outputIsNoInput(outPath, inputs, Command, err))
        return 2;
    // Whether an extra field of this name exists shows only in the data, so a misspelt --group is
    // caught after reading. A single releve that has the field is enough to go on. The emptiness
    // test matters because none_of() is true for an empty list, and the name would be blamed when
    // there were simply no descriptions.
    if (field.kind == GroupField::Kind::Extra && !releves.isEmpty()
        && std::none_of(releves.cbegin(), releves.cend(), [](const Releve &r) { return r.hasField; })) {
        err << "verdanta-cli: synoptic: --group: \"" << field.extraName
            << "\" - не поле описания, и ни одно описание не даёт доп. поля с таким названием" << Qt::endl;
        return 2;
    }

    const SynopticResult result = analyse(releves, field.caption(), options);
    for (const QString &line : result.reports)
        err << "verdanta-cli: synoptic: " << line << '\n';
    // A message does not end the command: the table is still produced from the result.
    if (!result.message.isEmpty())
        err << "verdanta-cli: synoptic: " << result.message << '\n';
    // Flushed before the table is written, so the reports come ahead of it when both streams go to
    // one terminal.
    err.flush();

    if (html || odt) {
        TableStyle style;
        style.locale = locale;
        style.fidelity = o.flags.contains(QStringLiteral("fidelity"));
        style.suffix = suffix ? TableStyle::Suffix::Count : TableStyle::Suffix::Percent;
        // Superscript is the default, and --spaced switches it off.
        style.superscript = !o.flags.contains(QStringLiteral("spaced"));
        const LaidTable laid = table ? releveTable(result, style) : synopticTable(result, style);
        if (html)
            return writeOutput(outPath, htmlDocument(laid), out, err) ? 0 : 1;
        QString error;
        const QByteArray bytes = odfDocument(laid);
        // An empty array means the document could not be composed. Testing it before the write
        // keeps an existing file at the output path from being replaced with nothing.
        if (bytes.isEmpty()) {
            err << "verdanta-cli: synoptic: не удалось составить документ ODF" << Qt::endl;
            return 1;
        }
        if (!writeTextBytes(outPath, bytes, &error)) {
            err << "verdanta-cli: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    // Reached with --csv and also with no format flag. The style options --fidelity, --suffix and
    // --spaced are not passed on here, so they have no effect on the CSV rows.
    const TidyTable rows = table ? releveRows(result, options) : synopticRows(result);
    return writeOutput(outPath, csv.document(rows), out, err) ? 0 : 1;
}

} // namespace verdanta::cli
