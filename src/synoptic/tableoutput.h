#pragma once

#include "store/tidytable.h"

#include <QByteArray>
#include <QString>

namespace verdanta::synoptic {

struct LaidTable;
struct SynopticOptions;
struct SynopticResult;

// The synoptic numbers for R in the long form: one row per species and group, in the table's
// order (block first), with every number exact; fidelity missing (NA) where it is not known.
TidyTable synopticRows(const SynopticResult &result);
// The relevé table for R: one row per species present in a description, the cover as written
// and as a number (NA where it is none), the descriptions in the order of their groups.
TidyTable releveRows(const SynopticResult &result, const SynopticOptions &options);

// A whole HTML document holding the table: a word processor opens it with the table intact
// (headings, shading, superscripts). Every text is escaped.
QString htmlDocument(const LaidTable &table);
// The same table as ODF text (what QTextDocumentWriter writes for "odf").
QByteArray odfDocument(const LaidTable &table);

} // namespace verdanta::synoptic
