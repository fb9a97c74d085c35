#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// `validate FILE.gbo --list SpeciesValid.vlb [--out OUT.gbo]`: "Валидизация" on every
// description of the file. Prints one line per replaced name (description row, old name, new
// name; tab-separated, UTF-8) and writes the corrected file only with --out.
int runValidateCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString validateCommandUsage();

} // namespace verdanta::cli
