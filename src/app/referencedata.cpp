#include "app/referencedata.h"

#include "browse/descriptionbrowser.h"
#include "browse/descriptionview.h"
#include "entry/entrypanel.h"
#include "store/datafiles.h"
#include "store/gridlayout.h"
#include "store/textfile.h"
#include "ui/stringgrid.h"

#include <QDir>
#include <QPlainTextEdit>

namespace verdanta {

ReferenceData::ReferenceData(const QString &workingDirectory) : m_workDir(workingDirectory)
{
}

QString ReferenceData::filePath(const QString &name) const
{
    return QDir(m_workDir).filePath(name);
}

bool ReferenceData::load(const Stores &stores, QString *error)
{
    QStringList lines;
    if (!readTextLines(filePath(QStringLiteral("Interface.vlb")), &lines, error))
        return false;
    interfaceLines = lines;
    stores.interfaceText->setPlainText(lines.join(u'\n'));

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
    const auto read = [&](const char *name) { return readTextLines(filePath(QLatin1String(name)), &lines, &error); };

    if (!read("SpeciesValid.vlb"))
        return;
    stores.speciesValidText->setPlainText(lines.join(u'\n'));
    speciesValid = SpeciesValidator(lines);
    if (!read("SpeciesValidDendro.vlb"))
        return;
    m_treeSpecies = lines;
    if (!read("SpeciesValidKust.vlb"))
        return;
    m_shrubSpecies = lines;
    if (!read("SpeciesValidTKA.vlb"))
        return;
    m_taxonBox = lines;
    if (!read("ScaleRAM.vlb"))
        return;
    scaleLibrary = lines;
    if (!read("Taxon.vlb"))
        return;
    m_taxonReference = lines;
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
    const auto line = [this](int n) { return interfaceLines.value(n); };
    DescriptionView *v = browser.view;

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
    browser.fitCaptions();
}

} // namespace verdanta
