#include "exchange/tableimport.h"

#include "exchange/descriptionsite.h"
#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

namespace verdanta::exchange {
namespace {

inline constexpr int SpeciesPerPlot = 150; // the slots the entry panel shows
const QString RowKey = QStringLiteral("row");
// The identifier column the exports write beside the key.
const QString IdColumn = QStringLiteral("id");

bool hasIdColumn(const QStringList &header)
{
    return header.size() > 1 && header[1].trimmed() == IdColumn;
}

// A UUID as the exports write it, null for anything else.
QUuid identifierText(const QString &cell)
{
    const QString t = cell.trimmed();
    return t.size() == 36 ? QUuid::fromString(t) : QUuid();
}

struct Record
{
    QString name;
    QString cover;
};

struct Plot
{
    QString key;
    int row = 0;
    QList<Record> records;
    int siteRow = -1; // in the sites table, -1 for none
    QString id;       // the "id" cell of the covers or the sites table
};

// How a cover cell of the table reads: absent, or present with the cover text of the record.
struct Cover
{
    bool present = false;
    QString text;
    QString problem;
};

Cover readCover(const QString &cell, bool blanksAreAbsent)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {!blanksAreAbsent, QString(), QString()};
    // What the matrix export writes with --missing NA: recorded without a cover.
    if (t == QLatin1String("NA"))
        return {true, QString(), QString()};
    if (blanksAreAbsent && (t == QLatin1String(".") || t == QLatin1String("-")))
        return {};
    if (t == QLatin1String("+"))
        return {true, t, QString()};
    if (t.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0 || t == QLatin1String("*")
        || t.compare(QStringLiteral("Ед."), Qt::CaseInsensitive) == 0
        || t.compare(QStringLiteral("Ед"), Qt::CaseInsensitive) == 0)
        return {true, QStringLiteral("Ед."), QString()};
    double v = 0;
    if (!readDecimal(t, &v))
        return {true, QString(), QStringLiteral("покрытие \"%1\" не читается; вид записан без покрытия").arg(t)};
    if (v == 0)
        return {};
    if (v < 0 || v > 100)
        return {true, QString(), QStringLiteral("покрытие %1 вне 0-100 %; вид записан без покрытия").arg(t)};
    return {true, formatNumber(v, QLocale(QLocale::Russian)), QString()};
}

bool wholeNumber(const QString &text, int *value)
{
    return parseInteger(text, value) && !text.trimmed().startsWith(u'+');
}

// The extra field a sites column stands for: "Доп. поле k" (no name, slot k), "Автор (доп.)"
// (a name that is also a fixed column's), "Экспозиция (2)" (the second field of that name).
struct ExtraColumn
{
    QString name;
    int slot = 0; // 0: the next free one
};

ExtraColumn extraColumn(const QString &header, const QStringList &earlier)
{
    static const QRegularExpression unnamed(QStringLiteral("^Доп\\. поле (\\d+)$"));
    static const QRegularExpression repeated(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    if (const auto m = unnamed.match(header); m.hasMatch())
        return {QString(), m.captured(1).toInt()};
    if (header.endsWith(QStringLiteral(" (доп.)")))
        return {header.chopped(7), 0};
    if (const auto m = repeated.match(header); m.hasMatch() && earlier.contains(m.captured(1)))
        return {m.captured(1), 0};
    return {header, 0};
}

// Writes the sites table's row into description row `r`; returns the number of values written.
// `namesOnly` are the columns of extra fields that no plot gives a value: their names were given
// in some description, and this row keeps them, so that no column of the table is lost.
int fillSiteFields(const ImportRequest &request, int siteRow, const QSet<qsizetype> &namesOnly, DescriptionTable *gbo,
                   int r, ImportSummary *summary)
{
    const QStringList &header = request.sites.rows[0];
    const QStringList &values = request.sites.rows[siteRow];
    const QStringList &fields = record::siteFieldNames();
    const QString where = QStringLiteral("%1, строка %2").arg(request.sitesName).arg(siteRow + 1);
    int written = 0;
    QStringList extraHeaders;
    QList<QPair<ExtraColumn, QString>> extras;
    for (qsizetype j = hasIdColumn(header) ? 2 : 1; j < header.size(); ++j) {
        const QString name = header[j].trimmed();
        const QString value = values.value(j).trimmed();
        const qsizetype field = fields.indexOf(name);
        const bool extra = field < 0 && !name.startsWith(QStringLiteral("Фото ")) && name != QStringLiteral("Примечание");
        if (extra)
            extraHeaders << name;
        if (value.isEmpty() && !(extra && namesOnly.contains(j)))
            continue;
        if (field >= 0) {
            const int column = record::FirstSiteColumn + int(field);
            double v = 0;
            const bool number = record::isMeasuredSiteColumn(column) && readDecimal(value, &v);
            gbo->setCell(column, r, number ? formatNumber(v, QLocale(QLocale::Russian)) : value);
        } else if (int n = 0; name.startsWith(QStringLiteral("Фото ")) && parseInteger(name.mid(5), &n) && n >= 1
                              && n <= record::PhotoCount) {
            gbo->setCell(record::photoColumn(n), r, value);
        } else if (name == QStringLiteral("Примечание")) {
            gbo->setCell(record::NoteColumn, r, value);
        } else {
            extras.append({extraColumn(name, extraHeaders), value});
            continue;
        }
        ++written;
    }

    // Extra fields: an unnamed one back to its own slot, then the named ones in column order.
    bool taken[record::ExtraFieldCount + 1] = {};
    for (const auto &[column, value] : extras)
        if (column.slot >= 1 && column.slot <= record::ExtraFieldCount && !taken[column.slot])
            taken[column.slot] = true;
    int next = 1;
    QSet<int> placedUnnamed;
    for (const auto &[column, value] : extras) {
        int slot = 0;
        if (column.slot >= 1 && column.slot <= record::ExtraFieldCount && !placedUnnamed.contains(column.slot)) {
            slot = column.slot;
            placedUnnamed.insert(slot);
        } else {
            while (next <= record::ExtraFieldCount && taken[next])
                ++next;
            if (next > record::ExtraFieldCount) {
                summary->problems << where
                                         + QStringLiteral(": доп. поле \"%1\" не вошло: в описании их не больше %2")
                                               .arg(column.name.isEmpty() ? QStringLiteral("без названия") : column.name)
                                               .arg(record::ExtraFieldCount);
                continue;
            }
            slot = next;
            taken[next] = true;
        }
        gbo->setCell(record::extraNameColumn(slot), r, column.name);
        gbo->setCell(record::extraValueColumn(slot), r, value);
        ++written;
    }
    return written;
}

} // namespace

QSet<QString> speciesListNames(const QStringList &listLines)
{
    QSet<QString> names;
    for (qsizetype i = 1; i < listLines.size(); ++i)
        if (const QString n = listLines[i].trimmed(); !n.isEmpty())
            names.insert(n);
    return names;
}

bool importTables(const ImportRequest &request, DescriptionTable *gbo, ImportSummary *summary, QString *error)
{
    const auto problem = [summary](const QString &text) { summary->problems << text; };
    const QList<QStringList> &rows = request.covers.rows;
    if (rows.isEmpty() || rows[0].size() < 2) {
        *error = QStringLiteral("%1: нет столбцов после первого - ни видов, ни площадок").arg(request.coversName);
        return false;
    }
    const QStringList header = rows[0];
    const bool keyedByRow = header[0].trimmed() == RowKey;
    const bool coversHaveIds = !request.speciesInRows && hasIdColumn(header);
    const qsizetype firstSpecies = coversHaveIds ? 2 : 1;

    // Plots with their records, in the order of the table.
    QList<Plot> plots;
    const auto add = [&](int plot, const QString &name, const QString &cell, const QString &where) {
        const Cover c = readCover(cell, request.speciesInRows);
        if (!c.problem.isEmpty())
            problem(where + QStringLiteral(": ") + c.problem);
        if (!c.present)
            return;
        if (name.isEmpty()) {
            problem(where + QStringLiteral(": покрытие \"%1\" без названия вида; не вошло").arg(cell.trimmed()));
            return;
        }
        plots[plot].records.append({name, c.text});
    };
    if (request.speciesInRows) {
        for (qsizetype j = 1; j < header.size(); ++j)
            plots.append({header[j].trimmed(), 0, {}, -1});
        for (qsizetype i = 1; i < rows.size(); ++i)
            for (qsizetype j = 1; j < header.size(); ++j)
                add(int(j - 1), rows[i][0].trimmed(), rows[i].value(j),
                    QStringLiteral("%1, строка %2, столбец %3").arg(request.coversName).arg(i + 1).arg(j + 1));
    } else {
        for (qsizetype i = 1; i < rows.size(); ++i) {
            plots.append({rows[i][0].trimmed(), 0, {}, -1, coversHaveIds ? rows[i].value(1).trimmed() : QString()});
            if (rows[i].size() > header.size())
                problem(QStringLiteral("%1, строка %2: ячейки правее последнего вида не вошли")
                            .arg(request.coversName)
                            .arg(i + 1));
            for (qsizetype j = firstSpecies; j < header.size(); ++j)
                add(int(i - 1), header[j].trimmed(), rows[i].value(j),
                    QStringLiteral("%1, строка %2, столбец %3").arg(request.coversName).arg(i + 1).arg(j + 1));
        }
    }

    // The sites table joins by the key; a plot it names that the covers lack is a plot too.
    const QList<QStringList> &siteRows = request.sites.rows;
    QHash<QString, int> plotOfKey;
    for (qsizetype p = 0; p < plots.size(); ++p)
        plotOfKey.insert(plots[p].key, int(p));
    for (qsizetype i = 1; i < siteRows.size(); ++i) {
        const QString key = siteRows[i].value(0).trimmed();
        int p = plotOfKey.value(key, -1);
        if (p < 0) {
            p = int(plots.size());
            plots.append({key, 0, {}, -1});
            plotOfKey.insert(key, p);
            problem(QStringLiteral("%1, строка %2: площадки \"%3\" нет в таблице покрытий; описание без видов")
                        .arg(request.sitesName)
                        .arg(i + 1)
                        .arg(key));
        }
        plots[p].siteRow = int(i);
    }

    if (plots.size() > DescriptionTable::LastDescriptionRow) {
        *error = QStringLiteral("%1: %2 площадок, а в файле описаний помещается %3; площадка \"%4\" - лишняя")
                     .arg(request.coversName)
                     .arg(plots.size())
                     .arg(DescriptionTable::LastDescriptionRow)
                     .arg(plots[DescriptionTable::LastDescriptionRow].key);
        return false;
    }
    // The rows: the keys themselves when they are distinct row numbers, else 1, 2, 3 ...
    bool keysAreRows = true;
    QSet<int> used;
    for (const Plot &plot : plots) {
        int r = 0;
        if (!wholeNumber(plot.key, &r) || r < 1 || r > DescriptionTable::LastDescriptionRow || used.contains(r)) {
            if (keyedByRow) {
                *error = QStringLiteral("%1: площадка \"%2\": в столбце row нужен номер строки 1-%3, без повторов")
                             .arg(request.coversName, plot.key)
                             .arg(DescriptionTable::LastDescriptionRow);
                return false;
            }
            keysAreRows = false;
        }
        used.insert(r);
    }
    int lastRow = 0;
    for (qsizetype p = 0; p < plots.size(); ++p) {
        Plot &plot = plots[p];
        if (plot.records.size() > SpeciesPerPlot) {
            *error = QStringLiteral("%1: площадка \"%2\": %3 видов, а в описании помещается %4")
                         .arg(request.coversName, plot.key)
                         .arg(plot.records.size())
                         .arg(SpeciesPerPlot);
            return false;
        }
        plot.row = keysAreRows ? plot.key.trimmed().toInt() : int(p + 1);
        lastRow = qMax(lastRow, plot.row);
    }

    gbo->setRowCount(qMax(lastRow + 1, DescriptionTable::InitialRowCount));
    // Columns without any value, kept by the first plot that has a sites row.
    QSet<qsizetype> namesOnly;
    for (qsizetype j = !siteRows.isEmpty() && hasIdColumn(siteRows[0]) ? 2 : 1;
         !siteRows.isEmpty() && j < siteRows[0].size(); ++j) {
        bool empty = true;
        for (qsizetype i = 1; i < siteRows.size() && empty; ++i)
            empty = siteRows[i].value(j).trimmed().isEmpty();
        if (empty)
            namesOnly.insert(j);
    }
    QSet<QString> unknown;
    QSet<QUuid> usedIds;
    for (const Plot &plot : plots) {
        const int r = plot.row;
        // What the entry panel writes for fields left alone: no date, no photos, no note.
        gbo->setCell(record::MarkerColumn, r, record::Marker);
        gbo->setCell(record::DateColumn, r, QStringLiteral("  "));
        for (int n = 1; n <= record::PhotoCount; ++n)
            gbo->setCell(record::photoColumn(n), r, record::NoPhotoPrompt);
        gbo->setCell(record::NoteColumn, r, record::EmptyNote);
        // A table the exports wrote brings the descriptions' identifiers back; any other plot is
        // a new description.
        QString id = plot.id;
        if (id.isEmpty() && plot.siteRow >= 0 && hasIdColumn(siteRows[0]))
            id = siteRows[plot.siteRow].value(1).trimmed();
        const QUuid uuid = identifierText(id);
        if (!uuid.isNull() && !usedIds.contains(uuid)) {
            usedIds.insert(uuid);
            gbo->setCell(record::IdentifierColumn, r, identifier::text(uuid));
        } else {
            if (!uuid.isNull())
                problem(QStringLiteral("%1: площадка \"%2\": идентификатор %3 уже взят другой площадкой; дан новый")
                            .arg(request.coversName, plot.key, id));
            identifier::giveNew(*gbo, r);
        }
        if (!keysAreRows)
            gbo->setCell(record::FieldNumberColumn, r, plot.key);
        for (qsizetype s = 0; s < plot.records.size(); ++s) {
            const Record &rec = plot.records[s];
            gbo->setCell(record::speciesNameColumn(int(s)), r, rec.name);
            gbo->setCell(record::speciesCoverColumn(int(s)), r, rec.cover);
            if (!request.speciesList.isEmpty() && !request.speciesList.contains(rec.name) && !unknown.contains(rec.name)) {
                unknown.insert(rec.name);
                summary->unknownNames << rec.name;
            }
            ++summary->records;
        }
        ++summary->plots;
        if (plot.siteRow >= 0) {
            summary->siteValues += fillSiteFields(request, plot.siteRow, namesOnly, gbo, r, summary);
            namesOnly.clear();
        }
    }
    return true;
}

} // namespace verdanta::exchange
