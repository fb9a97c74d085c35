#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// `list FILE.gbo`, `dump FILE.gbo`, `resave IN.gbo OUT.gbo`; args are the words after the command.
int runListCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int runDumpCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int runResaveCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString storeCommandsUsage();

} // namespace verdanta::cli
