#include "collection/collectioncounts.h"

#include "collection/collectiondatabase.h"

#include <QSqlQuery>

namespace verdanta::collection::counts {

namespace {

bool runForFile(CollectionDatabase &db, const QString &sql, int times, qint64 fileId, QString *error)
{
    QSqlQuery q(db.db());
    q.prepare(sql);
    for (int i = 0; i < times; ++i)
        q.addBindValue(fileId);
    return db.exec(q, error);
}

// Adds each name's records in the file, times `sign`. The rows are taken in name order, so
// two importers on a server lock them in the same order and never wait for each other in a
// circle. The species key leads with the file and the name: this reads one range, in order.
bool addNames(CollectionDatabase &db, qint64 fileId, int sign, QString *error, const QString &only = {})
{
    return runForFile(db,
                      QStringLiteral("INSERT INTO name_counts (name_id, records) SELECT name_id, %1count(*) FROM species "
                                     "WHERE file_id = ?%2 GROUP BY name_id ORDER BY name_id "
                                     "ON CONFLICT (name_id) DO UPDATE SET records = name_counts.records + excluded.records")
                          .arg(sign < 0 ? QStringLiteral("-") : QString(), only),
                      1, fileId, error);
}

// The records of some descriptions of a file, added to its counts or taken from them.
bool changeDescriptions(CollectionDatabase &db, qint64 fileId, const std::vector<qint64> &ids, int sign,
                        QString *error)
{
    if (ids.empty())
        return true;
    const QString only = QStringLiteral(" AND description_id IN (%1)").arg(idList(ids));
    return addNames(db, fileId, sign, error, only)
           && runForFile(db,
                         QStringLiteral("UPDATE file_counts SET species = species %1 "
                                        "(SELECT count(*) FROM species WHERE file_id = ?%2) WHERE file_id = ?")
                             .arg(sign < 0 ? QStringLiteral("-") : QStringLiteral("+"), only),
                         2, fileId, error);
}

} // namespace

bool addFile(CollectionDatabase &db, qint64 fileId, qint64 speciesRecords, QString *error)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO file_counts (file_id, species, first_description, last_description) "
                             "SELECT ?, ?, min(id), max(id) FROM descriptions WHERE file_id = ?"));
    q.addBindValue(fileId);
    q.addBindValue(speciesRecords);
    q.addBindValue(fileId);
    return db.exec(q, error) && addNames(db, fileId, +1, error);
}

bool addDescriptions(CollectionDatabase &db, qint64 fileId, const std::vector<qint64> &ids, QString *error)
{
    return changeDescriptions(db, fileId, ids, +1, error);
}

bool removeDescriptions(CollectionDatabase &db, qint64 fileId, const std::vector<qint64> &ids, QString *error)
{
    return changeDescriptions(db, fileId, ids, -1, error);
}

bool removeFile(CollectionDatabase &db, qint64 fileId, QString *error)
{
    return addNames(db, fileId, -1, error)
           && runForFile(db, QStringLiteral("DELETE FROM file_counts WHERE file_id = ?"), 1, fileId, error);
}

} // namespace verdanta::collection::counts
