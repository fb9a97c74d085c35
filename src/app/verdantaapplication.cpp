#include "app/verdantaapplication.h"

#include "store/qttranslations.h"
#include "ui/dialogs.h"
#include "ui/wheelguard.h"

#include <QThreadPool>

#include <exception>

namespace verdanta {

VerdantaApplication::VerdantaApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installQtTranslations(*this);
    // The wheel over a box the user has not clicked into scrolls the page, from the first frame.
    WheelGuard::installApplicationWide();
    // Qt's raster engine hands every fill taller than about a hundred lines to the global
    // thread pool in slices, one thread per core, and waits for them: each wakes a sleeping
    // core, which costs more than the fill of a widget. Nothing else of the window uses that
    // pool (the photos and the workers have their own threads); with one thread a fill wakes
    // one.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

bool VerdantaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEscapedError(m_dialogs, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportEscapedError(m_dialogs, QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}

void VerdantaApplication::reportEscapedError(Dialogs *dialogs, const QString &what)
{
    if (!dialogs)
        return;
    dialogs->beep();
    dialogs->message(nullptr, QStringLiteral("Мирвела // ОШИБКА!"), what, Dialogs::Icon::Critical);
}

} // namespace verdanta
