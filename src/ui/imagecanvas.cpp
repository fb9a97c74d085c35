/*
 * Shows an image unscaled at the widget's top left corner and reports a left button released over
 * it as a click.
 */
#include "ui/imagecanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace verdanta {

ImageCanvas::ImageCanvas(QSize size, QWidget *parent)
    : QWidget(parent), m_image(size, QImage::Format_RGB32)
{
    // A new QImage holds uninitialised pixels.
    m_image.fill(Qt::white);
    resize(size);
}

void ImageCanvas::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ImageCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the widget still delivers its release here, so the position is checked
    // too.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace verdanta
