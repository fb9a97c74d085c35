#pragma once

// Runs verdanta-cli as a user would, and makes small description files for the cases.
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace verdanta::testsupport {

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A description file whose descriptions `fill` writes into a fresh table (rows get the marker).
inline bool writeDescriptions(const QString &path, int rows, const std::function<void(DescriptionTable &)> &fill)
{
    DescriptionTable gbo;
    gbo.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        gbo.setCell(record::MarkerColumn, r, record::Marker);
    fill(gbo);
    QString error;
    return writeTextLines(path, gbo.fileLines(), &error);
}

} // namespace verdanta::testsupport
