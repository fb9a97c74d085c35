#pragma once

#include "store/speciesvalidator.h"

#include <QString>
#include <QStringList>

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
        EntryPanel *panel;
        StringTable *history;             // YGREKA
    };

    explicit ReferenceData(const QString &workingDirectory);

    QString filePath(const QString &name) const;
    // "Interface.vlb", the lists of one guarded block, then "YGREKA.Vrd". False, with *error
    // naming the file, when "Interface.vlb" (nothing loaded) or the history file stops it.
    bool load(const Stores &stores, QString *error);
    // The interface texts into the headers and row labels of the entry panel and the view.
    void writeInterfaceTexts(EntryPanel &panel, DescriptionBrowser &browser) const;

    QStringList interfaceLines;
    // Created empty before the window, kept for the whole run.
    QStringList scaleLibrary;
    // "SpeciesValid.vlb", prepared for validation.
    SpeciesValidator speciesValid;

private:
    void loadLists(const Stores &stores);

    QString m_workDir;
};

} // namespace verdanta
