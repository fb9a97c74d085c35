// `cmake --install`: the programs, the reference data, the launcher that a double click on a
// description file runs, the .desktop entries, the MIME types and the icon.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file. The check of
// globs2 relies on this to tell that the MIME database was not built.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The [Desktop Entry] group of a .desktop file, key by key.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray &raw : bytes(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each group header sets the flag anew, so keys of a later group cannot replace those of
        // the main one. The value is all that follows the first "=", so a further "=" inside it is
        // kept.
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(u'='))
            entry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return entry;
}

// Runs the program to its end and gives its exit code, or -1 after a crash, so that a crash is not
// taken for success. The output, if asked for, is all of standard output followed by all of
// standard error, not mixed in the order of writing.
int run(const QString &program, const QStringList &args, const QString &workDir = {},
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), QString *output = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // Two minutes instead of Qt's default of 30 seconds: a whole installation goes through here.
    p.waitForFinished(120000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// The tests share one installation, made once by initTestCase. Qt Test runs the slots in the order
// of declaration, and the last one puts a script in place of bin/Verdanta, so a test that needs
// the real program has to stand before it.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void programsAndReferenceData();
    void desktopEntriesOpenTheirFiles_data();
    void desktopEntriesOpenTheirFiles();
    void launcherRunsVerdantaInTheUsersFolder();

private:
    QTemporaryDir m_dir;
    // Set by initTestCase, without a slash at the end; the tests append "/bin/..." and
    // "/share/..." to it.
    QString m_prefix;
};

void TestInstall::initTestCase()
{
    m_prefix = m_dir.filePath(QStringLiteral("prefix"));
    QString output;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix; were it set, as in a package build, the files
    // would land outside m_prefix and the tests would not find them.
    env.remove(QStringLiteral("DESTDIR"));
    const int code = run(QStringLiteral(CMAKE_COMMAND_PATH),
                         {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), m_prefix},
                         {}, env, &output);
    QVERIFY2(code == 0, qPrintable(output));
}

void TestInstall::programsAndReferenceData()
{
    for (const char *program : {"Verdanta", "Ambitor", "verdanta-cli", "verdanta-start"}) {
        const QFileInfo info(m_prefix + QStringLiteral("/bin/") + QLatin1String(program));
        QVERIFY2(info.isFile() && info.isExecutable(), program);
    }
    // Every shipped reference file, byte for byte.
    const QDir shipped(QStringLiteral(SHIPPED_DATA_DIR));
    const QDir installed(m_prefix + QStringLiteral("/share/verdanta/data"));
    // Both lists come sorted by name, so they compare directly. This also catches a file too many
    // in the installed folder, which the loop over the shipped names would pass over.
    QCOMPARE(installed.entryList(QDir::Files), shipped.entryList(QDir::Files));
    for (const QString &name : shipped.entryList(QDir::Files))
        QVERIFY2(bytes(installed.filePath(name)) == bytes(shipped.filePath(name)), qPrintable(name));
}

// A description file goes through the launcher, which first prepares the user's folder; a scale
// library opens in Ambitor directly.
void TestInstall::desktopEntriesOpenTheirFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("descriptions") << "verdanta.desktop" << "verdanta-start" << "application/x-verdanta-description"
                                  << "*.gbo";
    QTest::newRow("scale libraries") << "ambitor.desktop" << "Ambitor" << "application/x-verdanta-scale-library"
                                     << "*.vlb";
}

void TestInstall::desktopEntriesOpenTheirFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, program);
    QFETCH(QString, type);
    QFETCH(QString, pattern);
    const QMap<QString, QString> e = desktopEntry(m_prefix + QStringLiteral("/share/applications/") + entry);
    QCOMPARE(e.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // The file manager passes the file to the installed program, named by its full path (in
    // quotes: the prefix may hold blanks).
    const QString path = m_prefix + QStringLiteral("/bin/") + program;
    // The field code stands outside the quotes, as the desktop entry format demands; %f passes one
    // file.
    QCOMPARE(e.value(QStringLiteral("Exec")), u'"' + path + QStringLiteral("\" %f"));
    QVERIFY(QFileInfo(path).isExecutable());
    QCOMPARE(e.value(QStringLiteral("MimeType")), type + u';');
    // The entry names the icon without folder or extension; the file manager looks it up in the
    // icon theme.
    QVERIFY(QFile::exists(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/")
                          + e.value(QStringLiteral("Icon")) + QStringLiteral(".svg")));
    // The MIME database built from the installed types maps the extension to the type.
    const QString globs = QString::fromUtf8(bytes(m_prefix + QStringLiteral("/share/mime/globs2")));
    if (globs.isEmpty())
        QSKIP("update-mime-database is not installed");
    QVERIFY2(globs.contains(type + u':' + pattern), qPrintable(globs.left(400)));
}

void TestInstall::launcherRunsVerdantaInTheUsersFolder()
{
    // A stand-in for Verdanta that tells where it runs and what it was given.
    const QString report = m_dir.filePath(QStringLiteral("report.txt"));
    const QString program = m_prefix + QStringLiteral("/bin/Verdanta");
    QFile::remove(program);
    QFile stub(program);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // The first line of the report is the working directory, then comes one line for each
    // argument. The first ">" starts the report afresh, so a second run leaves nothing of the
    // first.
    stub.write(QStringLiteral("#!/bin/sh\npwd > '%1'\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(report).toUtf8());
    stub.close();
    // A newly created file has no right to execute, and the launcher could not start it.
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);

    const QString home = m_dir.filePath(QStringLiteral("дом"));
    const QString files = m_dir.filePath(QStringLiteral("полевые"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(files));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Without this variable the data folder has to be found from HOME.
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    const QString launcher = m_prefix + QStringLiteral("/bin/verdanta-start");
    const QString work = home + QStringLiteral("/.local/share/verdanta");

    // A relative name, as a shell gives it, reaches the program as the full path.
    QCOMPARE(run(launcher, {QStringLiteral("участок 1.gbo")}, files, env), 0);
    QStringList lines = QString::fromUtf8(bytes(report)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{work, files + QStringLiteral("/участок 1.gbo")}));
    const QDir shipped(QStringLiteral(SHIPPED_DATA_DIR));
    for (const QString &name : shipped.entryList(QDir::Files))
        QVERIFY2(bytes(work + u'/' + name) == bytes(shipped.filePath(name)), qPrintable(name));

    // The user's own history stays; a file missing from the folder comes back.
    QFile history(work + QStringLiteral("/YGREKA.Vrd"));
    QVERIFY(history.open(QIODevice::WriteOnly | QIODevice::Truncate));
    history.write("mine\r\n");
    history.close();
    QVERIFY(QFile::remove(work + QStringLiteral("/Taxon.vlb")));
    // The same folder, now named by the variable itself, so the second run meets what the first
    // one left there.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    QCOMPARE(run(launcher, {}, files, env), 0);
    // Without arguments printf still writes one empty line; skipping empty parts leaves just the
    // working directory.
    lines = QString::fromUtf8(bytes(report)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList{work});
    QCOMPARE(bytes(work + QStringLiteral("/YGREKA.Vrd")), QByteArray("mine\r\n"));
    QCOMPARE(bytes(work + QStringLiteral("/Taxon.vlb")), bytes(shipped.filePath(QStringLiteral("Taxon.vlb"))));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
