#include "analysis/scalescorer.h"

#include "analysis/abundanceclass.h"
#include "analysis/librarytable.h"
#include "analysis/scalekeys.h"
#include "analysis/scorestore.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace verdanta {
namespace {

// An empty cell of a file read back holds a single blank: such a taxon is as empty as "".
bool isBlankTaxon(const QString &taxon)
{
    return taxon.isEmpty() || taxon == QLatin1String(" ");
}

int selectionGauge(int i, int lineCount)
{
    return int((qint64(i) * 100) / (lineCount + 1));
}

int scoringGauge(int slot)
{
    // Slot 0 gives 1, slot 65 gives 98 (98.5 cut off) and slot 66 gives 100; later slots are held
    // at 100 by the minimum. The row plays no part, so the gauge starts again at 1 for each
    // description.
    return std::min(100, int(1.5 * slot + 1));
}

QString coverError(int row, int slot, const QString &taxon, const QString &cover)
{
    // The taxon and the cover go in through one arg() call, which fills both places in a single
    // pass, so a "%1" typed into either stays plain text. Slots are counted from 1 in the message.
    return QStringLiteral("Описание в строке %1, вид № %2 (\"%3\"): проективное покрытие \"%4\" не является числом.\n"
                          "Обновление экологических шкал остановлено.")
        .arg(row)
        .arg(slot + 1)
        .arg(taxon.trimmed(), cover);
}

QString valueError(int line, const LibraryTable::Row &r, bool minimum, const QString &text)
{
    return QStringLiteral("Библиотека шкал, строка %1 (шкала \"%2\", вид \"%3\", класс обилия \"%4\"): "
                          "значение \"%5\" в столбце \"%6\" не является целым числом.\n"
                          "Обновление экологических шкал остановлено.")
        .arg(line + 1)
        .arg(r.key, r.taxon, r.abundance, text,
             minimum ? QStringLiteral("Мин") : QStringLiteral("Макс"));
}

// What a slot is compared with.
struct Slot
{
    QString taxon;
    QString cover;
};

// Every library line read once: its scale, its class as a number when it is one of "1".."5"
// (compared as text, so "03" is no class) and its values.
struct Line
{
    int index = 0;
    int scale = -1;
    int abundance = 0;
    bool soilAny = false; // column 1 is "0"
    bool zoneAny = false; // column 2 is "0"
    // A blank condition (an empty cell, or the single blank a file read back holds) names no
    // soil or zone, so no description meets it: a description without a soil texture or zone
    // would otherwise meet it after Save and Open, when its own empty cell becomes a blank too,
    // and not before.
    bool soilBlank = false;
    bool zoneBlank = false;
    bool hasMinimum = false, minimumOk = false;
    bool hasMaximum = false, maximumOk = false;
    int minimum = 0, maximum = 0;
};

Line compile(const LibraryTable &library, int i)
{
    const LibraryTable::Row &r = library.row(i);
    Line l;
    l.index = i;
    l.scale = scales::scaleOfKey(r.key);
    if (r.abundance.size() == 1 && r.abundance[0] >= u'1' && r.abundance[0] <= u'5')
        l.abundance = r.abundance[0].unicode() - u'0';
    l.soilAny = r.soil == QLatin1String("0");
    l.zoneAny = r.zone == QLatin1String("0");
    l.soilBlank = r.soil.trimmed().isEmpty();
    l.zoneBlank = r.zone.trimmed().isEmpty();
    l.hasMinimum = r.minimum != QLatin1String("0");
    l.hasMaximum = r.maximum != QLatin1String("0");
    l.minimumOk = parseInteger(r.minimum, &l.minimum);
    l.maximumOk = parseInteger(r.maximum, &l.maximum);
    return l;
}

bool conditionHolds(const Line &l, const LibraryTable::Row &r, const QString &soil, const QString &zone)
{
    if (l.soilAny && l.zoneAny)
        return true;
    return (!l.soilAny && !l.soilBlank && r.soil == soil) || (!l.zoneAny && !l.zoneBlank && r.zone == zone);
}

// Writes what the line sets; false (with the message) when a value it must set is no integer.
bool apply(const Line &l, const LibraryTable &library, ScoreStore &store, int row, int slot, QString *error)
{
    // The minimum is stored before the maximum is looked at, so a line with a good minimum and a
    // bad maximum leaves its minimum in the store when it fails.
    if (l.hasMinimum) {
        if (!l.minimumOk) {
            if (error)
                *error = valueError(l.index, library.row(l.index), true, library.row(l.index).minimum);
            return false;
        }
        store.setScore(scales::minimumSet(l.scale), row, slot, float(l.minimum));
    }
    if (l.hasMaximum) {
        if (!l.maximumOk) {
            if (error)
                *error = valueError(l.index, library.row(l.index), false, library.row(l.index).maximum);
            return false;
        }
        store.setScore(scales::maximumSet(l.scale), row, slot, float(l.maximum));
    }
    return true;
}

std::vector<Slot> slotsOf(const DescriptionTable &gbo, int row)
{
    // Always holds the full number of slots, empty ones included, so a position in the vector is
    // the slot number that the store uses.
    std::vector<Slot> slotTable(record::SpeciesSlotCount);
    for (int s = 0; s < record::SpeciesSlotCount; ++s) {
        slotTable[size_t(s)].taxon = gbo.cell(record::speciesNameColumn(s), row);
        slotTable[size_t(s)].cover = gbo.cell(record::speciesCoverColumn(s), row);
    }
    return slotTable;
}

// The class of a slot, or false with the message when its cover is not a number.
bool classOf(const Slot &slot, int row, int s, const QLocale &locale, int *cls, QString *error)
{
    *cls = abundance::classOfCover(slot.cover, locale);
    if (*cls == abundance::NotANumber) {
        if (error)
            *error = coverError(row, s, slot.taxon, slot.cover);
        return false;
    }
    return true;
}

} // namespace

bool ScaleScorer::score(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library,
                        ScoreStore &store, const Progress &progress, QString *error) const
{
    return m_selection == Selection::Indexed ? scoreIndexed(gbo, rows, library, store, progress, error)
                                             : scoreLiteral(gbo, rows, library, store, progress, error);
}

bool ScaleScorer::scoreIndexed(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library,
                               ScoreStore &store, const Progress &progress, QString *error) const
{
    const int lineCount = library.lineCount();
    // The lines that can ever apply, by taxon, each list in library order. Lines without a
    // scale key or class apply to nothing and are left out.
    QHash<QString, std::vector<Line>> byTaxon;
    // Library lines are numbered from 1 to lineCount inclusive; row 0 is not scored.
    for (int i = 1; i <= lineCount; ++i) {
        if (progress)
            progress(selectionGauge(i, lineCount));
        const LibraryTable::Row &r = library.row(i);
        // The repeat test looks at the library itself, so it must use the original line number and
        // not a position among the lines kept.
        if (isBlankTaxon(r.taxon) || library.repeatsPrevious(i))
            continue;
        Line l = compile(library, i);
        if (l.scale >= 0 && l.abundance > 0)
            byTaxon[r.taxon].push_back(l);
    }

    // Emptied only after the selection pass but before any cover is checked, so a failure in the
    // very first slot still discards the previous scores.
    store.clear();
    for (int row : rows) {
        const QString soil = gbo.cell(record::SoilTextureColumn, row);
        const QString zone = gbo.cell(record::NaturalZoneColumn, row);
        const std::vector<Slot> slotTable = slotsOf(gbo, row);
        for (int s = 0; s < record::SpeciesSlotCount; ++s) {
            if (progress)
                progress(scoringGauge(s));
            const Slot &slot = slotTable[size_t(s)];
            int cls = 0;
            // The cover is judged before the taxon is looked up. A malformed cover therefore stops
            // the refresh even in a slot whose taxon is not in the library.
            if (!classOf(slot, row, s, m_locale, &cls, error))
                return false;
            if (cls == abundance::NoClass)
                continue;
            const auto it = byTaxon.constFind(slot.taxon);
            if (it == byTaxon.cend())
                continue;
            // There is no break after a match, because a later line may overwrite an earlier one.
            // If one line sets 3 and "0" and the next "0" and 9, the slot ends with minimum 3 and
            // maximum 9.
            for (const Line &l : *it) {
                if (l.abundance != cls || !conditionHolds(l, library.row(l.index), soil, zone))
                    continue;
                if (!apply(l, library, store, row, s, error))
                    return false;
            }
        }
    }
    return true;
}

bool ScaleScorer::scoreLiteral(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library,
                               ScoreStore &store, const Progress &progress, QString *error) const
{
    const int lineCount = library.lineCount();
    std::vector<std::vector<Slot>> slotTable;
    slotTable.reserve(size_t(rows.size()));
    // Filled in the order of the given rows, so the scoring loop below finds a description by its
    // position in the list and not by its row number.
    for (int row : rows)
        slotTable.push_back(slotsOf(gbo, row));

    // Selection: every line against every slot of every description. A line taken for several
    // slotTable is kept once: only the order of the candidates matters to the scores.
    std::vector<int> candidates;
    for (int i = 1; i <= lineCount; ++i) {
        if (progress)
            progress(selectionGauge(i, lineCount));
        const LibraryTable::Row &r = library.row(i);
        const bool repeats = library.repeatsPrevious(i);
        const bool blank = isBlankTaxon(r.taxon);
        bool selected = false;
        // The flag can only turn true, so however many slots match, the line joins the candidates
        // once and library order is kept.
        for (const std::vector<Slot> &description : slotTable)
            for (const Slot &slot : description)
                if (r.taxon == slot.taxon && !repeats && !blank)
                    selected = true;
        if (selected)
            candidates.push_back(i);
    }

    // Scoring: every candidate against every slot, in candidate order.
    store.clear();
    for (qsizetype d = 0; d < rows.size(); ++d) {
        const int row = rows[d];
        const QString soil = gbo.cell(record::SoilTextureColumn, row);
        const QString zone = gbo.cell(record::NaturalZoneColumn, row);
        for (int s = 0; s < record::SpeciesSlotCount; ++s) {
            if (progress)
                progress(scoringGauge(s));
            const Slot &slot = slotTable[size_t(d)][size_t(s)];
            int cls = 0;
            if (!classOf(slot, row, s, m_locale, &cls, error))
                return false;
            const QString classText = cls == abundance::NoClass ? QString() : QString::number(cls);
            for (int i : candidates) {
                const LibraryTable::Row &r = library.row(i);
                // These tests stand in for the filtering that the indexed path does up front. A
                // known key keeps the score set number from going negative, and a slot without a
                // class takes no line.
                if (scales::scaleOfKey(r.key) < 0 || r.taxon != slot.taxon || classText.isEmpty()
                    || r.abundance != classText)
                    continue;
                const Line l = compile(library, i);
                if (!conditionHolds(l, r, soil, zone))
                    continue;
                if (!apply(l, library, store, row, s, error))
                    return false;
            }
        }
    }
    return true;
}

} // namespace verdanta
