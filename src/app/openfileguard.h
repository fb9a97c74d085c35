#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace verdanta {

// What a file on disk looked like at one moment: enough to tell that someone else has written
// it since. A save replaces the file by a new one, so the file's identity changes with every
// write as well as its time and size.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    static FileStamp of(const QString &path);
    bool operator==(const FileStamp &other) const = default;
};

// Guards the open description file against a second window: a lock file beside it (".NAME.lock",
// holding the process id and host) while this window has it open, and the stamp of the file as
// this window last read or wrote it. A lock left behind by a program that ended without removing
// it is taken over; a lock held by a running program is only reported.
class OpenFileGuard
{
public:
    OpenFileGuard();
    ~OpenFileGuard();

    // The window now works on `path`: the previous lock is released and this one taken; false
    // when another running program holds it. A folder where no lock can be made gives no lock
    // and no complaint.
    bool take(const QString &path);
    void release();
    bool holdsLock() const;
    QString path() const { return m_path; }

    // Before a read or after a write: what the file on disk now is.
    void noteDiskState() { m_stamp = FileStamp::of(m_path); }
    void noteDiskState(const FileStamp &stamp) { m_stamp = stamp; }
    // True when the file on disk is no longer what this window read or last wrote. A file that
    // is gone has nothing to lose.
    bool changedOnDisk() const;

    static QString lockPath(const QString &path);

private:
    QString m_path;
    FileStamp m_stamp;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace verdanta
