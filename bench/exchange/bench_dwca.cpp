// bench_dwca [FILES [DESCRIPTIONS]]: writes FILES description files (20 by default) of
// DESCRIPTIONS descriptions each (1000), every one with site data, 150 species with covers,
// layers, phases and heights, and filled tree and shrub layers; then exports 1, 5 and all of
// them as one Darwin Core Archive with verdanta-cli and prints, for each, the input size, the
// archive size, the time and the peak resident size of the export. The archive is written as a
// stream, one description file in memory at a time, so the peak should stay near that of one
// file whatever the number of files.
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/gridlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace verdanta;

namespace {

// Row 0 stays without data and the descriptions take rows 1 to `count`, hence one row more than
// `count`. Every value comes from the row, slot or file number, never from chance, so two runs
// with the same arguments measure the same input.
void fill(DescriptionTable &gbo, int count, int file)
{
    gbo.setRowCount(count + 1);
    const QStringList authors = {"Иванова А. Б.", "Петров В. Г.", "Сидорова Д. Е."};
    for (int r = 1; r <= count; ++r) {
        gbo.setCell(record::MarkerColumn, r, record::Marker);
        // Comes before the specific cells: where a column is set twice, the later call must win,
        // or the date and coordinates would be left as placeholder text.
        for (int c = record::FirstSiteColumn; c <= record::LastSiteColumn; ++c)
            gbo.setCell(c, r, QStringLiteral("Поле %1").arg(c));
        gbo.setCell(record::FieldNumberColumn, r, QStringLiteral("%1-%2").arg(file).arg(r));
        // Adding `file` shifts the cycle, so neighbouring files start with different authors: row
        // 1 of file 1 takes index 2, row 1 of file 2 index 0.
        gbo.setCell(record::AuthorColumn, r, authors[(r + file) % authors.size()]);
        gbo.setCell(record::DateColumn, r, QStringLiteral("15 Июнь        2013\t"));
        gbo.setCell(9, r, QStringLiteral("Россия"));
        // Zero-padded to three digits, so row 7 gives "55,007", not "55,7"; row 1000 wraps to
        // "55,000".
        gbo.setCell(13, r, QStringLiteral("55,%1").arg(r % 1000, 3, 10, QChar(u'0')));
        gbo.setCell(14, r, QStringLiteral("37,%1").arg(file, 3, 10, QChar(u'0')));
        gbo.setCell(15, r, QStringLiteral("%1").arg(100 + r % 50));
        gbo.setCell(16, r, QStringLiteral("WGS-84"));
        gbo.setCell(17, r, QStringLiteral("100"));
        for (int n = 1; n <= 3; ++n) {
            gbo.setCell(record::layerNameColumn(n), r, QStringLiteral("Ярус %1").arg(n));
            gbo.setCell(record::layerSummaryColumn(n, 1), r, QString::number(20 * n));
            gbo.setCell(record::layerSummaryColumn(n, 2), r, QStringLiteral("0,%1").arg(n));
        }
        for (int s = 0; s < 150; ++s) {
            gbo.setCell(record::speciesNameColumn(s), r, QStringLiteral("Festuca pratensis %1").arg(s));
            // Slots 0, 7, ... 147 get the sign "+", 22 of the 150; the rest get a number with a
            // decimal comma.
            gbo.setCell(record::speciesCoverColumn(s), r, s % 7 == 0 ? QStringLiteral("+") : QStringLiteral("0,5"));
            gbo.setCell(record::speciesHeightColumn(s), r, QString::number(10 + s % 40));
            gbo.setCell(record::speciesLayerColumn(s), r, QString::number(1 + s % 3));
            gbo.setCell(record::speciesPhaseColumn(s), r, QString::number(1 + s % 4));
        }
        for (const record::GridRowLayout *grid : record::woodyLayouts())
            for (int n = 1; n <= 2; ++n) {
                gbo.setCell(grid->rowColumn(n), r, QStringLiteral("Pinus sylvestris"));
                // `gridColumn` is an offset from the row's first column, which holds the name;
                // offset 2 gets the value 6.
                for (const record::GridValue &v : grid->values)
                    gbo.setCell(grid->rowColumn(n) + v.gridColumn, r, QString::number(v.gridColumn * 3));
            }
    }
}

// The defaults stand for a run that could not be started or waited for: exit code -1 makes `main`
// mark the row as failed.
struct Run
{
    int exitCode = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the program in a child process and waits for it with `wait4`, which reports the resource
// use of that one child, so an earlier, larger run does not affect the figure.
Run runCli(const QStringList &args)
{
    std::vector<std::string> words{CLI_PATH};
    for (const QString &a : args)
        words.push_back(a.toStdString());
    // These pointers lead into the strings of `words`, which must neither change nor move until
    // `execv` has used them.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    // `execv` finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // The warnings of 20 000 descriptions are no figure.
        if (!freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(argv[0], argv.data());
        // Reached only when `execv` fails. `_exit` leaves the output buffers copied from the
        // parent unflushed, so table lines are not printed twice.
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        // A child ended by a signal has no exit status of its own and counts as -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Linux gives `ru_maxrss` in kilobytes; `main` divides by 1024.
        run.peakKb = usage.ru_maxrss;
    }
    // Includes starting the process, not just the export.
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

} // namespace

// Writes all the input files before the first export, so that making them is not part of any
// timing.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 20;
    const int perFile = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    QStringList paths;
    qint64 bytes = 0;
    for (int f = 1; f <= files; ++f) {
        // Declared inside the loop so that each table is freed before the next is filled.
        DescriptionTable gbo;
        fill(gbo, perFile, f);
        const QString path = dir.filePath(QStringLiteral("описания %1.gbo").arg(f));
        QString error;
        if (!gbo.writeFile(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        paths << path;
        bytes += QFileInfo(path).size();
    }
    std::printf("%d files of %d descriptions, %.1f MB in all\n", files, perFile, bytes / 1e6);
    std::printf("%8s %14s %10s %12s %9s %12s\n", "files", "descriptions", "input MB", "archive MB", "seconds",
                "peak RSS MB");
    QList<int> counts = {1, 5, files};
    for (int n : counts) {
        if (n > files || (n == files && counts.indexOf(n) != counts.size() - 1))
            continue;
        qint64 input = 0;
        for (int i = 0; i < n; ++i)
            input += QFileInfo(paths[i]).size();
        const QString zip = dir.filePath(QStringLiteral("dwca-%1.zip").arg(n));
        const Run r = runCli(QStringList{"export"} + paths.mid(0, n)
                             + QStringList{"--dwca", zip, "--title", "bench", "--creator", "bench"});
        // A failed export still gets its row, with the mark at the end.
        std::printf("%8d %14d %10.1f %12.1f %9.2f %12.1f%s\n", n, n * perFile, input / 1e6,
                    QFileInfo(zip).size() / 1e6, r.seconds, r.peakKb / 1024.0, r.exitCode == 0 ? "" : "  FAILED");
    }
    return 0;
}
