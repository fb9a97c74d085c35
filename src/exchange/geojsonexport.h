#pragma once

#include "exchange/descriptionsite.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace verdanta::exchange {

// The descriptions as a GeoJSON FeatureCollection (RFC 7946) for GIS: one feature per
// description, a Point in WGS-84 (longitude first) where the cells give a position and a null
// geometry where they do not, so that no description is lost on the way. The feature's "id" is
// the description's identifier (a repeated one gets its row appended, with a warning).
// Properties: file, row, id, field_number, office_number, formation, association, date (ISO),
// author, region, locality (nearest settlement and object), altitude and plot_area (a number in
// every feature, or null where the cell holds none, so GIS types the field as a number),
// altitude_text and plot_area_text (the cells as written), species_count. What the readers
// could not read is told in `warnings`.
QByteArray geoJson(const QList<DescriptionSource> &sources, QStringList *warnings);

// The same collection piece by piece, a feature at a time, reading one file at a time: the
// memory of one file and one feature whatever the number of descriptions.
class GeoJsonPieces
{
public:
    GeoJsonPieces(DescriptionFiles files, QStringList *warnings);
    ~GeoJsonPieces();
    // The next piece of UTF-8 text; empty at the end or when a file could not be read.
    QByteArray next();
    // Why the text stopped early, empty when it is whole.
    QString error() const { return m_error; }

private:
    QByteArray feature(const DescriptionTable &gbo, const QString &fileName, int row);

    DescriptionFiles m_files;
    QStringList *m_warnings;
    QString m_error;
    int m_stage = 0; // 0 the head, 1 the features, 2 the tail, 3 done
    int m_file = -1;
    const DescriptionTable *m_table = nullptr;
    QList<int> m_rows;
    qsizetype m_nextRow = 0;
    bool m_first = true;
    struct Identifiers;
    std::unique_ptr<Identifiers> m_ids;
};

} // namespace verdanta::exchange
