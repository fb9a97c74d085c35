#include "cli/analysiscommands.h"

#include "analysis/analysissession.h"
#include "analysis/ordinationpainter.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMap>

namespace verdanta::cli {
namespace {

struct Options
{
    QString file;
    QMap<QString, QString> values;
};

// FILE and "--name value" pairs; false (with the message) for an unknown or incomplete option.
bool parseOptions(const QStringList &args, const QStringList &known, const char *command, Options *options,
                  QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!known.contains(name)) {
                err << "verdanta-cli: " << command << ": неизвестный параметр " << a << " (см. verdanta-cli --help)"
                    << Qt::endl;
                return false;
            }
            if (i + 1 >= args.size()) {
                err << "verdanta-cli: " << command << ": после " << a << " нужно значение" << Qt::endl;
                return false;
            }
            options->values[name] = args[++i];
        } else if (options->file.isEmpty()) {
            options->file = a;
        } else {
            err << "verdanta-cli: " << command << ": лишний аргумент \"" << a << "\"" << Qt::endl;
            return false;
        }
    }
    if (options->file.isEmpty() || !options->values.contains(QStringLiteral("library"))) {
        err << "verdanta-cli: " << command << ": нужны файл описаний и --library (см. verdanta-cli --help)"
            << Qt::endl;
        return false;
    }
    return true;
}

// An option whose value must be one of `names`; the index of the name gives the list index.
bool choice(const Options &o, const QString &option, const QStringList &names, int firstIndex, int *index,
            QTextStream &err)
{
    if (!o.values.contains(option))
        return true;
    const qsizetype i = names.indexOf(o.values.value(option));
    if (i < 0) {
        err << "verdanta-cli: --" << option << ": ожидается одно из: " << names.join(QStringLiteral(", "))
            << Qt::endl;
        return false;
    }
    *index = firstIndex + int(i);
    return true;
}

QLocale localeOf(const Options &o)
{
    // Results must not depend on the machine: the Russian number format unless asked otherwise.
    return o.values.contains(QStringLiteral("locale")) ? QLocale(o.values.value(QStringLiteral("locale")))
                                                       : QLocale(QLocale::Russian, QLocale::Russia);
}

bool readLines(const QString &path, QStringList *lines, QTextStream &err)
{
    QString error;
    if (readTextLines(path, lines, &error))
        return true;
    err << "verdanta-cli: " << error << Qt::endl;
    return false;
}

// Opens the description file and the library and runs "Рассчитать!" with the chosen method:
// 0 on success, 1 on a file or conversion failure, 2 on a bad method name.
int analyse(const Options &o, DescriptionTable &gbo, AnalysisSession &session, QTextStream &err)
{
    // Without --method the list has no selection, which the window calculates as the mean.
    int method = -1;
    if (!choice(o, QStringLiteral("method"), {QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("median")},
                1, &method, err))
        return 2;
    QString error;
    if (!gbo.readFile(o.file, nullptr, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    QStringList library;
    if (!readLines(o.values.value(QStringLiteral("library")), &library, err))
        return 1;
    if (!session.calculate(method, library, nullptr, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

QString analysisCommandsUsage()
{
    return QStringLiteral(
        "  analyse FILE.gbo --library LIB.vlb [--method mean|sd|median] [--export OUT.txt]\n"
        "          [--interface FILE] [--locale ИМЯ]\n"
        "                           обновление экологических шкал и \"Рассчитать!\": таблица\n"
        "                           анализа (строки экспорта, UTF-8); --export пишет файл так,\n"
        "                           как его сохраняет Verdanta. Без --method - среднее, как без\n"
        "                           выбора в списке. Заголовки из --interface (по умолчанию\n"
        "                           Interface.vlb в текущей папке, если он есть)\n"
        "  graph FILE.gbo --library LIB.vlb --out GRAPH.bmp|.png [--method ...]\n"
        "          [--x moisture|richness|variability|digression|alluviality]\n"
        "          [--y richness|variability|digression|alluviality]\n"
        "          [--view both|points|intervals] [--legend СТОЛБЕЦ|none] [--locale ИМЯ]\n"
        "                           график ординации 681 x 361, как в окне; BMP, или PNG для\n"
        "                           имени на .png. Без --view - интервалы, точки и метки углов;\n"
        "                           без --legend - подписи по формации (столбец 1)\n"
        "                           Числа - в русском формате, если --locale не задаёт другой\n");
}

int runAnalyseCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parseOptions(args,
                      {QStringLiteral("library"), QStringLiteral("method"), QStringLiteral("export"),
                       QStringLiteral("interface"), QStringLiteral("locale")},
                      "analyse", &o, err))
        return 2;

    DescriptionTable gbo;
    AnalysisSession session(gbo, localeOf(o));
    // As in Verdanta, the headers come from "Interface.vlb" in the working directory.
    const QString interfacePath = o.values.value(QStringLiteral("interface"), QStringLiteral("Interface.vlb"));
    if (o.values.contains(QStringLiteral("interface")) || QFileInfo::exists(interfacePath)) {
        QStringList interfaceLines;
        if (!readLines(interfacePath, &interfaceLines, err))
            return 1;
        session.setInterfaceLines(interfaceLines);
    }
    if (const int code = analyse(o, gbo, session, err))
        return code;

    const QStringList lines = session.exportLines();
    for (const QString &line : lines)
        out << line << '\n';
    out.flush();
    if (o.values.contains(QStringLiteral("export"))) {
        QString error;
        if (!writeTextLines(o.values.value(QStringLiteral("export")), lines, &error)) {
            err << "verdanta-cli: " << error << Qt::endl;
            return 1;
        }
    }
    return 0;
}

int runGraphCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    Options o;
    if (!parseOptions(args,
                      {QStringLiteral("library"), QStringLiteral("method"), QStringLiteral("out"), QStringLiteral("x"),
                       QStringLiteral("y"), QStringLiteral("view"), QStringLiteral("legend"), QStringLiteral("locale")},
                      "graph", &o, err))
        return 2;
    const QString outPath = o.values.value(QStringLiteral("out"));
    if (outPath.isEmpty()) {
        err << "verdanta-cli: graph: нужен --out ФАЙЛ" << Qt::endl;
        return 2;
    }
    OrdinationChoices choices;
    if (!choice(o, QStringLiteral("x"),
                {QStringLiteral("moisture"), QStringLiteral("richness"), QStringLiteral("variability"),
                 QStringLiteral("digression"), QStringLiteral("alluviality")},
                1, &choices.horizontal, err)
        || !choice(o, QStringLiteral("y"),
                   {QStringLiteral("richness"), QStringLiteral("variability"), QStringLiteral("digression"),
                    QStringLiteral("alluviality")},
                   1, &choices.vertical, err)
        || !choice(o, QStringLiteral("view"), {QStringLiteral("both"), QStringLiteral("points"), QStringLiteral("intervals")},
                   1, &choices.view, err))
        return 2;
    if (o.values.contains(QStringLiteral("legend"))) {
        const QString legend = o.values.value(QStringLiteral("legend"));
        bool ok = false;
        const int column = legend.toInt(&ok);
        if (legend == QLatin1String("none"))
            choices.legend = OrdinationChoices::NoLegend;
        else if (ok && column >= 0 && column < OrdinationChoices::NoLegend)
            choices.legend = column;
        else {
            err << "verdanta-cli: --legend: ожидается номер столбца описания от 0 до 37 или none" << Qt::endl;
            return 2;
        }
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << "verdanta-cli: graph: для текста на графике нужен QGuiApplication" << Qt::endl;
        return 1;
    }

    DescriptionTable gbo;
    AnalysisSession session(gbo, localeOf(o));
    if (const int code = analyse(o, gbo, session, err))
        return code;
    QImage image;
    QString error;
    if (!OrdinationPainter(session.analysisTable(), gbo, session.locale()).render(&image, choices, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    const bool png = outPath.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    if (!(png ? image.save(outPath, "PNG") : OrdinationPainter::saveBmp(image, outPath))) {
        err << "verdanta-cli: не удаётся записать файл \"" << outPath << "\"" << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace verdanta::cli
