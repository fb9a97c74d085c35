/*
 * Chooses the folder a file dialog opens in and keeps the folder of the file chosen there. Opening
 * and saving take the same path: startFolder() fills in a directory only if the caller left it
 * empty, the dialog runs through Dialogs, and remember() stores the result under the key of its
 * kind. Reading and storing both go through settings(), so setSettingsFile() has to run before the
 * first dialog whose folder should come from that file.
 */
#include "ui/filefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace verdanta::filefolders {
namespace {

QString &settingsFile()
{
    static QString file;
    return file;
}

// Opened anew for each call, so a path given to setSettingsFile() takes effect at the next read or
// write.
std::unique_ptr<QSettings> settings()
{
    if (!settingsFile().isEmpty())
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Mirvela"), QStringLiteral("Verdanta"));
}

QString keyOf(Kind kind)
{
    switch (kind) {
    case Kind::Descriptions: return QStringLiteral("folders/descriptions");
    case Kind::Photos: return QStringLiteral("folders/photos");
    case Kind::Exports: return QStringLiteral("folders/exports");
    case Kind::Tables: return QStringLiteral("folders/tables");
    case Kind::Collections: return QStringLiteral("folders/collections");
    }
    return QString();
}

// The file itself need not exist, only its folder: a new name in an existing folder still gives
// that folder, a name in a deleted one gives an empty string.
QString folderOfFile(const QString &file)
{
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    return info.absoluteDir().exists() ? info.absolutePath() : QString();
}

} // namespace

void setSettingsFile(const QString &path)
{
    settingsFile() = path;
}

QString startFolder(Kind kind, const QString &openFile)
{
    const QString kept = settings()->value(keyOf(kind)).toString();
    // A relative path would be resolved against the working folder, so it counts as not kept.
    const bool keptExists = !kept.isEmpty() && QDir::isAbsolutePath(kept) && QDir(kept).exists();
    const QString beside = folderOfFile(openFile);
    if (kind == Kind::Descriptions && !beside.isEmpty())
        return beside;
    if (keptExists)
        return kept;
    if (!beside.isEmpty())
        return beside;
    return QDir::homePath();
}

void remember(Kind kind, const QString &chosen)
{
    const QString folder = folderOfFile(chosen);
    // An empty name leaves the folder kept earlier in place.
    if (!folder.isEmpty())
        settings()->setValue(keyOf(kind), folder);
}

QString openFileName(Dialogs &dialogs, QWidget *parent, FileDialogOptions options, Kind kind, const QString &openFile)
{
    if (options.directory.isEmpty())
        options.directory = startFolder(kind, openFile);
    const QString name = dialogs.openFileName(parent, options);
    remember(kind, name);
    return name;
}

QString saveFileName(Dialogs &dialogs, QWidget *parent, FileDialogOptions options, Kind kind, const QString &openFile)
{
    if (options.directory.isEmpty())
        options.directory = startFolder(kind, openFile);
    const QString name = dialogs.saveFileName(parent, options);
    remember(kind, name);
    return name;
}

} // namespace verdanta::filefolders
