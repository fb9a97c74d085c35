// bench_tableimport [MAX_WIDTH]: the peak memory of `verdanta-cli import` against the size of its
// input and of its output. Every generated table gives the same description file (1001 plots,
// 50 species each); only the number of species columns, mostly empty, grows, up to a table of
// about 200 MB. The import reads its input as a stream, so the peak should follow the output
// and the width of one row, never the size of the file.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Plots = 1001;
constexpr int PresentPerPlot = 50;

// A plots x species table: plot p holds species p, p + step, ... (50 of them) with cover 5.
bool writeTable(const QString &path, int width)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray line = "plot";
    for (int s = 1; s <= width; ++s)
        line += ",Species " + QByteArray::number(s);
    line += '\n';
    f.write(line);
    const int step = width / PresentPerPlot;
    for (int p = 1; p <= Plots; ++p) {
        line = "Plot " + QByteArray::number(p);
        int next = p % step;
        for (int s = 0; s < width; ++s) {
            line += ',';
            if (s == next) {
                line += '5';
                next += step;
            }
        }
        line += '\n';
        if (f.write(line) != line.size())
            return false;
    }
    return true;
}

struct Run
{
    int exitCode = -1;
    long peakKb = 0;
    double seconds = 0;
};

Run runImport(const QString &table, const QString &out)
{
    Run run;
    QElapsedTimer timer;
    timer.start();
    const QByteArray t = table.toLocal8Bit(), o = out.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(CLI_PATH, CLI_PATH, "import", t.constData(), "--out", o.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKb = usage.ru_maxrss;
    }
    run.seconds = timer.elapsed() / 1000.0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    const int maxWidth = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir dir;
    std::printf("%10s %10s %10s %10s %10s %8s\n", "columns", "input_MB", "output_MB", "peak_MB", "peak/out", "seconds");
    for (int width : {1000, 10000, 50000, 200000}) {
        if (width > maxWidth)
            break;
        const QString table = dir.filePath(QStringLiteral("wide-%1.csv").arg(width));
        const QString out = dir.filePath(QStringLiteral("wide-%1.gbo").arg(width));
        if (!writeTable(table, width)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
            return 1;
        }
        const Run run = runImport(table, out);
        if (run.exitCode != 0) {
            std::fprintf(stderr, "import of %d columns failed with %d\n", width, run.exitCode);
            return 1;
        }
        const double in = QFileInfo(table).size() / 1048576.0, output = QFileInfo(out).size() / 1048576.0,
                     peak = run.peakKb / 1024.0;
        std::printf("%10d %10.1f %10.2f %10.1f %10.1f %8.2f\n", width, in, output, peak, peak / output, run.seconds);
        std::fflush(stdout);
        QFile::remove(table);
        QFile::remove(out);
    }
    return 0;
}
