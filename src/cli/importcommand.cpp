/*
 * Builds a new description file from a CSV table of covers, with an optional table of site fields
 * and an optional species list. The inputs are gathered into one ImportRequest, converted into a
 * DescriptionTable in memory, and written only after the conversion succeeded. Wrong arguments
 * return 2, and a failed read, import or write returns 1.
 */
#include "cli/exchangecommands.h"

#include "cli/commandoptions.h"
#include "cli/commandsupport.h"
#include "exchange/tableimport.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QFileInfo>

namespace verdanta::cli {

int runImportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandOptions o;
    if (!parseCommandOptions(args, {QStringLiteral("out"), QStringLiteral("sites"), QStringLiteral("list")},
                             {QStringLiteral("species-in-rows")}, "import", &o, err))
        return 2;
    const QString output = o.value(QStringLiteral("out"));
    if (o.file.isEmpty() || output.isEmpty()) {
        err << "verdanta-cli: import: нужны таблица покрытий и --out НОВЫЙ.gbo (см. verdanta-cli --help)"
            << Qt::endl;
        return 2;
    }
    // The values of absent options are empty and are skipped by the check.
    if (!outputIsNoInput(output, {o.file, o.value(QStringLiteral("sites")), o.value(QStringLiteral("list"))}, "import",
                         err))
        return 2;

    exchange::ImportRequest request;
    request.coversName = QFileInfo(o.file).fileName();
    request.speciesInRows = o.flags.contains(QStringLiteral("species-in-rows"));
    QString error;
    // The sites table is read only if the covers were, so `error` tells of the first file that
    // failed.
    if (!exchange::readCsvFile(o.file, &request.covers, &error)
        || (o.has(QStringLiteral("sites")) && !exchange::readCsvFile(o.value(QStringLiteral("sites")), &request.sites, &error))) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    request.sitesName = QFileInfo(o.value(QStringLiteral("sites"))).fileName();
    if (o.has(QStringLiteral("list"))) {
        QStringList lines;
        if (!readTextLines(o.value(QStringLiteral("list")), &lines, &error)) {
            err << "verdanta-cli: " << error << Qt::endl;
            return 1;
        }
        request.speciesList = exchange::speciesListNames(lines);
    }

    DescriptionTable gbo;
    exchange::ImportSummary summary;
    if (!exchange::importTables(request, &gbo, &summary, &error)) {
        err << "verdanta-cli: import: " << error << Qt::endl;
        return 1;
    }
    // Problems and unknown names do not stop the import: they are listed, the file is still
    // written, and the code can still be 0.
    for (const QString &p : summary.problems)
        err << "verdanta-cli: import: " << p << '\n';
    for (const QString &name : summary.unknownNames)
        err << "verdanta-cli: import: вид \"" << name << "\" не из списка видов; записан как есть\n";
    err.flush();
    // A failure before this point leaves an existing file of that name as it was.
    if (!writeTextLines(output, gbo.fileLines(), &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    // The summary comes last, so it is printed only for a file that was written.
    out << "Прочитано площадок: " << summary.plots << ", записей видов: " << summary.records
        << ", значений полей описания: " << summary.siteValues << "; не прочитано: " << summary.problems.size()
        << Qt::endl;
    return out.status() == QTextStream::Ok ? 0 : 1;
}

} // namespace verdanta::cli
