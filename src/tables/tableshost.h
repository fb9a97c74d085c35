#pragma once

#include <QString>

namespace verdanta {

class DescriptionTable;
class Dialogs;

// What the tab "Таблицы" needs from the main window: the open description table and its file,
// the dialogs and the status line.
class TablesHost
{
public:
    virtual ~TablesHost() = default;

    virtual DescriptionTable &descriptionTable() = 0;
    // The open description file; empty before the first Open or Save.
    virtual QString descriptionFilePath() const = 0;
    virtual Dialogs &dialogs() = 0;
    virtual void setStatusText(const QString &text) = 0;
};

} // namespace verdanta
