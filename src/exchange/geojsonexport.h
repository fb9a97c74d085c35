#pragma once

#include "exchange/descriptionsite.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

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

} // namespace verdanta::exchange
