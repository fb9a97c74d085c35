// Verdanta's window timed as a person meets it, one fresh process per figure (bench/speed.py
// runs it). Prints "name value" lines, times in milliseconds.
//
//   bench_window open WORKDIR FILE.gbo
//       Open through the window, the dialog answered at once: open_handler (until the handler
//       returns), open_idle (until the photos asked for are shown and nothing is left to do),
//       open_cpu (processor time meanwhile, all threads), longest_stall (the longest time the
//       window did not answer meanwhile, the handler's own time included).
//   bench_window click WORKDIR FILE.gbo ROW
//       Open, wait until idle, then a click on ROW in the contents: click_handler (until the
//       handler returns), click_photos (until its photos are shown), click_cpu, longest_stall.
//   bench_window startup WORKDIR
//       The start-up step (the reference files read, the window opened): startup.
//   bench_window idle WORKDIR
//       Verdanta started as its main() does, the splash timer left out, shown at 1600 x 1000:
//       the process ends as soon as the window is on the screen and idle, so that the wall time
//       of the whole process, measured from outside, is start to idle.
//   bench_window bare
//       The same for a bare QWidget of that size: the baseline.
//   bench_window decode FILE...
//       Full-size decode of the files one after the other, the work a click once did: decode,
//       decode_cpu.
//
// WORKDIR holds the reference files (a copy of data/).
#include "app/tform1.h"
#include "app/verdantaapplication.h"
#include "browse/descriptionbrowser.h"
#include "browse/photopanel.h"
#include "ui/photoloader.h"
#include "ui/scripteddialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <sys/resource.h>

using namespace verdanta;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void print(const char *name, double value)
{
    std::printf("%s %.1f\n", name, value);
}

// Processor time of the whole process, every thread, in milliseconds.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// How long the window does not answer: the longest gap between two ticks of a 1 ms timer. Started
// before a handler is called, it also ticks in whatever event loop the handler runs itself, so a
// handler that keeps the loop running shows its real gaps and one that does not shows its whole
// time.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_ticker.start();
    }
    double longest()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = qMax(m_longest, double(now - m_last) / 1e6);
        m_last = now;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longest = 0;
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
// first paint left to do (0: what is already queued behind it). False if it never came.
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

    // Open through the window; returns the handler's time and fills the rest.
    double open(const QString &file, double *idle, double *stall)
    {
        dialogs.openNames.enqueue(file);
        StallMeter meter;
        QElapsedTimer t;
        t.start();
        form.SpeedButton2Click();
        const double handler = msSince(t);
        *idle = handler + waitUntilIdle(form);
        *stall = meter.longest();
        return handler;
    }
};

// Ends the process as soon as the window is on the screen and idle: what comes after is not
// start-up.
[[noreturn]] void exitWhenIdle(QWidget &window)
{
    const bool shown = runUntilShown(window, 0);
    std::fflush(stdout);
    _exit(shown ? 0 : 1);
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
    exitWhenIdle(form);
}

int bare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1600, 1000);
    window.show();
    exitWhenIdle(window);
}

int usage()
{
    std::fprintf(stderr, "usage: bench_window open WORKDIR FILE.gbo | click WORKDIR FILE.gbo ROW | startup WORKDIR"
                         " | idle WORKDIR | bare | decode FILE...\n");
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
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];

    if (command == u"open" && args.size() == 3) {
        Window w(args[1]);
        double idle = 0, stall = 0;
        const double cpu = cpuMs();
        print("open_handler", w.open(args[2], &idle, &stall));
        print("open_idle", idle);
        print("open_cpu", cpuMs() - cpu);
        print("longest_stall", stall);
        return 0;
    }
    if (command == u"click" && args.size() == 4) {
        Window w(args[1]);
        double idle = 0, stall = 0;
        w.open(args[2], &idle, &stall);
        const double cpu = cpuMs();
        StallMeter meter;
        QElapsedTimer t;
        t.start();
        w.form.StrGr_TOCSelectCell(0, args[3].toInt());
        const double handler = msSince(t);
        const double photos = handler + waitUntilIdle(w.form);
        stall = meter.longest();
        print("click_handler", handler);
        print("click_photos", photos);
        print("click_cpu", cpuMs() - cpu);
        print("longest_stall", stall);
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
