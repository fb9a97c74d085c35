#pragma once

#include "exchange/descriptionsite.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace verdanta::exchange {

// The descriptions as a GeoJSON FeatureCollection (RFC 7946) for GIS: one feature per
// description, a Point in WGS-84 (longitude first) where the cells give a position and a null
// geometry where they do not, so that no description is lost on the way. Properties: file, row,
// field_number, office_number, formation, association, date (ISO), author, region, locality
// (nearest settlement and object), altitude, plot_area (numbers where the cells hold numbers),
// species_count. What the readers could not read is told in `warnings`.
QByteArray geoJson(const QList<DescriptionSource> &sources, QStringList *warnings);

} // namespace verdanta::exchange
