#pragma once

#include <QStringList>

namespace verdanta {

class DescriptionTable;
class Dialogs;

// What the tab "Шкалы" needs from the main window. The window owns the description table, the
// reference lists, the progress panel and the dialogs; the tab reads and drives them through
// this interface only.
class ScalesHost
{
public:
    virtual ~ScalesHost() = default;

    virtual DescriptionTable &descriptionTable() = 0;
    // The current description number (a row of the description table).
    virtual int currentDescription() const = 0;
    // The description count operation (`Button1Click`): counts, keeps and returns the count.
    virtual int countDescriptions() = 0;
    // The lines of "ScaleRAM.vlb" as loaded at start-up.
    virtual QStringList scaleLibrary() const = 0;
    // Re-reads the reference files (the scale library, the species lists) that changed on disk
    // since they were read, and returns their names; the next scale refresh then uses them.
    virtual QStringList reloadReference() = 0;
    // The lines of "Interface.vlb".
    virtual QStringList interfaceLines() const = 0;
    virtual Dialogs &dialogs() = 0;

    // The progress panel `PanelStatus` with its gauge (0..100, clamped).
    virtual void showProgress() = 0;
    virtual void setProgress(int percent) = 0;
    virtual int progress() const = 0;
    virtual void hideProgress() = 0;

    // Draws the user's attention to the window once (a calculation has ended).
    virtual void flashWindow() = 0;

    // The status line `EditProsmotr`.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
};

} // namespace verdanta
