#pragma once

#include "synoptic/releve.h"

namespace verdanta::collection {
struct CollectionFilter;
}

namespace verdanta::synoptic {

// The descriptions a search of the collection at `address` finds, in the collection's order,
// read from the collection's own copies of their lines (as they were imported, even where a
// file has changed since). *sourceFiles lists their description files. Opens its own
// connection, so it may run on any thread. On failure *error names the collection and why.
bool collectionReleves(const QString &address, const collection::CollectionFilter &filter, const GroupField &field,
                       QList<Releve> *releves, QStringList *sourceFiles, QString *error);

} // namespace verdanta::synoptic
