#include "store/textfilereader.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdanta {
namespace {

QString notRegularMessage(const QString &path)
{
    return QStringLiteral("Не удаётся открыть файл \"%1\": это не обычный файл, а папка, канал или устройство.")
        .arg(path);
}

QString openFailedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(path, reason);
}

// The first CR, LF or NUL in [p, end), or end.
const char *findLineBreak(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= '\r' && (c == '\r' || c == '\n' || c == 0))
            return p;
    }
    return end;
}

} // namespace

TextFileReader::TextFileReader(qsizetype blockSize) : m_blockSize(qMax<qsizetype>(1, blockSize))
{
}

bool TextFileReader::openRegularFile(QFile &file, const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = notRegularMessage(path);
        return false;
    }
#ifdef Q_OS_UNIX
    // Opened without waiting, so that a pipe put in the file's place after the check above still
    // cannot block; then checked on the open handle itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = openFailedMessage(path, qt_error_string(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = notRegularMessage(path);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = openFailedMessage(path, file.errorString());
        return false;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = openFailedMessage(path, file.errorString());
        return false;
    }
#endif
    return true;
}

bool TextFileReader::readFile(const QString &path, QString *error)
{
    QFile file;
    if (!openRegularFile(file, path, error))
        return false;
    return readDevice(file, path, error);
}

bool TextFileReader::readDevice(QIODevice &device, const QString &path, QString *error)
{
    const auto block = std::make_unique_for_overwrite<char[]>(size_t(m_blockSize));
    bool lineHasBytes = false;
    bool afterCr = false;
    bool ended = false;
    while (!ended) {
        const qint64 n = device.read(block.get(), m_blockSize);
        if (n < 0) {
            if (error)
                *error = QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(path, device.errorString());
            return false;
        }
        if (n == 0)
            break;
        const char *p = block.get();
        const char *const end = p + n;
        // The LF of a CR LF whose CR ended the previous block.
        if (afterCr && *p == '\n')
            ++p;
        afterCr = false;
        while (p < end) {
            const char *q = findLineBreak(p, end);
            if (q > p) {
                linePiece(QByteArrayView(p, q - p));
                lineHasBytes = true;
            }
            if (q == end)
                break;
            if (*q == 0) {
                ended = true;
                break;
            }
            lineEnd();
            lineHasBytes = false;
            if (*q == '\r') {
                if (q + 1 == end)
                    afterCr = true;
                else if (q[1] == '\n')
                    ++q;
            }
            p = q + 1;
        }
    }
    if (lineHasBytes)
        lineEnd();
    return true;
}

} // namespace verdanta
