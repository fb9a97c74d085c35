#pragma once

#include <QStringList>

class QWidget;

namespace verdanta {

class DescriptionTable;
class Dialogs;

// What the file commands need from the window: the description table and the dialogs, the
// window whose title names the file, the status line, and the parts that show the table and
// must forget the previous one (the table of contents, the photos, the scores of the analysis).
class FileCommandsHost
{
public:
    virtual ~FileCommandsHost() = default;

    virtual DescriptionTable &descriptionTable() = 0;
    virtual Dialogs &dialogs() = 0;
    // The parent of the dialogs; its title names the current file.
    virtual QWidget *commandWindow() = 0;
    // Replaces the whole text of the status line.
    virtual void setStatusText(const QString &text) = 0;
    // The lines of "Interface.vlb" (line 0 is the window's title without a file).
    virtual QStringList interfaceLines() const = 0;

    // The scores of the analysis for rows 0..lastRow are forgotten.
    virtual void clearScoreStore(int lastRow) = 0;
    // Every row of the table of contents becomes empty and the header is written again; with
    // `photos` the four photos become empty too.
    virtual void resetTableOfContents(bool photos) = 0;

    virtual void setCurrentDescription(int row) = 0;
    // The view refresh ("Обновить данные").
    virtual void refreshView() = 0;

    // The entry panel, when shown, settles its entry before the file is asked about: Settled when
    // there is none or it went into the table, Drop when the person lets it go (dropEntry() then
    // closes the panel once the table may really be discarded), Stop when everything stays open.
    enum class EntryOutcome { Settled, Drop, Stop };
    virtual EntryOutcome settleEntry() { return EntryOutcome::Settled; }
    virtual void dropEntry() {}

    // The progress panel with its gauge (0..100).
    virtual void showProgress() = 0;
    virtual void setProgress(int percent) = 0;
    virtual void hideProgress() = 0;
};

} // namespace verdanta
