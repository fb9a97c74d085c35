/*
 * Stands in for real dialogs: calls are recorded, and answers come from queues filled beforehand,
 * first in, first out. An empty queue answers as a dismissed dialog would, with Cancel, an empty
 * name or false, so a script needs entries only for the dialogs it wants to go further.
 */
#include "ui/scripteddialogs.h"

#include <QDialog>

namespace verdanta {

void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text, Icon icon)
{
    shown.append({QStringLiteral("message"), title, text, icon, {}});
}

Dialogs::Button ScriptedDialogs::question(QWidget *, const QString &title, const QString &text, int buttons,
                                          Button defaultAnswer, Icon icon)
{
    shown.append({QStringLiteral("question"), title, text, icon, {}, buttons, defaultAnswer});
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

bool ScriptedDialogs::confirmTicks(QWidget *, TickList *list)
{
    shown.append({QStringLiteral("ticks"), list->title, list->text, Icon::Question, {}});
    // Recorded before the flips below, so it shows the ticks as they were offered.
    tickLists.append(*list);
    if (tickAnswers.isEmpty())
        return false;
    const TickAnswer answer = tickAnswers.dequeue();
    // A refusal uses up its queue entry but leaves the caller's list unchanged.
    if (!answer.confirm)
        return false;
    // Flips are relative to the offered ticks: {0, 1} turns ticked, clear into clear, ticked. An
    // index outside the list is skipped, and one given twice cancels itself.
    for (int i : answer.flipped)
        if (i >= 0 && i < list->items.size())
            list->items[i].ticked = !list->items[i].ticked;
    return true;
}

void ScriptedDialogs::beep()
{
    ++beeps;
}

bool ScriptedDialogs::startDetached(const QString &program)
{
    // Recorded even when startSucceeds makes the call report failure.
    started.append(program);
    return startSucceeds;
}

bool ScriptedDialogs::form(QWidget *, QDialog &dialog)
{
    shown.append({QStringLiteral("form"), dialog.windowTitle(), QString(), Icon::Information, {}});
    // The queued function plays the user on the dialog itself, and its result becomes the form's.
    // The emptiness test must come first, as dequeue() needs an entry.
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
