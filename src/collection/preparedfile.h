#pragma once

#include "collection/collectionfile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace verdanta::collection {

// What a collection holds of a file it imported before.
struct StoredFile
{
    qint64 id = -1;
    qint64 size = -1;
    qint64 mtime = 0;
    QString hash;
};

// The size and modification time of a file; size -1 when it is not there.
struct FileStamp
{
    qint64 size = -1;
    qint64 mtime = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp stampOf(const QString &path);

// A description file made ready for the collection: all an import does with a file that needs
// no database. It has no tie to any connection, so the next file is prepared on another thread
// while one is written.
struct PreparedFile
{
    enum class State {
        Failed,    // `error` tells why
        Unchanged, // same size and time as stored: not even read
        Touched,   // a new time, the same content: only the stamp is new
        Ready,     // read and taken apart
    };

    // One species record; its texts lie one after another in `texts` from `text` on.
    struct Species
    {
        int name;        // in `names`
        int description; // in `descriptions`
        int slot;
        std::optional<double> cover;
        qsizetype text;
        int lengths[4]; // cover, height, layer, phase
    };

    State state = State::Failed;
    QString path;
    QString error;
    FileStamp stamp; // before it was read
    QString hash;    // of the content, when read
    QByteArray bytes;
    DescriptionFileLines lines; // views into `bytes`
    std::vector<IndexedDescription> descriptions;
    std::vector<QByteArray> names; // the species names of the file, each once, Windows-1251
    // Sorted by name, description and slot: per name, in the order the collection's key wants.
    std::vector<Species> species;
    QByteArray texts; // Windows-1251

    // The record with its texts as views into `texts`.
    SpeciesRecord record(const Species &s) const;
};

// Reads the file at `path`, or only looks at its stamp when `stored` says it is unchanged.
PreparedFile prepareFile(const QString &path, const std::optional<StoredFile> &stored);

} // namespace verdanta::collection
