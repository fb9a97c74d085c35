#include "ui/scripteddialogs.h"

#include <QDialog>

namespace verdanta {

void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text, Icon icon)
{
    shown.append({QStringLiteral("message"), title, text, icon, {}});
}

Dialogs::Button ScriptedDialogs::question(QWidget *, const QString &title, const QString &text, int, Icon icon)
{
    shown.append({QStringLiteral("question"), title, text, icon, {}});
    return answers.isEmpty() ? Button::Cancel : answers.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget *, const FileDialogOptions &options)
{
    shown.append({QStringLiteral("open"), options.title, options.filters.join(QStringLiteral(";;")),
                  Icon::Information, options});
    return openNames.isEmpty() ? QString() : openNames.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget *, const FileDialogOptions &options)
{
    shown.append({QStringLiteral("save"), options.title, options.filters.join(QStringLiteral(";;")),
                  Icon::Information, options});
    return saveNames.isEmpty() ? QString() : saveNames.dequeue();
}

void ScriptedDialogs::beep()
{
    ++beeps;
}

bool ScriptedDialogs::startDetached(const QString &program)
{
    started.append(program);
    return startSucceeds;
}

bool ScriptedDialogs::form(QWidget *, QDialog &dialog)
{
    shown.append({QStringLiteral("form"), dialog.windowTitle(), QString(), Icon::Information, {}});
    return !forms.isEmpty() && forms.dequeue()(dialog);
}

int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const Shown &s : shown)
        n += s.kind == kind ? 1 : 0;
    return n;
}

} // namespace verdanta
