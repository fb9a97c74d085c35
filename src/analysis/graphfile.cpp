#include "analysis/graphfile.h"

#include "analysis/ordinationpainter.h"
#include "analysis/ordinationplot.h"
#include "store/textfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

namespace verdanta::graphfile {

QByteArray formatOfName(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "svg")
        return suffix;
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return suffix;
    return QByteArrayLiteral("bmp");
}

bool write(const QString &path, const OrdinationPlot &plot, int scale, QString *error)
{
    // The picture is made in memory and written in one piece, so that a failure leaves any old
    // file as it was, whatever the image handler does about write errors (PNG's ignores them).
    const QByteArray format = formatOfName(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(96);
        svg.setSize(QSize(OrdinationPainter::Width, OrdinationPainter::Height) * scale);
        svg.setViewBox(QRect(0, 0, OrdinationPainter::Width, OrdinationPainter::Height));
        svg.setTitle(QStringLiteral("График ординации"));
        QPainter painter(&svg);
        OrdinationPainter::draw(painter, plot);
    } else {
        QImageWriter writer(&buffer, format);
        // A graph of lines and small text: keep JPEG close to the drawn pixels.
        if (format == "jpeg" || format == "jpg")
            writer.setQuality(95);
        if (!writer.write(OrdinationPainter::image(plot, scale))) {
            if (error)
                *error = QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, writer.errorString());
            return false;
        }
    }
    return writeTextBytes(path, bytes, error);
}

} // namespace verdanta::graphfile
