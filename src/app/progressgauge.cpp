#include "app/progressgauge.h"

#include "app/moneygreen.h"

#include <QProgressBar>

namespace verdanta {

ProgressGauge::ProgressGauge(QWidget *window) : QFrame(window)
{
    setObjectName(QStringLiteral("PanelStatus"));
    setFrameShape(QFrame::Box);
    paintMoneyGreen(this);
    CGaugeStatus = new QProgressBar(this);
    CGaugeStatus->setObjectName(QStringLiteral("CGaugeStatus"));
    CGaugeStatus->setRange(0, 100);
    CGaugeStatus->setValue(0);
    resize(320, 40);
    CGaugeStatus->setGeometry(10, 8, 300, 24);
    hide();
}

void ProgressGauge::start()
{
    m_value = 0;
    CGaugeStatus->setValue(0);
    m_painted.invalidate();
    const QWidget *window = parentWidget();
    move((window->width() - width()) / 2, (window->height() - height()) / 2);
    show();
    raise();
}

void ProgressGauge::setProgress(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_value)
        return;
    m_value = percent;
    if (!isVisible()) {
        CGaugeStatus->setValue(percent);
        return;
    }
    // The handler runs to its end without returning to the event loop, so the gauge paints
    // itself as its value is set; a refresh changes it about a hundred times per description,
    // and painting each time cost far more than the work it shows: a few times a second is
    // what the eye needs.
    constexpr qint64 GaugePaintInterval = 40;
    if (m_painted.isValid() && m_painted.elapsed() < GaugePaintInterval)
        return;
    CGaugeStatus->setValue(percent);
    CGaugeStatus->repaint();
    m_painted.start();
}

void ProgressGauge::finish()
{
    hide();
    // The gauge keeps the last value it was given, painted or not.
    CGaugeStatus->setValue(m_value);
}

} // namespace verdanta
