#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// `export FILE.gbo --table sites|species|matrix [--out FILE] [--sep ...] [--decimal ...]
//  [--bom yes|no] [--plus NUMBER] [--solitary NUMBER] [--locale NAME]`: the descriptions as tidy
// tables for R and spreadsheets (see TidyDescriptions and CsvFormat).
int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString exportCommandsUsage();

} // namespace verdanta::cli
