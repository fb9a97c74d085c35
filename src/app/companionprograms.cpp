/*
 * Looks for an executable by name in a list of directories and starts it, telling the user when
 * either step fails. start() gathers the application's directory and the PATH entries, find()
 * returns the first match, and the dialogs object launches it.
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
    // "Ambitor.exe" gives "Ambitor.exe" and then "Ambitor"; the suffix is matched in any letter
    // case.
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
    // Directories are the outer loop, so place counts before spelling: "Ambitor" in the own
    // directory wins over "Ambitor.exe" further along the path.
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

bool CompanionPrograms::start(Dialogs &dialogs, QWidget *parent, const QString &fileName, const QString &what)
{
    const QString program = find(fileName, QCoreApplication::applicationDirPath(), systemSearchPath());
    // Stays empty only when the program was found and started, so it serves as the result as well
    // as the message.
    QString text;
    if (program.isEmpty())
        text = QStringLiteral("%1 (%2) не установлена: её нет ни рядом с Verdanta, ни в папках поиска программ (PATH).")
                   .arg(what, fileName);
    else if (!dialogs.startDetached(program))
        text = QStringLiteral("%1 (%2) не запустилась.").arg(what, program);
    if (text.isEmpty())
        return true;
    dialogs.beep();
    dialogs.message(parent, QStringLiteral("Мирвела // ОШИБКА!"), text, Dialogs::Icon::Warning);
    return false;
}

} // namespace verdanta
