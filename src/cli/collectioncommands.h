/*
 * Declares the collection command's entry point and help text, both called from main.
 */
#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

QString collectionCommandsUsage();
// verdanta-cli collection import|find|export|stats ...
int runCollectionCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace verdanta::cli
