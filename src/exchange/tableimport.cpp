/*
 * Reads a table of species covers and, if given, a table of site values, and writes them as
 * description files. The covers come first: they create the plots and settle whether keys are row
 * numbers. The sites table then joins its lines to those plots by key, and last the collected site
 * values are turned into description cells. Both parsers feed the same helpers in Data, which
 * check and count as they store; the first refusal ends the import with a message. write() needs a
 * successful read() before it and spreads the plots over several files when one cannot hold them.
 */
#include "exchange/tableimport.h"

#include "exchange/datereader.h"
#include "exchange/descriptionsite.h"
#include "store/cp1251.h"
#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QUuid>

#include <new>

namespace verdanta::exchange {
namespace {

inline constexpr int SpeciesPerPlot = 150; // the slots the entry panel shows
// Descriptions take rows 1 to PlotsPerFile of a file, so this is both the number of plots a file
// holds and the highest row key accepted.
inline constexpr int PlotsPerFile = DescriptionTable::LastDescriptionRow;
const QString RowKey = QStringLiteral("row");
// The identifier column the exports write beside the key.
const QString IdColumn = QStringLiteral("id");
const QString DateField = QStringLiteral("Дата");
const QString FieldNumberField = QStringLiteral("№ полевой");
const QString NoteField = QStringLiteral("Примечание");

// One species of a plot. `name` is an index into Data::names, so a name used in many plots is
// stored once. An empty `cover` means that the species is present without a cover value.
struct Record
{
    int name = 0;
    QString cover;
};

// A site value with the cell it came from.
struct SiteValue
{
    QString field;
    QString value;
    QString where;
};

// A plot as it is gathered. `site` collects values under their field names until both tables are
// read, since either table may give a field or contradict the other. placeSiteValues() then turns
// them into `cells`, which write() copies out.
struct Plot
{
    QString key;
    QString where; // the key's cell
    QList<Record> records;
    QList<SiteValue> site;
    QList<QPair<int, QString>> cells; // the site values as description cells
    QUuid id;                         // from an "id" cell; null: a new description
    QString idWhere;
};

// A cell as the table means it: without the apostrophe the formula guard puts before "=",
// "+", "-" and "@", trimmed.
QString cellText(const QString &cell)
{
    // The size test keeps a lone apostrophe as text and makes cell[1] valid. "'=5" becomes "=5",
    // while "'abc" keeps its apostrophe, since nothing there called for the guard.
    if (cell.size() > 1 && cell[0] == u'\'') {
        const QChar c = cell[1];
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@')
            return cell.mid(1).trimmed();
    }
    return cell.trimmed();
}

// Columns are list indexes, hence the + 1: index 0 is reported as column 1. The line number is
// shown as the reader gave it.
QString cellPlace(const QString &file, qint64 line, qsizetype column)
{
    return QStringLiteral("%1, строка %2, столбец %3").arg(file).arg(line).arg(column + 1);
}

// The suffix is what follows the last dot: "out.txt" with n = 2 gives "out-2.txt", and "out" gives
// "out-2". The extra 1 cut from the path is the dot itself.
QString numberedName(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix.isEmpty() ? QString() : u'.' + suffix);
}

// The extra field a sites column stands for: "Доп. поле k" (no name, slot k), "Автор (доп.)"
// (a name that is also a fixed column's), "Экспозиция (2)" (the second field of that name).
struct ExtraColumn
{
    QString name;
    int slot = 0; // 0: the next free one
};

// `earlier` holds the headers of the plot's extra fields so far, as written. "Экспозиция (2)"
// loses its number only if "Экспозиция" is among them; otherwise the brackets are taken as part of
// the name and kept. The slot of an unnamed field is not checked for range here; placeSiteValues()
// does that.
ExtraColumn extraColumn(const QString &header, const QStringList &earlier)
{
    static const QRegularExpression unnamed(QStringLiteral("^Доп\\. поле (\\d+)$"));
    static const QRegularExpression repeated(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    if (const auto m = unnamed.match(header); m.hasMatch())
        return {QString(), m.captured(1).toInt()};
    // The ending " (доп.)" is seven characters long with its blank, which is what chopped(7)
    // removes.
    if (header.endsWith(QStringLiteral(" (доп.)")))
        return {header.chopped(7), 0};
    if (const auto m = repeated.match(header); m.hasMatch() && earlier.contains(m.captured(1)))
        return {m.captured(1), 0};
    return {header, 0};
}

// Gives 0 for a name that is not a photo field. A number outside 1 to PhotoCount also gives 0, so
// such a column ends up as an extra field.
int photoNumber(const QString &name)
{
    int n = 0;
    if (name.startsWith(QStringLiteral("Фото ")) && parseInteger(name.mid(5), &n) && n >= 1 && n <= record::PhotoCount)
        return n;
    return 0;
}

// Used to decide which empty columns readSites() preserves and whether a bad cover cell looks like
// a misplaced header row. It has to agree with the tests in placeSiteValues(), which sends to the
// extra slots whatever matches none of these three kinds.
bool isExtraName(const QString &name)
{
    return !record::siteFieldNames().contains(name) && photoNumber(name) == 0 && name != NoteField;
}

// The names of the header rows of a published table: the short English ones, else the sites
// table's own.
QString headerRowField(const QString &name)
{
    if (name == QLatin1String("date"))
        return DateField;
    if (name == QLatin1String("altitude"))
        return QStringLiteral("Высота");
    if (name == QLatin1String("area"))
        return QStringLiteral("Площадь описания, кв.м");
    return name;
}

// "15.06.13", "06.13", "15 июня 13": the date with its two-digit year made four digits in
// `century`; empty when the year is not two digits.
QString withCentury(const QString &date, int century)
{
    // The separator before the two digits tells a short year from a full one: "15.06.13" matches,
    // while in "15.06.2013" the 13 follows a digit and the result is empty. With century 19 the
    // first becomes "15.06.1913". A trailing "г." is kept.
    static const QRegularExpression twoDigits(QStringLiteral("^(.*[.\\s/])(\\d{2})(\\s*г\\.?)?$"));
    const auto m = twoDigits.match(date);
    if (!m.hasMatch())
        return QString();
    // With no century given, 20 only serves to test whether the text would be a readable date;
    // addSiteValue() then refuses the value and does not store this guess.
    const QString full = m.captured(1) + QString::number(century == 0 ? 20 : century) + m.captured(2) + m.captured(3);
    QString problem;
    readIsoDate(full, &problem);
    return problem.isEmpty() ? full : QString();
}

} // namespace

// The state of one read(), kept for write(). Plots and names are appended and not reordered or
// removed, so the indexes held in plotOfKey, nameIndex and the records stay valid.
struct TableImport::Data
{
    ImportOptions options;
    QString coversName, sitesName;
    QStringList names;
    QHash<QString, int> nameIndex;
    QList<Plot> plots;
    QHash<QString, int> plotOfKey;
    bool byRow = false;
    // A sorted map, so that read() lists the conversions in the order of the scale's codes and,
    // within a code, by spelling.
    QMap<QPair<int, QString>, qint64> codeCounts; // code of the scale and its spelling -> cells
    // Cell counters for the summary: plain numbers, species present without a cover, and cells
    // that record no species.
    qint64 numbers = 0, na = 0, absent = 0;

    // Returns false so that a caller can set the message and leave in one statement.
    bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    // Called for keys, names and site values before they are kept, so that a character the output
    // encoding lacks is reported with the cell it stands in, before a file is written.
    bool storable(const QString &text, const QString &where, QString *error)
    {
        if (fitsCp1251(text))
            return true;
        return fail(error, QStringLiteral("%1: в \"%2\" есть символы, которых нет в кодировке файлов описаний "
                                          "(Windows-1251): %3")
                               .arg(where, text, charactersOutsideCp1251(text)));
    }

    // Gives the position of the name in `names`, adding it on first use. The order of first use is
    // also the order in which unknown names are reported.
    int internName(const QString &name)
    {
        const auto it = nameIndex.constFind(name);
        if (it != nameIndex.cend())
            return *it;
        names << name;
        nameIndex.insert(name, int(names.size() - 1));
        return int(names.size() - 1);
    }

    // Called after the append, so the last plot is the one too many: PlotsPerFile plots pass and
    // one more is refused. With the split option there is no limit here, as fileNames() spreads
    // the plots over files.
    bool plotLimit(QString *error)
    {
        if (options.split || plots.size() <= PlotsPerFile)
            return true;
        const Plot &extra = plots.last();
        return fail(error, QStringLiteral("%1: больше %2 площадок, а в файле описаний помещается %2 описание; "
                                          "площадка \"%3\" - лишняя (--split пишет несколько файлов)")
                               .arg(extra.where)
                               .arg(PlotsPerFile)
                               .arg(extra.key));
    }

    // The "id" cell of plot `p`: the UUID an export wrote keeps the description's identity. An
    // export writes "UUID-ROW" for the second of two descriptions with one identifier: that copy
    // becomes a new description, as an empty cell does. Anything else is no identifier of ours.
    QHash<QUuid, QString> idWhere;
    // The same UUID may arrive twice for one plot, from the covers and from the sites table, and
    // is accepted. Two different ones for a plot, or one UUID for two plots, are refused with both
    // cells named. idWhere is shared by both tables, which lets the second check work between
    // them.
    bool setId(int p, const QString &cell, const QString &where, ImportSummary *summary, QString *error)
    {
        const QString t = cellText(cell);
        if (t.isEmpty())
            return true;
        // QUuid::fromString also takes the form in braces, which is 38 characters long; the length
        // test admits just the plain form.
        const QUuid id = t.size() == 36 ? QUuid::fromString(t) : QUuid();
        if (id.isNull()) {
            // One or more "-number" tails may follow the 36 characters, so UUID-12 and UUID-12-3
            // both count as copies. The first 36 are parsed as well, because the pattern alone
            // would accept a run of hyphens.
            static const QRegularExpression copy(QStringLiteral("^[0-9a-fA-F-]{36}(-\\d+)+$"));
            if (copy.match(t).hasMatch() && !QUuid::fromString(t.left(36)).isNull()) {
                summary->problems << QStringLiteral("%1: идентификатор \"%2\" - копия другого описания; "
                                                    "описание получает новый")
                                         .arg(where, t);
                // The plot's id stays null, which is what makes write() ask for a new identifier.
                return true;
            }
            return fail(error, QStringLiteral("%1: \"%2\" - не идентификатор описания (UUID)").arg(where, t));
        }
        Plot &plot = plots[p];
        if (!plot.id.isNull()) {
            if (plot.id == id)
                return true;
            return fail(error, QStringLiteral("%1: идентификатор площадки \"%2\" - %3, а %4 - %5")
                                   .arg(where, plot.key, t, plot.idWhere, identifier::text(plot.id)));
        }
        if (const auto it = idWhere.constFind(id); it != idWhere.cend())
            return fail(error, QStringLiteral("%1: идентификатор %2 уже есть (%3); у двух площадок один "
                                              "идентификатор")
                                   .arg(where, t, *it));
        idWhere.insert(id, where);
        plot.id = id;
        plot.idWhere = where;
        return true;
    }

    // A new plot under `key`; refused for an empty key, a key given before, a row key that is no
    // row number.
    bool addPlot(const QString &key, const QString &where, QString *error)
    {
        if (key.isEmpty())
            return fail(error, QStringLiteral("%1: нет ключа площадки").arg(where));
        // section() drops the file name from the earlier place, as both cells are in the same
        // table: "covers.csv, строка 1, столбец 2" is shown as "строка 1, столбец 2".
        if (const auto it = plotOfKey.constFind(key); it != plotOfKey.cend())
            return fail(error, QStringLiteral("%1: площадка \"%2\" уже есть (%3); ключи площадок не повторяются")
                                   .arg(where, key, plots[*it].where.section(QStringLiteral(", "), 1)));
        if (!storable(key, where, error))
            return false;
        int row = 0;
        // A row key becomes the row in the written file, so it must lie between 1 and
        // PlotsPerFile. A leading plus is refused even where the number itself would do.
        if (byRow && (!parseInteger(key, &row) || key.startsWith(u'+') || row < 1 || row > PlotsPerFile))
            return fail(error, QStringLiteral("%1: площадка \"%2\": в столбце row нужен номер строки 1-%3")
                                   .arg(where, key)
                                   .arg(PlotsPerFile));
        Plot plot;
        plot.key = key;
        plot.where = where;
        // The size before the append is the index that the new plot gets.
        plotOfKey.insert(key, int(plots.size()));
        plots.append(plot);
        // A key that is no row number doubles as the field number. Kept as a site value, it makes
        // a "№ полевой" field met later either agree with the key or be refused. read() leaves it
        // out of its count of site values.
        if (!byRow)
            plots.last().site.append({FieldNumberField, key, where});
        return plotLimit(error);
    }

    // A cover cell of plot `p` for species `name` (empty: the column or row has no name). A name
    // is kept only once a plot holds it, so a wide table's empty columns cost nothing.
    bool addCover(int p, const QString &name, const QString &cell, qint64 line, qsizetype column, QString *error)
    {
        const CoverScale &scale = options.scale;
        if (cell.isEmpty()) { // most cells of a wide table
            ++absent;
            return true;
        }
        const CoverScale::Reading r = scale.read(cellText(cell));
        const auto where = [&] { return cellPlace(coversName, line, column); };
        using What = CoverScale::Reading::What;
        // Absence is settled before the name is looked at, so a column without a name may hold
        // marks of absence and still pass; a cover there is refused below.
        if (r.what == What::Absent) {
            ++absent;
            return true;
        }
        if (r.what == What::Unknown) {
            const QString expected = scale.kind() == CoverScale::Kind::Percent
                                         ? QStringLiteral("нужно число от 0 до 100, +, r или Ед.")
                                         : QStringLiteral("такого кода нет в шкале %1 (см. --show-scale)")
                                               .arg(scale.title());
            // A paper's header row read as a species ("date", "Высота") is told how to say so.
            const bool headerRow = options.speciesInRows && (headerRowField(name) != name || !isExtraName(name));
            return fail(error, QStringLiteral("%1: \"%2\" - %3%4")
                                   .arg(where(), cellText(cell), expected,
                                        headerRow ? QStringLiteral("; если строка \"%1\" - строка заголовка, укажите "
                                                                   "--header-rows")
                                                        .arg(name)
                                                  : QString()));
        }
        if (name.isEmpty())
            return fail(error, QStringLiteral("%1: покрытие \"%2\" без названия вида").arg(where(), cellText(cell)));
        Plot &plot = plots[p];
        // Tested before the append, so record 150 is stored and the next one is refused.
        if (plot.records.size() == SpeciesPerPlot)
            return fail(error, QStringLiteral("%1: площадка \"%2\": больше %3 видов, а в описании помещается %3")
                                   .arg(where(), plot.key)
                                   .arg(SpeciesPerPlot));
        plot.records.append({internName(name), r.cover});
        // A cell that is no code of the scale has a negative r.code. Of those, an empty cover
        // means NA and the rest are numbers. Codes are counted by spelling too, so that the
        // summary can show what the table really contained.
        if (r.code >= 0)
            ++codeCounts[{r.code, cellText(cell)}];
        else if (r.cover.isEmpty())
            ++na;
        else
            ++numbers;
        return true;
    }

    // A species name of the table: trimmed, inner blanks collapsed; a repeat is refused. `seen`
    // holds the names with the line (species in rows) or the column (species in columns) that
    // gave them first.
    bool speciesName(const QString &cell, qint64 line, qsizetype column, bool byColumn, QHash<QString, qint64> *seen,
                     QString *name, QString *error)
    {
        *name = cellText(cell).simplified();
        // An empty name is let through and not put in `seen`, so several empty columns are no
        // repeat. addCover() refuses one as soon as it holds a cover.
        if (name->isEmpty())
            return true;
        const auto where = [&] { return cellPlace(coversName, line, column); };
        if (const auto it = seen->constFind(*name); it != seen->cend())
            return fail(error, QStringLiteral("%1: вид \"%2\" уже есть (%3); объедините их в таблице")
                                   .arg(where(), *name,
                                        byColumn ? QStringLiteral("строка %1, столбец %2").arg(line).arg(*it + 1)
                                                 : QStringLiteral("строка %1, столбец %2").arg(*it).arg(column + 1)));
        seen->insert(*name, byColumn ? column : line);
        return storable(*name, where(), error);
    }

    bool readCovers(const QString &path, ImportSummary *summary, QString *error);
    bool readSites(const QString &path, ImportSummary *summary, QString *error);
    bool addSiteValue(Plot &plot, SiteValue value, ImportSummary *summary, QString *error);
    bool placeSiteValues(Plot &plot, QString *error);
};

// Reads either layout of the covers table. With species in columns, a plot is a line and is added
// as it is read. With species in rows, the plots are columns and exist before the first species
// line, so column j belongs to plot j - 1 throughout that branch.
bool TableImport::Data::readCovers(const QString &path, ImportSummary *summary, QString *error)
{
    CsvReader csv;
    if (!csv.open(path, options.csv))
        return fail(error, csv.errorString());
    summary->notes << QStringLiteral("%1: кодировка %2, разделитель - %3")
                          .arg(coversName, csv.encodingNote(), CsvReader::separatorName(csv.separator()));
    QStringList f;
    qint64 line = 0;
    if (!csv.next(&f, &line))
        return fail(error, csv.errorString());
    const QStringList header = f;
    if (header.size() < 2)
        return fail(error, QStringLiteral("%1: нет столбцов после первого - ни видов, ни площадок").arg(coversName));
    // Set before the first addPlot(), which checks keys by it. readSites() later demands the same
    // kind of key, and write() uses it to choose the rows.
    byRow = cellText(header[0]) == RowKey;
    const auto at = [&](qint64 l, qsizetype column) { return cellPlace(coversName, l, column); };
    QHash<QString, qint64> seen;

    if (!options.speciesInRows) {
        // The exports write the identifier beside the key.
        const qsizetype firstSpecies = header.size() > 2 && cellText(header[1]) == IdColumn ? 2 : 1;
        // Empty names stand in for the key and identifier columns, so that species[j] matches
        // column j of a line without any shift.
        QStringList species(firstSpecies, QString());
        species.reserve(header.size());
        for (qsizetype j = firstSpecies; j < header.size(); ++j) {
            QString name;
            if (!speciesName(header[j], line, j, true, &seen, &name, error))
                return false;
            species << name;
        }
        seen.clear();
        while (csv.next(&f, &line)) {
            bool blank = true;
            // A line of empty cells is skipped; addPlot() would otherwise refuse it for its empty
            // key.
            for (const QString &cell : std::as_const(f))
                blank = blank && cell.trimmed().isEmpty();
            if (blank)
                continue;
            if (!addPlot(cellText(f[0]), at(line, 0), error))
                return false;
            const int p = int(plots.size() - 1);
            // value(1) gives an empty string for a line too short to have an identifier cell, and
            // setId() takes that as none given.
            if (firstSpecies == 2 && !setId(p, f.value(1), at(line, 1), summary, error))
                return false;
            for (qsizetype j = firstSpecies; j < f.size(); ++j)
                if (!addCover(p, species[j], f[j], line, j, error))
                    return false;
        }
        // next() returns false both at the end of the table and on a reading error; the error
        // string tells the two apart.
        return csv.errorString().isEmpty() || fail(error, csv.errorString());
    }

    // Species in rows: the plots are the columns, their keys in the first header row.
    if (!options.split && header.size() - 1 > PlotsPerFile)
        return fail(error, QStringLiteral("%1: %2 площадок, а в файле описаний помещается %3 (--split пишет "
                                          "несколько файлов)")
                               .arg(coversName)
                               .arg(header.size() - 1)
                               .arg(PlotsPerFile));
    for (qsizetype j = 1; j < header.size(); ++j)
        if (!addPlot(cellText(header[j]), at(line, j), error))
            return false;
    QHash<QString, QString> fields;
    // h starts at 1 because the line with the keys is already read: headerRows = 3 reads two more
    // lines here.
    for (int h = 1; h < options.headerRows; ++h) {
        if (!csv.next(&f, &line))
            return fail(error, csv.errorString().isEmpty()
                                   ? QStringLiteral("%1: строк заголовка меньше %2")
                                         .arg(coversName)
                                         .arg(options.headerRows)
                                   : csv.errorString());
        if (cellText(f[0]) == IdColumn) {
            for (qsizetype j = 1; j < f.size(); ++j)
                if (!setId(int(j - 1), f[j], at(line, j), summary, error))
                    return false;
            continue;
        }
        // The name is translated before the test for repeats, so a "date" line and a "Дата" line
        // count as one field and the second is refused.
        const QString name = headerRowField(cellText(f[0]));
        if (name.isEmpty())
            return fail(error, QStringLiteral("%1: строка заголовка без названия поля в первом столбце (date, "
                                              "altitude, area или столбец таблицы площадок)")
                                   .arg(at(line, 0)));
        if (name == RowKey)
            return fail(error, QStringLiteral("%1: поле row - это ключ, а не поле описания").arg(at(line, 0)));
        if (!storable(name, at(line, 0), error))
            return false;
        if (const auto it = fields.constFind(name); it != fields.cend())
            return fail(error, QStringLiteral("%1: поле \"%2\" уже задано (%3)").arg(at(line, 0), name, *it));
        fields.insert(name, QStringLiteral("строка %1").arg(line));
        for (qsizetype j = 1; j < f.size(); ++j) {
            const QString value = cellText(f[j]);
            if (!value.isEmpty() && !addSiteValue(plots[j - 1], {name, value, at(line, j)}, summary, error))
                return false;
        }
    }
    // From here on a line is a species. One without a name passes as long as its cells hold no
    // cover, which addCover() decides.
    while (csv.next(&f, &line)) {
        QString name;
        if (!speciesName(f[0], line, 0, false, &seen, &name, error))
            return false;
        for (qsizetype j = 1; j < f.size(); ++j)
            if (!addCover(int(j - 1), name, f[j], line, j, error))
                return false;
    }
    return csv.errorString().isEmpty() || fail(error, csv.errorString());
}

// `value` is a copy because a date may be rewritten before it is stored. The century is filled in
// before the comparison below, so with century 20 "15.06.13" in one table and "15.06.2013" in the
// other are the same value.
bool TableImport::Data::addSiteValue(Plot &plot, SiteValue value, ImportSummary *summary, QString *error)
{
    if (!storable(value.value, value.where, error))
        return false;
    if (value.field == DateField) {
        const QString full = withCentury(value.value, options.century);
        // A non-empty result means a readable date with a two-digit year. Without a century, "13"
        // could be 1913 or 2013, so the import stops and asks for the option.
        if (!full.isEmpty()) {
            if (options.century == 0)
                return fail(error, QStringLiteral("%1: дата \"%2\" - год двумя цифрами; укажите век: --century 19 "
                                                  "или --century 20")
                                       .arg(value.where, value.value));
            value.value = full;
        }
        // Unlike a year without its century, an unreadable date does not stop the import: the text
        // is kept and a problem is noted.
        QString problem;
        readIsoDate(value.value, &problem);
        if (!problem.isEmpty())
            summary->problems << QStringLiteral("%1: дата \"%2\": %3; записана как есть")
                                     .arg(value.where, value.value, problem);
    }
    // The same field from the header rows and the sites table (or the key and "№ полевой"): one
    // value, or a refusal naming both cells.
    for (const SiteValue &given : std::as_const(plot.site)) {
        if (given.field != value.field)
            continue;
        // An equal value is not stored again, so the summary counts it once.
        if (given.value == value.value)
            return true;
        return fail(error, QStringLiteral("%1: поле \"%2\" площадки \"%3\" - \"%4\", а %5 - \"%6\"")
                               .arg(value.where, value.field, plot.key, value.value, given.where, given.value));
    }
    plot.site.append(value);
    return true;
}

// Joins a table with one line per plot to the plots of the covers by key. A key the covers lack
// creates a plot without species and a note in the problems; a plot that has no line here keeps
// what the covers gave it.
bool TableImport::Data::readSites(const QString &path, ImportSummary *summary, QString *error)
{
    CsvReader csv;
    if (!csv.open(path, options.csv))
        return fail(error, csv.errorString());
    summary->notes << QStringLiteral("%1: кодировка %2, разделитель - %3")
                          .arg(sitesName, csv.encodingNote(), CsvReader::separatorName(csv.separator()));
    QStringList header;
    qint64 line = 0;
    if (!csv.next(&header, &line))
        return fail(error, csv.errorString());
    const auto at = [&](qint64 l, qsizetype column) { return cellPlace(sitesName, l, column); };
    // A row number and a field number can look alike, say 12, and would join unrelated plots
    // without a sign of it. So both tables must be keyed by row, or neither.
    if ((cellText(header[0]) == RowKey) != byRow)
        return fail(error, QStringLiteral("%1: ключ площадок в первом столбце - \"%2\", а в таблице покрытий - \"%3\"; "
                                          "ключи должны быть одного рода")
                               .arg(at(line, 0), cellText(header[0]), byRow ? RowKey : QStringLiteral("не row")));
    // The key column is left out of `names`, so names[j - 1] is the header of column j. idAt and
    // anyValue below count the same way.
    QStringList names;
    QHash<QString, qsizetype> seen;
    for (qsizetype j = 1; j < header.size(); ++j) {
        const QString name = cellText(header[j]);
        if (name.isEmpty())
            return fail(error, QStringLiteral("%1: столбец без названия").arg(at(line, j)));
        if (name == RowKey)
            return fail(error, QStringLiteral("%1: row - это ключ, он стоит в первом столбце").arg(at(line, j)));
        if (seen.contains(name))
            return fail(error, QStringLiteral("%1: столбец \"%2\" уже есть (столбец %3)")
                                   .arg(at(line, j), name)
                                   .arg(seen.value(name) + 1));
        if (!storable(name, at(line, j), error))
            return false;
        seen.insert(name, j);
        names << name;
    }
    // Without an identifier column idAt is -1, which j - 1 cannot equal in the loop below, as j
    // starts at 1.
    const qsizetype idAt = names.indexOf(IdColumn); // in names, -1 for none
    QList<bool> anyValue(names.size(), false);
    int firstPlot = -1;
    // plotOfKey cannot show a repeat within this table, because it already holds the plots of the
    // covers; this hash does, and gives the line of the first one.
    QHash<QString, qint64> keyLines;
    QStringList f;
    while (csv.next(&f, &line)) {
        const QString key = cellText(f[0]);
        if (key.isEmpty())
            return fail(error, QStringLiteral("%1: нет ключа площадки").arg(at(line, 0)));
        if (keyLines.contains(key))
            return fail(error, QStringLiteral("%1: площадка \"%2\" уже есть (строка %3); ключи площадок не повторяются")
                                   .arg(at(line, 0), key)
                                   .arg(keyLines.value(key)));
        keyLines.insert(key, line);
        int p = plotOfKey.value(key, -1);
        if (p < 0) {
            if (!addPlot(key, at(line, 0), error))
                return false;
            p = int(plots.size() - 1);
            summary->problems << QStringLiteral("%1: площадки \"%2\" нет в таблице покрытий; описание без видов")
                                     .arg(at(line, 0), key);
        }
        // The first plot of this table, which need not be the first of the covers. It takes the
        // names of unused extra fields at the end. After a header without lines it is still -1,
        // and those names are then left out.
        if (firstPlot < 0)
            firstPlot = p;
        for (qsizetype j = 1; j < f.size(); ++j) {
            if (j - 1 == idAt) {
                if (!setId(p, f[j], at(line, j), summary, error))
                    return false;
                continue;
            }
            const QString value = cellText(f[j]);
            if (value.isEmpty())
                continue;
            anyValue[j - 1] = true;
            if (!addSiteValue(plots[p], {names[j - 1], value, at(line, j)}, summary, error))
                return false;
        }
    }
    if (!csv.errorString().isEmpty())
        return fail(error, csv.errorString());
    // An extra field that no plot gives a value was named in some description: the first plot
    // keeps the name, so that no column of the table is lost.
    for (qsizetype j = 0; j < names.size() && firstPlot >= 0; ++j)
        if (!anyValue[j] && j != idAt && isExtraName(names[j]))
            plots[firstPlot].site.append({names[j], QString(), at(1, j + 1)});
    return true;
}

// The site values of a plot as description cells: the fixed fields in their columns (numbers of
// the measured ones in the files' format), photos, the note, and the extra fields, an unnamed
// one back in its own slot, the named ones in the order of the table.
bool TableImport::Data::placeSiteValues(Plot &plot, QString *error)
{
    const QStringList &fields = record::siteFieldNames();
    QStringList extraHeaders;
    // The pointers lead into plot.site, so that list must not change until the slots below are
    // filled. read() clears it only after this method returns.
    QList<QPair<ExtraColumn, const SiteValue *>> extras;
    for (const SiteValue &v : std::as_const(plot.site)) {
        if (const qsizetype field = fields.indexOf(v.field); field >= 0) {
            const int column = record::FirstSiteColumn + int(field);
            double number = 0;
            // A measured field that does not read as a number keeps its text as given.
            const bool isNumber = record::isMeasuredSiteColumn(column) && readDecimal(v.value, &number);
            plot.cells.append({column, isNumber ? formatNumber(number, QLocale(QLocale::Russian)) : v.value});
        } else if (const int n = photoNumber(v.field); n > 0) {
            plot.cells.append({record::photoColumn(n), v.value});
        } else if (v.field == NoteField) {
            plot.cells.append({record::NoteColumn, v.value});
        } else {
            extraHeaders << v.field;
            extras.append({extraColumn(v.field, extraHeaders), &v});
        }
    }
    // Indexed by slot from 1; element 0 is not used. Numbered slots are reserved in a pass of
    // their own, so that a named field standing earlier cannot take one. With "Цвет" before "Доп.
    // поле 1", slot 1 is held back and "Цвет" goes to the next free slot after it.
    bool taken[record::ExtraFieldCount + 1] = {};
    for (const auto &[column, value] : extras)
        if (column.slot >= 1 && column.slot <= record::ExtraFieldCount)
            taken[column.slot] = true;
    int next = 1;
    QSet<int> placedUnnamed;
    for (const auto &[column, value] : extras) {
        int slot = 0;
        // A numbered slot goes to the first field that asks for it. "Доп. поле 1" and "Доп. поле
        // 01" both mean slot 1, so the second is placed like a named field, and so is a number
        // beyond ExtraFieldCount.
        if (column.slot >= 1 && column.slot <= record::ExtraFieldCount && !placedUnnamed.contains(column.slot)) {
            slot = column.slot;
            placedUnnamed.insert(slot);
        } else {
            // `next` only moves forward, since slots are not given back. The bound is tested first
            // so that `taken` is not read past its end.
            while (next <= record::ExtraFieldCount && taken[next])
                ++next;
            if (next > record::ExtraFieldCount)
                return fail(error, QStringLiteral("%1: поле \"%2\" площадки \"%3\" не помещается: доп. полей в "
                                                  "описании "
                                                  "не больше %4")
                                       .arg(value->where, value->field, plot.key)
                                       .arg(record::ExtraFieldCount));
            slot = next;
            taken[next] = true;
        }
        plot.cells.append({record::extraNameColumn(slot), column.name});
        plot.cells.append({record::extraValueColumn(slot), value->value});
    }
    return true;
}

// Defined here, where Data is a complete type, so that the owning pointer can delete it.
TableImport::TableImport() = default;
TableImport::~TableImport() = default;

// Starts from a new Data and summary, so nothing of an earlier call remains. Site values are
// placed only after both tables are in, when the fields of a plot are complete. An empty sitesPath
// means that there is no sites table.
bool TableImport::read(const QString &coversPath, const QString &sitesPath, const ImportOptions &options,
                       QString *error)
{
    d = std::make_unique<Data>();
    m_summary = ImportSummary();
    d->options = options;
    d->coversName = QFileInfo(coversPath).fileName();
    d->sitesName = QFileInfo(sitesPath).fileName();
    // Follows the table being read, so that the message about memory can name it.
    QString reading = coversPath;
    try {
        if (!d->readCovers(coversPath, &m_summary, error))
            return false;
        reading = sitesPath;
        if (!sitesPath.isEmpty() && !d->readSites(sitesPath, &m_summary, error))
            return false;
        for (Plot &plot : d->plots) {
            if (!d->placeSiteValues(plot, error))
                return false;
            // One less for the field number that addPlot() made from the key; with row keys no
            // such value was added.
            m_summary.siteValues += int(plot.site.size()) - (d->byRow ? 0 : 1);
            plot.site.clear();
            m_summary.records += int(plot.records.size());
        }
    } catch (const std::bad_alloc &) {
        // The half-built data goes first, which frees memory for building the message.
        d.reset();
        *error = QStringLiteral("%1: таблица не помещается в память").arg(reading);
        return false;
    }
    m_summary.plots = int(d->plots.size());
    m_summary.absentCells = d->absent;
    QSet<QString> unknown;
    // An empty species list means no check. `names` has just the species that some plot holds, so
    // the name of an empty column is not reported as unknown.
    if (!options.speciesList.isEmpty())
        for (const QString &name : std::as_const(d->names))
            if (!options.speciesList.contains(name) && !unknown.contains(name)) {
                unknown.insert(name);
                m_summary.unknownNames << name;
            }
    const CoverScale &scale = options.scale;
    const QString title = QStringLiteral("шкала %1: ").arg(scale.title());
    if (d->numbers > 0)
        m_summary.conversions << title + QStringLiteral("число → то же число, % (ячеек: %1)").arg(d->numbers);
    for (auto it = d->codeCounts.cbegin(); it != d->codeCounts.cend(); ++it) {
        const CoverScale::Code &code = scale.codes()[it.key().first];
        // These two covers are marks and not numbers, so the summary shows them without a percent
        // sign.
        const bool mark = code.cover == QLatin1String("+") || code.cover == QStringLiteral("Ед.");
        const QString to = code.cover.isEmpty() ? QStringLiteral("вид без покрытия")
                           : mark                ? code.cover
                                                 : code.cover + QStringLiteral(" %");
        m_summary.conversions << title + QStringLiteral("%1 → %2 (ячеек: %3)").arg(it.key().second, to).arg(it.value());
    }
    if (d->na > 0)
        m_summary.conversions << QStringLiteral("NA → вид без покрытия (ячеек: %1)").arg(d->na);
    return true;
}

// Problems are only counted here, not listed. The conversions follow as read() worded them.
QStringList TableImport::summaryLines() const
{
    QStringList lines;
    lines << QStringLiteral("Прочитано площадок: %1, записей видов: %2, значений полей описания: %3; ячеек без вида "
                            "(пусто, 0, -, .): %4; замечаний: %5")
                 .arg(m_summary.plots)
                 .arg(m_summary.records)
                 .arg(m_summary.siteValues)
                 .arg(m_summary.absentCells)
                 .arg(m_summary.problems.size());
    lines << m_summary.conversions;
    return lines;
}

// A single file keeps outPath as given; numbered names begin when there are more than PlotsPerFile
// plots. PlotsPerFile + 1 plots give two names, and twice PlotsPerFile still gives two. With row
// keys the answer is one file, since the key already fixes the row in it.
QStringList TableImport::fileNames(const QString &outPath) const
{
    const int plots = d ? int(d->plots.size()) : 0;
    if (!d || d->byRow || plots <= PlotsPerFile)
        return {outPath};
    QStringList names;
    for (int n = 1; (n - 1) * PlotsPerFile < plots; ++n)
        names << numberedName(outPath, n);
    return names;
}

// Builds and writes a table for each name from fileNames(), in the same order. A name joins
// `written` once its file is done, so after a failure the list tells which files were completed.
// The plots come straight from `d`, so a read() that returned true must come first.
bool TableImport::write(const QString &outPath, QStringList *written, QString *error) const
{
    const QStringList files = fileNames(outPath);
    try {
        for (qsizetype n = 0; n < files.size(); ++n) {
            const int first = int(n) * PlotsPerFile;
            const int last = d->byRow ? int(d->plots.size()) : qMin(int(d->plots.size()), first + PlotsPerFile);
            DescriptionTable gbo;
            int lastRow = 0;
            // With row keys the rows may have gaps and stand in any order, so the highest one is
            // searched for. Otherwise the plots fill the rows from 1 up, and index `first` lands
            // in row 1.
            for (int p = first; p < last; ++p)
                lastRow = qMax(lastRow, d->byRow ? d->plots[p].key.toInt() : p - first + 1);
            // Rows count from 0, so reaching lastRow takes lastRow + 1 of them. A short table
            // still gets the initial number of rows.
            gbo.setRowCount(qMax(lastRow + 1, DescriptionTable::InitialRowCount));
            for (int p = first; p < last; ++p) {
                const Plot &plot = d->plots[p];
                const int r = d->byRow ? plot.key.toInt() : p - first + 1;
                // What the entry panel writes for fields left alone: no date, no photos, no note.
                gbo.setCell(record::MarkerColumn, r, record::Marker);
                gbo.setCell(record::DateColumn, r, QStringLiteral("  "));
                for (int k = 1; k <= record::PhotoCount; ++k)
                    gbo.setCell(record::photoColumn(k), r, record::NoPhotoPrompt);
                gbo.setCell(record::NoteColumn, r, record::EmptyNote);
                // An identifier from the tables is written back, so the description keeps its
                // identity; a null one means a new description.
                if (plot.id.isNull())
                    identifier::giveNew(gbo, r);
                else
                    gbo.setCell(record::IdentifierColumn, r, identifier::text(plot.id));
                for (qsizetype s = 0; s < plot.records.size(); ++s) {
                    gbo.setCell(record::speciesNameColumn(int(s)), r, d->names[plot.records[s].name]);
                    gbo.setCell(record::speciesCoverColumn(int(s)), r, plot.records[s].cover);
                }
                // This must come after the defaults above: a date, photo or note from the tables
                // replaces the placeholder in the same cell. In the other order the placeholders
                // would wipe out the values.
                for (const auto &[column, text] : plot.cells)
                    gbo.setCell(column, r, text);
            }
            if (!writeTextLines(files[n], gbo.fileLines(), error))
                return false;
            written->append(files[n]);
        }
    } catch (const std::bad_alloc &) {
        *error = QStringLiteral("%1: файл описаний не помещается в память").arg(outPath);
        return false;
    }
    return true;
}

// The loop starts at 1, so the first line is not taken as a name. The lines "head", " Poa annua "
// and an empty one give the single name "Poa annua".
QSet<QString> speciesListNames(const QStringList &listLines)
{
    QSet<QString> names;
    for (qsizetype i = 1; i < listLines.size(); ++i)
        if (const QString n = listLines[i].trimmed(); !n.isEmpty())
            names.insert(n);
    return names;
}

} // namespace verdanta::exchange
