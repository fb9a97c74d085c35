/*
 * Turns the descriptions of one table into scores per species slot, then into two estimates and a
 * midpoint for each scale, and hands the results out as export lines or tidy tables. A calculation
 * first renews scores that are out of date, works out what the estimates rest on, writes the
 * estimate cells by the chosen method, and last reads those cells back as text to make the
 * midpoints. Validity flags and the table's generation number decide whether scores can be reused.
 * Description row d stands in analysis row d + 1, which is why r - 1 recurs.
 */
#include "analysis/analysissession.h"

#include "analysis/estimates.h"
#include "analysis/librarytable.h"
#include "analysis/refreshprogress.h"
#include "analysis/scalekeys.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/tidydescriptions.h"

#include <array>
#include <cmath>
#include <vector>

namespace verdanta {

// The description table is held by reference, so it must outlive the session. The scorer gets the
// same locale that the session later uses to write and read the estimate cells.
AnalysisSession::AnalysisSession(const DescriptionTable &gbo, const QLocale &locale)
    : m_gbo(gbo), m_locale(locale), m_scorer(locale)
{
}

void AnalysisSession::setInterfaceLines(const QStringList &lines)
{
    m_analysis.setHeaders(lines);
    m_species.setHeaders(lines);
}

bool AnalysisSession::scoresCurrent() const
{
    // The flag is needed beside the number: m_scoredGeneration starts at 0 and keeps its old value
    // after a clear or a failed refresh, so equal generations alone could pass off missing or
    // partial scores as current.
    return m_scoresValid && m_scoredGeneration == m_gbo.generation();
}

int AnalysisSession::dropGoneDescriptions()
{
    int dropped = 0;
    for (int r = AnalysisTable::HeaderRowCount; r < AnalysisTable::RowCount; ++r) {
        // Rows that are already empty are not counted, so a second call with no change in between
        // returns 0.
        if (!m_gbo.isDescription(r - 1) && !m_analysis.isRowEmpty(r)) {
            m_analysis.clearRow(r);
            ++dropped;
        }
    }
    return dropped;
}

const intersection::Row &AnalysisSession::intersectionOf(int row) const
{
    // A row outside the vector, or any row after a method other than the intersection, gets this
    // shared default. A reference into the vector lasts only until the next calculation or clear,
    // so callers should not keep it.
    static const intersection::Row unknown;
    return row >= 0 && std::size_t(row) < m_intersections.size() ? m_intersections[std::size_t(row)] : unknown;
}

void AnalysisSession::clearScores(int lastRow)
{
    // The intersection weight is a setting, not a result, and is left as it was. The stored
    // generation may stay too, since m_scoresValid is false and scoresCurrent() tests that first.
    m_scores.clearRows(0, lastRow);
    m_refreshDone = false;
    m_hasResults = false;
    m_scoresValid = false;
    m_bases.clear();
    m_intersections.clear();
    m_lastMethod = estimates::Method::None;
    for (int r = AnalysisTable::HeaderRowCount; r < AnalysisTable::RowCount; ++r)
        m_analysis.clearRow(r);
    for (int r = SpeciesScaleTable::HeaderRowCount; r < SpeciesScaleTable::RowCount; ++r)
        m_species.clearRow(r);
    m_species.numberRows();
}

bool AnalysisSession::refresh(const QStringList &libraryLines, RefreshProgress *progress, QString *error)
{
    const LibraryTable library(libraryLines);
    const QList<int> rows = m_gbo.descriptionRows();
    // The table as it is when the work starts is what the scores describe.
    const quint64 generation = m_gbo.generation();
    // Dropped before any work, so a refresh that fails halfway leaves the scores marked as not
    // current and the next calculation starts them again.
    m_scoresValid = false;

    for (int r = AnalysisTable::HeaderRowCount; r < AnalysisTable::RowCount; ++r) {
        const int d = r - 1;
        if (!m_gbo.isDescription(d)) {
            // No description here (a gap, or past the last one): no stale row is left behind.
            m_analysis.clearRow(r);
            continue;
        }
        // Only the identity columns are written here. The estimates and midpoints of an existing
        // description keep their earlier text until calculate() overwrites them.
        m_analysis.setCell(0, r, m_gbo.cell(record::OfficeNumberColumn, d));
        m_analysis.setCell(1, r, m_gbo.cell(record::KeywordsColumn, d));
        m_analysis.setCell(2, r, m_gbo.cell(record::FormationColumn, d));
        m_analysis.setCell(3, r, m_gbo.cell(record::AssociationColumn, d));
    }

    // Set before the scoring, because the identity cells are already filled. If scoring then
    // fails, resultsStale() is true and the export still writes the rows.
    m_hasResults = true;

    if (progress)
        progress->show();
    // Without a progress panel the gauge stays an empty function. With one it holds the bare
    // pointer, so the panel must live until score() returns.
    ScaleScorer::Progress gauge;
    if (progress)
        gauge = [progress](int percent) { progress->setPercent(percent); };
    const bool scored = m_scorer.score(m_gbo, rows, library, m_scores, gauge, error);
    // The panel goes when the work ends, whatever the count or the outcome: with no description
    // the gauge never reaches 100, and an error message must not sit beside a frozen gauge.
    if (progress)
        progress->hide();
    if (!scored)
        return false;

    m_species.showDescription(m_gbo, m_scores, DescriptionTable::FirstDescriptionRow, m_locale, true);
    // The number taken at the start is stored, not the present one. If the table goes from
    // generation 12 to 13 during the work, 12 is kept, scoresCurrent() is false and the next
    // calculation scores again.
    m_scoredGeneration = generation;
    m_scoresValid = true;
    return true;
}

bool AnalysisSession::calculate(int methodIndex, const QStringList &libraryLines, RefreshProgress *progress,
                                QString *error)
{
    // Both tests are needed: the generation follows the description table, while a changed scale
    // library shows only through m_refreshDone, which requireRefresh() resets.
    if (!m_refreshDone || !scoresCurrent()) {
        if (!refresh(libraryLines, progress, error))
            return false;
        // refresh() does not set this flag itself, so a refresh run on its own is repeated by the
        // first calculation. Once set, it spares a later change of method the scoring.
        m_refreshDone = true;
    }
    const QList<int> rows = m_gbo.descriptionRows();
    // The bases come from the scores and the table, not from the method, so they are computed even
    // when no method is chosen.
    m_bases.compute(m_gbo, m_scores, rows, m_locale);
    // Emptied for every method, so that after a mean the support and conflict columns of the tidy
    // table come out missing instead of showing an earlier intersection.
    m_intersections.clear();

    m_lastMethod = estimates::methodOfIndex(methodIndex);
    if (m_lastMethod == estimates::Method::Intersection) {
        writeIntersections(rows);
    } else if (m_lastMethod != estimates::Method::None) {
        writeMeans(m_lastMethod, rows);
    } else {
        // No method computes nothing, and nothing of an earlier calculation is left standing as
        // if it were this one's.
        for (int d : rows)
            for (int k = 0; k < ScoreStore::SetCount; ++k)
                m_analysis.setCell(AnalysisTable::estimateColumn(k), AnalysisTable::rowOfDescription(d), QString());
    }

    // Has to follow the estimates, because it reads their cells. A failure here leaves the scores
    // valid, so another try does not score again.
    if (!fillMidpoints(error))
        return false;
    m_species.numberRows();
    return true;
}

// Takes one score set at a time and gathers the positive scores of each description's slots. A
// score of 0 means no score and must not pull the estimate down: slots with 3, 0 and 5 pass on
// only 3 and 5.
void AnalysisSession::writeMeans(estimates::Method method, const QList<int> &rows)
{
    std::vector<double> values;
    values.reserve(ScoreStore::SlotCount);
    for (int k = 0; k < ScoreStore::SetCount; ++k) {
        for (int d : rows) {
            values.clear();
            for (int s = 0; s < ScoreStore::SlotCount; ++s) {
                const float v = m_scores.score(k, d, s);
                if (v > 0)
                    values.push_back(double(v));
            }
            // Every number computed is shown, a deviation of 0 or 0,5 too; with no value the
            // cell is emptied rather than left showing an older result.
            m_analysis.setCell(AnalysisTable::estimateColumn(k), AnalysisTable::rowOfDescription(d),
                               values.empty() ? QString() : formatNumber(estimates::estimate(method, values), m_locale));
        }
    }
}

void AnalysisSession::writeIntersections(const QList<int> &rows)
{
    // Indexed by description row, not by position in the list, so intersectionOf() can look a row
    // up directly. Rows without a description keep known as false.
    m_intersections.assign(ScoreStore::RowCount, intersection::Row());
    const TidyDescriptions::CoverRule rule;
    std::vector<intersection::Amplitude> amplitudes;
    amplitudes.reserve(ScoreStore::SlotCount);
    for (int d : rows) {
        if (d < 0 || d >= ScoreStore::RowCount)
            continue;
        intersection::Row &result = m_intersections[std::size_t(d)];
        result.known = true;
        // The covers as the community matrix counts them; only the cover weighting reads them.
        std::array<double, ScoreStore::SlotCount> covers{};
        // Read once per description, since the same covers weigh all its scales. A cover that is
        // no number or not above 0 leaves the slot's weight at 0.
        if (m_weight == intersection::Weight::Cover) {
            for (int s = 0; s < ScoreStore::SlotCount; ++s) {
                double cover = 0;
                if (TidyDescriptions::coverNumber(m_gbo.cell(record::speciesCoverColumn(s), d).trimmed(), rule,
                                                  m_locale, &cover)
                    && cover > 0)
                    covers[std::size_t(s)] = cover;
            }
        }
        const int r = AnalysisTable::rowOfDescription(d);
        for (int i = 0; i < scales::ScaleCount; ++i) {
            amplitudes.clear();
            for (int s = 0; s < ScoreStore::SlotCount; ++s) {
                const float low = m_scores.score(scales::minimumSet(i), d, s);
                const float high = m_scores.score(scales::maximumSet(i), d, s);
                // A slot is skipped only when both bounds are missing. With one bound the other is
                // passed as 0, so a minimum of 3 without a maximum goes in as 3 and 0.
                if (!(low > 0) && !(high > 0))
                    continue;
                const double weight = m_weight == intersection::Weight::Cover ? covers[std::size_t(s)] : 1.0;
                amplitudes.push_back({low > 0 ? int(low) : 0, high > 0 ? int(high) : 0, weight});
            }
            const intersection::Estimate e = intersection::estimate(amplitudes, intersection::scaleEnd(i));
            result.scales[std::size_t(i)] = e;
            m_analysis.setCell(AnalysisTable::estimateColumn(scales::minimumSet(i)), r,
                               e.known ? QString::number(e.low) : QString());
            m_analysis.setCell(AnalysisTable::estimateColumn(scales::maximumSet(i)), r,
                               e.known ? QString::number(e.high) : QString());
        }
    }
}

// Goes over every analysis row, so rows without estimates get empty midpoints. It stops at the
// first text that is not a number: midpoints before it are already new, those after it still hold
// their older text.
bool AnalysisSession::fillMidpoints(QString *error)
{
    for (int r = AnalysisTable::HeaderRowCount; r < AnalysisTable::RowCount; ++r) {
        for (int i = 0; i < scales::ScaleCount; ++i) {
            const QString a = m_analysis.cell(AnalysisTable::estimateColumn(scales::minimumSet(i)), r);
            const QString b = m_analysis.cell(AnalysisTable::estimateColumn(scales::maximumSet(i)), r);
            QString midpoint;
            if (!a.isEmpty() && !b.isEmpty()) {
                double x = 0, y = 0;
                if (!parseNumber(a, &x, m_locale) || !parseNumber(b, &y, m_locale)) {
                    if (error)
                        *error = QStringLiteral("Строка %1 таблицы анализа: \"%2\" или \"%3\" не является числом.")
                                     .arg(r)
                                     .arg(a, b);
                    return false;
                }
                // Estimates of 3 and 6 give (3 + 6) * 0.5 = 4.5, written in the session's locale
                // like the means.
                midpoint = formatNumber((x + y) * 0.5, m_locale);
            } else {
                // One estimate is copied as it stands; with none the midpoint is emptied.
                midpoint = a.isEmpty() ? b : a;
            }
            m_analysis.setCell(AnalysisTable::midpointColumn(i), r, midpoint);
        }
    }
    return true;
}

// The table reference and the locale are not copied, so both sessions must be made over the same
// description table and with the same locale, or the generation and the cell text would be
// misread.
void AnalysisSession::copyStateFrom(const AnalysisSession &other)
{
    m_analysis.copyCellsFrom(other.m_analysis);
    m_species.copyCellsFrom(other.m_species);
    m_scores = other.m_scores;
    m_scorer = other.m_scorer;
    m_bases = other.m_bases;
    m_intersections = other.m_intersections;
    m_weight = other.m_weight;
    m_lastMethod = other.m_lastMethod;
    m_refreshDone = other.m_refreshDone;
    m_hasResults = other.m_hasResults;
    m_scoresValid = other.m_scoresValid;
    m_scoredGeneration = other.m_scoredGeneration;
}

// The scorer and the intersection weight are not taken back, so changes made to them here while
// the worker ran survive. The worked session's scores, bases and intersections are moved out, so
// it should not be read afterwards.
void AnalysisSession::adopt(AnalysisSession &worked)
{
    m_analysis.takeCellsFrom(worked.m_analysis);
    m_species.takeCellsFrom(worked.m_species);
    m_scores = std::move(worked.m_scores);
    m_bases = std::move(worked.m_bases);
    m_intersections = std::move(worked.m_intersections);
    m_lastMethod = worked.m_lastMethod;
    m_refreshDone = worked.m_refreshDone;
    m_hasResults = worked.m_hasResults;
    m_scoresValid = worked.m_scoresValid;
    m_scoredGeneration = worked.m_scoredGeneration;
}

void AnalysisSession::showSpeciesOfAnalysisRow(int analysisRow)
{
    if (analysisRow < AnalysisTable::HeaderRowCount)
        return;
    m_species.showDescription(m_gbo, m_scores, analysisRow - 1, m_locale);
}

QStringList AnalysisSession::exportLines() const
{
    if (!m_hasResults)
        return m_analysis.commaTextLines(AnalysisTable::HeaderRowCount - 1, true);
    QStringList lines = m_analysis.exportLines(m_gbo.lastDescriptionRow());
    // A description deleted since the calculation is not written as if it were still there.
    const QString emptyLine(AnalysisTable::ColumnCount, u',');
    // Line r is table row r, so the description to test is r - 1. Only the exported text is
    // blanked; the table itself keeps the row until dropGoneDescriptions() or a refresh.
    for (int r = AnalysisTable::HeaderRowCount; r < lines.size(); ++r)
        if (!m_gbo.isDescription(r - 1) && !m_analysis.isRowEmpty(r))
            lines[r] = emptyLine;
    return lines;
}

namespace {

// "moisture_min", "moisture_max", ... in score-set order.
QStringList scoreSetNames()
{
    QStringList names;
    for (const QString &scale : scales::names())
        names << scale + QStringLiteral("_min") << scale + QStringLiteral("_max");
    return names;
}

} // namespace

TidyTable AnalysisSession::tidyAnalysisTable() const
{
    // Cells are matched to names by position alone, so the header blocks here and the appends in
    // the row loop below must keep the same order.
    TidyTable table;
    table.header = {QStringLiteral("row"), QStringLiteral("office_number"), QStringLiteral("keywords"),
                    QStringLiteral("formation"), QStringLiteral("association")};
    table.header << scoreSetNames();
    for (const QString &scale : scales::names())
        table.header << scale + QStringLiteral("_mid");
    table.header << QStringLiteral("n_species");
    for (const QString &scale : scales::names())
        table.header << QStringLiteral("n_scored_") + scale;
    for (const QString &scale : scales::names())
        table.header << QStringLiteral("cover_share_") + scale;
    for (const QString &scale : scales::names())
        table.header << QStringLiteral("support_") + scale;
    for (const QString &scale : scales::names())
        table.header << QStringLiteral("conflict_") + scale;

    for (int d : m_gbo.descriptionRows()) {
        const int r = AnalysisTable::rowOfDescription(d);
        QVariantList row{d};
        for (int c = 0; c < AnalysisTable::FirstEstimateColumn; ++c) {
            const QString text = m_analysis.cell(c, r).trimmed();
            row << (text.isEmpty() ? QVariant() : QVariant(text));
        }
        for (int c = AnalysisTable::FirstEstimateColumn; c <= AnalysisTable::LastColumn; ++c) {
            const QString text = m_analysis.cell(c, r);
            double v = 0;
            if (text.isEmpty())
                row << QVariant();
            else if (parseNumber(text, &v, m_locale))
                row << v;
            else
                row << text; // never written so by the analysis; kept rather than lost
        }
        // An unknown basis gives missing values rather than zeros, so "not calculated" stays
        // distinct from "no species scored". A cover share that is NaN is also written as missing.
        const EstimateBasis &basis = m_bases.of(d);
        row << (basis.known ? QVariant(basis.species) : QVariant());
        for (int i = 0; i < scales::ScaleCount; ++i)
            row << (basis.known ? QVariant(basis.scored[i]) : QVariant());
        for (int i = 0; i < scales::ScaleCount; ++i)
            row << (basis.known && !std::isnan(basis.coverShare[i]) ? QVariant(basis.coverShare[i]) : QVariant());
        const intersection::Row &cut = intersectionOf(d);
        for (int i = 0; i < scales::ScaleCount; ++i) {
            const intersection::Estimate &e = cut.scales[std::size_t(i)];
            row << (cut.known && e.known ? QVariant(e.share()) : QVariant());
        }
        for (int i = 0; i < scales::ScaleCount; ++i) {
            const intersection::Estimate &e = cut.scales[std::size_t(i)];
            row << (cut.known && e.known ? QVariant(e.conflict() ? 1 : 0) : QVariant());
        }
        table.rows << row;
    }
    return table;
}

// Reads the score store directly, not the species scale table, so it does not depend on which
// description is being shown. It does not check that the scores are current.
TidyTable AnalysisSession::tidySpeciesScales(int row) const
{
    TidyTable table;
    table.header = QStringList{QStringLiteral("row"), QStringLiteral("slot"), QStringLiteral("species")}
                   + scoreSetNames();
    for (int s = 0; s < ScoreStore::SlotCount; ++s) {
        const QString name = m_gbo.cell(record::speciesNameColumn(s), row).trimmed();
        QVariantList cells{row, s + 1, name.isEmpty() ? QVariant() : QVariant(name)};
        bool scored = false;
        for (int k = 0; k < ScoreStore::SetCount; ++k) {
            const float score = m_scores.score(k, row, s);
            scored = scored || score != 0;
            cells << (score != 0 ? QVariant(score) : QVariant());
        }
        // Decided after all sets are read: a slot without a name is still listed if any set holds
        // a score for it, and a named slot without scores is listed with missing values.
        if (!name.isEmpty() || scored)
            table.rows << cells;
    }
    return table;
}

} // namespace verdanta
