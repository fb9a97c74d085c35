#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::collection {
struct CollectionFilter;
}

namespace verdanta::cli {

struct CommandOptions;

// The search options of the collection's commands (--species ... --year-to), which synoptic
// --collection takes too, and the filter they give; false, with a message on `err` naming
// `command`, for a year that is no number.
const QStringList &collectionFilterOptions();
bool readCollectionFilter(const CommandOptions &o, collection::CollectionFilter *f, const char *command,
                          QTextStream &err);

QString collectionCommandsUsage();
// verdanta-cli collection import|find|export|stats ...
int runCollectionCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace verdanta::cli
