#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace verdanta {

struct FileDialogOptions
{
    QString title;
    QStringList filters;       // e.g. "Геоботаническое описание (*.gbo)"
    QString defaultSuffix;     // without the dot, e.g. "gbo"
    QString directory;
    QString fileName;          // the name the dialog starts with, in `directory`
    bool confirmOverwrite = true;
};

// Items to confirm as a whole, each with a tick box (validation's replacements of names).
struct TickList
{
    QString title;
    QString text;
    QStringList columns; // the captions over the items' cells
    struct Item
    {
        QStringList cells;
        bool ticked = false;
    };
    QList<Item> items;
};

// Everything a handler asks the person or the system: message boxes, questions, file dialogs,
// the beep and starting another program. The window talks to this interface only, so tests can
// script the answers and never block on a modal dialog.
class Dialogs
{
public:
    enum class Icon { Information, Warning, Critical, Question };
    enum class Button { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };

    virtual ~Dialogs() = default;

    virtual void message(QWidget *parent, const QString &title, const QString &text, Icon icon) = 0;
    // `buttons` is an OR of Button values; returns the button pressed (Cancel when closed).
    // `defaultAnswer`, one of `buttons`, is what Enter gives: a question whose answer discards,
    // overwrites or stores a changed text names the answer that leaves things as they are, so
    // that a habitual Enter never loses work.
    virtual Button question(QWidget *parent, const QString &title, const QString &text, int buttons,
                            Button defaultAnswer, Icon icon = Icon::Question) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget *parent, const FileDialogOptions &options) = 0;
    virtual QString saveFileName(QWidget *parent, const FileDialogOptions &options) = 0;
    // Shows the items with their tick boxes, and the person may change the ticks. True with the
    // ticks as confirmed; false, the list unchanged, when the person cancels.
    virtual bool confirmTicks(QWidget *parent, TickList *list) = 0;
    virtual void beep() = 0;
    // Starts a program without waiting and without arguments; false when it could not start.
    virtual bool startDetached(const QString &program) = 0;
    // A dialog of the program's own (its widgets set up by the caller), run modally; true when
    // the person accepted it.
    virtual bool form(QWidget *parent, QDialog &dialog) = 0;
};

// The real thing: Qt's message boxes, file dialogs, QApplication::beep, QProcess::startDetached.
class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    Button question(QWidget *parent, const QString &title, const QString &text, int buttons, Button defaultAnswer,
                    Icon icon) override;
    QString openFileName(QWidget *parent, const FileDialogOptions &options) override;
    QString saveFileName(QWidget *parent, const FileDialogOptions &options) override;
    bool confirmTicks(QWidget *parent, TickList *list) override;
    void beep() override;
    bool startDetached(const QString &program) override;
    bool form(QWidget *parent, QDialog &dialog) override;
};

} // namespace verdanta
