#pragma once

#include <QElapsedTimer>

#include <functional>

namespace verdanta {

// Long work inside a handler that returns only when the work is done (its callers and the tests
// rely on that), without leaving the window unpainted and its timers stopped meanwhile. User
// input waits until the handler has returned: a click or a key must not start a second command
// in the middle of the first, nor close the window under it.

// Runs `work` on a worker thread while this thread runs the event loop; returns once `work` has
// returned, and throws again what it threw. `work` must not touch what the window shows.
void runWhileAnswering(const std::function<void()> &work);

// For a loop of steps that must run on this thread: beat() between two steps lets the event loop
// run whenever a frame's time has passed since it last did.
class Heartbeat
{
public:
    // The default frame is well under the 50 ms after which a window feels stuck.
    explicit Heartbeat(int frameMs = 16);
    void beat();

private:
    int m_frameMs;
    QElapsedTimer m_since;
};

} // namespace verdanta
