// Open and Save of a maximal description file (1001 descriptions, every one of the 1159 cells
// filled, species names with blanks and commas), timed beside a raw scan of the same bytes.
// Prints the figures and the ratios; it never fails on time.
#include "ratioreporter.h"
#include "storebenchdata.h"

#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace verdanta;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString maximalFile()
{
    static const QString path = [] {
        DescriptionTable table;
        storebenchdata::fillMaximal(table);
        const QString file = workDir().filePath(QStringLiteral("maximal.gbo"));
        QString error;
        if (!writeTextBytes(file, table.fileBytes(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return file;
    }();
    return path;
}

void BM_RawScan(benchmark::State &state)
{
    // Through one small buffer, as the C program bench/store/rawscan.cpp reads: the floor under
    // any reading of the file.
    const QString path = maximalFile();
    static char buffer[1 << 16];
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        qsizetype lines = 0, commas = 0, total = 0;
        for (qint64 n; (n = f.read(buffer, sizeof buffer)) > 0; total += n)
            for (qint64 i = 0; i < n; ++i) {
                lines += buffer[i] == '\n';
                commas += buffer[i] == ',';
            }
        benchmark::DoNotOptimize(lines + commas);
        state.SetBytesProcessed(state.bytes_processed() + total);
    }
}

void BM_Open(benchmark::State &state)
{
    const QString path = maximalFile();
    for (auto _ : state) {
        DescriptionTable table;
        QString error;
        table.readFile(path, nullptr, &error);
        benchmark::DoNotOptimize(table.countDescriptions());
    }
}

void BM_Save(benchmark::State &state)
{
    DescriptionTable table;
    QString error;
    table.readFile(maximalFile(), nullptr, &error);
    const QString out = workDir().filePath(QStringLiteral("saved.gbo"));
    for (auto _ : state)
        benchmark::DoNotOptimize(table.writeFile(out, &error));
}

BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Made before the timing starts, so that no benchmark's first round pays for it.
    maximalFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.times["BM_RawScan"];
    std::printf("\nmaximal file: %lld bytes\n", static_cast<long long>(QFile(maximalFile()).size()));
    if (raw > 0) {
        std::printf("Open / raw scan: %.1f\n", reporter.times["BM_Open"] / raw);
        std::printf("Save / raw scan: %.1f\n", reporter.times["BM_Save"] / raw);
    }
    benchmark::Shutdown();
    return 0;
}
