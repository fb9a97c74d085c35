#pragma once

#include <QString>

namespace verdanta {

class DescriptionTable;
class Dialogs;

// What the browsing area needs from the window that holds it: the description table, the
// current description number, the unsaved flag, the status line and the dialogs.
class BrowseHost
{
public:
    virtual ~BrowseHost() = default;

    virtual DescriptionTable &descriptionTable() = 0;
    virtual int currentDescription() const = 0;
    virtual void setCurrentDescription(int row) = 0;
    virtual void setUnsaved() = 0;
    // Replaces the whole text of the status line.
    virtual void setStatusText(const QString &text) = 0;
    virtual Dialogs &dialogs() = 0;
    // The open description file, empty when none is: photos whose stored paths lead nowhere are
    // looked for beside it.
    virtual QString descriptionFilePath() const { return {}; }
};

} // namespace verdanta
