#include "analysis/graphfile.h"

#include "analysis/ordinationpainter.h"
#include "analysis/ordinationplot.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace verdanta::graphfile {
namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, reason);
}

} // namespace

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
    const QByteArray format = formatOfName(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }

    bool drawn = true;
    QString reason;
    if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(96);
        svg.setSize(QSize(OrdinationPainter::Width, OrdinationPainter::Height) * scale);
        svg.setViewBox(QRect(0, 0, OrdinationPainter::Width, OrdinationPainter::Height));
        svg.setTitle(QStringLiteral("График ординации"));
        QPainter painter;
        drawn = painter.begin(&svg);
        if (drawn) {
            OrdinationPainter::draw(painter, plot);
            drawn = painter.end();
        }
        reason = file.errorString();
    } else {
        QImageWriter writer(&file, format);
        // A graph of lines and small text: keep JPEG close to the drawn pixels.
        if (format == "jpeg" || format == "jpg")
            writer.setQuality(95);
        drawn = writer.write(OrdinationPainter::image(plot, scale));
        reason = drawn ? QString() : writer.errorString();
    }

    // QSaveFile remembers a failed write even where the image handler ignores it (PNG does), so
    // commit() is the check that counts; until it succeeds the old file stays untouched.
    if (!drawn) {
        file.cancelWriting();
        if (error)
            *error = failure(path, file.error() != QFileDevice::NoError ? file.errorString() : reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = failure(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace verdanta::graphfile
