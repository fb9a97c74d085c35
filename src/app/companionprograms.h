#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace verdanta {

class Dialogs;

// Finds the companion programs that Verdanta starts ("Ambitor.exe", "Rederirod.exe"): first in
// Verdanta's own directory, then in the directories where the system looks for programs. Never
// in the working directory, which holds the user's data: relative entries of the search path
// are skipped. On systems where programs have no ".exe", the name without it is tried too.
class CompanionPrograms
{
public:
    // The names to try for a program file name, in order.
    static QStringList candidateNames(const QString &fileName);
    // The absolute path of the program, or empty when it is found nowhere.
    static QString find(const QString &fileName, const QString &ownDirectory, const QStringList &searchPath);
    // The directories of the PATH environment variable.
    static QStringList systemSearchPath();
    // Starts the program, found beside this one or on the search path. A program missing or not
    // starting is told in a message that names it as `what` ("Программа редактирования
    // списков таксонов"); false then.
    static bool start(Dialogs &dialogs, QWidget *parent, const QString &fileName, const QString &what);
};

} // namespace verdanta
