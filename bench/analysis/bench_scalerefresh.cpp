// The scale refresh and "Рассчитать!" on 1001 descriptions of 150 species against a library of
// 12000 entries: the taxon index beside the plain rule (every library line against every slot
// of every description, then every selected line against every slot), in the same run. Prints
// both figures and the ratio, and checks that both give the same analysis table; it never
// fails on time.
#include "analysis/analysissession.h"
#include "benchdata.h"
#include "ratioreporter.h"
#include "store/commatext.h"
#include "store/descriptiontable.h"

#include <benchmark/benchmark.h>

#include <QLocale>

#include <cstdio>
#include <map>

using namespace verdanta;

namespace {

const DescriptionTable &descriptions()
{
    static DescriptionTable *gbo = [] {
        auto *t = new DescriptionTable;
        benchdata::fillDescriptions(*t);
        return t;
    }();
    return *gbo;
}

const QStringList &library()
{
    static const QStringList lines = benchdata::libraryLines();
    return lines;
}

QStringList calculate(ScaleScorer::Selection selection)
{
    AnalysisSession session(descriptions(), QLocale(QLocale::Russian, QLocale::Russia));
    session.scorer().setSelection(selection);
    QString error;
    if (!session.calculate(-1, library(), nullptr, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return session.exportLines();
}

void BM_RefreshAndCalculate_Indexed(benchmark::State &state)
{
    descriptions();
    library();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculate(ScaleScorer::Selection::Indexed));
}

void BM_RefreshAndCalculate_Literal(benchmark::State &state)
{
    descriptions();
    library();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculate(ScaleScorer::Selection::Literal));
}

// "Рассчитать!" on scores that are current (no refresh): the mean (1) beside the intersection (4).
void BM_CalculateOnly(benchmark::State &state)
{
    AnalysisSession session(descriptions(), QLocale(QLocale::Russian, QLocale::Russia));
    QString error;
    if (!session.calculate(-1, library(), nullptr, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    const int method = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(session.calculate(method, library(), nullptr, &error));
}

BENCHMARK(BM_RefreshAndCalculate_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
// Seconds per run: once is enough.
BENCHMARK(BM_RefreshAndCalculate_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d descriptions x %d species, library of %lld lines\n", descriptions().countDescriptions(), 150,
                static_cast<long long>(library().size()));
    double indexed = 0, literal = 0;
    for (const auto &[name, time] : reporter.times) {
        if (name.find("Indexed") != std::string::npos)
            indexed = time;
        if (name.find("Literal") != std::string::npos)
            literal = time;
    }
    if (indexed > 0 && literal > 0) {
        std::printf("refresh + calculation, taxon index: %.1f ms\n", indexed);
        std::printf("refresh + calculation, plain rule:  %.1f ms\n", literal);
        std::printf("plain rule / taxon index: %.1f\n", literal / indexed);
        const QStringList table = calculate(ScaleScorer::Selection::Indexed);
        const bool same = table == calculate(ScaleScorer::Selection::Literal);
        // An empty table would compare equal too: count the estimates it holds.
        int estimates = 0;
        for (const QString &line : table.mid(2)) {
            const QStringList cells = splitCommaText(line, 19);
            for (int c = 4; c <= 13 && c < cells.size(); ++c)
                estimates += cells[c].trimmed().isEmpty() ? 0 : 1;
        }
        std::printf("same analysis table: %s (%d estimates)\n", same ? "yes" : "NO", estimates);
    }
    benchmark::Shutdown();
    return 0;
}
