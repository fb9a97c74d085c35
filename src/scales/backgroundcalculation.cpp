#include "scales/backgroundcalculation.h"

#include "analysis/analysissession.h"
#include "analysis/refreshprogress.h"
#include "ui/keepanswering.h"

#include <QTimer>

#include <atomic>
#include <memory>

namespace verdanta {
namespace {

// What the worker does to the progress panel, only recorded: the gauge changes about a hundred
// times per description, far more often than the panel needs or the window could show.
class RecordedProgress : public RefreshProgress
{
public:
    void show() override { m_shown = true; }
    void setPercent(int percent) override { m_percent.store(percent, std::memory_order_relaxed); }
    int percent() const override { return m_percent.load(std::memory_order_relaxed); }
    void hide() override { m_hidden = true; }

    bool shown() const { return m_shown; }
    bool hidden() const { return m_hidden; }

private:
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_hidden{false};
    std::atomic<int> m_percent{0};
};

// Passes what was recorded on to the real panel, in the order the work did it: shown, the
// latest value, hidden.
class ProgressRelay
{
public:
    ProgressRelay(const RecordedProgress &recorded, RefreshProgress &panel) : m_recorded(recorded), m_panel(panel) {}

    void pass()
    {
        if (!m_shown && m_recorded.shown()) {
            m_panel.show();
            m_shown = true;
        }
        if (!m_shown || m_hidden)
            return;
        // Read before the value: a hide seen here comes after the last value.
        const bool hidden = m_recorded.hidden();
        const int percent = m_recorded.percent();
        if (percent != m_passed) {
            m_panel.setPercent(percent);
            m_passed = percent;
        }
        if (hidden) {
            m_panel.hide();
            m_hidden = true;
        }
    }

    // A panel still shown goes.
    void finish()
    {
        if (m_shown && !m_hidden)
            m_panel.hide();
        m_hidden = true;
    }

private:
    const RecordedProgress &m_recorded;
    RefreshProgress &m_panel;
    bool m_shown = false;
    bool m_hidden = false;
    int m_passed = -1;
};

} // namespace

bool calculateWhileAnswering(AnalysisSession &session, int methodIndex, const QStringList &libraryLines,
                             RefreshProgress *progress, QString *error,
                             const std::function<void(const AnalysisSession &result)> &thenOnWorker)
{
    // Made here, so that its tables belong to this thread; filled by the worker, which only reads
    // the session that this thread goes on painting.
    AnalysisSession work(session.descriptionTable(), session.locale());
    RecordedProgress recorded;
    bool calculated = false;
    QString failure;
    {
        std::unique_ptr<ProgressRelay> relay;
        QTimer frame;
        if (progress) {
            relay = std::make_unique<ProgressRelay>(recorded, *progress);
            frame.setInterval(16);
            QObject::connect(&frame, &QTimer::timeout, [&relay] { relay->pass(); });
            frame.start();
        }
        try {
            runWhileAnswering([&] {
                work.copyStateFrom(session);
                calculated = work.calculate(methodIndex, libraryLines, progress ? &recorded : nullptr, &failure);
                if (calculated && thenOnWorker)
                    thenOnWorker(work);
            });
        } catch (...) {
            // The work did not end (out of memory): the session stays as it was, and no panel
            // is left over the window.
            if (relay)
                relay->finish();
            throw;
        }
        if (relay)
            relay->pass();
    }
    // What the work did, done or stopped on an error, as calculate() would have left it here.
    session.adopt(work);
    if (!calculated && error)
        *error = failure;
    return calculated;
}

} // namespace verdanta
