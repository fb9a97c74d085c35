/*
 * Holds one lock file and one disk stamp for the path being edited. take() with a new path first
 * drops the old lock and stamp, so the stamp has to be noted after take(), and changedOnDisk()
 * then compares a fresh stamp with it.
 */
#include "app/openfileguard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace verdanta {

FileStamp FileStamp::of(const QString &path)
{
    FileStamp s;
    if (path.isEmpty())
        return s;
#ifdef Q_OS_UNIX
    struct stat st {};
    // Any failure of stat, not just a missing file, gives the default stamp with exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    // Scaled to nanoseconds like the other branch; device and inode stay 0 here.
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return s;
}

OpenFileGuard::OpenFileGuard() = default;
OpenFileGuard::~OpenFileGuard() = default;

QString OpenFileGuard::lockPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".lock"));
}

bool OpenFileGuard::take(const QString &path)
{
    if (path != m_path) {
        release();
        m_path = path;
    }
    if (path.isEmpty() || holdsLock())
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath(path));
    // A window keeps its file open for hours: only a lock whose program is gone is stale, never
    // one that is merely old.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    // m_path is already set, so a refused window keeps its path while holdsLock() stays false.
    return lock->error() != QLockFile::LockFailedError;
}

void OpenFileGuard::release()
{
    m_lock.reset(); // unlocks
    m_path.clear();
    m_stamp = {};
}

bool OpenFileGuard::holdsLock() const
{
    return m_lock && m_lock->isLocked();
}

bool OpenFileGuard::changedOnDisk() const
{
    const FileStamp now = FileStamp::of(m_path);
    // A default stamp differs from an existing file's in exists, so without noteDiskState() this
    // reports a change.
    return now.exists && now != m_stamp;
}

} // namespace verdanta
