#pragma once

#include <QByteArray>
#include <QString>

namespace verdanta {

struct OrdinationPlot;

// Saved ordination graphs, in the format that the file name's extension says: "svg" as a vector
// picture drawn by the same painter, any raster format Qt can write ("png", "jpeg"/"jpg",
// "bmp", ...), and a Windows bitmap for any other name, as graphs were always saved.
namespace graphfile {

// "svg", a raster format name for QImageWriter, or "bmp".
QByteArray formatOfName(const QString &path);

// Draws the plot at `scale` (1 = 681 x 361, 2 = twice the resolution for print) and writes it
// through a QSaveFile: a write that fails (a full disk, a file size limit) leaves any earlier
// file of that name as it was and returns false with a message that names the file.
bool write(const QString &path, const OrdinationPlot &plot, int scale, QString *error);

} // namespace graphfile
} // namespace verdanta
