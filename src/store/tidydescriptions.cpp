/*
 * Turns a table of descriptions into three flat exports: one row per description, one row per
 * filled species slot or woody grid row, and a matrix of descriptions by species. Each export has
 * a lazy form that makes the rows of one description per next() call, and a collected form that
 * drains the lazy one into a table. The header is complete before the first row, so the site and
 * matrix exports go through all descriptions once beforehand to find their columns. The lazy rows
 * read through this object and append to the caller's report list while they are pulled, so both
 * must outlive them.
 */
#include "store/tidydescriptions.h"

#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/gridlayout.h"
#include "store/numbertext.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

#include <algorithm>
#include <cmath>

namespace verdanta {
namespace {

const QString RowColumn = QStringLiteral("row");
const QString IdColumn = QStringLiteral("id");

// Cells holding only whitespace count as empty. The range is not checked against the width of the
// record, so the caller has to cut it off.
bool anyFilled(const DescriptionTable &gbo, int row, int firstColumn, int count)
{
    for (int c = firstColumn; c < firstColumn + count; ++c)
        if (!gbo.cell(c, row).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

TidyDescriptions::TidyDescriptions(const DescriptionTable &gbo, const QLocale &locale) : m_gbo(gbo), m_locale(locale)
{
}

// A blank cell gives an invalid QVariant, not an empty string; the callers rely on isValid() to
// tell a missing entry from a written one.
QVariant TidyDescriptions::text(int column, int row) const
{
    const QString t = m_gbo.cell(column, row).trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Text that does not parse as a number in m_locale is passed on as it stands, so a measured column
// can hold doubles, strings and empty cells side by side.
QVariant TidyDescriptions::value(int column, int row) const
{
    const QVariant t = text(column, row);
    double v = 0;
    if (t.isValid() && parseNumber(t.toString(), &v, m_locale))
        return v;
    return t;
}

namespace {

// Rows made by a function, one description at a time.
class DescriptionRows : public TidyRows
{
public:
    using Make = std::function<void(int row, QList<QVariantList> *rows)>;
    DescriptionRows(QStringList h, QList<int> descriptions, Make make)
        : m_descriptions(std::move(descriptions)), m_make(std::move(make))
    {
        header = std::move(h);
    }
    // The end is told by the return value alone. A description may yield several rows or none, so
    // true with an empty list means "go on", not "finished". The list is cleared on each call,
    // which lets a caller reuse one buffer.
    bool next(QList<QVariantList> *rows) override
    {
        rows->clear();
        if (m_next >= m_descriptions.size())
            return false;
        m_make(m_descriptions[m_next++], rows);
        return true;
    }

private:
    QList<int> m_descriptions;
    Make m_make;
    qsizetype m_next = 0;
};

// The identifier of each description as the rows come, a repeated one told in the reports.
struct RowIdentifiers
{
    const DescriptionTable *gbo;
    QStringList *reports;
    ExportIdentifiers unique;

    // Every row maker calls this once for each description, in the order of descriptionRows(),
    // because `unique` carries its state from one row to the next. With null reports the
    // identifier is made the same way and only the message is dropped.
    QString take(int d)
    {
        QString report;
        const QString id = unique.take(*gbo, d, QStringLiteral("строка %1").arg(d), &report);
        if (!report.isEmpty() && reports)
            reports->append(report);
        return id;
    }
};

} // namespace

// Uses the rows up: they cannot be rewound, so a second collect() of the same object would give
// the header with no rows.
TidyTable TidyRows::collect(TidyRows &rows)
{
    TidyTable table;
    table.header = rows.header;
    QList<QVariantList> some;
    while (rows.next(&some))
        table.rows += some;
    return table;
}

// Hands over the extra fields in slot order, under headers that are unique within the description.
// The result depends on the table alone, which is what lets siteRows() call it once for the
// headers and again for the values and get the same names both times.
void TidyDescriptions::extraFields(int d, const std::function<void(const QString &header, const QVariant &value)> &take) const
{
    // The headers the site table uses itself. An extra field named "row" would collide with the
    // first column, so it goes out as "row (доп.)".
    static const QSet<QString> taken = [] {
        QStringList names = QStringList{RowColumn, IdColumn} + record::siteFieldNames();
        for (int n = 1; n <= record::PhotoCount; ++n)
            names << QStringLiteral("Фото %1").arg(n);
        names << QStringLiteral("Примечание");
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    // Headers this description has filled, and the next "(n)" to try for each name: the later
    // fields of a name never retry the numbers taken before.
    QSet<QString> used;
    QHash<QString, int> nextNumber;
    for (int k = 1; k <= record::ExtraFieldCount; ++k) {
        const QVariant value = text(record::extraValueColumn(k), d);
        QString name = m_gbo.cell(record::extraNameColumn(k), d).trimmed();
        // Only a field blank in both parts is skipped. A name without a value still gets its
        // column, with an empty cell.
        if (name.isEmpty() && !value.isValid())
            continue;
        if (name.isEmpty())
            name = QStringLiteral("Доп. поле %1").arg(k);
        if (taken.contains(name))
            name += QStringLiteral(" (доп.)");
        QString header = name;
        if (used.contains(header)) {
            // The counter is kept per name and starts at 2. For three fields named "pH" the first
            // stays "pH"; the second finds i = 0, raises it to 2 and becomes "pH (2)"; the third
            // starts at 2, finds that taken and becomes "pH (3)". The loop also steps over a
            // number that an earlier field carries literally in its own name.
            int &i = nextNumber[name];
            for (i = qMax(i, 2); used.contains(header = QStringLiteral("%1 (%2)").arg(name).arg(i)); ++i) {
            }
        }
        used.insert(header);
        take(header, value);
    }
}

std::unique_ptr<TidyRows> TidyDescriptions::siteRows(QStringList *reports) const
{
    QStringList fixed = QStringList{RowColumn, IdColumn} + record::siteFieldNames();
    QStringList tail;
    for (int n = 1; n <= record::PhotoCount; ++n)
        tail << QStringLiteral("Фото %1").arg(n);
    tail << QStringLiteral("Примечание");

    // The extra fields go under the names the descriptions give them, one column per name in the
    // order the names first appear. An extra field without a name goes under "Доп. поле k"; a
    // name given twice in one description gets "(2)", "(3)" for its later fields. A first pass
    // finds the names, the second writes the rows.
    auto extraIndex = std::make_shared<QHash<QString, int>>();
    QStringList extraHeaders;
    const QList<int> rows = m_gbo.descriptionRows();
    for (int d : rows)
        extraFields(d, [&](const QString &header, const QVariant &) {
            if (!extraIndex->contains(header)) {
                extraIndex->insert(header, int(extraHeaders.size()));
                extraHeaders << header;
            }
        });
    const int extraCount = int(extraHeaders.size());
    // Shared because std::function needs a copyable callable, and every copy has to go on with the
    // same identifier state.
    auto ids = std::make_shared<RowIdentifiers>(RowIdentifiers{&m_gbo, reports, {}});
    return std::make_unique<DescriptionRows>(fixed + extraHeaders + tail, rows, [this, extraIndex, extraCount, ids](int d, QList<QVariantList> *out) {
        QVariantList row{d, ids->take(d)};
        // This loop must append one cell per name in siteFieldNames(), in the same order, or all
        // later cells shift against the header.
        for (int c = record::FirstSiteColumn; c <= record::LastSiteColumn; ++c) {
            if (c == record::DateColumn) {
                // Day, month and year as the entry panel joins them, without the padding of the
                // month items and the tab after the year.
                const QString date = m_gbo.cell(c, d).simplified();
                row << (date.isEmpty() ? QVariant() : QVariant(date));
            } else {
                row << (record::isMeasuredSiteColumn(c) ? value(c, d) : text(c, d));
            }
        }
        const qsizetype firstExtra = row.size();
        // Every extra column gets an empty cell first, so a description that lacks some of the
        // fields still fills the full width of the header.
        for (int e = 0; e < extraCount; ++e)
            row << QVariant();
        extraFields(d, [&](const QString &header, const QVariant &value) {
            // Relies on the first pass having met every header: value() returns 0 for an unknown
            // one, which would put the cell into the first extra column. The table therefore must
            // not change between siteRows() and the last next().
            row[firstExtra + extraIndex->value(header)] = value;
        });
        // The prompt of an empty photo place and the note's placeholder are no data.
        for (int n = 1; n <= record::PhotoCount; ++n) {
            const QVariant photo = text(record::photoColumn(n), d);
            row << (photo.toString() == record::NoPhotoPrompt ? QVariant() : photo);
        }
        const QVariant note = text(record::NoteColumn, d);
        row << (note.toString() == record::EmptyNote ? QVariant() : note);
        out->append(row);
    });
}

TidyTable TidyDescriptions::sites(QStringList *reports) const
{
    return TidyRows::collect(*siteRows(reports));
}

std::unique_ptr<TidyRows> TidyDescriptions::speciesRows(QStringList *reports) const
{
    // The row maker keeps references to this layout and to the woody names after the function has
    // returned, so the objects behind them must live as long as the rows.
    const record::GridRowLayout &list = record::speciesRowLayout();
    QStringList header = {RowColumn, IdColumn, QStringLiteral("grid"), QStringLiteral("slot"), QStringLiteral("species")};
    for (const record::GridValue &v : list.values)
        header << v.name;
    const QStringList &woodyNames = record::woodyValueNames();
    header += woodyNames;
    auto ids = std::make_shared<RowIdentifiers>(RowIdentifiers{&m_gbo, reports, {}});
    return std::make_unique<DescriptionRows>(header, m_gbo.descriptionRows(), [this, ids, &list, &woodyNames](int d, QList<QVariantList> *out) {
        // Taken before any slot is looked at, so a description without species still passes
        // through the identifier sequence, as it does in the other exports.
        const QString id = ids->take(d);
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            // A slot with a blank name is still written when one of its other cells is filled; the
            // species cell is then empty.
            if (!anyFilled(m_gbo, d, record::speciesNameColumn(s), 5))
                continue;
            QVariantList row{d, id, list.name, s + 1, text(record::speciesNameColumn(s), d)};
            for (const record::GridValue &v : list.values)
                row << value(list.rowColumn(s + 1) + v.gridColumn, d);
            // List rows leave the woody columns empty and woody rows leave the list columns empty,
            // so both kinds have the same width under one header.
            for (qsizetype v = 0; v < woodyNames.size(); ++v)
                row << QVariant();
            out->append(row);
        }
        for (const record::GridRowLayout *grid : record::woodyLayouts()) {
            for (int n = 1; n <= grid->rowCount; ++n) {
                const int first = grid->rowColumn(n);
                // The shrub grid's last cell lies past the record.
                const int count = qMin(grid->columnsPerRow, record::ColumnCount - first);
                if (!anyFilled(m_gbo, d, first, count))
                    continue;
                QVariantList row{d, id, grid->name, n, text(first + grid->nameColumn, d)};
                for (qsizetype v = 0; v < list.values.size(); ++v)
                    row << QVariant();
                for (const QString &name : woodyNames) {
                    const int column = grid->valueColumn(n, name);
                    // The woody header is shared by all the woody grids, so a value is looked up
                    // by name in each; a column outside the record gives an empty cell.
                    row << (column >= 0 && column < record::ColumnCount ? value(column, d) : QVariant());
                }
                out->append(row);
            }
        }
    });
}

TidyTable TidyDescriptions::species(QStringList *reports) const
{
    return TidyRows::collect(*speciesRows(reports));
}

// The text must come trimmed, and the two signs match exactly, case and full stop included. Empty
// text is refused, which leaves the treatment of a missing cover to the caller.
bool TidyDescriptions::coverNumber(const QString &text, const CoverRule &rule, const QLocale &locale, double *value)
{
    if (text == QLatin1String("+")) {
        *value = rule.plus;
        return true;
    }
    if (text == QStringLiteral("Ед.")) {
        *value = rule.solitary;
        return true;
    }
    return !text.isEmpty() && parseNumber(text, value, locale);
}

// Adds to *missing without resetting it, so one counter can run over many descriptions; the
// pointer must not be null. An empty `report` silences the messages without changing the covers.
QHash<QString, double> TidyDescriptions::descriptionCovers(int d, const CoverRule &rule,
                                                           const std::function<void(const QString &)> &report,
                                                           int *missing) const
{
    // The summed cover of each species; NaN stands for a missing cover written as NA.
    QHash<QString, double> cover;
    QHash<QString, int> firstSlot;
    const QString given = rule.missingNA ? QStringLiteral("NA") : QStringLiteral("%1").arg(rule.missingValue());
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        const QString name = m_gbo.cell(record::speciesNameColumn(s), d).trimmed();
        const QString text = m_gbo.cell(record::speciesCoverColumn(s), d).trimmed();
        if (name.isEmpty()) {
            if (!text.isEmpty() && report)
                report(QStringLiteral("строка %1, слот %2: покрытие \"%3\" без названия вида; в матрицу не вошло")
                           .arg(d)
                           .arg(s + 1)
                           .arg(text));
            continue;
        }
        const QString where = QStringLiteral("строка %1, слот %2 (%3)").arg(d).arg(s + 1).arg(name);
        double v = std::nan("");
        if (text.isEmpty()) {
            ++*missing;
            if (report)
                report(where + QStringLiteral(": покрытие не указано; в матрице %1").arg(given));
        } else if (!coverNumber(text, rule, m_locale, &v)) {
            ++*missing;
            // Set again so that the result does not depend on what a failed parse left in v.
            v = std::nan("");
            if (report)
                report(where + QStringLiteral(": покрытие \"%1\" не является числом; в матрице %2").arg(text, given));
        }
        if (std::isnan(v) && !rule.missingNA)
            v = rule.missingValue();
        if (firstSlot.contains(name)) {
            if (report)
                report(where + QStringLiteral(": вид уже указан в слоте %1; покрытия сложены").arg(firstSlot.value(name) + 1));
            // NaN stays NaN in a sum, so under missingNA one missing cover makes the whole species
            // NA: 5 and a blank give NA. With a missingValue() of 1 the same pair gives 5 + 1 = 6.
            cover[name] += v;
        } else {
            firstSlot.insert(name, s);
            cover.insert(name, v);
        }
    }
    return cover;
}

// The messages about covers are appended before this returns, those about repeated identifiers
// only as the rows are pulled.
std::unique_ptr<TidyRows> TidyDescriptions::matrixRows(const CoverRule &rule, QStringList *reports) const
{
    const auto report = [reports](const QString &text) {
        if (reports)
            reports->append(text);
    };
    // A first pass finds the species and tells what it had to make of the covers; the second
    // writes the rows, one description at a time.
    const QList<int> rows = m_gbo.descriptionRows();
    QSet<QString> names;
    int missing = 0;
    for (int d : rows) {
        const QHash<QString, double> cover = descriptionCovers(d, rule, report, &missing);
        for (auto it = cover.cbegin(); it != cover.cend(); ++it)
            names.insert(it.key());
    }
    if (missing > 0)
        report(QStringLiteral("видов без числового покрытия: %1; в матрице %2 (--missing)")
                   .arg(missing)
                   .arg(rule.missingNA ? QStringLiteral("NA") : QStringLiteral("%1").arg(rule.missingValue())));
    auto species = std::make_shared<QStringList>(names.cbegin(), names.cend());
    // The order of a QSet is not fixed, so sorting is what makes the columns repeatable. Plain
    // QString comparison goes by character code, not by the rules of a language.
    std::sort(species->begin(), species->end());
    auto ids = std::make_shared<RowIdentifiers>(RowIdentifiers{&m_gbo, reports, {}});
    return std::make_unique<DescriptionRows>(QStringList{RowColumn, IdColumn} + *species, rows,
                                             [this, rule, species, ids](int d, QList<QVariantList> *out) {
        int uncounted = 0;
        // The first pass has already reported and counted these covers, so this one runs with no
        // report and a counter that is thrown away.
        const QHash<QString, double> cover = descriptionCovers(d, rule, {}, &uncounted);
        QVariantList row{d, ids->take(d)};
        row.reserve(species->size() + 2);
        for (const QString &name : *species) {
            const auto it = cover.constFind(name);
            // A species absent from the description is a true 0, unlike one that is listed without
            // a usable cover, which gets NA or the rule's missing value.
            if (it == cover.cend())
                row << 0.0;
            else
                row << (std::isnan(*it) ? QVariant(QStringLiteral("NA")) : QVariant(*it));
        }
        out->append(row);
    });
}

TidyTable TidyDescriptions::matrix(const CoverRule &rule, QStringList *reports) const
{
    return TidyRows::collect(*matrixRows(rule, reports));
}

} // namespace verdanta
