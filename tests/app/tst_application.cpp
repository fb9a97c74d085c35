// Qt's own texts are Russian; an exception that escapes an event handler is shown in a message
// box, and the program goes on.

#include "app/verdantaapplication.h"
#include "ui/scripteddialogs.h"

#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace verdanta;

namespace {

// Throws out of its event handler for each QEvent::User it receives, so the exception travels up
// through Qt's event delivery until the application object deals with it.
class Throwing : public QObject
{
public:
    int handled = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            // Counted before the throw, because nothing after the throw runs.
            ++handled;
            throw std::runtime_error("Файл \"x.gbo\" не найден");
        }
        return QObject::event(e);
    }
};

} // namespace

int main(int argc, char **argv)
{
    VerdantaApplication app(argc, argv);
    ScriptedDialogs dialogs;
    app.setDialogs(&dialogs);

    Throwing target;
    // Two events, so that the second one proves that the first exception did not stop delivery.
    // The event queue takes ownership of both.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool wentOn = false;
    // The timer is what ends the loop. Had an exception ended it, wentOn would stay false.
    QTimer::singleShot(0, [&] {
        wentOn = true;
        QCoreApplication::quit();
    });
    app.exec();

    int failures = 0;
    const auto check = [&](bool ok, const char *what) {
        if (!ok) {
            ++failures;
            qWarning("FAIL: %s", what);
        }
    };
    check(target.handled == 2, "both events were handled");
    check(wentOn, "the event loop went on after the exceptions");
    check(dialogs.count(QStringLiteral("message")) == 2, "one message per escaped exception");
    // The isEmpty test comes first, so that with no message shown the check fails instead of
    // calling first() on an empty list.
    check(!dialogs.shown.isEmpty() && dialogs.shown.first().title == QStringLiteral("Мирвела // ОШИБКА!"),
          "the message has the error title");
    check(!dialogs.shown.isEmpty() && dialogs.shown.first().text.contains(QStringLiteral("x.gbo")),
          "the message tells what went wrong");
    check(dialogs.beeps == 2, "each error is preceded by the beep");
    // The file dialogs, the standard buttons and Qt's own error texts.
    check(QCoreApplication::translate("QFileDialog", "Look in:") == QStringLiteral("Перейти к:"),
          "the file dialogs speak Russian");
    check(QCoreApplication::translate("QPlatformTheme", "Cancel") == QStringLiteral("Отмена"),
          "the standard buttons speak Russian");
    check(QCoreApplication::translate("QSaveFile", "Filename refers to a directory")
              == QStringLiteral("Имя файла ссылается на каталог"),
          "Qt's error texts are Russian");
    // 9 is the number of check calls above and must change with them: two failures print "7
    // passed, 2 failed" and the program returns 1.
    const int passed = 9 - failures;
    printf("%d passed, %d failed\n", passed, failures);
    return failures == 0 ? 0 : 1;
}
