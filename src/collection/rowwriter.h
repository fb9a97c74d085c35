#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace verdanta::collection {

class CollectionDatabase;
struct IndexedDescription;
struct SpeciesRecord;

// Writes the rows of the descriptions an import brings, inside the importer's transaction. The
// statements are prepared once and serve every file of an import.
class RowWriter
{
public:
    virtual ~RowWriter() = default;

    // Adds a species name that is not in the collection yet and gives its id.
    virtual bool addName(const QString &name, const QString &key, const QString &genus, qint64 *id,
                         QString *error) = 0;
    // A description under a new id, or with `keepId` under the one *id holds (a description
    // written again in place of its old rows).
    virtual bool addDescription(qint64 fileId, const IndexedDescription &d, qint64 *id, bool keepId, QString *error) = 0;
    // A file's descriptions, their ids in the same order: new ones, or with `keepIds` those *ids
    // holds. On PostgreSQL the ids are always given (CollectionDatabase::takeDescriptionIds).
    virtual bool addDescriptions(qint64 fileId, const std::vector<IndexedDescription> &ds, std::vector<qint64> *ids,
                                 bool keepIds, QString *error);
    virtual bool addSpecies(qint64 fileId, qint64 descriptionId, const SpeciesRecord &s, qint64 nameId, QString *error) = 0;
    // Writes what is still held back; called before the transaction commits.
    virtual bool flush(QString *error) = 0;
    // Forgets what is held back: the transaction it was for is rolled back.
    virtual void discard() = 0;

    // SQLite's own interface where the Qt driver's connection allows it (the same library in
    // this process), Qt SQL otherwise and for PostgreSQL.
    static std::unique_ptr<RowWriter> create(CollectionDatabase &db, QString *error);
};

// The columns the writers fill, in the order they bind them.
QStringList descriptionColumns();
QStringList speciesColumns();
QStringList lineColumns();

// Through Qt SQL: any engine. Species rows go many to a statement (a round trip each is most of
// the time with a server).
std::unique_ptr<RowWriter> createQtSqlRowWriter(CollectionDatabase &db, QString *error);
// Through SQLite's C interface on the connection Qt opened; null when that is not possible.
std::unique_ptr<RowWriter> createSqliteRowWriter(CollectionDatabase &db, QString *error);

} // namespace verdanta::collection
