/*
 * Turns one descriptions file into a tidy table, sent to a file or to standard output. The
 * exchange formats are handed to runExchangeExport() first; otherwise the options are checked, the
 * file is opened, and TidyDescriptions gives a row source that writeRows() drains piece by piece.
 * Option errors return 2 before the file is opened, while a failure to open or write returns 1.
 * What the row source reports on the way is collected in a list and goes to stderr after the
 * table.
 */
#include "cli/exportcommands.h"

#include "cli/commandoptions.h"
#include "cli/exchangecommands.h"
#include "cli/commandsupport.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "store/tidydescriptions.h"

namespace verdanta::cli {
namespace {

// A number of the cover rule: with a decimal point as on any command line, or in the files'
// number format.
bool coverRuleNumber(const CommandOptions &o, const QString &option, const QLocale &locale, double *value,
                     QTextStream &err)
{
    // An absent option counts as success and leaves *value alone, so the default already in the
    // cover rule stands.
    if (!o.has(option))
        return true;
    const QString text = o.value(option);
    // The C locale comes first, so a text that both locales accept gets its decimal-point reading
    // whatever --locale says.
    if (parseNumber(text, value, QLocale::c()) || parseNumber(text, value, locale))
        return true;
    err << "verdanta-cli: export: --" << option << ": \"" << text << "\" не является числом" << Qt::endl;
    return false;
}

// Writes the table as its rows come, a description at a time: to the file through one atomic
// write in pieces, or to standard output.
bool writeRows(const QString &path, const CsvFormat &format, TidyRows &rows, QTextStream &out, QTextStream &err)
{
    QString text;
    // The mark is a character of the text, so it must come before the header; in UTF-8 it becomes
    // the three bytes EF BB BF.
    if (format.byteOrderMark)
        text += QChar(0xFEFF);
    // The header is buffered before any row is asked for, so a table without rows still comes out
    // as its header line.
    text += format.line(rows.header) + u'\n';
    QList<QVariantList> some;
    // Whole descriptions until about 256 KB of text.
    const auto more = [&] {
        // The size is tested between descriptions, so a piece may pass 128 * 1024 UTF-16 units
        // (256 KB in memory) by the rows of the last one. The caller has to clear the text after
        // each true result: a full buffer would stop the loop from asking for rows, and more()
        // would return true for ever. It returns false once the rows have run out and nothing is
        // buffered.
        while (text.size() < 128 * 1024 && rows.next(&some))
            for (const QVariantList &row : std::as_const(some))
                text += format.line(row) + u'\n';
        return !text.isEmpty();
    };
    if (path.isEmpty()) {
        while (more()) {
            out << text;
            text.clear();
        }
        out.flush();
        return true;
    }
    // Declared outside the lambda because the lambda returns a view of these bytes, which must
    // outlive the call that filled them.
    QByteArray piece;
    QString error;
    if (writeTextPieces(path,
                        [&]() -> QByteArrayView {
                            // Cleared first, so that when more() finds nothing left the view
                            // returned is empty.
                            piece.clear();
                            if (more()) {
                                piece = text.toUtf8();
                                text.clear();
                            }
                            return piece;
                        },
                        &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

} // namespace

// Three outcomes: without the option the rule keeps its defaults; the exact text NA sets
// missingNA; anything else must be a number and goes to rule->missing. The numeric branch clears
// missingAsPlus before parsing, so after a false result the rule is already changed and should be
// dropped, as runExportCommand() does by returning.
bool missingCoverOption(const CommandOptions &o, const QLocale &locale, TidyDescriptions::CoverRule *rule,
                        QTextStream &err)
{
    if (!o.has(QStringLiteral("missing")))
        return true;
    if (o.value(QStringLiteral("missing")) == QLatin1String("NA")) {
        rule->missingNA = true;
        return true;
    }
    rule->missingAsPlus = false;
    return coverRuleNumber(o, QStringLiteral("missing"), locale, &rule->missing, err);
}

// The indentation is read by commandUsage() in main.cpp: two spaces and then a word start a
// command, three or more spaces continue it. A continuation line with less would be cut from
// `export --help`, together with the lines after it.
QString exportCommandsUsage()
{
    return QStringLiteral(
        "  export FILE.gbo --table sites|species|matrix [--out ФАЙЛ]\n"
        "          [--sep comma|tab|semicolon] [--decimal point|comma] [--bom yes|no]\n"
        "          [--plus ЧИСЛО] [--solitary ЧИСЛО] [--missing ЧИСЛО|NA] [--locale ИМЯ]\n"
        "                           описания таблицей для R и электронных таблиц: UTF-8, одна\n"
        "                           строка заголовка, CSV по RFC 4180, строки через LF; в --out\n"
        "                           или на экран. По умолчанию запятая и десятичная точка (как\n"
        "                           ждёт read.csv); --sep semicolon --decimal comma открывается\n"
        "                           двойным щелчком в таблицах с русской локалью (с десятичной\n"
        "                           запятой пишется метка порядка байтов, если не --bom no).\n"
        "                           Первые столбцы: row - номер строки описания в файле, id -\n"
        "                           его идентификатор (UUID, не меняется при переименовании).\n"
        "                           sites: по строке на описание - поля описания под их\n"
        "                           названиями, доп. поля под названиями из описаний, фото 1-4,\n"
        "                           примечание;\n"
        "                           species: длинная форма - row, grid (species - список видов,\n"
        "                           tree1-tree3 - ярусы древостоя, shrub - подлесок), slot (с 1),\n"
        "                           species, cover, height, layer, phase и значения строки яруса\n"
        "                           под их названиями (height_m, diameter_cm, age_years, closure,\n"
        "                           stems, site_class, vitality, tree3_species, shrub_species);\n"
        "                           matrix: описания x виды (столбцы по алфавиту), покрытие\n"
        "                           числом, 0 - вида нет; \"+\" = --plus, \"Ед.\" = --solitary (по\n"
        "                           умолчанию 0.1); пустое или нечисловое покрытие - --missing\n"
        "                           (по умолчанию как \"+\"; NA - текст NA), покрытие без вида не\n"
        "                           входит, повторный вид складывается: каждый случай - строка\n"
        "                           в stderr\n");
}

int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Tested on the raw arguments, before parsing, because the option list and the --table choices
    // below do not include the exchange formats.
    if (isExchangeExport(args))
        return runExchangeExport(args, out, err);
    CommandOptions o;
    if (!parseCommandOptions(args,
                             {QStringLiteral("table"), QStringLiteral("out"), QStringLiteral("sep"),
                              QStringLiteral("decimal"), QStringLiteral("bom"), QStringLiteral("plus"),
                              QStringLiteral("solitary"), QStringLiteral("missing"), QStringLiteral("locale")},
                             {}, "export", &o, err))
        return 2;
    if (o.file.isEmpty() || !o.has(QStringLiteral("table"))) {
        err << "verdanta-cli: export: нужны файл описаний и --table (см. verdanta-cli --help)" << Qt::endl;
        return 2;
    }
    // Position in the list of choices below: 0 sites, 1 species, 2 matrix. The choice of row
    // source further down relies on that order.
    int table = 0;
    CsvFormat format;
    if (!choiceOption(o, QStringLiteral("table"),
                      {QStringLiteral("sites"), QStringLiteral("species"), QStringLiteral("matrix")}, 0, &table, err)
        || !csvFormatOptions(o, &format, err))
        return 2;
    const QLocale locale = localeOption(o);
    TidyDescriptions::CoverRule rule;
    // The chain stops at the first bad value, so one message is printed even if several options
    // are wrong.
    if (!coverRuleNumber(o, QStringLiteral("plus"), locale, &rule.plus, err)
        || !coverRuleNumber(o, QStringLiteral("solitary"), locale, &rule.solitary, err)
        || !missingCoverOption(o, locale, &rule, err))
        return 2;

    if (!outputIsNoInput(o.value(QStringLiteral("out")), {o.file}, "export", err))
        return 2;
    DescriptionTable gbo;
    if (!openDescriptions(o.file, gbo, nullptr, err))
        return 1;
    const TidyDescriptions tidy(gbo, locale);
    QStringList reports;
    // The matrix alone takes the cover rule; with sites or species the --plus, --solitary and
    // --missing values are checked but do not affect the rows.
    const std::unique_ptr<TidyRows> rows = table == 0   ? tidy.siteRows(&reports)
                                           : table == 1 ? tidy.speciesRows(&reports)
                                                        : tidy.matrixRows(rule, &reports);
    const bool written = writeRows(o.value(QStringLiteral("out")), format, *rows, out, err);
    // Read after writeRows(), since the row source was given this list's address and is drained
    // there. The reports are printed even when writing failed, and they do not change the exit
    // code.
    for (const QString &report : reports)
        err << "verdanta-cli: export: " << report << '\n';
    err.flush();
    return written ? 0 : 1;
}

} // namespace verdanta::cli
