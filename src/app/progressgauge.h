#pragma once

#include <QElapsedTimer>
#include <QFrame>

class QProgressBar;

namespace verdanta {

// The progress panel `PanelStatus` with its gauge `CGaugeStatus` (0 to 100), shown in the middle
// of the window while a long handler runs without returning to the event loop.
class ProgressGauge : public QFrame
{
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget *window);

    // Shows the panel at 0 over the middle of the window.
    void start();
    // Clamped to 0..100.
    void setProgress(int percent);
    int progress() const { return m_value; }
    void finish();

    QProgressBar *CGaugeStatus;

private:
    int m_value = 0;
    // When the gauge was last painted: long work paints it a few times a second.
    QElapsedTimer m_painted;
};

} // namespace verdanta
