#pragma once

#include "store/speciesvalidator.h"

#include <QString>
#include <QStringList>

#include <optional>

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
    struct Stores
    {
        QPlainTextEdit *interfaceText;    // RchEd_IFS
        QPlainTextEdit *speciesValidText; // RchEd_SpV
        StringTable *history;             // YGREKA
    };

    explicit ReferenceData(const QString &workingDirectory);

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

    QStringList interfaceLines;
    // Created empty before the window, kept for the whole run.
    QStringList scaleLibrary;
    // "SpeciesValid.vlb", prepared for validation.
    SpeciesValidator speciesValid;

private:
    void loadLists(const Stores &stores);

    // The lists of the entry panel; a list not read leaves the panel's own.
    std::optional<QStringList> m_treeSpecies, m_shrubSpecies, m_taxonBox, m_taxonReference;
    bool m_textsWritten = false;

    QString m_workDir;
};

} // namespace verdanta
