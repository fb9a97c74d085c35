#include "app/tform1.h"
#include "app/verdantaapplication.h"
#include "ui/dialogs.h"

#include <QDir>

int main(int argc, char *argv[])
{
    verdanta::VerdantaApplication app(argc, argv);
    verdanta::QtDialogs dialogs;
    app.setDialogs(&dialogs);
    // The reference files and the history file live in the working directory.
    verdanta::TForm1 form(&dialogs, QDir::currentPath());
    form.show();
    form.startSplashTimer();
    return app.exec();
}
