// "Рассчитать!" in the window (scale refresh with the progress panel shown, estimates, graph)
// beside the same calculation without a window, as verdanta-cli runs it, on the data of
// bench_scalerefresh. The window is shown with the tab "Шкалы" in front, as a person presses the
// button, and each press is timed until the tables are repainted. The window may cost at most
// twice the bare calculation; the program prints both figures and their ratio and never fails on
// time. How long the window does not answer meanwhile is measured from outside: bench/speed.py.
#include "analysis/analysissession.h"
#include "app/tform1.h"
#include "benchdata.h"
#include "ratioreporter.h"
#include "scales/scalespage.h"
#include "store/textfile.h"
#include "ui/scripteddialogs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace verdanta;

namespace {

struct Window
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

    Window()
    {
        const QDir shipped(QStringLiteral(VERDANTA_SHIPPED_DATA));
        for (const QString &name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), dir.filePath(name));
        QFile::remove(dir.filePath(QStringLiteral("ScaleRAM.vlb")));
        QString error;
        if (!writeTextLines(dir.filePath(QStringLiteral("ScaleRAM.vlb")), benchdata::libraryLines(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        form = std::make_unique<TForm1>(&dialogs, dir.path());
        form->startSplashTimer();
        form->Timer1ZastavkaTimer();
        form->resize(1600, 1000);
        form->show();
        benchdata::fillDescriptions(form->descriptionTable());
        // The tab built, laid out and painted before the first press.
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

Window &window()
{
    static Window *w = new Window;
    return *w;
}

void BM_Window_RefreshAndCalculate(benchmark::State &state)
{
    Window &w = window();
    for (auto _ : state) {
        // As after Open: the next "Рассчитать!" runs the scale refresh first.
        w.form->clearScoreStore(499);
        w.form->scalesPage()->SpeedButton6Click();
        // The repaint of the tables and the refit of their columns come after the handler.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

void BM_NoWindow_RefreshAndCalculate(benchmark::State &state)
{
    Window &w = window();
    const QStringList library = benchdata::libraryLines();
    for (auto _ : state) {
        AnalysisSession session(w.form->descriptionTable());
        QString error;
        benchmark::DoNotOptimize(session.calculate(-1, library, nullptr, &error));
    }
}

BENCHMARK(BM_Window_RefreshAndCalculate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoWindow_RefreshAndCalculate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double inWindow = 0, bare = 0, inWindowCpu = 0, bareCpu = 0;
    for (const auto &[name, time] : reporter.times) {
        const bool isBare = name.find("NoWindow") != std::string::npos;
        (isBare ? bare : inWindow) = time;
        (isBare ? bareCpu : inWindowCpu) = reporter.cpuTimes[name];
    }
    if (inWindow > 0 && bare > 0) {
        std::printf("\n%d descriptions, library of %lld lines\n", window().form->descriptionTable().countDescriptions(),
                    static_cast<long long>(benchdata::libraryLines().size()));
        std::printf("window / no window: %.2f wall time, %.2f CPU time (at most 2 is the target)\n", inWindow / bare,
                    inWindowCpu / bareCpu);
    }
    benchmark::Shutdown();
    return 0;
}
