#pragma once

#include "ui/dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace verdanta {

// A Dialogs for tests: answers come from queues filled in advance, and every call is recorded.
// An empty queue answers as a person who cancels would (Cancel, no file name).
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind;  // "message", "question", "open", "save", "form"
        QString title;
        QString text;  // message text, or the filters joined by ";;" for file dialogs
        Icon icon = Icon::Information;
        FileDialogOptions fileOptions;
    };

    QQueue<Button> answers;
    QQueue<QString> openNames;
    QQueue<QString> saveNames;
    QList<Shown> shown;
    // Each acts on the form's real widgets as the person would and returns whether they accept
    // it; with none left the form is cancelled.
    QQueue<std::function<bool(QDialog &)>> forms;
    QStringList started;       // programs passed to startDetached
    bool startSucceeds = true;
    int beeps = 0;

    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    Button question(QWidget *parent, const QString &title, const QString &text, int buttons, Icon icon) override;
    QString openFileName(QWidget *parent, const FileDialogOptions &options) override;
    QString saveFileName(QWidget *parent, const FileDialogOptions &options) override;
    void beep() override;
    bool startDetached(const QString &program) override;
    bool form(QWidget *parent, QDialog &dialog) override;

    int count(const QString &kind) const;
};

} // namespace verdanta
