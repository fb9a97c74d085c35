#include "cli/commandsupport.h"

#include "store/descriptiontable.h"
#include "store/textfile.h"

namespace verdanta::cli {

bool openDescriptions(const QString &path, DescriptionTable &table, int *lineCount, QTextStream &err)
{
    QStringList lines;
    QString error;
    if (!readTextLines(path, &lines, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return false;
    }
    table.fillFromLines(lines);
    if (lineCount)
        *lineCount = int(lines.size());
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
