#include "ui/photoloader.h"

#include "store/textfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <atomic>
#include <map>

namespace verdanta {

struct PhotoLoader::Job
{
    QString path;
    QSize box;
    QString key;
    QPointer<QObject> context;
    std::function<void(const QImage &)> done;
    std::atomic<bool> cancelled{false};
    bool delivered = false;
    // Requests for the same picture made before this one was started: one decode serves all.
    std::vector<std::shared_ptr<Job>> followers;

    bool wanted() const
    {
        if (!cancelled)
            return true;
        for (const auto &f : followers)
            if (!f->cancelled)
                return true;
        return false;
    }
};

namespace {

// The decoded pictures kept, in kilobytes: some hundred view photos and a few enlarged ones.
constexpr int CacheKilobytes = 96 * 1024;

// The picture as the file's own orientation asks, as QImageReader's automatic transform does.
QImage transformed(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(turn & QImageIOHandler::TransformationMirror,
                                      turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The thumbnail a camera put into the EXIF block at the head of its JPEG, or a null image.
QImage exifThumbnail(QFile &file)
{
    ExifLoader *loader = exif_loader_new();
    if (!loader)
        return {};
    char buffer[16 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        // The loader says when it has the whole block (it lies within the first 64 KB).
        if (n <= 0 || !exif_loader_write(loader, reinterpret_cast<unsigned char *>(buffer), unsigned(n)))
            break;
    }
    ExifData *data = exif_loader_get_data(loader);
    exif_loader_unref(loader);
    QImage thumbnail;
    if (data) {
        if (data->data && data->size > 0)
            thumbnail = QImage::fromData(QByteArrayView(reinterpret_cast<const char *>(data->data), data->size), "JPEG");
        exif_data_unref(data);
    }
    return thumbnail;
}

// A thumbnail of the picture's own proportions: a camera that pads a 3:2 picture into a 4:3
// thumbnail would show black bars, so such a thumbnail is not used.
bool sameShape(QSize a, QSize b)
{
    const qint64 cross = qint64(a.width()) * b.height() - qint64(a.height()) * b.width();
    return qAbs(cross) * 50 <= qint64(a.width()) * b.height();
}

QString cacheKey(const QFileInfo &info, QSize box)
{
    return QStringLiteral("%1\n%2x%3\n%4\n%5")
        .arg(info.absoluteFilePath())
        .arg(box.width())
        .arg(box.height())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ticket

PhotoLoader::Ticket::Ticket(std::shared_ptr<Job> job) : m_job(std::move(job))
{
}

PhotoLoader::Ticket &PhotoLoader::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_job = std::move(other.m_job);
    }
    return *this;
}

PhotoLoader::Ticket::~Ticket()
{
    cancel();
}

void PhotoLoader::Ticket::cancel()
{
    if (!m_job)
        return;
    m_job->cancelled = true;
    m_job->done = nullptr;
    m_job.reset();
}

bool PhotoLoader::Ticket::isPending() const
{
    return m_job && !m_job->delivered && !m_job->cancelled;
}

// ---------------------------------------------------------------------------------------------
// PhotoLoader

PhotoLoader &PhotoLoader::instance()
{
    // Owned by the application, so that its threads end before the application does.
    static QPointer<PhotoLoader> loader;
    if (!loader)
        loader = new PhotoLoader(QCoreApplication::instance());
    return *loader;
}

PhotoLoader::PhotoLoader(QObject *parent) : QObject(parent), m_pool(new QThreadPool(this)), m_cache(CacheKilobytes)
{
    m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    // Decoding yields to the window: a click must be answered while photos are being read.
    m_pool->setThreadPriority(QThread::LowPriority);
}

PhotoLoader::~PhotoLoader()
{
    m_pool->clear();
    m_pool->waitForDone();
}

QByteArray PhotoLoader::formatForPath(const QString &path)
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

bool PhotoLoader::isPhotoFile(const QString &path)
{
    return !formatForPath(path).isEmpty() && QFileInfo(path).isFile();
}

QImage PhotoLoader::decode(const QString &path, QSize box)
{
    const QByteArray format = formatForPath(path);
    if (format.isEmpty() || box.isEmpty())
        return {};
    QFile file;
    if (!openRegularFile(file, path, nullptr))
        return {};
    QImage thumbnail;
    if (format == "jpeg") {
        thumbnail = exifThumbnail(file);
        if (!file.seek(0))
            return {};
    }

    QImageReader reader(&file, format);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty()) {
        const QImage image = reader.read();
        return image.isNull() ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The box applies to the picture as it is shown, after a rotation that the file asks for.
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool turned = turn & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? full.transposed() : full;
    const QSize fitted = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    if (!thumbnail.isNull()) {
        thumbnail = transformed(std::move(thumbnail), turn);
        if (thumbnail.width() >= fitted.width() && thumbnail.height() >= fitted.height()
            && sameShape(thumbnail.size(), upright))
            return thumbnail.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // libjpeg decodes straight at a fraction of the size; Qt scales the rest of the way.
    reader.setScaledSize(turned ? fitted.transposed() : fitted);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != fitted)
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

PhotoLoader::Ticket PhotoLoader::load(const QString &path, QSize shownSize, QObject *context,
                                      std::function<void(const QImage &)> done)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->box = shownSize;
    job->context = context;
    job->done = std::move(done);

    const QFileInfo info(path);
    if (formatForPath(path).isEmpty() || !info.isFile() || shownSize.isEmpty()) {
        job->delivered = true;
        job->done(QImage());
        return Ticket(std::move(job));
    }
    job->key = cacheKey(info, shownSize);
    if (const QImage *cached = m_cache.object(job->key)) {
        // A copy: the callback may load more and push this one out of the cache.
        const QImage image = *cached;
        job->delivered = true;
        job->done(image);
        return Ticket(std::move(job));
    }

    m_waiting.push_back(job);
    postDispatch();
    return Ticket(std::move(job));
}

void PhotoLoader::postDispatch()
{
    if (m_dispatchPosted)
        return;
    m_dispatchPosted = true;
    QMetaObject::invokeMethod(this, &PhotoLoader::dispatch, Qt::QueuedConnection);
}

PhotoLoader::Hold::Hold(PhotoLoader &loader) : m_loader(loader)
{
    ++m_loader.m_holds;
}

PhotoLoader::Hold::~Hold()
{
    if (--m_loader.m_holds == 0 && !m_loader.m_waiting.empty())
        m_loader.postDispatch();
}

void PhotoLoader::dispatch()
{
    m_dispatchPosted = false;
    // Held: the requests wait for the hold's end, which posts this again.
    if (m_holds > 0)
        return;
    std::vector<std::shared_ptr<Job>> waiting;
    waiting.swap(m_waiting);
    std::map<QString, std::shared_ptr<Job>> leaders;
    for (const std::shared_ptr<Job> &job : waiting) {
        if (job->cancelled)
            continue;
        if (const QImage *cached = m_cache.object(job->key)) {
            const QImage image = *cached;
            finish(job, image);
            continue;
        }
        auto [it, first] = leaders.emplace(job->key, job);
        if (!first)
            it->second->followers.push_back(job);
    }
    for (auto &[key, job] : leaders) {
        ++m_running;
        m_pool->start([this, job = job] {
            QImage image;
            const bool decoded = job->wanted();
            if (decoded) {
                ++m_decodes;
                image = decode(job->path, job->box);
            }
            QMetaObject::invokeMethod(
                this,
                [this, job, image, decoded] {
                    --m_running;
                    if (decoded)
                        m_cache.insert(job->key, new QImage(image), int(image.sizeInBytes() / 1024) + 1);
                    finish(job, image);
                    for (const auto &follower : job->followers)
                        finish(follower, image);
                    checkIdle();
                },
                Qt::QueuedConnection);
        });
    }
    checkIdle();
}

void PhotoLoader::finish(const std::shared_ptr<Job> &job, const QImage &image)
{
    if (job->cancelled || job->delivered || !job->context || !job->done)
        return;
    job->delivered = true;
    // The callback may drop its own ticket, and with it the job's callback: keep it alive.
    const auto done = std::move(job->done);
    done(image);
}

bool PhotoLoader::isIdle() const
{
    return m_running == 0 && m_waiting.empty() && !m_dispatchPosted;
}

void PhotoLoader::checkIdle()
{
    if (isIdle())
        emit idle();
}

void PhotoLoader::clearCache()
{
    m_cache.clear();
}

} // namespace verdanta
