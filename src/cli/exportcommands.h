#pragma once

#include "store/tidydescriptions.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

struct CommandOptions;

// `export FILE.gbo --table sites|species|matrix [--out FILE] [--sep ...] [--decimal ...]
//  [--bom yes|no] [--plus NUMBER] [--solitary NUMBER] [--locale NAME]`: the descriptions as tidy
// tables for R and spreadsheets (see TidyDescriptions and CsvFormat).
int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString exportCommandsUsage();

// `--missing N|NA` into the cover rule: the value of a species recorded without a usable cover.
// False, with a message, for anything else.
bool missingCoverOption(const CommandOptions &o, const QLocale &locale, TidyDescriptions::CoverRule *rule,
                        QTextStream &err);

} // namespace verdanta::cli
