#include "app/tform1.h"
#include "app/verdantaapplication.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    verdanta::VerdantaApplication app(argc, argv);
    verdanta::QtDialogs dialogs;
    app.setDialogs(&dialogs);
    // The reference files and the history file live in the working directory.
    verdanta::TForm1 form(&dialogs, QDir::currentPath());
    // `Verdanta FILE.gbo`, as a file manager starts it: the file opens after the start-up step.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        form.setStartupFile(QFileInfo(arguments.at(1)).absoluteFilePath());
    form.show();
    form.startSplashTimer();
    return app.exec();
}
