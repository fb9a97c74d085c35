#pragma once

#include <QString>

#include <vector>

namespace verdanta::collection {

class CollectionDatabase;

// The counts `collection stats` shows, kept by the import in the transaction that writes or
// removes a file, so that nothing has to count the species records:
//   file_counts   per file: its species records and the first and last id of its
//                 descriptions (a file's descriptions get consecutive ids, in row order)
//   name_counts   per species name: its records in the collection (0 once its files are gone)
// The descriptions of a file are counted in `files` itself.
namespace counts {

// After a file's descriptions and species records are written: the importer tells how many
// records it wrote (counting them again would read them all once more).
bool addFile(CollectionDatabase &db, qint64 fileId, qint64 speciesRecords, QString *error);
// Before a file's species records are deleted.
bool removeFile(CollectionDatabase &db, qint64 fileId, QString *error);
// The same for the records of some descriptions of a file, by their ids: the file's count of
// records and its names' counts change by theirs.
bool addDescriptions(CollectionDatabase &db, qint64 fileId, const std::vector<qint64> &ids, QString *error);
bool removeDescriptions(CollectionDatabase &db, qint64 fileId, const std::vector<qint64> &ids, QString *error);

} // namespace counts
} // namespace verdanta::collection
