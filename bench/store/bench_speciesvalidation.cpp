// "Валидизация" of one full description (151 species slots) against a 12000-line species list,
// with the candidates grouped by their first three characters, timed beside the plain rule that
// tries every line of the list for every slot; also the preparation of the list at start-up.
// Prints the figures and the ratio; it never fails on time.
#include "ratioreporter.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/speciesvalidator.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>

using namespace verdanta;

namespace {

constexpr int ListLines = 12000;
constexpr int EpithetsPerGenus = 15;

QString syllables(QRandomGenerator &random, int count)
{
    static const QString consonants = QStringLiteral("bcdfglmnprstv");
    static const QString vowels = QStringLiteral("aeiou");
    QString s;
    for (int i = 0; i < count; ++i) {
        s += consonants[int(random.bounded(int(consonants.size())))];
        s += vowels[int(random.bounded(int(vowels.size())))];
    }
    return s;
}

// A title line, then genera of 15 species each, as a flora list is ordered.
const QStringList &speciesList()
{
    static const QStringList list = [] {
        QRandomGenerator random(1251);
        QStringList lines{QStringLiteral("Список видов")};
        while (lines.size() <= ListLines) {
            QString genus = syllables(random, 2 + int(random.bounded(3)));
            genus[0] = genus[0].toUpper();
            for (int e = 0; e < EpithetsPerGenus && lines.size() <= ListLines; ++e)
                lines.append(genus + u' ' + syllables(random, 2 + int(random.bounded(3))));
        }
        return lines;
    }();
    return list;
}

// One description row: every slot filled, half of the names with a wrong ending.
QStringList descriptionRow()
{
    QRandomGenerator random(11);
    const QStringList &list = speciesList();
    QStringList items(record::ColumnCount);
    items[record::MarkerColumn] = record::Marker;
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        QString name = list[1 + int(random.bounded(ListLines))];
        if (s % 2) {
            name.chop(2);
            name += QStringLiteral("um");
        }
        items[record::speciesNameColumn(s)] = name;
    }
    return items;
}

void BM_PrepareList(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SpeciesValidator(speciesList()).candidateCount());
}

void BM_ValidateDescription(benchmark::State &state)
{
    const SpeciesValidator validator(speciesList());
    const QStringList row = descriptionRow();
    DescriptionTable table;
    for (auto _ : state) {
        table.setRowItems(1, row);
        benchmark::DoNotOptimize(validator.validateRow(table, 1).size());
    }
}

// Every line of the list for every slot, in list order, the name read afresh each time (names
// that already are candidates are not singled out: the cost is the same).
void BM_PlainRuleDescription(benchmark::State &state)
{
    const QStringList &list = speciesList();
    const QStringList row = descriptionRow();
    DescriptionTable table;
    for (auto _ : state) {
        table.setRowItems(1, row);
        int replaced = 0;
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            const int column = record::speciesNameColumn(s);
            for (qsizetype i = 1; i < list.size(); ++i) {
                const QString name = table.cell(column, 1);
                if (SpeciesValidator::matches(name, list[i]) && name != list[i]) {
                    table.setCell(column, 1, list[i]);
                    ++replaced;
                }
            }
        }
        benchmark::DoNotOptimize(replaced);
    }
}

BENCHMARK(BM_PrepareList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateDescription)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRuleDescription)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double indexed = reporter.times["BM_ValidateDescription"];
    if (indexed > 0)
        std::printf("\nplain rule / validation by first three characters: %.0f\n",
                    reporter.times["BM_PlainRuleDescription"] / indexed);
    benchmark::Shutdown();
    return 0;
}
