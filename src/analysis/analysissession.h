#pragma once

#include "analysis/analysistable.h"
#include "analysis/estimatebasis.h"
#include "analysis/estimates.h"
#include "analysis/intersection.h"
#include "analysis/scalescorer.h"
#include "analysis/scorestore.h"
#include "analysis/speciesscaletable.h"
#include "store/tidytable.h"

#include <QLocale>
#include <QStringList>

#include <vector>

namespace verdanta {

class DescriptionTable;
class RefreshProgress;

// The ecological scale analysis of one description table: the score store, the analysis table,
// the species scale table and the refresh-done flag, with the operations that fill them. The
// tab "Шкалы" and verdanta-cli both run it, so they produce the same tables.
//
// The descriptions analysed are the rows among 1..1001 that hold the record marker, in row
// order, wherever they stand: a gap left by a deletion drops no later description.
class AnalysisSession
{
public:
    explicit AnalysisSession(const DescriptionTable &gbo, const QLocale &locale = QLocale());

    const DescriptionTable &descriptionTable() const { return m_gbo; }
    AnalysisTable &analysisTable() { return m_analysis; }
    const AnalysisTable &analysisTable() const { return m_analysis; }
    SpeciesScaleTable &speciesTable() { return m_species; }
    const SpeciesScaleTable &speciesTable() const { return m_species; }
    const ScoreStore &scores() const { return m_scores; }
    ScaleScorer &scorer() { return m_scorer; }
    // What each estimate of the last calculation rests on.
    const EstimateBases &bases() const { return m_bases; }
    const QLocale &locale() const { return m_locale; }

    // The header cells of both tables from the interface text lines.
    void setInterfaceLines(const QStringList &lines);

    bool refreshDone() const { return m_refreshDone; }
    // The scores were refreshed from the description table as it is now: no cell of it changed
    // since (a commit, an edit, a deletion, a validation, an import, Open, New).
    bool scoresCurrent() const;
    // A calculation has filled the tables, but the description table changed after its scores:
    // what the tables show is no longer the file on screen until the next calculation.
    bool resultsStale() const { return m_hasResults && !scoresCurrent(); }
    // Rows of the analysis table whose description is gone (deleted, or a new file) are emptied
    // in every column; returns how many were. The refresh does the same for every row.
    int dropGoneDescriptions();

    // How the intersection method weighs a species: once (the window), or by its cover.
    void setIntersectionWeight(intersection::Weight weight) { m_weight = weight; }
    intersection::Weight intersectionWeight() const { return m_weight; }
    // The method of the last calculation, and for the intersection what each estimate rests on.
    estimates::Method lastMethod() const { return m_lastMethod; }
    const intersection::Row &intersectionOf(int row) const;
    // The scale library changed: the next calculation scores every description again.
    void requireRefresh() { m_refreshDone = false; }
    // Open and New: the scores of rows 0..lastRow go, the analysis table and the species scale
    // table are emptied (their headers and slot numbers stay), and the next calculation refreshes
    // first, so no result of the previous file is ever shown or exported as the new file's.
    void clearScores(int lastRow);

    // The scale refresh: identity columns of the analysis table (rows that hold no description
    // are emptied), the scores of every description, and the species scale table for row 1.
    // On a conversion failure returns false with the message; what was done so far stays. The
    // progress panel is hidden when the work ends, however it ends.
    bool refresh(const QStringList &libraryLines, RefreshProgress *progress, QString *error);

    // "Рассчитать!" with the selected index of the method list: the refresh on the first run and
    // whenever the description table changed since the scores were made, then the estimates,
    // the midpoints and the numbering of the species scale table. Every estimate cell of every
    // description is written (its number, or empty without data), so no number of an earlier
    // calculation or method stays beside the new ones. Flashing the window and drawing the graph
    // are the caller's.
    bool calculate(int methodIndex, const QStringList &libraryLines, RefreshProgress *progress, QString *error);

    // For a window that calculates on a worker thread while it goes on painting the tables it
    // shows: the worker calculates on a second session over the same description table, made
    // on this session's thread. copyStateFrom() gives it this one's state (tables, scores and
    // flags); it only reads the other session, so the worker may run it while this thread goes
    // on showing that session. adopt() then takes the worked session's state back, on this
    // session's thread, each table in one change; after a failed calculation it takes what was
    // done so far, as calculate() leaves it.
    void copyStateFrom(const AnalysisSession &other);
    void adopt(AnalysisSession &worked);

    // Selecting row r (>= 2) of the analysis table: the species scale table shows row r - 1.
    void showSpeciesOfAnalysisRow(int analysisRow);

    // The analysis export; only the header lines while nothing was refreshed since the start or
    // the last clearScores.
    QStringList exportLines() const;

    // The analysis table in tidy form: one row per description, "row" (its row), then
    // "office_number", "keywords", "formation", "association", the ten estimates
    // ("moisture_min", "moisture_max", ..., "alluviality_max") and the five midpoints
    // ("moisture_mid", ...), numbers as numbers and missing where the table is empty; then what
    // the estimates rest on: "n_species", "n_scored_moisture", ... and "cover_share_moisture",
    // ... (0..1, missing where no cover counts), missing before the first calculation; then for
    // the intersection method "support_moisture", ... (the greatest support's share of the
    // scored species' weight, 0..1) and "conflict_moisture", ... (1 for a conflict, else 0),
    // missing after the other methods.
    TidyTable tidyAnalysisTable() const;
    // The species scale table of the description in `row` in tidy form: one row per filled
    // species slot (all 151, not only the 100 the window shows): "row", "slot" (from 1),
    // "species" and the ten scores, missing where there is no score.
    TidyTable tidySpeciesScales(int row) const;

private:
    bool fillMidpoints(QString *error);
    void writeMeans(estimates::Method method, const QList<int> &rows);
    void writeIntersections(const QList<int> &rows);

    const DescriptionTable &m_gbo;
    QLocale m_locale;
    AnalysisTable m_analysis;
    SpeciesScaleTable m_species;
    ScoreStore m_scores;
    ScaleScorer m_scorer;
    EstimateBases m_bases;
    std::vector<intersection::Row> m_intersections;
    intersection::Weight m_weight = intersection::Weight::Count;
    estimates::Method m_lastMethod = estimates::Method::None;
    bool m_refreshDone = false;
    bool m_hasResults = false;
    bool m_scoresValid = false;
    quint64 m_scoredGeneration = 0;
};

} // namespace verdanta
