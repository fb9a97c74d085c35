// verdanta-cli: a command-line companion for scripting around description files. It shares the
// store (and the analysis) code with Verdanta, so its output is what the program would produce.
#include "cli/exchangecommands.h"
#include "cli/collectioncommands.h"
#include "cli/commandsupport.h"
#include "cli/exportcommands.h"
#include "cli/storecommands.h"
#include "cli/synopticcommand.h"
#include "cli/validatecommand.h"
#include "store/qttranslations.h"
#ifdef VERDANTA_CLI_ANALYSIS
#include "cli/analysiscommands.h"
#endif

#include <QCoreApplication>
#ifdef VERDANTA_CLI_ANALYSIS
#include <QGuiApplication>
#endif
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

using namespace verdanta::cli;

namespace {

using Command = std::function<int(const QStringList &, QTextStream &, QTextStream &)>;

QString usage()
{
    QString text = QStringLiteral(
        "Использование: verdanta-cli КОМАНДА [АРГУМЕНТЫ]\n"
        "Файлы читаются и пишутся в кодировке Windows-1251, вывод на экран в UTF-8.\n\n"
        "Команды:\n");
    text += storeCommandsUsage();
    text += validateCommandUsage();
    text += exportCommandsUsage();
    text += exchangeCommandsUsage();
    text += collectionCommandsUsage();
    text += synopticCommandUsage();
#ifdef VERDANTA_CLI_ANALYSIS
    text += analysisCommandsUsage();
#endif
    text += QStringLiteral("  --help                   эта справка\n\n"
                           "Код возврата: 0 - успех, 1 - ошибка файла, 2 - неверные аргументы.\n");
    return text;
}

// The usage lines of one command: its line in the general usage ("  NAME ...") and the indented
// lines that continue it.
QString commandUsage(const QString &command)
{
    QString text = QStringLiteral("Использование:\n");
    bool inside = false;
    for (const QString &line : usage().split(u'\n')) {
        const bool commandLine = line.startsWith(QLatin1String("  ")) && line.size() > 2 && line[2] != u' ';
        if (commandLine)
            inside = line.startsWith(QLatin1String("  ") + command + u' ');
        else if (!line.startsWith(QLatin1String("   ")))
            inside = false;
        if (inside)
            text += line + u'\n';
    }
    return text;
}

// Qt's own diagnostics (the platform plugin's note about XDG_RUNTIME_DIR, say) are not the
// tool's output: a script reading stderr must see only what the command reports. Critical
// messages still come through.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietQtMessages);
#ifdef VERDANTA_CLI_ANALYSIS
    // The graph is drawn with fonts, which need a GUI application; the tool never shows a
    // window, so it needs no display either. The file commands need neither: they start
    // without loading a platform and its fonts.
    const bool graphics = argc > 1 && (std::strcmp(argv[1], "analyse") == 0 || std::strcmp(argv[1], "graph") == 0
                                        || std::strcmp(argv[1], "synoptic") == 0);
    if (graphics && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application(graphics ? new QGuiApplication(argc, argv)
                                                                 : new QCoreApplication(argc, argv));
    QCoreApplication &app = *application;
#else
    QCoreApplication app(argc, argv);
#endif
    // Qt's own error texts (of QSaveFile, for one) reach the messages: in Russian, as ours.
    verdanta::installQtTranslations(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << usage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        out << usage();
        return finishOutput(0, out, err);
    }

    const std::map<QString, Command> commands = {
        {QStringLiteral("list"), runListCommand},
        {QStringLiteral("dump"), runDumpCommand},
        {QStringLiteral("resave"), runResaveCommand},
        {QStringLiteral("validate"), runValidateCommand},
        {QStringLiteral("export"), runExportCommand},
        {QStringLiteral("import"), runImportCommand},
        {QStringLiteral("collection"), runCollectionCommand},
        {QStringLiteral("synoptic"), runSynopticCommand},
#ifdef VERDANTA_CLI_ANALYSIS
        {QStringLiteral("analyse"), runAnalyseCommand},
        {QStringLiteral("graph"), runGraphCommand},
#endif
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        err << "verdanta-cli: неизвестная команда \"" << command << "\" (см. verdanta-cli --help)" << Qt::endl;
        return 2;
    }
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << commandUsage(command);
        return finishOutput(0, out, err);
    }
    return finishOutput(it->second(args, out, err), out, err);
}
