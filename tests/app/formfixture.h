#pragma once

#include "app/tform1.h"
#include "ui/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A working directory seeded with the reference fixture files, a scripted Dialogs and a window
// on them.
struct FormFixture
{
    QTemporaryDir dir;
    verdanta::ScriptedDialogs dialogs;
    std::unique_ptr<verdanta::TForm1> form;

    explicit FormFixture(const QStringList &leaveOut = {})
    {
        const QDir reference(QStringLiteral(VERDANTA_APP_DATA "/reference"));
        for (const QString &name : reference.entryList(QDir::Files))
            if (!leaveOut.contains(name))
                QFile::copy(reference.filePath(name), dir.filePath(name));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    verdanta::TForm1 &make()
    {
        form = std::make_unique<verdanta::TForm1>(&dialogs, dir.path());
        // Each window keeps its layout in the fixture's folder, never in the user's settings.
        form->setSettingsFile(dir.filePath(QStringLiteral("layout.ini")));
        return *form;
    }

    // The window after the splash timer has fired once.
    verdanta::TForm1 &start()
    {
        make();
        form->startSplashTimer();
        form->Timer1ZastavkaTimer();
        return *form;
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
