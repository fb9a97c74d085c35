#pragma once

#include "ui/dialogs.h"

#include <QString>

class QWidget;

namespace verdanta::filefolders {

// Where the file dialogs start, kind by kind. Never the program's working folder, which holds
// its reference files: a dialog starts where one was given, or in the folder last used for its
// kind (kept in the settings under "folders/<kind>"), or beside the open description file, or
// in the home folder.
enum class Kind { Descriptions, Photos, Exports, Tables, Collections };

// The settings file the folders are kept in; empty for the user's settings of Verdanta. The
// window sets the file its layout is kept in.
void setSettingsFile(const QString &path);

// The folder a dialog of `kind` starts in. For descriptions the open file's folder comes first;
// for the other kinds the folder last used for them.
QString startFolder(Kind kind, const QString &openFile = QString());
// The folder of a file the person chose, kept for the next dialog of its kind.
void remember(Kind kind, const QString &chosen);

// A file dialog through the seam, started as above unless `options.directory` is set, the
// folder of what was chosen kept.
QString openFileName(Dialogs &dialogs, QWidget *parent, FileDialogOptions options, Kind kind,
                     const QString &openFile = QString());
QString saveFileName(Dialogs &dialogs, QWidget *parent, FileDialogOptions options, Kind kind,
                     const QString &openFile = QString());

} // namespace verdanta::filefolders
