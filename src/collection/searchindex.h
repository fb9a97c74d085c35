#pragma once

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <vector>

namespace verdanta::collection {

class CollectionDatabase;

// The engines' own text indexes over the search keys of the descriptions (the program-folded
// formation, association, author, region and site texts), so that a substring search does not
// read every description.
//   SQLite      descriptions_text, an FTS5 table with the trigram tokenizer over the key
//               columns of `descriptions` (external content: it keeps only the index, in its
//               shadow tables descriptions_text_data, _idx, _docsize and _config). Case folding
//               is the program's own, so the tokenizer compares exactly (case_sensitive 1).
//   PostgreSQL  a GIN index with pg_trgm's operators on each key column, which LIKE uses as
//               it stands; without the extension the searches read the table.
// The FTS5 table is not filled by triggers: the importer writes a file's index rows in the
// transaction that writes its descriptions, and takes them out before it deletes them.
namespace searchindex {

// What the schema adds, run inside the transaction that creates it.
bool create(CollectionDatabase &db, QString *error);
// After a file's descriptions are written: their rows in the index.
bool addFile(CollectionDatabase &db, qint64 fileId, QString *error);
// Before a file's descriptions are deleted.
bool removeFile(CollectionDatabase &db, qint64 fileId, QString *error);
// The same for some descriptions of a file, by their ids.
bool addDescriptions(CollectionDatabase &db, const std::vector<qint64> &ids, QString *error);
bool removeDescriptions(CollectionDatabase &db, const std::vector<qint64> &ids, QString *error);

// The shortest text the trigram index can find; shorter ones are searched by reading the
// key column.
constexpr int ShortestIndexed = 3;
// The key columns the index covers, as the SQLite table names them.
QStringList keyColumns();
// What a collection holds of the index, for the check that a collection is ours: on SQLite the
// FTS5 table and its shadow tables (name, statement), on PostgreSQL the trigram indexes.
QList<QPair<QString, QString>> sqliteObjects();
QStringList postgresIndexNames();

} // namespace searchindex
} // namespace verdanta::collection
