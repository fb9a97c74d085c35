/*
 * Keeps the window painting during long work, either by moving the work to a thread under a local
 * event loop or by running pending events between steps.
 */
#include "ui/keepanswering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace verdanta {

void runWhileAnswering(const std::function<void()> &work)
{
    // Written by the worker and read only after wait(), so it needs no lock.
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued to this thread: a worker that ends before exec() still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

Heartbeat::Heartbeat(int frameMs) : m_frameMs(frameMs)
{
    m_since.start();
}

void Heartbeat::beat()
{
    if (m_since.elapsed() < m_frameMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarted after the events have run, so the time they took does not count towards the next
    // frame.
    m_since.start();
}

} // namespace verdanta
