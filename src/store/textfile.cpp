#include "store/textfile.h"

#include "store/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace verdanta {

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    *lines = splitLines(fromCp1251(bytes));
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QString &line : lines) {
        bytes += toCp1251(line);
        bytes += "\r\n";
    }
    return writeFileBytes(path, bytes, error);
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    // Unbuffered, so that the one write either reaches the file whole or says how far it got.
    // Through QSaveFile's buffer a write that fails at the final flush (a full disk) goes
    // unnoticed in Qt 6.4, and commit() then puts the cut-off file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = writeFailureText(path, bytes.size(), file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = writeFailureText(path, bytes.size(), file.errorString());
        return false;
    }
    return true;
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
