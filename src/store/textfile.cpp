#include "store/textfile.h"

#include "store/cp1251.h"
#include "store/textfilereader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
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

enum class PathKind { Missing, Regular, Other };

// What a path names, links followed.
PathKind pathKind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
#else
    const QFileInfo info(path);
    return !info.exists() ? PathKind::Missing : info.isFile() ? PathKind::Regular : PathKind::Other;
#endif
}

// What a failed write leaves: the old file, when there was one, is untouched.
QString withOldFileNote(QString text, const QString &path)
{
    if (pathKind(path) != PathKind::Regular)
        return text;
    if (!text.endsWith(u'.'))
        text += u'.';
    return text + QStringLiteral(" Прежний файл не изменён.");
}

// The reason of the system call that just failed, or Qt's words when there was none.
QString failureReason(int errnum, const QFileDevice &file)
{
    return errnum ? systemErrorText(errnum) : file.errorString();
}

#ifdef Q_OS_UNIX
// The file is replaced through a new file beside it, so its folder must take one. Named when it
// cannot (the file itself may well be writable).
QString unwritableFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES
               ? folder
               : QString();
}
#endif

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
            *error = openFailedMessage(path, systemErrorText(errno));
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
    //
    // A device, a pipe or a folder in the file's place is refused: the new file would be renamed
    // over it, and for root that replaces even /dev/null with a plain file.
    if (pathKind(path) == PathKind::Other) {
        if (error)
            *error = QStringLiteral("Не удаётся записать файл \"%1\": это не обычный файл, а папка, канал или "
                                    "устройство; заменить его файлом нельзя.")
                         .arg(path);
        return false;
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int errnum = errno;
        if (!error)
            return false;
#ifdef Q_OS_UNIX
        if (const QString folder = unwritableFolder(path); !folder.isEmpty()) {
            *error = withOldFileNote(QStringLiteral("Не удаётся записать файл \"%1\": в папку \"%2\" нельзя "
                                                    "записывать, а файл заменяется целиком через новый файл в ней.")
                                         .arg(path, folder),
                                     path);
            return false;
        }
#endif
        *error = withOldFileNote(
            QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, failureReason(errnum, file)), path);
        return false;
    }
    qint64 size = 0;
    for (QByteArrayView piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
        size += piece.size();
        errno = 0;
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            const int errnum = errno;
            // The message names the size the whole file needs.
            for (QByteArrayView rest = nextPiece(); !rest.isEmpty(); rest = nextPiece())
                size += rest.size();
            // The cut-off new file goes first, so that the free space reported is what is really free.
            const QString reason = failureReason(errnum, file);
            file.cancelWriting();
            file.commit(); // after the cancel, this removes the new file and keeps the old
            if (error)
                *error = writeFailureText(path, size, reason);
            return false;
        }
    }
    errno = 0;
    if (!file.commit()) {
        if (error)
            *error = writeFailureText(path, size, failureReason(errno, file));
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
        return withOldFileNote(
            QStringLiteral("Не удаётся записать файл \"%1\": на диске не хватает места (нужно %2 КБ, свободно %3 КБ).")
                .arg(path)
                .arg((size + 1023) / 1024)
                .arg(storage.bytesAvailable() / 1024),
            path);
    return withOldFileNote(QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, reason), path);
}

QString systemErrorText(int errnum)
{
    // Qt's texts for these are English, and the C library's follow its own translations, which a
    // machine may lack.
    switch (errnum) {
    case EACCES: return QStringLiteral("доступ запрещён");
    case EPERM: return QStringLiteral("операция не разрешена");
    case ENOENT: return QStringLiteral("нет такого файла или папки");
    case ENOSPC: return QStringLiteral("на устройстве не осталось места");
    case EROFS: return QStringLiteral("файловая система доступна только для чтения");
    case ELOOP: return QStringLiteral("слишком много уровней символических ссылок (ссылка ведёт сама на себя)");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("это папка");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    case EFBIG: return QStringLiteral("файл слишком велик");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("превышена дисковая квота");
#endif
    case EEXIST: return QStringLiteral("файл уже существует");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("файл или устройство занято");
    case EPIPE: return QStringLiteral("канал закрыт читающей стороной");
    case ENXIO:
    case ENODEV: return QStringLiteral("нет такого устройства");
    case EINVAL: return QStringLiteral("недопустимый аргумент");
    case EAGAIN: return QStringLiteral("ресурс временно недоступен");
    }
    return qt_error_string(errnum);
}

} // namespace verdanta
