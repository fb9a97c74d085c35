/*
 * Runs one filter over a collection and turns the hits into relevés. The filter is used twice:
 * find gives the file and row of each match, then exportMatches writes the same selection to
 * temporary description files, which are read back and paired with the matches by position. The
 * relevés are appended only after every step has succeeded, whereas *sourceFiles is filled as soon
 * as the search ends.
 */
#include "synoptic/collectionreleves.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionquery.h"
#include "store/descriptiontable.h"

#include <QTemporaryDir>

namespace verdanta::synoptic {

using namespace verdanta::collection;

bool collectionReleves(const QString &address, const CollectionFilter &filter, const GroupField &field,
                       QList<Releve> *releves, QStringList *sourceFiles, QString *error)
{
    CollectionDatabase db;
    if (!db.open(address, CollectionDatabase::Access::Read, error))
        return false;
    CollectionQuery query(db);
    QList<CollectionMatch> matches;
    if (!query.find(filter, [&](const CollectionMatch &m) {
            matches.append(m);
            return true;
        }, error))
        return false;
    // Only the last entry is compared, so neighbouring matches from one file add it once: a, a, b
    // gives a, b.
    for (const CollectionMatch &m : std::as_const(matches))
        if (sourceFiles->isEmpty() || sourceFiles->constLast() != m.file)
            sourceFiles->append(m.file);
    // Finding nothing is a success that adds no relevés.
    if (matches.isEmpty())
        return true;
    // The lines come as the collection's export writes them: description files of at most
    // 1001 descriptions, in the order find lists the matches.
    const QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("не удалось создать временную папку: %1").arg(dir.errorString());
        return false;
    }
    QStringList written;
    qint64 count = 0;
    if (!query.exportMatches(filter, dir.filePath(QStringLiteral("selection.gbo")), true, &written, &count, error))
        return false;
    QList<Releve> read;
    for (const QString &path : std::as_const(written)) {
        DescriptionTable table;
        DescriptionTable::FileSummary summary;
        if (!table.readFile(path, &summary, error))
            return false;
        // The count read so far, over all the written files, is the index of the match, so the
        // original file and row replace those of the temporary file.
        for (Releve r : relevesOf(table, field)) {
            const qsizetype i = read.size();
            if (i >= matches.size())
                break;
            r.file = matches[i].file;
            r.row = matches[i].row;
            read.append(r);
        }
    }
    // Fewer descriptions than matches fails the call before *releves is touched.
    if (read.size() != matches.size()) {
        *error = QStringLiteral("коллекция %1 изменилась во время чтения; повторите").arg(db.displayText());
        return false;
    }
    *releves += read;
    return true;
}

} // namespace verdanta::synoptic
