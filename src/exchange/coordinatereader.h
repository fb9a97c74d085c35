#pragma once

#include <QString>
#include <QStringView>

namespace verdanta::exchange {

enum class Axis { Latitude, Longitude };

// One coordinate cell ("Широта" or "Долгота") to signed decimal degrees. It reads what people
// write: degrees, minutes and seconds with their marks (54°24'35", 54°24,5', 54°24'35.25"), plain
// decimal degrees (55,0871 or 55.0871), a decimal comma or point, a sign or a hemisphere letter
// before or after (N S E W, С Ю В З, с.ш. ю.ш. в.д. з.д.). It never guesses: only the last part
// may have decimals, minutes and seconds stay below 60, a hemisphere must fit the axis and agree
// with the sign, and the value must lie within ±90 (latitude) or ±180 (longitude). Anything else
// gives false and, in *problem, what is wrong (in Russian, for a warning).
bool readDegrees(QStringView cell, Axis axis, double *degrees, QString *problem);

// Whether a coordinate system cell names WGS-84 (the system of GPS and of every web map): empty
// or blank, "WGS-84", "WGS 84", "WGS84", "EPSG:4326", in any letter case.
bool isWgs84(QStringView system);

// Decimal degrees as text for the exports: a decimal point, at most 7 decimals (about a
// centimetre), no trailing zeros, never "-0".
QString degreesText(double degrees);

// Decimal degrees rounded as degreesText writes them.
double roundDegrees(double degrees);

} // namespace verdanta::exchange
