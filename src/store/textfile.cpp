#include "store/textfile.h"

#include "store/cp1251.h"
#include "store/textfilereader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

class LineCollector : public TextFileReader
{
public:
    QStringList lines;

protected:
    void linePiece(QByteArrayView bytes) override { m_line += fromCp1251(bytes); }
    void lineEnd() override
    {
        lines.append(std::move(m_line));
        m_line = QString();
    }

private:
    QString m_line;
};

} // namespace

bool openRegularFile(QFile &file, const QString &path, QString *error)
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

QStringList splitLines(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start).toString());
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

bool readTextLines(const QString &path, QStringList *lines, QString *error)
{
    LineCollector reader;
    if (!reader.readFile(path, error))
        return false;
    *lines = std::move(reader.lines);
    return true;
}

bool writeTextBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QString &line : lines) {
        out = encodeCp1251(line, out);
        *out++ = '\r';
        *out++ = '\n';
    }
    return writeTextBytes(path, bytes, error);
}

} // namespace verdanta
