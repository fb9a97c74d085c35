#include "editor/tform1.h"
#include "store/qttranslations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    verdanta::installQtTranslations(app);
    // The name under which the window is grouped in the task bar.
    QApplication::setApplicationName(QStringLiteral("Ambitor"));
    verdanta::QtDialogs dialogs;
    verdanta::ambitor::TForm1 form(dialogs);
    form.show();
    return app.exec();
}
