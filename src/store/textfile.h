#pragma once

#include <QString>
#include <QStringList>

namespace verdanta {

// Splits text into lines at CR, LF or CR LF. A NUL ends the text. A final line break gives no
// empty line after it.
QStringList splitLines(QStringView text);

// Reads a Windows-1251 file into lines. On failure returns false and sets *error to a message
// that names the file.
bool readTextLines(const QString &path, QStringList *lines, QString *error);

// Writes the lines, each ended by CR LF, in Windows-1251, replacing the file atomically: a failed
// write leaves the old file as it was. On failure returns false and sets *error (naming the file).
bool writeTextLines(const QString &path, const QStringList &lines, QString *error);

// The message for a failed write of `size` bytes to `path`: a full disk is named as such, any
// other failure gives the system's reason.
QString writeFailureText(const QString &path, qint64 size, const QString &reason);

// Writes the bytes as they are, replacing the file atomically in the same way.
bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error);

} // namespace verdanta
