#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// `synoptic FILE.gbo... | --collection DB [filters]`: the synoptic table (constancy, cover,
// fidelity) or the relevé table of the descriptions, grouped by a field, as CSV for R, HTML or
// ODF text.
int runSynopticCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString synopticCommandUsage();

} // namespace verdanta::cli
