#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFile;

namespace verdanta {

// Opens a regular file for reading. Anything else (a folder, a named pipe, a device) is refused
// with a message naming the file: a pipe would block the program until someone writes to it, a
// device may never end.
bool openRegularFile(QFile &file, const QString &path, QString *error);

// Splits text into lines at CR, LF or CR LF. A NUL ends the text. A final line break gives no
// empty line after it.
QStringList splitLines(QStringView text);

// Reads a Windows-1251 file into lines, by the same rule. Only a regular file is read. On
// failure returns false and sets *error to a message that names the file.
bool readTextLines(const QString &path, QStringList *lines, QString *error);

// Writes the bytes, replacing the file atomically: a failed write leaves the old file as it was.
// On failure returns false and sets *error (naming the file).
bool writeTextBytes(const QString &path, const QByteArray &bytes, QString *error);
// The same for a file handed over in pieces, one after another until an empty one, so that the
// whole of it need never be in memory. A piece stays valid until the next is asked for.
bool writeTextPieces(const QString &path, const std::function<QByteArrayView()> &nextPiece, QString *error);
// Writes the lines, each ended by CR LF, in Windows-1251, as writeTextBytes() does.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error);

// The message for a failed write of `size` bytes to `path`: a full disk is named as such, with
// the space found free, any other failure gives the system's reason. It adds that the old file
// is unchanged when there is one.
QString writeFailureText(const QString &path, qint64 size, const QString &reason);

// The reason for a failed system call (an errno value), in Russian.
QString systemErrorText(int errnum);

} // namespace verdanta
