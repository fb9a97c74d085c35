#include "cli/commandsupport.h"

#include "store/descriptiontable.h"
#include "store/textfile.h"

namespace verdanta::cli {

bool openDescriptions(const QString &path, DescriptionTable &table, qint64 *lineCount, QTextStream &err)
{
    DescriptionTable::FileSummary summary;
    QString error;
    if (!table.readFile(path, &summary, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return false;
    }
    if (lineCount)
        *lineCount = summary.lineCount;
    return true;
}

QString tsvField(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace verdanta::cli
