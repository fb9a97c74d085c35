/*
 * Runs the calculation and the ordination graph from the command line, without the window. Both
 * commands go the same way: they parse and check the options, refuse an output path that is also
 * an input, then let analyse() fill a DescriptionTable and have an AnalysisSession calculate over
 * it. After that one command prints and exports tables, while the other hands the session's
 * results to an OrdinationPainter and writes the plot to a file. Messages go to `err`. The exit
 * code is 2 for arguments that cannot be used, 1 for a failure while running and 0 on success.
 */
#include "cli/analysiscommands.h"

#include "analysis/analysissession.h"
#include "analysis/graphfile.h"
#include "analysis/ordinationpainter.h"
#include "analysis/scalekeys.h"
#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

namespace verdanta::cli {
namespace {

// The description file and --library are needed by both commands.
bool parseOptions(const QStringList &args, const QStringList &valued, const QStringList &flags, const char *command,
                  CommandOptions *options, QTextStream &err)
{
    if (!parseCommandOptions(args, valued, flags, command, options, err))
        return false;
    // One message covers both lacks, and the callers turn false into exit code 2. No file has been
    // opened at this point.
    if (options->file.isEmpty() || !options->has(QStringLiteral("library"))) {
        err << "verdanta-cli: " << command << ": нужны файл описаний и --library (см. verdanta-cli --help)"
            << Qt::endl;
        return false;
    }
    return true;
}

// Opens the description file and the library and runs "Рассчитать!" with the chosen method:
// 0 on success, 1 on a file or conversion failure, 2 on a bad method name.
int analyse(const CommandOptions &o, DescriptionTable &gbo, AnalysisSession &session, QTextStream &err)
{
    // Without --method the list has no selection, which the window calculates as the mean.
    int method = -1;
    // The two lists below are numbered differently. Methods start at 1, so mean is 1, sd 2, median
    // 3 and intersection 4; weights start at 0, so count is 0 and cover 1. An option that is not
    // given leaves its variable as initialised.
    int weight = 0;
    if (!choiceOption(o, QStringLiteral("method"),
                      {QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("median"),
                       QStringLiteral("intersection")},
                      1, &method, err)
        || !choiceOption(o, QStringLiteral("weight"), {QStringLiteral("count"), QStringLiteral("cover")}, 0, &weight,
                         err))
        return 2;
    // 4 is intersection in the list above. The test asks whether the option was given, not what it
    // says, so `--weight count` with `--method mean` is refused, and so is --weight with no
    // --method at all, where method is still -1.
    if (o.has(QStringLiteral("weight")) && method != 4) {
        err << "verdanta-cli: --weight: только для --method intersection" << Qt::endl;
        return 2;
    }
    // Has to be set before calculate() runs. Without --weight this is Count, from the initial 0.
    session.setIntersectionWeight(weight == 1 ? intersection::Weight::Cover : intersection::Weight::Count);
    // The caller built its session on this table while it was still empty, so the file must be
    // loaded before calculate().
    if (!openDescriptions(o.file, gbo, nullptr, err))
        return 1;
    QString error;
    QStringList library;
    if (!readFileLines(o.value(QStringLiteral("library")), &library, err))
        return 1;
    // calculate() returns its reason in `error` instead of writing it, so the program's prefix is
    // added here. After a nonzero code the callers leave at once and use none of the session's
    // results.
    if (!session.calculate(method, library, nullptr, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// The option lists in this text are typed by hand and repeat what the two commands pass to
// parseOptions, together with their limits and defaults, such as --scale 1-4 or Interface.vlb. A
// change to an option has to be made in both places.
QString analysisCommandsUsage()
{
    return QStringLiteral(
        "  analyse FILE.gbo --library LIB.vlb [--method mean|sd|median|intersection]\n"
        "          [--weight count|cover] [--export OUT.txt] [--csv] [--species СТРОКА]\n"
        "          [--sep ...] [--decimal ...] [--bom ...] [--interface FILE] [--locale ИМЯ]\n"
        "                           обновление экологических шкал и \"Рассчитать!\": таблица\n"
        "                           анализа (строки экспорта, UTF-8); --export пишет файл так,\n"
        "                           как его сохраняет Verdanta. Без --method - среднее, как без\n"
        "                           выбора в списке. intersection - \"Пересечение\": ступени,\n"
        "                           где сходится больше всего амплитуд видов (--weight cover -\n"
        "                           с весом по покрытию, как в matrix). Заголовки из\n"
        "                           --interface (по умолчанию Interface.vlb в текущей\n"
        "                           папке, если он есть).\n"
        "                           --csv: таблица анализа для R и таблиц (как export): row,\n"
        "                           office_number, keywords, formation, association,\n"
        "                           moisture_min, moisture_max, ... alluviality_max,\n"
        "                           moisture_mid, ... alluviality_mid, n_species,\n"
        "                           n_scored_moisture, ..., cover_share_moisture, ... (на\n"
        "                           скольких видах и какой доле покрытия стоит оценка);\n"
        "                           после intersection - support_moisture, ... (доля опоры)\n"
        "                           и conflict_moisture, ... (1 - конфликт амплитуд)\n"
        "                           --species СТРОКА: таблица видов одного описания в том же\n"
        "                           виде: row, slot, species и десять оценок видов\n"
        "  graph FILE.gbo --library LIB.vlb --out GRAPH.png|.jpeg|.bmp|.svg|... [--method ...]\n"
        "          [--weight ...]\n"
        "          [--x moisture|richness|variability|digression|alluviality]\n"
        "          [--y richness|variability|digression|alluviality]\n"
        "          [--view both|points|intervals] [--legend СТОЛБЕЦ|none] [--scale 1-4]\n"
        "          [--labels placed|all] [--fit] [--locale ИМЯ]\n"
        "                           график ординации 681 x 361, как в окне, в формате по\n"
        "                           расширению имени (SVG - векторный рисунок); имя без\n"
        "                           известного формата - BMP. --scale 2 - вдвое крупнее для\n"
        "                           печати. Без --view - интервалы, точки и метки углов; без\n"
        "                           --legend - подписи по формации (столбец 1), каждая там,\n"
        "                           где не налезает на другой текст (--labels all - все\n"
        "                           подписи, как раньше); --fit - оси по диапазону данных.\n"
        "                           Описания без данных по шкалам осей не рисуются (их число\n"
        "                           - в stderr)\n"
        "                           Числа файлов - в русском формате, если --locale не задаёт\n"
        "                           другой\n");
}

// The option values are checked first, so a mistyped one ends the command before a file is read.
// For --species that early check covers just the number's form; whether the row holds a
// description is known only after analyse() has loaded the file.
int runAnalyseCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseOptions(args,
                      {QStringLiteral("library"), QStringLiteral("method"), QStringLiteral("export"),
                       QStringLiteral("interface"), QStringLiteral("locale"), QStringLiteral("species"),
                       QStringLiteral("sep"), QStringLiteral("decimal"), QStringLiteral("bom"), QStringLiteral("weight")},
                      {QStringLiteral("csv")}, "analyse", &o, err))
        return 2;
    // Read whether or not CSV is asked for, so a bad --sep, --decimal or --bom ends the command
    // even when plain export lines would be printed.
    CsvFormat format;
    if (!csvFormatOptions(o, &format, err))
        return 2;
    // The initial 0 is no sign that the option is missing: the code below asks o.has() for that,
    // never the number.
    int speciesRow = 0;
    if (o.has(QStringLiteral("species")) && !parseInteger(o.value(QStringLiteral("species")), &speciesRow)) {
        err << "verdanta-cli: --species: ожидается номер строки описания" << Qt::endl;
        return 2;
    }

    // The default name is filled in here because both the output check and the reading below need
    // the path.
    const QString interfacePath = o.values.value(QStringLiteral("interface"), QStringLiteral("Interface.vlb"));
    // Naming the interface file among the inputs keeps `--export Interface.vlb` from overwriting
    // the headers, also when --interface was not given.
    if (!outputIsNoInput(o.value(QStringLiteral("export")),
                         {o.file, o.value(QStringLiteral("library")), interfacePath}, "analyse", err))
        return 2;
    // Declared before the session, which is built on it, so that the table is destroyed after the
    // session. It stays empty until analyse() opens the file.
    DescriptionTable gbo;
    AnalysisSession session(gbo, localeOption(o));
    // As in Verdanta, the headers come from "Interface.vlb" in the working directory.
    if (o.has(QStringLiteral("interface")) || QFileInfo::exists(interfacePath)) {
        // A file named with --interface must be readable, else the command ends with 1. The
        // default file gets here only if it exists, so its absence is no error.
        QStringList interfaceLines;
        if (!readFileLines(interfacePath, &interfaceLines, err))
            return 1;
        session.setInterfaceLines(interfaceLines);
    }
    if (const int code = analyse(o, gbo, session, err))
        return code;

    // A number that parses may still name a row without a description. That counts as a bad
    // argument, hence 2, although the files have been read and calculated by now.
    if (o.has(QStringLiteral("species")) && !gbo.descriptionRows().contains(speciesRow)) {
        err << "verdanta-cli: --species: в строке " << speciesRow << " файла \"" << o.file << "\" нет описания"
            << Qt::endl;
        return 2;
    }

    // Taken before the choice of output because --export writes these lines whatever is printed:
    // with --csv or --species the file and the printed table differ.
    const QStringList lines = session.exportLines();
    // --species is asked first, so it wins when --csv is given as well.
    if (o.has(QStringLiteral("species")))
        out << format.document(session.tidySpeciesScales(speciesRow));
    else if (o.flags.contains(QStringLiteral("csv")))
        out << format.document(session.tidyAnalysisTable());
    else
        for (const QString &line : lines)
            out << line << '\n';
    // Flushed before the export, so the table is already out if writing the file fails and the
    // code becomes 1.
    out.flush();
    if (o.has(QStringLiteral("export"))) {
        QString error;
        if (!writeTextLines(o.value(QStringLiteral("export")), lines, &error)) {
            err << "verdanta-cli: " << error << Qt::endl;
            return 1;
        }
    }
    return 0;
}

// Turns the options into an OrdinationChoices, runs the same calculation as the analyse command
// and draws from its result. The picture file is the sole result; nothing is printed to `out`.
int runGraphCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    CommandOptions o;
    if (!parseOptions(args,
                      {QStringLiteral("library"), QStringLiteral("method"), QStringLiteral("out"), QStringLiteral("x"),
                       QStringLiteral("y"), QStringLiteral("view"), QStringLiteral("legend"), QStringLiteral("scale"),
                       QStringLiteral("locale"), QStringLiteral("labels"), QStringLiteral("weight")},
                      {QStringLiteral("fit")}, "graph", &o, err))
        return 2;
    const QString outPath = o.value(QStringLiteral("out"));
    if (outPath.isEmpty()) {
        err << "verdanta-cli: graph: нужен --out ФАЙЛ" << Qt::endl;
        return 2;
    }
    // Both axes count from 1, but the vertical list leaves out the first scale, moisture. Richness
    // is therefore 2 for --x and 1 for --y, and the two numbers must not be compared directly. The
    // chain stops at the first bad option.
    OrdinationChoices choices;
    if (!choiceOption(o, QStringLiteral("x"), scales::names(), 1, &choices.horizontal, err)
        || !choiceOption(o, QStringLiteral("y"), scales::names().mid(1), 1, &choices.vertical, err)
        || !choiceOption(o, QStringLiteral("view"),
                         {QStringLiteral("both"), QStringLiteral("points"), QStringLiteral("intervals")}, 1,
                         &choices.view, err))
        return 2;
    int labels = 0;
    if (!choiceOption(o, QStringLiteral("labels"), {QStringLiteral("placed"), QStringLiteral("all")}, 0, &labels, err))
        return 2;
    choices.allLabels = labels == 1;
    choices.fitAxes = o.flags.contains(QStringLiteral("fit"));
    // Without --legend the default of OrdinationChoices stays. NoLegend doubles as the upper bound
    // for column numbers: 0 and 37 are accepted, 38 is not, so a typed number cannot be mistaken
    // for `none`.
    if (o.has(QStringLiteral("legend"))) {
        const QString legend = o.value(QStringLiteral("legend"));
        int column = -1;
        if (legend == QLatin1String("none"))
            choices.legend = OrdinationChoices::NoLegend;
        else if (parseInteger(legend, &column) && column >= 0 && column < OrdinationChoices::NoLegend)
            choices.legend = column;
        else {
            err << "verdanta-cli: --legend: ожидается номер столбца описания от 0 до 37 или none" << Qt::endl;
            return 2;
        }
    }
    // The range is tested only once the text has parsed. By the usage text, 2 doubles the 681 x
    // 361 picture, which makes 1362 x 722.
    int scale = 1;
    if (o.has(QStringLiteral("scale"))
        && (!parseInteger(o.value(QStringLiteral("scale")), &scale) || scale < 1 || scale > 4)) {
        err << "verdanta-cli: --scale: ожидается целое число от 1 до 4" << Qt::endl;
        return 2;
    }
    // The cast gives null under a plain QCoreApplication, which cannot draw text. Tested before
    // the calculation, so the command does not work in vain; the code is 1 because the arguments
    // are not at fault.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << "verdanta-cli: graph: для текста на графике нужен QGuiApplication" << Qt::endl;
        return 1;
    }

    if (!outputIsNoInput(outPath, {o.file, o.value(QStringLiteral("library"))}, "graph", err))
        return 2;
    DescriptionTable gbo;
    AnalysisSession session(gbo, localeOption(o));
    if (const int code = analyse(o, gbo, session, err))
        return code;
    OrdinationPlot plot;
    QString error;
    // Made after analyse(), since it draws from the calculated table. It also gets a pointer to
    // the session's bases, so the session has to outlive it; the order of declaration sees to
    // that.
    OrdinationPainter painter(session.analysisTable(), gbo, session.locale());
    painter.setBases(&session.bases());
    // The file is written only if plot() succeeded, and `error` holds the reason of whichever step
    // failed.
    if (!painter.plot(choices, &plot, &error) || !graphfile::write(outPath, plot, scale, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    // A note, not a failure: the graph is already written without these descriptions, and the code
    // stays 0.
    if (plot.leftOut > 0)
        err << "verdanta-cli: " << OrdinationPainter::leftOutText(plot.leftOut) << Qt::endl;
    return 0;
}

} // namespace verdanta::cli
