/*
 * Turns the text cells of one description, a column of values addressed by row, into a date,
 * coordinates and locality for export. readDescriptionSite() does the main work: it cleans the
 * cells with plainText(), passes them to the date and degree readers and turns their complaints
 * into warnings that name file, row and cell. A bad cell costs only the value it holds, never the
 * whole description. The other functions are independent helpers for numbers, place names, species
 * counts and for wrapping tables already in memory.
 */
#include "exchange/descriptionsite.h"

#include "exchange/coordinatereader.h"
#include "exchange/datereader.h"
#include "store/csvformat.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"

namespace verdanta::exchange {
namespace {

inline constexpr int LatitudeColumn = 13;
inline constexpr int LongitudeColumn = 14;
inline constexpr int SystemColumn = 16;

// Columns count from 1 while the list of names counts from 0, hence the - 1.
QString cellName(int column)
{
    return QStringLiteral("ячейка \"%1\" (столбец %2)").arg(record::siteFieldNames().value(column - 1)).arg(column);
}

} // namespace

bool readDecimal(QStringView text, double *value)
{
    // The marks of the C and of the Russian locale.
    return parseNumber(text, value, u".") || parseNumber(text, value, u",");
}

// Each tab or line break becomes its own blank, so a CR LF inside the text leaves two; those at
// the ends are trimmed away.
QString plainText(const QString &cell)
{
    QString t = cell;
    for (QChar &c : t)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return t.trimmed();
}

QString decimalText(double value)
{
    return CsvFormat().number(value);
}

// Gives an invalid QVariant for a blank cell, a double where the whole cell reads as a number, and
// the cleaned text otherwise, so callers can tell the three apart by type.
QVariant numberOrText(const QString &cell)
{
    const QString t = plainText(cell);
    double v = 0;
    if (t.isEmpty())
        return QVariant();
    if (readDecimal(t, &v))
        return v;
    return t;
}

// warnings may be null, and the messages are then dropped. The site is returned in every case.
DescriptionSite readDescriptionSite(const DescriptionTable &gbo, int row, const QString &fileName,
                                    QStringList *warnings)
{
    DescriptionSite site;
    site.row = row;
    const QString where = QStringLiteral("%1, строка %2, ").arg(fileName).arg(row);
    const auto warn = [&](const QString &text) {
        if (warnings)
            warnings->append(where + text);
    };

    const QString dateCell = gbo.cell(record::DateColumn, row);
    QString problem;
    site.isoDate = readIsoDate(dateCell, &problem);
    // A problem and a date can come together, when only part of the cell was usable; the message
    // then ends with the date that was taken.
    if (!problem.isEmpty())
        warn(QStringLiteral("%1: \"%2\" - %3").arg(cellName(record::DateColumn), plainText(dateCell), problem)
             + (site.isoDate.isEmpty() ? QStringLiteral("; дата не указана")
                                       : QStringLiteral("; указано %1").arg(site.isoDate)));

    const QString lat = plainText(gbo.cell(LatitudeColumn, row));
    const QString lon = plainText(gbo.cell(LongitudeColumn, row));
    site.system = plainText(gbo.cell(SystemColumn, row));
    site.wgs84 = isWgs84(site.system);
    // Kept as written even if the position is rejected later. With only a longitude of 37.5 the
    // text is ", 37.5".
    if (!lat.isEmpty() || !lon.isEmpty())
        site.verbatimCoordinates = lat + QStringLiteral(", ") + lon;
    if (lat.isEmpty() && lon.isEmpty())
        return site;

    bool readable = true;
    const struct
    {
        int column;
        const QString &text;
        Axis axis;
        double *value;
    } cells[] = {{LatitudeColumn, lat, Axis::Latitude, &site.latitude},
                 {LongitudeColumn, lon, Axis::Longitude, &site.longitude}};
    // Both cells are tried even if the first fails, so each unreadable one gets its own warning. A
    // single empty cell of the pair goes through the same check.
    for (const auto &c : cells) {
        if (!readDegrees(c.text, c.axis, c.value, &problem)) {
            warn(QStringLiteral("%1: \"%2\" - %3; положение не указано").arg(cellName(c.column), c.text, problem));
            readable = false;
        }
    }
    if (!readable)
        return site;
    // Comes after the degrees, so the system is mentioned only when both numbers were readable.
    if (!site.wgs84) {
        warn(QStringLiteral("%1: координаты даны в системе \"%2\", а не в WGS-84; положение не указано")
                 .arg(cellName(SystemColumn), site.system));
        return site;
    }
    // Set only when both degrees were read and the system is WGS-84. latitude and longitude may
    // already have been filled on the earlier returns, so this flag decides whether they count.
    site.hasPosition = true;
    return site;
}

} // namespace verdanta::exchange

namespace verdanta::exchange {

DescriptionFiles DescriptionFiles::of(const QList<DescriptionSource> &sources)
{
    DescriptionFiles files;
    for (const DescriptionSource &s : sources)
        files.fileNames << s.fileName;
    // The lambda holds its own copy of the list, so it does not depend on the caller's. Index i
    // matches fileNames, and an index out of range gives the table of a default DescriptionSource.
    files.open = [sources](int i, QString *) { return sources.value(i).table; };
    return files;
}

QString localityText(const DescriptionTable &gbo, int row)
{
    QStringList place;
    for (int c : {11, 12}) { // "Ближайший нас. пункт", "Объект"
        const QString t = plainText(gbo.cell(c, row));
        if (!t.isEmpty())
            place << t;
    }
    return place.join(QStringLiteral(", "));
}

int speciesCount(const DescriptionTable &gbo, int row)
{
    int count = 0;
    // The last slot is included, and empty slots are skipped rather than ending the count, so gaps
    // do no harm. A name entered in two slots counts twice.
    for (int s = 0; s <= record::LastSpeciesSlot; ++s)
        if (!gbo.cell(record::speciesNameColumn(s), row).trimmed().isEmpty())
            ++count;
    return count;
}

} // namespace verdanta::exchange
