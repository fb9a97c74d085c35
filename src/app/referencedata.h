#pragma once

#include "store/speciesvalidator.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileSystemWatcher;
class QPlainTextEdit;

namespace verdanta {

class DescriptionBrowser;
class EntryPanel;
class StringTable;

// The reference files of the working folder, read once by the start-up step, and the controls
// and lists they fill: the interface texts, the species lists, the scale library, the taxon
// reference list and the entry history.
class ReferenceData
{
public:
    // The controls that show the texts may be null (not built): they take the texts when built.
    struct Stores
    {
        QPlainTextEdit *interfaceText;    // RchEd_IFS
        QPlainTextEdit *speciesValidText; // RchEd_SpV
        StringTable *history;             // YGREKA
    };

    explicit ReferenceData(const QString &workingDirectory);
    ~ReferenceData();
    ReferenceData(const ReferenceData &) = delete;
    ReferenceData &operator=(const ReferenceData &) = delete;

    QString filePath(const QString &name) const;
    // "Interface.vlb", the lists of one guarded block, then "YGREKA.Vrd". False, with *error
    // naming the file, when "Interface.vlb" (nothing loaded) or the history file stops it.
    bool load(const Stores &stores, QString *error);
    // The interface texts into the headers and row labels of the view, and of the entry panel
    // when it is built.
    void writeInterfaceTexts(EntryPanel *panel, DescriptionBrowser &browser);
    // The lists read so far into the entry panel and, once written, the interface texts: the
    // panel is built when first shown, and takes again what a new start-up step read.
    void fillEntryPanel(EntryPanel &panel) const;

    // The species lists and the scale library are watched on disk from the first load on:
    // Ambitor and the taxon-list editor save while the window runs. Re-reads each of them that
    // changed since it was read (a file that cannot be read now keeps what was read before) and
    // returns the names re-read, in load order; the entry panel, when built, takes the lists.
    QStringList reloadChanged(const Stores &stores, EntryPanel *panel);
    // The watched files, in load order.
    static QStringList watchedNames();

    QStringList interfaceLines;
    // "Interface.vlb" and "SpeciesValid.vlb" as last read, for the controls that show them.
    QString interfaceText;
    QString speciesValidText;
    // Created empty before the window, kept for the whole run.
    QStringList scaleLibrary;
    // "SpeciesValid.vlb", prepared for validation.
    SpeciesValidator speciesValid;

private:
    struct Stamp
    {
        QDateTime modified, born;
        qint64 size = -1;
        bool operator==(const Stamp &o) const { return modified == o.modified && born == o.born && size == o.size; }
    };

    void loadLists(const Stores &stores);
    // Puts one list read from `name` where it belongs.
    void take(const QString &name, const QStringList &lines, const Stores &stores);
    Stamp stampOf(const QString &name) const;
    void watch();
    void rewatch();

    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // What each watched file was when it was read last.
    QHash<QString, Stamp> m_read;
    // Names the watcher reported since the last reload: an atomic replace gives the same size
    // and may give the same time, so a report counts as a change.
    QStringList m_reported;

    // The lists of the entry panel; a list not read leaves the panel's own.
    std::optional<QStringList> m_treeSpecies, m_shrubSpecies, m_taxonBox, m_taxonReference;
    bool m_textsWritten = false;

    QString m_workDir;
};

} // namespace verdanta
