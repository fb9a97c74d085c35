#pragma once

#include <QString>

namespace verdanta {

// The picture file that a photo path stored in a description names.
//
// Description files travel between computers with their photos, and a path written on another
// computer (on Windows, "C:\Фото\x.jpg") never exists here. So when `storedPath` names no file,
// a file of the same name beside the open description file `descriptionFile` is taken instead;
// the name is the last component of the path, whether its separators are "\" or "/". Without
// such a file (or without an open description file) the stored path is returned unchanged, and
// reading it fails as before. The path is only ever read as a picture.
QString resolvePhotoPath(const QString &storedPath, const QString &descriptionFile);

} // namespace verdanta
