#pragma once

#include <QImage>
#include <QWidget>

namespace verdanta {

// A picture with a drawing canvas: a widget that shows an image at its top left corner. Handlers
// paint into image() with a QPainter and then call update().
class ImageCanvas : public QWidget
{
    Q_OBJECT
public:
    ImageCanvas(QSize size, QWidget *parent = nullptr);

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};

} // namespace verdanta
