#include "cli/exchangecommands.h"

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

#include <memory>

namespace verdanta::cli {
namespace {

// The words of a command: several file names, "--name value" pairs and "--flag" switches.
struct Words
{
    QStringList files;
    CommandOptions options;
};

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

} // namespace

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
    if (!parseWords(args,
                    {QStringLiteral("table"), QStringLiteral("out"), QStringLiteral("dwca"), QStringLiteral("plus"),
                     QStringLiteral("solitary"), QStringLiteral("missing"), QStringLiteral("title"),
                     QStringLiteral("creator"), QStringLiteral("licence"), QStringLiteral("library")},
                    {}, "export", &w, err))
        return 2;
    const CommandOptions &o = w.options;
    const bool dwca = o.has(QStringLiteral("dwca"));
    const QString table = o.value(QStringLiteral("table"));
    if (w.files.isEmpty() || dwca == o.has(QStringLiteral("table"))) {
        err << "verdanta-cli: export: нужны файлы описаний и либо --table geojson|cep, либо --dwca АРХИВ.zip"
            << Qt::endl;
        return 2;
    }
    if (table == QLatin1String("cep") && (w.files.size() != 1 || !o.has(QStringLiteral("out")))) {
        err << "verdanta-cli: export: --table cep: нужны один файл описаний и --out ФАЙЛ.cep (рядом пишется "
               "таблица кодов видов)"
            << Qt::endl;
        return 2;
    }
    TidyDescriptions::CoverRule rule;
    if (!coverNumber(o, QStringLiteral("plus"), &rule.plus, err)
        || !coverNumber(o, QStringLiteral("solitary"), &rule.solitary, err)
        || !missingCoverOption(o, QLocale(QLocale::Russian), &rule, err))
        return 2;
    const QString output = dwca ? o.value(QStringLiteral("dwca")) : o.value(QStringLiteral("out"));
    if (!outputIsNoInput(output, w.files, "export", err)
        || (table == QLatin1String("cep") && !outputIsNoInput(exchange::cepCodesPath(output), w.files, "export", err)))
        return 2;

    std::vector<std::unique_ptr<DescriptionTable>> tables;
    QList<exchange::DescriptionSource> sources;
    for (const QString &file : w.files) {
        tables.push_back(std::make_unique<DescriptionTable>());
        if (!openDescriptions(file, *tables.back(), nullptr, err))
            return 1;
        sources.append({QFileInfo(file).fileName(), tables.back().get()});
    }

    QStringList warnings;
    const auto tell = [&] {
        for (const QString &warning : warnings)
            err << "verdanta-cli: export: " << warning << '\n';
        err.flush();
    };
    if (dwca) {
        QByteArray zip;
        QString error;
        const exchange::DwcaMetadata metadata{o.value(QStringLiteral("title")), o.value(QStringLiteral("creator")),
                                              o.value(QStringLiteral("licence"))};
        const bool made = exchange::darwinCoreArchive(sources, metadata, &zip, &warnings, &error);
        tell();
        if (!made) {
            err << "verdanta-cli: export: " << output << ": " << error << Qt::endl;
            return 1;
        }
        return writeBytes(output, zip, err) ? 0 : 1;
    }
    if (table == QLatin1String("geojson")) {
        const QByteArray json = exchange::geoJson(sources, &warnings);
        tell();
        if (output.isEmpty()) {
            out << QString::fromUtf8(json);
            out.flush();
            return out.status() == QTextStream::Ok ? 0 : 1;
        }
        return writeBytes(output, json, err) ? 0 : 1;
    }
    TidyTable codes;
    const QByteArray cep = exchange::cornellCondensed(*sources[0].table, QStringLiteral("Verdanta: ") + sources[0].fileName,
                                                      rule, &warnings, &codes);
    tell();
    QString error;
    if (!exchange::writeCepPair(output, cep, codes, &error)) {
        err << "verdanta-cli: export: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

QString exchangeCommandsUsage()
{
    return QStringLiteral(
        "  export FILE.gbo... --table geojson [--out ФАЙЛ]\n"
        "                           точки описаний для ГИС (GeoJSON, RFC 7946, WGS-84):\n"
        "                           описание без читаемых координат - объект без геометрии;\n"
        "                           что не прочитано (координата, дата) - строка в stderr\n"
        "  export FILE.gbo --table cep --out ФАЙЛ.cep [--plus ЧИСЛО] [--solitary ЧИСЛО]\n"
        "          [--missing ЧИСЛО|NA]\n"
        "                           матрица в сжатом формате Корнелла (TWINSPAN, CANOCO,\n"
        "                           vegan::read.cep); рядом ФАЙЛ.cep.codes.csv - коды видов\n"
        "                           (8 знаков) и полные названия; пишутся оба файла или ни\n"
        "                           одного, и чужой файл с именем таблицы кодов не заменяется\n"
        "                           (код 1); покрытия как в --table matrix (NA - вид не входит)\n"
        "  export FILE.gbo... --dwca АРХИВ.zip [--title НАЗВАНИЕ] [--creator АВТОР]\n"
        "          [--licence ЛИЦЕНЗИЯ]\n"
        "                           Darwin Core Archive для GBIF: события (описания), встречи\n"
        "                           видов, измерения (ярус, фаза, высота, почва); eventID -\n"
        "                           имя файла и строка; незаданные поля eml.xml - по умолчанию\n"
        "                           с предупреждением\n"
        "  import ТАБЛИЦА.csv --out НОВЫЙ.gbo [--sites SITES.csv] [--species-in-rows]\n"
        "          [--list SpeciesValid.vlb]\n"
        "                           таблица покрытий -> новый файл описаний, по описанию на\n"
        "                           площадку: по умолчанию как пишет --table matrix (строка -\n"
        "                           площадка), --species-in-rows - виды в строках, площадки в\n"
        "                           столбцах; --sites - поля описаний (как пишет --table sites);\n"
        "                           названия не из списка видов - строка в stderr\n");
}

} // namespace verdanta::cli
