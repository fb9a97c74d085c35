// The synoptic and relevé tables of a large collection query: 10000 descriptions in 20 groups,
// 40 species each from 600 names. Times the numbers (constancy, covers, phi, Fisher), the two
// laid-out tables and filling the window's grids with them; prints the figures, never fails on
// time.
#include "synoptic/laidtable.h"
#include "synoptic/synopticanalysis.h"
#include "tables/tablegrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <random>

using namespace verdanta;
using namespace verdanta::synoptic;

namespace {

const QList<Releve> &releves()
{
    static const QList<Releve> list = [] {
        QList<Releve> out;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> cover(1, 40);
        for (int d = 0; d < 10000; ++d) {
            Releve r;
            r.row = d % 1001 + 1;
            r.group = QStringLiteral("Ассоциация %1").arg(d % 20);
            r.officeNumber = QString::number(d + 1);
            // Each group draws mostly from its own part of the names, as real communities do.
            std::uniform_int_distribution<int> own(30 * (d % 20), 30 * (d % 20) + 59);
            std::uniform_int_distribution<int> any(0, 599);
            for (int s = 0; s < 40; ++s) {
                const int name = s % 2 ? own(random) % 600 : any(random);
                r.species.append({QStringLiteral("Species %1").arg(name), QString(), QString::number(cover(random))});
            }
            out.append(r);
        }
        return out;
    }();
    return list;
}

const SynopticResult &result()
{
    static const SynopticResult r = analyse(releves(), QStringLiteral("Ассоциация"), {});
    return r;
}

void BM_Analyse(benchmark::State &state)
{
    releves();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse(releves(), QStringLiteral("Ассоциация"), {}));
}

void BM_SynopticTable(benchmark::State &state)
{
    result();
    for (auto _ : state)
        benchmark::DoNotOptimize(synopticTable(result(), {}));
}

void BM_ReleveTable(benchmark::State &state)
{
    result();
    for (auto _ : state)
        benchmark::DoNotOptimize(releveTable(result(), {}));
}

void BM_ReleveGrid(benchmark::State &state)
{
    const LaidTable table = releveTable(result(), {});
    TableGrid grid;
    for (auto _ : state)
        grid.showTable(table);
    state.counters["cells"] = double(table.rows.size()) * table.columnCount;
}

} // namespace

BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynopticTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleveTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleveGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
