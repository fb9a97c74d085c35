#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace verdanta {

// Photos for the screen, decoded off the user-interface thread at the size they are shown.
//
// A camera JPEG is 3 MB of entropy-coded data; even at 1/8 scale every byte of it must be
// decoded, a tenth of a second or more per photo. So a photo is read in the background, from
// the thumbnail the camera embedded in the file (EXIF) when that is at least the shown size,
// and by a scaled decode otherwise. Results are kept by (path, shown size, modification time,
// file size), so a photo shown again costs nothing and a changed file is read anew.
//
// A request is held by its Ticket; a ticket dropped before its photo arrives drops the work.
// Requests start from the event loop, not when made: a handler that asks for photos fifty times
// in a row (Open's view refreshes) gets only the last ones decoded.
class PhotoLoader : public QObject
{
    Q_OBJECT
public:
    struct Job;

    // A pending request. Destroying it, assigning over it or cancel() drops the request: its
    // callback is never called and its decode, if not yet begun, never runs.
    class Ticket
    {
    public:
        Ticket() = default;
        explicit Ticket(std::shared_ptr<Job> job);
        Ticket(Ticket &&other) noexcept = default;
        Ticket &operator=(Ticket &&other) noexcept;
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket();

        void cancel();
        // The photo has not been delivered yet.
        bool isPending() const;

    private:
        std::shared_ptr<Job> m_job;
    };

    // While a Hold lives, requests wait and no decode starts, even when the event loop runs: a
    // handler that lets the window paint between its refreshes still gets only the photos it
    // asked for last decoded.
    class Hold
    {
    public:
        explicit Hold(PhotoLoader &loader);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        PhotoLoader &m_loader;
    };

    // The program's one loader, so that every photo on screen shares its cache and threads.
    static PhotoLoader &instance();

    explicit PhotoLoader(QObject *parent = nullptr);
    ~PhotoLoader() override;

    // Loads the picture file `path` fitted into `shownSize` with its proportions kept, and calls
    // `done` on the user-interface thread, while `context` lives, with the picture, or with a
    // null image when the file is missing, not a regular file, of no photo format by its
    // extension, or can't be decoded. A cached picture is delivered before load() returns.
    [[nodiscard]] Ticket load(const QString &path, QSize shownSize, QObject *context,
                              std::function<void(const QImage &)> done);

    // Whether a file can be a photo at all, without reading it: a regular file whose extension
    // names a photo format.
    static bool isPhotoFile(const QString &path);
    // The picture formats offered for photos, by file extension; empty for any other extension.
    static QByteArray formatForPath(const QString &path);
    // The decode itself, on any thread: the picture fitted into `box`, or a null image.
    static QImage decode(const QString &path, QSize box);

    // Nothing is waiting, being decoded or waiting to be delivered.
    bool isIdle() const;
    // Decodes begun since the loader was made (a cached picture needs none).
    int decodeCount() const { return m_decodes.load(); }
    void clearCache();

signals:
    // The last pending request was delivered or dropped.
    void idle();

private:
    void dispatch();
    void postDispatch();
    void finish(const std::shared_ptr<Job> &job, const QImage &image);
    void checkIdle();

    QThreadPool *m_pool;
    QCache<QString, QImage> m_cache;
    std::vector<std::shared_ptr<Job>> m_waiting;
    int m_running = 0;
    std::atomic<int> m_decodes{0};
    bool m_dispatchPosted = false;
    int m_holds = 0;
};

} // namespace verdanta
