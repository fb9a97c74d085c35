#pragma once

#include <QString>

namespace verdanta {

class DescriptionTable;
class Dialogs;
class StringTable;

// What the entry panel needs from the window that holds it: the description table, the current
// description number, the unsaved flag, the status line, the dialogs, the view refresh that a
// commit runs, and the entry history with the file it is saved to.
class EntryHost
{
public:
    virtual ~EntryHost() = default;

    virtual DescriptionTable &descriptionTable() = 0;
    virtual int currentDescription() const = 0;
    virtual void setCurrentDescription(int row) = 0;
    virtual void setUnsaved() = 0;
    // Replaces the whole text of the status line.
    virtual void setStatusText(const QString &text) = 0;
    virtual Dialogs &dialogs() = 0;

    // The view refresh ("Обновить данные"), run as if its button had been clicked.
    virtual void refreshView() = 0;

    // The entry history `YGREKA`: rows 0..101 of the history columns.
    virtual StringTable &entryHistory() = 0;
    // Where the history is saved after every commit ("YGREKA.Vrd" in the working folder).
    virtual QString historyFilePath() const = 0;

    // The open description file, empty when none is: photos whose stored paths lead nowhere are
    // looked for beside it.
    virtual QString descriptionFilePath() const { return {}; }
};

} // namespace verdanta
