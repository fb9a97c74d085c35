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
        QString kind;  // "message", "question", "open", "save", "ticks", "form"
        QString title;
        QString text;  // message text, or the filters joined by ";;" for file dialogs
        Icon icon = Icon::Information;
        FileDialogOptions fileOptions;
        // A question's buttons (an OR of Button values) and the one Enter gives.
        int buttons = 0;
        Button defaultAnswer = Button::Ok;
    };

    QQueue<Button> answers;
    QQueue<QString> openNames;
    QQueue<QString> saveNames;
    // How the person answers confirmTicks: confirms or cancels, after flipping the ticks of
    // these items. An empty queue cancels.
    struct TickAnswer
    {
        bool confirm = false;
        QList<int> flipped;
    };
    QQueue<TickAnswer> tickAnswers;
    // Every tick list shown, as it was proposed.
    QList<TickList> tickLists;
    QList<Shown> shown;
    // Each acts on the form's real widgets as the person would and returns whether they accept
    // it; with none left the form is cancelled.
    QQueue<std::function<bool(QDialog &)>> forms;
    QStringList started;       // programs passed to startDetached
    bool startSucceeds = true;
    int beeps = 0;

    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    Button question(QWidget *parent, const QString &title, const QString &text, int buttons, Button defaultAnswer,
                    Icon icon) override;
    QString openFileName(QWidget *parent, const FileDialogOptions &options) override;
    QString saveFileName(QWidget *parent, const FileDialogOptions &options) override;
    bool confirmTicks(QWidget *parent, TickList *list) override;
    void beep() override;
    bool startDetached(const QString &program) override;
    bool form(QWidget *parent, QDialog &dialog) override;

    int count(const QString &kind) const;
};

} // namespace verdanta
