#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A PostgreSQL server that takes connections and never says a word: a Unix socket in a
// folder of the test, listening, never accepting. The client's connection lands in its queue
// and waits for an answer that does not come.
class SilentServer
{
public:
    SilentServer()
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.5432")));
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
               && ::listen(m_fd, 16) == 0;
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isListening() const { return m_ok; }
    QString address() const
    {
        return QStringLiteral("postgresql://verdanta@%1/collection")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())));
    }

private:
    QTemporaryDir m_dir;
    int m_fd = -1;
    bool m_ok = false;
};
