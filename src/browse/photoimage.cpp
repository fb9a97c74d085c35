#include "browse/photoimage.h"

#include <QMouseEvent>
#include <QPixmap>

namespace verdanta {

PhotoImage::PhotoImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setToolTip(QStringLiteral("Кликните для просмотра"));
}

void PhotoImage::setPicture(const QImage &image, const QString &path)
{
    setPixmap(QPixmap::fromImage(image));
    m_path = path;
}

void PhotoImage::clearPicture()
{
    setPixmap(QPixmap());
    m_path.clear();
}

void PhotoImage::mousePressEvent(QMouseEvent *event)
{
    // A new press starts a new click, whatever became of the release of a double click.
    m_afterDoubleClick = false;
    QLabel::mousePressEvent(event);
}

void PhotoImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (m_afterDoubleClick) {
        // The release that ends a double click is no click of its own.
        m_afterDoubleClick = false;
        return;
    }
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void PhotoImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_afterDoubleClick = true;
        emit doubleClicked();
    }
}

} // namespace verdanta
