#pragma once

#include <QApplication>

namespace verdanta {

class Dialogs;

// The application object. Qt's own texts are in Russian. An exception that escapes an event
// handler is shown in a message box and the program goes on with the next event.
class VerdantaApplication : public QApplication
{
    Q_OBJECT
public:
    VerdantaApplication(int &argc, char **argv);

    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the error of an escaped exception.
    static void reportEscapedError(Dialogs *dialogs, const QString &what);

private:
    Dialogs *m_dialogs = nullptr;
};

} // namespace verdanta
