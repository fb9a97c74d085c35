// Verdanta's window timed as a person meets it, one fresh process per figure (bench/speed.py
// runs it). Prints "name value" lines, times in milliseconds. How long the window does not
// answer is measured from outside, by bench/xprobe.py pinging it on an X server: with --probe
// the program prints "window ID" once its window is on the screen and idle, waits for "go" on
// its standard input, prints "phase NAME" as each measured part starts and "done" when the last
// one has settled.
//
//   bench_window open WORKDIR FILE.gbo [--probe]
//       Open through the window, the dialog answered at once: open_handler (until the handler
//       returns), open_idle (until the photos asked for are shown and nothing is left to do),
//       open_cpu (processor time meanwhile, all threads). Phase "open".
//   bench_window click WORKDIR FILE.gbo ROW [--probe]
//       Open, wait until idle, then a click on ROW in the contents: click_handler (until the
//       handler returns), click_photos (until its photos are shown), click_cpu. Phase "click".
//   bench_window calculate WORKDIR FILE.gbo PRESSES [--probe]
//       Open, the tab "Шкалы" shown, then "Рассчитать!" pressed PRESSES times: calculate_first
//       (the first press's handler, which runs the scale refresh too), calculate_again (the median
//       of the later ones), calculate_cpu, calculate_filled (the estimate cells filled).
//       Phases "first" and "again".
//   bench_window sleep MS [--probe]
//       The probe's own check: a bare window whose event loop sleeps MS. Phase "sleep".
//   bench_window startup WORKDIR
//       The start-up step (the reference files read, the window opened): startup.
//   bench_window idle WORKDIR
//       Verdanta started as its main() does, the splash timer left out, shown at 1600 x 1000,
//       left running until it is killed: bench/xprobe.py times start to idle from outside.
//   bench_window bare [MS]
//       The same for a bare QWidget of that size: the baseline. With MS, its first paint takes MS
//       longer: the probe's own check.
//   bench_window decode FILE...
//       Full-size decode of the files one after the other, the work a click once did: decode,
//       decode_cpu.
//
// WORKDIR holds the reference files (a copy of data/).
#include "app/tform1.h"
#include "app/verdantaapplication.h"
#include "browse/descriptionbrowser.h"
#include "browse/photopanel.h"
#include "scales/scalespage.h"
#include "ui/photoloader.h"
#include "ui/scripteddialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>
#include <sys/resource.h>

using namespace verdanta;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Never through the C library's locale: the window runs under the user's (a Russian one writes
// a decimal comma).
void print(const char *name, double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    std::printf("%s %.*s\n", name, int(end - text), text);
}

// Processor time of the whole process, every thread, in milliseconds.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs the event loop for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program's side of bench/xprobe.py; does nothing without --probe.
class Probe
{
public:
    explicit Probe(bool on) : m_on(on) {}

    // Says which window to ping, then runs the event loop until the probe says "go".
    void announce(QWidget &window)
    {
        if (!m_on)
            return;
        std::printf("window 0x%llx\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        QEventLoop loop;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray line;
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char c[64];
            const ssize_t n = ::read(STDIN_FILENO, c, sizeof c);
            if (n <= 0)
                std::exit(3);
            line.append(c, n);
            if (line.contains('\n'))
                loop.quit();
        });
        loop.exec();
    }
    void phase(const char *name)
    {
        if (!m_on)
            return;
        std::printf("phase %s\n", name);
        std::fflush(stdout);
    }
    // After the last phase: the loop runs a while longer, so that whatever the last command left
    // queued is measured too.
    void done()
    {
        if (!m_on)
            return;
        runFor(300);
        std::printf("done\n");
        std::fflush(stdout);
    }

private:
    bool m_on;
};

// Runs the event loop until the photos asked for are shown; returns the time it took.
double waitUntilIdle(TForm1 &form)
{
    PhotoPanel *panel = form.browser()->PanelfurFoto;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!panel->isLoading() && PhotoLoader::instance().isIdle())
            loop.quit();
    });
    poll.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // The last pictures reach the screen.
    QCoreApplication::processEvents();
    return msSince(clock);
}

// Runs the event loop until the window is on the screen, then `settleMs` more for whatever the
// first paint left to do. False if it never came.
bool runUntilShown(QWidget &window, int settleMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            poll.stop();
            QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
        }
    });
    poll.start();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
    return window.windowHandle() && window.windowHandle()->isExposed();
}

struct Window
{
    ScriptedDialogs dialogs;
    TForm1 form;

    explicit Window(const QString &workDir) : form(&dialogs, workDir)
    {
        form.startSplashTimer();
        form.Timer1ZastavkaTimer();
        form.resize(1600, 1000);
        form.show();
        // A person opens a file in a window that is on the screen and has nothing left to do:
        // its first paint is not part of what is measured.
        runUntilShown(form, 200);
    }

    // Open through the window; returns the handler's time and the time until idle.
    double open(const QString &file, double *idle)
    {
        dialogs.openNames.enqueue(file);
        QElapsedTimer t;
        t.start();
        form.SpeedButton2Click();
        const double handler = msSince(t);
        *idle = handler + waitUntilIdle(form);
        return handler;
    }
};

// Start to idle is timed from outside: the process runs until it is killed (a minute at most).
int runUntilKilled(QApplication &app)
{
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}

int idle(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    VerdantaApplication app(argc, argv);
    ScriptedDialogs dialogs;
    app.setDialogs(&dialogs);
    TForm1 form(&dialogs, QString::fromLocal8Bit(argv[2]));
    form.resize(1600, 1000);
    form.show();
    form.startSplashTimer();
    form.Timer1ZastavkaTimer();
    return runUntilKilled(app);
}

// A bare window whose first paint takes `firstPaintMs` more: the probe's check of start to idle.
class BareWindow : public QWidget
{
public:
    explicit BareWindow(unsigned long firstPaintMs) : m_firstPaintMs(firstPaintMs) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QThread::msleep(m_firstPaintMs);
        m_firstPaintMs = 0;
    }

private:
    unsigned long m_firstPaintMs;
};

int bare(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0);
    window.resize(1600, 1000);
    window.show();
    return runUntilKilled(app);
}

int usage()
{
    std::fprintf(stderr, "usage: bench_window open WORKDIR FILE.gbo | click WORKDIR FILE.gbo ROW"
                         " | calculate WORKDIR FILE.gbo PRESSES | sleep MS (each [--probe]) | startup WORKDIR"
                         " | idle WORKDIR | bare [MS] | decode FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // These two make their own application object, as the programs they stand for do.
    if (argc >= 2 && std::strcmp(argv[1], "idle") == 0)
        return idle(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "bare") == 0)
        return bare(argc, argv);
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    Probe probe(args.removeAll(QStringLiteral("--probe")) > 0);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];

    if (command == u"open" && args.size() == 3) {
        Window w(args[1]);
        probe.announce(w.form);
        double idle = 0;
        const double cpu = cpuMs();
        probe.phase("open");
        const double handler = w.open(args[2], &idle);
        const double used = cpuMs() - cpu;
        probe.done();
        print("open_handler", handler);
        print("open_idle", idle);
        print("open_cpu", used);
        return 0;
    }
    if (command == u"click" && args.size() == 4) {
        Window w(args[1]);
        double idle = 0;
        w.open(args[2], &idle);
        probe.announce(w.form);
        const double cpu = cpuMs();
        probe.phase("click");
        QElapsedTimer t;
        t.start();
        w.form.StrGr_TOCSelectCell(0, args[3].toInt());
        const double handler = msSince(t);
        const double photos = handler + waitUntilIdle(w.form);
        const double used = cpuMs() - cpu;
        probe.done();
        print("click_handler", handler);
        print("click_photos", photos);
        print("click_cpu", used);
        return 0;
    }
    if (command == u"calculate" && args.size() == 4) {
        Window w(args[1]);
        double idle = 0;
        w.open(args[2], &idle);
        // The tab as a person sees it when pressing the button: built, laid out and painted.
        w.form.PageControl1->setCurrentWidget(w.form.TabSheet2);
        runFor(300);
        probe.announce(w.form);
        ScalesPage *page = w.form.scalesPage();
        const double cpu = cpuMs();
        const auto press = [&] {
            QElapsedTimer t;
            t.start();
            page->SpeedButton6Click();
            const double handler = msSince(t);
            // Whatever the press left queued (the tables' repaint) belongs to it.
            runFor(200);
            return handler;
        };
        probe.phase("first");
        const double first = press();
        probe.phase("again");
        std::vector<double> again;
        for (int i = 1; i < args[3].toInt(); ++i)
            again.push_back(press());
        const double used = cpuMs() - cpu;
        probe.done();
        print("calculate_first", first);
        if (!again.empty()) {
            std::sort(again.begin(), again.end());
            print("calculate_again", again[again.size() / 2]);
        }
        print("calculate_cpu", used);
        // What the presses computed: the figures mean nothing over an empty table (numbers in
        // the files that the locale can't read).
        const AnalysisTable &table = page->session().analysisTable();
        int filled = 0;
        for (int row = AnalysisTable::HeaderRowCount; row < table.rowCount(); ++row)
            for (int column = AnalysisTable::FirstEstimateColumn; column <= AnalysisTable::LastColumn; ++column)
                filled += table.isCellEmpty(column, row) ? 0 : 1;
        print("calculate_filled", filled);
        return 0;
    }
    if (command == u"sleep" && args.size() == 2) {
        QWidget window;
        window.resize(400, 300);
        window.show();
        runUntilShown(window, 200);
        probe.announce(window);
        probe.phase("sleep");
        QTimer::singleShot(20, [&] { QThread::msleep(args[1].toULong()); });
        runFor(100);
        probe.done();
        return 0;
    }
    if (command == u"startup" && args.size() == 2) {
        ScriptedDialogs dialogs;
        TForm1 form(&dialogs, args[1]);
        form.startSplashTimer();
        QElapsedTimer t;
        t.start();
        form.Timer1ZastavkaTimer();
        print("startup", msSince(t));
        return 0;
    }
    if (command == u"decode" && args.size() >= 2) {
        const double cpu = cpuMs();
        QElapsedTimer t;
        t.start();
        for (const QString &file : args.mid(1)) {
            QImageReader reader(file);
            if (reader.read().isNull())
                return std::fprintf(stderr, "can't decode %s\n", qPrintable(file)), 1;
        }
        print("decode", msSince(t));
        print("decode_cpu", cpuMs() - cpu);
        return 0;
    }
    return usage();
}
