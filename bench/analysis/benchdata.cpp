/*
 * Builds the two inputs of the analysis benchmarks in memory: the scale library as text lines and
 * the descriptions as table rows. Both take their species names from one helper, so pool numbers
 * below 480 match a library taxon and the others match none. Each function seeds its own generator
 * with a fixed number, so repeated calls give equal data; adding, removing or reordering a draw
 * shifts the values drawn after it.
 */
#include "benchdata.h"

#include "store/commatext.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <QRandomGenerator>

#include <numeric>
#include <vector>

namespace verdanta::benchdata {
namespace {

// The padded number alone makes a name unique: 40 gives "Taxon0040 species3", since 40 % 37 is 3.
QString taxonName(int i)
{
    return QStringLiteral("Taxon%1 species%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 37);
}

} // namespace

QStringList libraryLines()
{
    const QStringList keys = {"РамУвл", "РамБЗ", "РамПер", "РамДиг", "РамАлл"};
    const int top[] = {120, 100, 20, 10, 10};
    QRandomGenerator rng(20240611);
    QStringList lines{QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,")};
    for (int t = 0; t < LibraryTaxa; ++t) {
        const QString taxon = taxonName(t);
        for (int k = 0; k < 5; ++k) {
            for (int cls = 5; cls >= 1; --cls) {
                QString soil = QStringLiteral("0"), zone = QStringLiteral("0");
                if (k == 0 && t % 3 == 0)
                    zone = cls % 2 ? QStringLiteral("лесная") : QStringLiteral("степная");
                if (k == 1 && t % 7 == 0)
                    soil = QStringLiteral("Песок");
                // The drawn pair is never reversed: with top 120, a low of 50 leaves 71 choices
                // for high, 50 to 120.
                const int low = 1 + int(rng.bounded(top[k] / 2));
                const int high = low + int(rng.bounded(top[k] - low + 1));
                const QString min = rng.bounded(10) == 0 ? QStringLiteral("0") : QString::number(low);
                const QString max = rng.bounded(10) == 0 ? QStringLiteral("0") : QString::number(high);
                // The added comma ends the line as the header line ends.
                lines << joinCommaText({keys[k], soil, zone, taxon, QString::number(cls), min, max}) + u',';
            }
        }
    }
    return lines;
}

void fillDescriptions(DescriptionTable &gbo, int count, int species)
{
    const QStringList covers = {"+", "Ед.", "0,1", "0,5", "1", "2", "3", "5", "8", "10", "25", " ", ""};
    const QStringList zones = {"лесная", "степная", " "};
    const QStringList soils = {"Песок", "Глина", " "};
    QRandomGenerator rng(19560101);
    std::vector<int> pool(PoolTaxa);
    std::iota(pool.begin(), pool.end(), 0);
    // Row 0 is left alone, hence count + 1 rows; a larger table is not shrunk.
    if (gbo.rowCount() <= count)
        gbo.setRowCount(count + 1);
    for (int row = 1; row <= count; ++row) {
        QStringList items(record::ColumnCount);
        items[record::MarkerColumn] = record::Marker;
        items[record::FormationColumn] = QStringLiteral("Формация %1").arg(row % 40);
        items[record::AssociationColumn] = QStringLiteral("Ассоциация %1").arg(row % 90);
        items[record::OfficeNumberColumn] = QString::number(row);
        items[record::KeywordsColumn] = QStringLiteral("луг, пойма");
        items[record::NaturalZoneColumn] = zones[int(rng.bounded(zones.size()))];
        items[record::SoilTextureColumn] = soils[int(rng.bounded(soils.size()))];
        // Distinct species per description: a partial shuffle of the pool.
        for (int s = 0; s < species; ++s) {
            // The pool is not put back in order between rows: it stays a permutation, so the first
            // slots still hold distinct taxa.
            std::swap(pool[size_t(s)], pool[size_t(s) + rng.bounded(quint32(PoolTaxa - s))]);
            items[record::speciesNameColumn(s)] = taxonName(pool[size_t(s)]);
            items[record::speciesCoverColumn(s)] = covers[int(rng.bounded(covers.size()))];
        }
        gbo.setRowItems(row, items);
    }
}

} // namespace verdanta::benchdata
