/*
 * Starts a companion program by first turning its file name into an absolute path. start passes
 * the application's directory and the PATH entries to find, which returns the first executable
 * file among the candidate names.
 */
#include "app/companionprograms.h"

#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace verdanta {
namespace {

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QStringList CompanionPrograms::candidateNames(const QString &fileName)
{
    QStringList names{fileName};
#ifndef Q_OS_WIN
    // The ending is matched in any case, and its four characters are cut: "Ambitor.exe" also gives
    // "Ambitor".
    if (fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        names.append(fileName.chopped(4));
#endif
    return names;
}

QString CompanionPrograms::find(const QString &fileName, const QString &ownDirectory, const QStringList &searchPath)
{
    const QStringList names = candidateNames(fileName);
    QStringList directories;
    if (!ownDirectory.isEmpty() && QDir::isAbsolutePath(ownDirectory))
        directories.append(ownDirectory);
    for (const QString &dir : searchPath)
        if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
            directories.append(dir);
    // Directories form the outer loop, so each name is tried in one directory before the next:
    // "Ambitor" beside the application wins over "Ambitor.exe" further along the path.
    for (const QString &dir : std::as_const(directories))
        for (const QString &name : names) {
            const QString path = QDir(dir).absoluteFilePath(name);
            if (isProgram(path))
                return QDir::cleanPath(path);
        }
    return {};
}

QStringList CompanionPrograms::systemSearchPath()
{
    const QString path = qEnvironmentVariable("PATH");
    return path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

void CompanionPrograms::start(Dialogs &dialogs, const QString &fileName)
{
    const QString program = find(fileName, QCoreApplication::applicationDirPath(), systemSearchPath());
    if (!program.isEmpty())
        dialogs.startDetached(program);
}

} // namespace verdanta
