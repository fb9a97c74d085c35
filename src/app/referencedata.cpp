/*
 * Reads the reference files of one folder, keeps their contents and passes them to the controls,
 * and later picks up changes made on disk. load() reads the interface texts, then the watched
 * lists, then the history; reloadChanged() repeats only the lists that changed, and both send each
 * list through take(). A stamp per file and the names reported by the watcher together decide what
 * counts as changed. The lists are kept here so that fillEntryPanel() can serve an entry panel
 * built at a later time. writeInterfaceTexts() uses the lines stored by load(), so it has to come
 * after it.
 */
#include "app/referencedata.h"

#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "entry/entrypanel.h"
#include "store/datafiles.h"
#include "store/gridlayout.h"
#include "store/textfile.h"
#include "ui/stringgrid.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPlainTextEdit>

#include <utility>

namespace verdanta {

ReferenceData::ReferenceData(const QString &workingDirectory) : m_workDir(workingDirectory)
{
}

// Defined here because the header only declares QFileSystemWatcher, and unique_ptr needs the
// complete type to delete it.
ReferenceData::~ReferenceData() = default;

// The order matters: loadLists() stops at the first unreadable file, so the names after it are not
// read. A new name also needs a branch in take(), or its lines are dropped.
QStringList ReferenceData::watchedNames()
{
    return {QStringLiteral("SpeciesValid.vlb"), QStringLiteral("SpeciesValidDendro.vlb"),
            QStringLiteral("SpeciesValidKust.vlb"), QStringLiteral("SpeciesValidTKA.vlb"),
            QStringLiteral("ScaleRAM.vlb"), QStringLiteral("Taxon.vlb")};
}

// A missing file gives size -1, which keeps it apart from an existing empty file of size 0.
ReferenceData::Stamp ReferenceData::stampOf(const QString &name) const
{
    const QFileInfo info(filePath(name));
    if (!info.exists())
        return {};
    return {info.lastModified(), info.birthTime(), info.size()};
}

void ReferenceData::watch()
{
    // Every load() comes through here; a second watcher must not replace the first, which is
    // already following the files.
    if (m_watcher)
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // A save that writes aside and renames over the file replaces the watched file: the watcher
    // then drops it, so every report puts back what exists again. The folder is watched too, for
    // a file that was missing at the report and came back with the rename.
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(), [this](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        // One save can raise several signals, so each name is kept once.
        if (!m_reported.contains(name))
            m_reported << name;
        rewatch();
    });
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                     [this](const QString &) { rewatch(); });
    m_watcher->addPath(m_workDir);
    rewatch();
}

void ReferenceData::rewatch()
{
    const QStringList watched = m_watcher->files();
    for (const QString &name : watchedNames()) {
        const QString path = filePath(name);
        // Adds only what has dropped out of the watch and exists again. The comparison is by text,
        // which works because filePath() builds the same string for a name each time.
        if (!watched.contains(path) && QFileInfo::exists(path))
            m_watcher->addPath(path);
    }
}

QString ReferenceData::filePath(const QString &name) const
{
    return QDir(m_workDir).filePath(name);
}

// The return value covers the interface texts and the history only; a list that can't be read does
// not make it false. When the history fails, the texts and lists loaded before it stay in place.
// `stores.history` is used without a null check, unlike the two text controls.
bool ReferenceData::load(const Stores &stores, QString *error)
{
    QStringList lines;
    if (!readTextLines(filePath(QStringLiteral("Interface.vlb")), &lines, error))
        return false;
    interfaceLines = lines;
    interfaceText = lines.join(u'\n');
    if (stores.interfaceText)
        stores.interfaceText->setPlainText(interfaceText);

    loadLists(stores);

    const QString historyPath = filePath(QStringLiteral("YGREKA.Vrd"));
    QStringList history;
    return readTextLines(historyPath, &history, error)
           && historyfile::fillFromLines(*stores.history, history, historyPath, error);
}

void ReferenceData::loadLists(const Stores &stores)
{
    // One guarded block: the first list that can't be read ends it without a message, and the
    // stores after it keep what they held.
    QStringList lines;
    QString error;
    // Watching starts before the reads, so a save made during them is still reported afterwards.
    // Older reports are cleared because the files are about to be read anyway.
    watch();
    m_reported.clear();
    for (const QString &name : watchedNames()) {
        // Taken before the read on purpose. If the file is written in between, the stored stamp is
        // the older one, and the next reloadChanged() sees a difference and reads again; a stamp
        // taken afterwards could hide that write.
        const Stamp stamp = stampOf(name);
        if (!readTextLines(filePath(name), &lines, &error))
            return;
        m_read.insert(name, stamp);
        take(name, lines, stores);
    }
}

// An empty file still sets its optional list, so the panel is given an empty list; only a list
// never read leaves the panel's own.
void ReferenceData::take(const QString &name, const QStringList &lines, const Stores &stores)
{
    if (name == QLatin1String("SpeciesValid.vlb")) {
        speciesValidText = lines.join(u'\n');
        if (stores.speciesValidText)
            stores.speciesValidText->setPlainText(speciesValidText);
        speciesValid = SpeciesValidator(lines);
    } else if (name == QLatin1String("SpeciesValidDendro.vlb")) {
        m_treeSpecies = lines;
    } else if (name == QLatin1String("SpeciesValidKust.vlb")) {
        m_shrubSpecies = lines;
    } else if (name == QLatin1String("SpeciesValidTKA.vlb")) {
        m_taxonBox = lines;
    } else if (name == QLatin1String("ScaleRAM.vlb")) {
        scaleLibrary = lines;
    } else if (name == QLatin1String("Taxon.vlb")) {
        m_taxonReference = lines;
    }
}

QStringList ReferenceData::reloadChanged(const Stores &stores, EntryPanel *panel)
{
    QStringList reloaded;
    if (!m_watcher)
        return reloaded;
    // Empties the stored reports in the same step, so names reported after this call count for the
    // next one.
    const QStringList reported = std::exchange(m_reported, QStringList());
    for (const QString &name : watchedNames()) {
        const Stamp stamp = stampOf(name);
        // A file never read (it was missing, or an earlier one stopped the start-up block) is
        // read when it appears.
        const auto was = m_read.constFind(name);
        // Any one of three signs is enough. A file replaced by one of the same size and times is
        // caught by the report alone. The test against cend() must come before `*was`, which has
        // nothing to point at for a file never read.
        const bool changed = reported.contains(name) || was == m_read.cend() || !(*was == stamp);
        // A file missing at this moment is passed over and its old contents stay in use.
        if (!changed || stamp.size < 0)
            continue;
        QStringList lines;
        QString error;
        if (!readTextLines(filePath(name), &lines, &error))
            continue;
        // The insert may invalidate `was`, so it must not be used below this point.
        m_read.insert(name, stamp);
        take(name, lines, stores);
        reloaded << name;
    }
    // The panel takes all its lists again, not just the changed ones.
    if (panel && !reloaded.isEmpty())
        fillEntryPanel(*panel);
    return reloaded;
}

void ReferenceData::fillEntryPanel(EntryPanel &panel) const
{
    if (m_treeSpecies)
        panel.setTreeSpeciesList(*m_treeSpecies);
    if (m_shrubSpecies)
        panel.setShrubSpeciesList(*m_shrubSpecies);
    if (m_taxonBox)
        panel.setTaxonBoxList(*m_taxonBox);
    if (m_taxonReference)
        panel.setTaxonReferenceList(*m_taxonReference);
    if (m_textsWritten)
        panel.applyInterfaceTexts(interfaceLines);
}

void ReferenceData::writeInterfaceTexts(EntryPanel *panel, DescriptionBrowser &browser)
{
    // value() gives an empty string past the end of the list, so a short file leaves blank
    // captions instead of reading out of range.
    const auto line = [this](int n) { return interfaceLines.value(n); };
    DescriptionView *v = browser.view;

    // Lets fillEntryPanel() give the texts to a panel built after this call.
    m_textsWritten = true;
    if (panel)
        panel->applyInterfaceTexts(interfaceLines);
    for (int n = 1; n <= 26; ++n)
        v->StrGr_PRV->setCell(0, n - 1, line(n));
    browser.writeTableOfContentsHeader(interfaceLines);
    for (int n = 41; n <= 44; ++n)
        v->StrGr_BOD->setCell(n - 40, 1, line(n));
    for (int n = 45; n <= 54; ++n)
        v->StrGr_BOD->setCell(n - 44, 3, line(n));
    // The four layer views take windows of one run of lines, shifted by 8, 1 and 1.
    const struct { StringGrid *view; int first; } layers[] = {
        {v->StrGr_YP1, record::layerGridLayout(record::LayerGrid::Tree1).firstCaptionLine},
        {v->StrGr_YP2, record::layerGridLayout(record::LayerGrid::Tree2).firstCaptionLine},
        {v->StrGr_YP3, record::layerGridLayout(record::LayerGrid::Tree3).firstCaptionLine},
        {v->StrGr_YPK, record::layerGridLayout(record::LayerGrid::Shrub).firstCaptionLine}};
    for (const auto &l : layers)
        for (int c = 0; c <= 7; ++c)
            l.view->setCell(c, 0, line(l.first + c));
    for (int n = 96; n <= 99; ++n)
        v->StrGr_YRV->setCell(n - 96, 0, line(n));
    for (int n = 100; n <= 101; ++n)
        v->StrGr_FEV->setCell(n - 100, 0, line(n));
    // The species rows of the view are numbered once; a description fills the other columns.
    for (int k = 1; k <= DescriptionView::SpeciesRows; ++k)
        v->StrGr_TKA->setCell(0, k - 1, QString::number(k));
    // Comes last, when the captions above are already in their cells.
    browser.fitCaptions();
}

} // namespace verdanta
