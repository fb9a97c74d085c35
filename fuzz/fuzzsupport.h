#pragma once

// What the file-reading targets share: the input as a file on disk (the readers read files), and
// the reading rule written out plainly as their oracle.

#include "store/cp1251.h"
#include "store/textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdlib>

#include <unistd.h>

namespace verdanta::fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input written to this process's own file; the same name every run, in memory where the
// system has a folder for that (a disk makes the runs a hundred times slower).
inline QString inputFile(QByteArrayView bytes, const char *suffix)
{
    static const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = QStringLiteral("%1/verdanta-fuzz-%2.%3").arg(folder).arg(::getpid()).arg(suffix);
    // Removed when the run ends.
    static struct Made
    {
        QStringList paths;
        ~Made()
        {
            for (const QString &p : paths)
                QFile::remove(p);
        }
    } made;
    if (!made.paths.contains(path))
        made.paths.append(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    return path;
}

// The lines of the file by the reading rule, taken from the whole text at once.
inline QStringList plainLines(QByteArrayView bytes)
{
    return splitLines(fromCp1251(bytes));
}

// The input read from its file as the list and history readers read it, checked against the
// whole text split at once.
inline QStringList readLines(QByteArrayView bytes, const char *suffix)
{
    QStringList lines;
    QString error;
    check(readTextLines(inputFile(bytes, suffix), &lines, &error));
    check(lines == plainLines(bytes));
    return lines;
}

// The line (from 1) of the first NUL, 0 when there is none: line breaks before it counted as
// the reading rule counts them (CR LF is one).
inline qint64 nulLine(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0)
        return 0;
    qint64 line = 1;
    for (qsizetype i = 0; i < nul; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < nul && bytes[i + 1] == '\n')))
            ++line;
    }
    return line;
}


} // namespace verdanta::fuzz
