#include "editor/tform1.h"
#include "store/qttranslations.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    verdanta::installQtTranslations(app);
    // The name under which the window is grouped in the task bar.
    QApplication::setApplicationName(QStringLiteral("Ambitor"));
    verdanta::QtDialogs dialogs;
    verdanta::ambitor::TForm1 form(dialogs);
    form.show();
    // `Ambitor FILE.vlb`, as a file manager starts it: the library opens as "Открыть" would.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        form.openFile(QFileInfo(arguments.at(1)).absoluteFilePath());
    return app.exec();
}
