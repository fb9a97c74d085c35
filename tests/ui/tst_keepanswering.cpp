// Long work inside a handler: the event loop runs meanwhile, the handler still returns only when
// the work is done.

#include "ui/keepanswering.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace verdanta;

class TestKeepAnswering : public QObject
{
    Q_OBJECT
private slots:
    void workRunsElsewhileTheEventLoopRuns();
    void returnsOnlyWhenTheWorkHasReturned();
    void whatTheWorkThrowsIsThrownAgain();
    void heartbeatLetsTheLoopRunOncePerFrame();
};

void TestKeepAnswering::workRunsElsewhileTheEventLoopRuns()
{
    // The work waits for a timer of this thread: without an event loop meanwhile it would wait
    // out its whole time.
    std::atomic<bool> released{false};
    QThread *workThread = nullptr;
    QTimer::singleShot(0, this, [&] { released = true; });
    runWhileAnswering([&] {
        workThread = QThread::currentThread();
        for (int i = 0; i < 5000 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QVERIFY(released);
    QVERIFY(workThread != nullptr);
    QVERIFY(workThread != QThread::currentThread());
}

void TestKeepAnswering::returnsOnlyWhenTheWorkHasReturned()
{
    // Both a slow and an instant piece of work: the second may end before the loop starts.
    for (const int ms : {0, 60}) {
        std::atomic<bool> done{false};
        runWhileAnswering([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            done = true;
        });
        QVERIFY2(done, qPrintable(QString::number(ms)));
    }
}

void TestKeepAnswering::whatTheWorkThrowsIsThrownAgain()
{
    bool caught = false;
    try {
        runWhileAnswering([] { throw std::runtime_error("read failed"); });
    } catch (const std::runtime_error &e) {
        caught = QByteArray(e.what()) == "read failed";
    }
    QVERIFY(caught);
}

void TestKeepAnswering::heartbeatLetsTheLoopRunOncePerFrame()
{
    // A long frame, so that a slow machine does not end it between two lines.
    Heartbeat heartbeat(200);
    int fired = 0;
    QTimer::singleShot(0, this, [&] { ++fired; });
    // Right after the loop last ran, a beat costs nothing.
    heartbeat.beat();
    QCOMPARE(fired, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(210));
    heartbeat.beat();
    QCOMPARE(fired, 1);
    // And the frame starts again.
    QTimer::singleShot(0, this, [&] { ++fired; });
    heartbeat.beat();
    QCOMPARE(fired, 1);
    QTRY_COMPARE(fired, 2);
}

QTEST_MAIN(TestKeepAnswering)
#include "tst_keepanswering.moc"
