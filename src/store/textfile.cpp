#include "store/textfile.h"

#include "store/cp1251.h"
#include "store/textfilereader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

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
    bool given = false;
    return writeTextPieces(
        path,
        [&]() -> QByteArrayView {
            if (given)
                return {};
            given = true;
            return bytes;
        },
        error);
}

bool writeTextPieces(const QString &path, const std::function<QByteArrayView()> &nextPiece, QString *error)
{
    // Unbuffered, so that each write either reaches the file whole or says how far it got.
    // Through QSaveFile's buffer a write that fails at the final flush (a full disk) goes
    // unnoticed in Qt 6.4, and commit() then puts the cut-off file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    qint64 size = 0;
    for (QByteArrayView piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
        size += piece.size();
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            // The message names the size the whole file needs.
            for (QByteArrayView rest = nextPiece(); !rest.isEmpty(); rest = nextPiece())
                size += rest.size();
            if (error)
                *error = writeFailureText(path, size, file.errorString());
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = writeFailureText(path, size, file.errorString());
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

QString writeFailureText(const QString &path, qint64 size, const QString &reason)
{
    // A full disk is reported by the system in words that often say nothing ("Unknown error"):
    // name it as such, with the sizes, so the user knows what to do.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < size + 4096)
        return QStringLiteral("Не удаётся записать файл \"%1\": на диске не хватает места (нужно %2 КБ, свободно %3 КБ). "
                              "Прежний файл не изменён.")
            .arg(path)
            .arg((size + 1023) / 1024)
            .arg(storage.bytesAvailable() / 1024);
    return QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, reason);
}

} // namespace verdanta
