#pragma once

#include "exchange/descriptionsite.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace verdanta::exchange {

// One data file of a Darwin Core Archive: its row type, its name in the archive, the term of
// each column (full URIs) and the rows. The first column is the id (the core) or the core id
// (an extension), and meta.xml is made from the same list, so the two cannot disagree.
struct DwcTable
{
    QString rowType;
    QString location;
    QStringList terms;
    QList<QStringList> rows;
};

// The descriptions as sampling events: the Event core (one event per description), the
// Occurrence extension (one per species slot with a name) and the extended MeasurementOrFact
// extension (layer, phase and height of each record; layer covers, slope and soil of each event).
// eventID is the file's name and the row ("луг.gbo:12"), the same in every export of that file;
// occurrenceID adds the slot, measurementID what was measured. What the readers could not read
// is told in `warnings`.
QList<DwcTable> darwinCoreTables(const QList<DescriptionSource> &sources, QStringList *warnings);

// The dataset's metadata (eml.xml). Empty fields get defaults, each with a warning: the title
// names the files, the creator is the descriptions' authors, the licence CC-BY 4.0.
struct DwcaMetadata
{
    QString title;
    QString creator;
    QString licence;
    // One of the licences GBIF accepts, "cc0", "cc-by" or "cc-by-nc", chosen in the window; it
    // gives the licence text when `licence` is empty.
    QString licenceKey;
};

// The whole archive (meta.xml, eml.xml and one UTF-8 tab-separated file per table) as zip bytes,
// written through QuaZip. False with *error when two sources share a file name (their eventIDs
// would clash) or the zip cannot be made.
bool darwinCoreArchive(const QList<DescriptionSource> &sources, DwcaMetadata metadata, QByteArray *zip,
                       QStringList *warnings, QString *error);

} // namespace verdanta::exchange
