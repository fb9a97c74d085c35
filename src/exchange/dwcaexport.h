#pragma once

#include "exchange/descriptionsite.h"
#include "store/tidytable.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace verdanta::exchange {

// The three data files of the archive: their row type, their name in the archive and the term
// of each column (full URIs). The first column is the id (the core) or the core id (an
// extension), and meta.xml is made from the same list, so the two cannot disagree.
struct DwcTableLayout
{
    QString rowType;
    QString location;
    QStringList terms;
};
// Event core, Occurrence extension, extended MeasurementOrFact extension.
const QList<DwcTableLayout> &darwinCoreLayouts();

// The rows one description gives each of the three files.
struct DwcRows
{
    QList<QStringList> events, occurrences, measurements;
};

// What the archive says of the scale estimates (--library): per description, the analysis
// table's tidy row ("moisture_mid" ... "alluviality_mid", "n_species", "n_scored_<scale>",
// "cover_share_<scale>"), and the library and method they come from.
struct DwcEstimates
{
    // The tidy analysis table of one description file (AnalysisSession::tidyAnalysisTable()).
    std::function<TidyTable(const DescriptionTable &)> table;
    QString library; // the library's file name
    QString method;  // "mean", "sd", "median"
};

// The records of one description as sampling events for GBIF:
// - the event: eventID "urn:uuid:" + the description's identifier, date, position, elevation,
//   plot size, country and its ISO code, region, locality, habitat, recorder;
// - one occurrence per species slot with a name (occurrenceID eventID + ":" + slot, the cover as
//   "percentage cover" or the cover mark as written, explained in occurrenceRemarks) and per row
//   of the tree and shrub layer grids with a name (eventID + ":tree1-2", the layer in
//   occurrenceRemarks), kingdom "Plantae";
// - measurements: each species' layer, phase and height, each woody row's values under the
//   grid's row layout with their units, the layer covers and heights, slope, soil, and the
//   scale estimates when `estimates` holds the description's tidy analysis row.
// What cannot be read is told in `warnings`.
DwcRows darwinCoreRows(const DescriptionTable &gbo, int row, const QString &fileName, const QString &identifier,
                       const QVariantMap &estimates, const DwcEstimates *method, QStringList *warnings);

// The licences the archive offers, as GBIF reads them from eml.xml (a ulink with its url and
// citetitle in intellectualRights/para): "cc0", "cc-by", "cc-by-nc".
struct DwcaLicence
{
    QString key;
    QString url;
    QString title;
};
const QList<DwcaLicence> &dwcaLicences();
// The licence of that key, null for any other text.
const DwcaLicence *dwcaLicence(QStringView key);

// The dataset's metadata (eml.xml). An empty title gets one naming the files, with a warning.
// Every distinct author of the descriptions is a creator; `contact` (else the first author)
// is the contact and the metadata provider.
struct DwcaMetadata
{
    QString title;
    QString contact;
    QString licence = QStringLiteral("cc-by"); // a key of dwcaLicences()
};

// The description files of an archive, read one at a time.
using DwcaSources = DescriptionFiles;

// Writes the archive (meta.xml, eml.xml and one UTF-8 tab-separated file per table) to `path`
// through QSaveFile, as a stream: the events straight into the zip, the occurrences and the
// measurements through temporary files beside it. False with *error when a file cannot be read,
// the licence is unknown or the zip cannot be written; the old file at `path` is then left as
// it was.
bool writeDarwinCoreArchive(const DwcaSources &sources, DwcaMetadata metadata, const DwcEstimates *estimates,
                            const QString &path, QStringList *warnings, QString *error);

} // namespace verdanta::exchange
