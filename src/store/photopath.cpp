/*
 * Resolves a stored photo path with at most two disk checks, one for the path itself and one for
 * its bare name in the description's folder.
 */
#include "store/photopath.h"

#include <QDir>
#include <QFileInfo>

namespace verdanta {

QString resolvePhotoPath(const QString &storedPath, const QString &descriptionFile)
{
    if (storedPath.trimmed().isEmpty() || QFileInfo(storedPath).isFile() || descriptionFile.isEmpty())
        return storedPath;
    // With no separator both searches give -1, and mid(0) takes the whole path as the name.
    const qsizetype slash = qMax(storedPath.lastIndexOf(u'/'), storedPath.lastIndexOf(u'\\'));
    const QString name = storedPath.mid(slash + 1);
    // "." and ".." name folders, never a picture beside the description.
    if (name.isEmpty() || name == u"." || name == u"..")
        return storedPath;
    const QString beside = QFileInfo(descriptionFile).absoluteDir().filePath(name);
    return QFileInfo(beside).isFile() ? beside : storedPath;
}

} // namespace verdanta
