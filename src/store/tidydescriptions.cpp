#include "store/tidydescriptions.h"

#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/gridlayout.h"
#include "store/numbertext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace verdanta {
namespace {

const QString RowColumn = QStringLiteral("row");
const QString IdColumn = QStringLiteral("id");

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

QVariant TidyDescriptions::text(int column, int row) const
{
    const QString t = m_gbo.cell(column, row).trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant TidyDescriptions::value(int column, int row) const
{
    const QVariant t = text(column, row);
    double v = 0;
    if (t.isValid() && parseNumber(t.toString(), &v, m_locale))
        return v;
    return t;
}

QHash<int, QString> TidyDescriptions::identifiers(QStringList *reports) const
{
    QHash<int, QString> ids;
    ExportIdentifiers unique;
    for (int d : m_gbo.descriptionRows()) {
        QString report;
        ids.insert(d, unique.take(m_gbo, d, QStringLiteral("строка %1").arg(d), &report));
        if (!report.isEmpty() && reports)
            reports->append(report);
    }
    return ids;
}

TidyTable TidyDescriptions::sites(QStringList *reports) const
{
    TidyTable table;
    const QHash<int, QString> ids = identifiers(reports);
    QStringList fixed = QStringList{RowColumn, IdColumn} + record::siteFieldNames();
    QStringList tail;
    for (int n = 1; n <= record::PhotoCount; ++n)
        tail << QStringLiteral("Фото %1").arg(n);
    tail << QStringLiteral("Примечание");
    const QSet<QString> fixedNames(fixed.cbegin(), fixed.cend());
    const QSet<QString> tailNames(tail.cbegin(), tail.cend());

    // The extra fields go under the names the descriptions give them, one column per name in the
    // order the names first appear. An extra field without a name goes under "Доп. поле k"; a
    // name given twice in one description gets "(2)", "(3)" for its later fields.
    QStringList extraHeaders;
    QHash<QString, int> extraIndex;
    QList<QHash<int, QVariant>> extraValues;
    const QList<int> rows = m_gbo.descriptionRows();
    for (int d : rows) {
        QHash<int, QVariant> values;
        // Headers this description has filled, and the next "(n)" to try for each name: the
        // later fields of a name never retry the numbers taken before.
        QSet<QString> used;
        QHash<QString, int> nextNumber;
        for (int k = 1; k <= record::ExtraFieldCount; ++k) {
            const QVariant value = text(record::extraValueColumn(k), d);
            QString name = m_gbo.cell(record::extraNameColumn(k), d).trimmed();
            if (name.isEmpty() && !value.isValid())
                continue;
            if (name.isEmpty())
                name = QStringLiteral("Доп. поле %1").arg(k);
            if (fixedNames.contains(name) || tailNames.contains(name))
                name += QStringLiteral(" (доп.)");
            QString header = name;
            if (used.contains(header)) {
                int &i = nextNumber[name];
                for (i = qMax(i, 2); used.contains(header = QStringLiteral("%1 (%2)").arg(name).arg(i)); ++i) {
                }
            }
            used.insert(header);
            int index = extraIndex.value(header, -1);
            if (index < 0) {
                index = int(extraHeaders.size());
                extraHeaders << header;
                extraIndex.insert(header, index);
            }
            values.insert(index, value);
        }
        extraValues << values;
    }

    table.header = fixed + extraHeaders + tail;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int d = rows[i];
        QVariantList row{d, ids.value(d)};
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
        for (qsizetype e = 0; e < extraHeaders.size(); ++e)
            row << extraValues[i].value(int(e));
        // The prompt of an empty photo place and the note's placeholder are no data.
        for (int n = 1; n <= record::PhotoCount; ++n) {
            const QVariant photo = text(record::photoColumn(n), d);
            row << (photo.toString() == record::NoPhotoPrompt ? QVariant() : photo);
        }
        const QVariant note = text(record::NoteColumn, d);
        row << (note.toString() == record::EmptyNote ? QVariant() : note);
        table.rows << row;
    }
    return table;
}

TidyTable TidyDescriptions::species(QStringList *reports) const
{
    TidyTable table;
    const QHash<int, QString> ids = identifiers(reports);
    const record::GridRowLayout &list = record::speciesRowLayout();
    table.header = {RowColumn, IdColumn, QStringLiteral("grid"), QStringLiteral("slot"), QStringLiteral("species")};
    for (const record::GridValue &v : list.values)
        table.header << v.name;
    const QStringList &woodyNames = record::woodyValueNames();
    table.header += woodyNames;
    for (int d : m_gbo.descriptionRows()) {
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            if (!anyFilled(m_gbo, d, record::speciesNameColumn(s), 5))
                continue;
            QVariantList row{d, ids.value(d), list.name, s + 1, text(record::speciesNameColumn(s), d)};
            for (const record::GridValue &v : list.values)
                row << value(list.rowColumn(s + 1) + v.gridColumn, d);
            for (qsizetype v = 0; v < woodyNames.size(); ++v)
                row << QVariant();
            table.rows << row;
        }
        for (const record::GridRowLayout *grid : record::woodyLayouts()) {
            for (int n = 1; n <= grid->rowCount; ++n) {
                const int first = grid->rowColumn(n);
                // The shrub grid's last cell lies past the record.
                const int count = qMin(grid->columnsPerRow, record::ColumnCount - first);
                if (!anyFilled(m_gbo, d, first, count))
                    continue;
                QVariantList row{d, ids.value(d), grid->name, n, text(first + grid->nameColumn, d)};
                for (qsizetype v = 0; v < list.values.size(); ++v)
                    row << QVariant();
                for (const QString &name : woodyNames) {
                    const int column = grid->valueColumn(n, name);
                    row << (column >= 0 && column < record::ColumnCount ? value(column, d) : QVariant());
                }
                table.rows << row;
            }
        }
    }
    return table;
}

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

TidyTable TidyDescriptions::matrix(const CoverRule &rule, QStringList *reports) const
{
    const auto report = [reports](const QString &text) {
        if (reports)
            reports->append(text);
    };
    // Per description, the summed cover of each species; NaN stands for a missing cover.
    const QList<int> rows = m_gbo.descriptionRows();
    QList<QHash<QString, double>> covers;
    QSet<QString> names;
    int missing = 0;
    for (int d : rows) {
        QHash<QString, double> cover;
        QHash<QString, int> firstSlot;
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            const QString name = m_gbo.cell(record::speciesNameColumn(s), d).trimmed();
            const QString text = m_gbo.cell(record::speciesCoverColumn(s), d).trimmed();
            if (name.isEmpty()) {
                if (!text.isEmpty())
                    report(QStringLiteral("строка %1, слот %2: покрытие \"%3\" без названия вида; в матрицу не вошло")
                               .arg(d)
                               .arg(s + 1)
                               .arg(text));
                continue;
            }
            const QString where = QStringLiteral("строка %1, слот %2 (%3)").arg(d).arg(s + 1).arg(name);
            double v = std::nan("");
            const QString given = rule.missingNA ? QStringLiteral("NA")
                                                 : QStringLiteral("%1").arg(rule.missingValue());
            if (text.isEmpty()) {
                ++missing;
                report(where + QStringLiteral(": покрытие не указано; в матрице %1").arg(given));
            } else if (!coverNumber(text, rule, m_locale, &v)) {
                ++missing;
                report(where + QStringLiteral(": покрытие \"%1\" не является числом; в матрице %2").arg(text, given));
            }
            if (std::isnan(v) && !rule.missingNA)
                v = rule.missingValue();
            if (firstSlot.contains(name)) {
                report(where + QStringLiteral(": вид уже указан в слоте %1; покрытия сложены").arg(firstSlot.value(name) + 1));
                cover[name] += v;
            } else {
                firstSlot.insert(name, s);
                cover.insert(name, v);
                names.insert(name);
            }
        }
        covers << cover;
    }

    if (missing > 0)
        report(QStringLiteral("видов без числового покрытия: %1; в матрице %2 (--missing)")
                   .arg(missing)
                   .arg(rule.missingNA ? QStringLiteral("NA") : QStringLiteral("%1").arg(rule.missingValue())));
    const QHash<int, QString> ids = identifiers(reports);
    QStringList species(names.cbegin(), names.cend());
    std::sort(species.begin(), species.end());
    TidyTable table;
    table.header = QStringList{RowColumn, IdColumn} + species;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QVariantList row{rows[i], ids.value(rows[i])};
        for (const QString &name : species) {
            const auto it = covers[i].constFind(name);
            if (it == covers[i].cend())
                row << 0.0;
            else
                row << (std::isnan(*it) ? QVariant(QStringLiteral("NA")) : QVariant(*it));
        }
        table.rows << row;
    }
    return table;
}

} // namespace verdanta
