#include "browse/photoimage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace verdanta {

PhotoImage::PhotoImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setToolTip(QStringLiteral("Кликните для просмотра"));
}

QByteArray PhotoImage::formatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "jpeg";
    if (suffix == u"bmp")
        return "bmp";
    if (suffix == u"ico")
        return "ico";
    // Windows metafiles (".emf", ".wmf") are offered by the picture dialog but have no reader
    // here: they load as a failure, as any unknown format does.
    return {};
}

bool PhotoImage::loadPicture(const QString &path)
{
    const QByteArray format = formatForPath(path);
    if (format.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path, format);
    reader.setAutoTransform(true);
    QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && width() > 0 && height() > 0) {
        // The scaled size applies before a rotation that the file asks for.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize box = turned ? QSize(height(), width()) : size();
        const QSize fitted = full.scaled(box, Qt::KeepAspectRatio);
        if (!fitted.isEmpty())
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;
    if (!image.size().isEmpty() && (image.width() > width() || image.height() > height()
                                    || (image.width() < width() && image.height() < height())))
        image = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(image));
    m_path = path;
    return true;
}

void PhotoImage::clearPicture()
{
    setPixmap(QPixmap());
    m_path.clear();
}

void PhotoImage::reloadPicture()
{
    if (m_path.isEmpty())
        return;
    const QString path = m_path;
    if (!loadPicture(path))
        clearPicture();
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
