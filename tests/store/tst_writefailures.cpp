// What a failed write says: the reason in Russian, the folder that cannot take the new file, the
// free space really found on a full disk, and the old file named unchanged only when there was one.
#include "store/textfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace verdanta;

namespace {

// A program that cannot be started also gives false here, as waitForFinished() fails, so a machine
// without mount skips its tests instead of failing them.
bool run(const QStringList &args)
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small tmpfs mounted for the test's life; only root can mount one.
class SmallDisk
{
public:
    explicit SmallDisk(const char *options)
    {
        // m_dir is constructed before this body runs, so its folder exists as the mount point. If
        // the mount fails, the folder is still an ordinary one on the big disk; a test must
        // therefore ask mounted() before it writes anything.
        m_mounted = run({"mount", "-t", "tmpfs", "-o", QString::fromLatin1(options), "tmpfs", m_dir.path()});
    }
    ~SmallDisk()
    {
        // The unmount has to come in this body: m_dir is destroyed after it and removes its
        // folder, which cannot be done while a file system is mounted there.
        if (m_mounted)
            run({"umount", m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool remountReadOnly() const { return run({"mount", "-o", "remount,ro", m_dir.path()}); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Looked for with contains(), so the message may say more around it.
const QString OldFileKept = QStringLiteral("Прежний файл не изменён");

} // namespace

// Each test sets up a real obstacle in the file system, calls writeTextLines() or readTextLines()
// and looks for parts of the Russian message. Tests that need root skip without it. Where an old
// file matters, it is written by the same function before the obstacle is put up.
class TestWriteFailures : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskReportsTheFreeSpaceFound_data();
    void fullDiskReportsTheFreeSpaceFound();
    void readOnlyFileSystemInRussian_data();
    void readOnlyFileSystemInRussian();
    void linkLoopInRussian();
    void unwritableFolderIsNamed();
    void deviceOrPipeIsNotReplaced_data();
    void deviceOrPipeIsNotReplaced();
};

// Both cases of the note on the old file.
void earlierFileRows()
{
    // The flag does two jobs: it decides whether a file is written beforehand, and it is the
    // expected answer to whether the message holds OldFileKept.
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("replacing a file") << true;
    QTest::newRow("a new file") << false;
}

void TestWriteFailures::fullDiskReportsTheFreeSpaceFound_data()
{
    earlierFileRows();
}

void TestWriteFailures::fullDiskReportsTheFreeSpaceFound()
{
    QFETCH(bool, earlierFile);
    SmallDisk disk("size=64k");
    if (!disk.mounted())
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString path = disk.filePath(QStringLiteral("полный.gbo"));
    QString error;
    if (earlierFile)
        QVERIFY(writeTextLines(path, {QStringLiteral("старое содержимое")}, &error));
    // 2000 lines of 100 letters, at one byte a letter and two for CR LF, come to 204,000 bytes,
    // far more than the 65,536 of the disk, so the write breaks off midway.
    QVERIFY(!writeTextLines(path, QStringList(2000, QString(100, u'ж')), &error));

    // The cut-off new file is gone when the space is measured: what is free is what the disk has.
    const qint64 freeKb = QStorageInfo(disk.path()).bytesAvailable() / 1024;
    // A cut-off file left behind would still fill the disk and leave nothing free here.
    QVERIFY(freeKb > 0);
    QVERIFY2(error.contains(QStringLiteral("не хватает места")), qPrintable(error));
    // The division above drops the remainder, so the message has to round down as well: 61,440
    // bytes are 60 KB, and so are 62,000.
    QVERIFY2(error.contains(QStringLiteral("свободно %1 КБ").arg(freeKb)), qPrintable(error));
    // Compared with the flag, not just verified: the note must also be absent when there was no
    // earlier file.
    QCOMPARE(error.contains(OldFileKept), earlierFile);
}

void TestWriteFailures::readOnlyFileSystemInRussian_data()
{
    earlierFileRows();
}

void TestWriteFailures::readOnlyFileSystemInRussian()
{
    QFETCH(bool, earlierFile);
    SmallDisk disk("size=64k");
    if (!disk.mounted())
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString path = disk.filePath(QStringLiteral("файл.gbo"));
    QString error;
    if (earlierFile)
        QVERIFY(writeTextLines(path, {QStringLiteral("старое")}, &error));
    // Only after the earlier file is written, since nothing can be created from here on.
    QVERIFY(disk.remountReadOnly());
    QVERIFY(!writeTextLines(path, {QStringLiteral("новое")}, &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("только для чтения")), qPrintable(error));
    // The system's own English wording must not come through beside the Russian.
    QVERIFY2(!error.contains(QStringLiteral("Read-only")), qPrintable(error));
    QCOMPARE(error.contains(OldFileKept), earlierFile);
}

void TestWriteFailures::linkLoopInRussian()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("петля.gbo"));
    // The link points to itself, so opening it never arrives at a file and the system gives up
    // with its error for too many links.
    QVERIFY(QFile::link(path, path));
    QStringList lines;
    QString error;
    QVERIFY(!readTextLines(path, &lines, &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("символических ссылок")), qPrintable(error));
}

void TestWriteFailures::unwritableFolderIsNamed()
{
    // Both chown() to another user and seteuid() below need root.
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone. Without this the other user could not
    // even pass through it, and the failure would not be about the inner folder.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("чужая папка"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/описания.gbo");
    QString error;
    QVERIFY(writeTextLines(path, {QStringLiteral("старое")}, &error));
    // The file is the user's to write; the folder is not.
    const uid_t nobody = 65534;
    // With the file handed over, only the folder, still root's, stands in the way of the write.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    // Only the effective user changes; the real one stays root, which is what lets the process
    // switch back.
    QCOMPARE(::seteuid(nobody), 0);
    // The result is kept and checked after the switch back. A QVERIFY failing here would return at
    // once and leave the process running as the other user.
    const bool written = writeTextLines(path, {QStringLiteral("новое")}, &error);
    QCOMPARE(::seteuid(0), 0);

    QVERIFY(!written);
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("в папку \"%1\"").arg(folder)), qPrintable(error));
    QVERIFY2(error.contains(OldFileKept), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These are the six letters of the first text in Windows-1251, with CR LF after them: the
    // failed write left the old content as it was.
    QCOMPARE(file.readAll(), QByteArray("\xF1\xF2\xE0\xF0\xEE\xE5\r\n"));
}

void TestWriteFailures::deviceOrPipeIsNotReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("device") << QStringLiteral("device");
    QTest::newRow("folder") << QStringLiteral("folder");
}

// The new file would be renamed over whatever has the name: for root even over a device node.
void TestWriteFailures::deviceOrPipeIsNotReplaced()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("вывод.csv"));
    const QByteArray name = QFile::encodeName(path);
    // Only the device needs root; the pipe and the folder are tested for any user.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) // a second /dev/null
        QSKIP("cannot make a device node here (needs root)");
    struct stat before;
    QCOMPARE(::stat(name.constData(), &before), 0);

    QString error;
    QVERIFY(!writeTextLines(path, {QStringLiteral("строка")}, &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("не обычный файл")), qPrintable(error));
    // Something did have the name before, but it was no file, so the note on the old file would
    // mislead.
    QVERIFY2(!error.contains(OldFileKept), qPrintable(error));
    struct stat after;
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // A file renamed over the name would bring its own inode number, so an equal type and number
    // show that the very same object is still there.
    QCOMPARE(after.st_ino, before.st_ino);
}

QTEST_MAIN(TestWriteFailures)
#include "tst_writefailures.moc"
