#pragma once

#include "app/openfileguard.h"

#include <QObject>
#include <QString>

namespace verdanta {

class FileCommandsHost;

// The description file commands of the window: New, Open, Save, Save as and the close query,
// with the current file and the unsaved flag they share. Every command that would discard
// unsaved work asks confirmDiscard() first; a page or dialog that replaces the open table does
// the same:
//
//     if (files.open(path))   // asks the close query itself, then opens as "Открыть" does
//         ...
//     if (!files.confirmDiscard())   // before anything else that replaces the table
//         return;
class FileCommands : public QObject
{
    Q_OBJECT
public:
    explicit FileCommands(FileCommandsHost &host, QObject *parent = nullptr);
    ~FileCommands() override;

    // The close query: true when the caller may go on and discard the table. An entry open on
    // the panel is asked about first (committed, dropped or kept, and then nothing goes on).
    // Without unsaved work the file is not asked about. Otherwise Yes saves under a chosen name
    // (false when that save is cancelled or fails), No goes on, Cancel stops.
    bool confirmDiscard();

    // "Создать новый файл", after the close query.
    void newFile();
    // "Открыть": the close query, then the open dialog.
    void openWithDialog();
    // Opens `path` as "Открыть" does, after the close query; false when nothing was opened (the
    // query was cancelled, or the file can't be read or holds no description).
    bool open(const QString &path);
    // "Сохранить как ..."; true when the file was written.
    bool saveAs();
    // "Сохранить": writes the current file, asking first when someone else has written it since
    // this window read or last wrote it; without a current file, or when it can't be written,
    // Save as. True when a file was written.
    bool save();

    // The file Save writes to; empty when the table belongs to no file.
    QString currentFile() const { return m_fileName; }
    bool isUnsaved() const { return m_unsaved; }
    void setUnsaved() { m_unsaved = true; }
    // False when another running Verdanta had the current file open when this window took it.
    bool holdsFileLock() const { return m_guard.holdsLock(); }

private:
    bool confirmDiscardTable();
    bool load(const QString &path);
    bool write(const QString &path, bool reportFailure);
    void becomeCurrent(const QString &path);
    void forgetCurrent();
    void showError(const QString &text);
    QString sharingNote() const;

    FileCommandsHost &m_host;
    QString m_fileName;
    bool m_unsaved = false;
    OpenFileGuard m_guard;
    // Another running window held the lock when this one took the file.
    bool m_openElsewhere = false;
};

} // namespace verdanta
