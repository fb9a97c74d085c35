#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace verdanta::collection {

class CollectionDatabase;
class RowWriter;
struct PreparedFile;

struct ImportSummary
{
    int added = 0;
    int changed = 0;
    int unchanged = 0;
    int failed = 0;
    int pruned = 0;
    qint64 descriptions = 0;   // of the files added or changed
    qint64 speciesRecords = 0; // of the files added or changed
    QStringList gone;          // files in the collection that are no longer on disk
    QStringList errors;        // one line per file that could not be imported
    QStringList warnings;      // imported, with something to tell
    QStringList imported;      // the files added or changed, in the order they were written
    // An error that leaves the collection unable to take any file (the server gone, the disk
    // full, ...) stopped the import; its message is the last of `errors`.
    bool stopped = false;
    int notTried = 0; // the files after the one the import stopped at

    // "добавлено 2, изменено 1, без изменений 5; описаний 120, записей о видах 4800" and the rest.
    QString text() const;
    // After a stop: which files made it into the collection before it.
    QString stopText() const;
};

struct ImportProgress
{
    int file = 0; // from 1
    int fileCount = 0;
    QString path;
    qint64 descriptions = 0;
};

// Brings description files into a collection. A file already there and unchanged (size and
// modification time, else the content hash) is skipped; a changed one replaces its descriptions
// in one transaction; a file that cannot be read, or that changes while it is read, is reported
// and leaves the collection as it was. One file is written while the next is read, so memory
// holds two files at most.
class CollectionImporter
{
public:
    explicit CollectionImporter(CollectionDatabase &database);

    // Files in the collection under the given folders that are gone from disk are removed too.
    void setPrune(bool prune) { m_prune = prune; }
    // Called for each file after it was read and before it is written to the collection.
    void setProgress(std::function<void(const ImportProgress &)> progress) { m_progress = std::move(progress); }
    // Set from another thread to stop after the file being imported.
    void setCancel(const std::atomic_bool *cancel) { m_cancel = cancel; }

    // PATH is a description file or a folder searched recursively for ".gbo" files. False when
    // no file could be imported at all or any file failed; the summary tells everything.
    bool run(const QStringList &paths, ImportSummary *summary);

    // The description files a PATH names: the file, or the ".gbo" files under the folder, sorted.
    static QStringList descriptionFiles(const QString &path);

private:
    struct Names;
    // Writes a prepared file into the collection; fileId is its id there, -1 for a new file.
    bool writeFile(const PreparedFile &file, qint64 fileId, int index, int count, Names &names,
                   std::unique_ptr<RowWriter> &writer, ImportSummary *summary);
    // The species records of a file's descriptions (those `only` marks, when given), under the
    // ids the descriptions have in the collection.
    bool writeSpecies(const PreparedFile &file, qint64 fileId, const std::vector<qint64> &descriptionIds,
                      const std::vector<bool> &only, const Names &names, RowWriter &writer, QString *error);
    // A changed file whose descriptions stand in the same rows as before, most of them as they
    // were: only the changed ones are written again, under their ids. *done is false, with
    // nothing written, when the file is to be written whole.
    bool rewriteChanged(const PreparedFile &file, qint64 fileId, const Names &names, RowWriter &writer, bool *done,
                        QString *error);
    bool findGone(const QStringList &paths, ImportSummary *summary);

    CollectionDatabase &m_db;
    bool m_prune = false;
    std::function<void(const ImportProgress &)> m_progress;
    const std::atomic_bool *m_cancel = nullptr;
};

} // namespace verdanta::collection
