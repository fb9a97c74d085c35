#include <QFile>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString fixture(const char *name)
{
    return QStringLiteral(STORE_DATA_DIR "/") + QLatin1String(name);
}

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void list();
    void dump();
    void resave();
    void errors_data();
    void errors();
    void help();
    void analyseAndGraphWithoutDisplay();
};

void TestCli::list()
{
    const Run r = runCli({QStringLiteral("list"), fixture("descriptions.gbo")});
    QCOMPARE(r.exitCode, 0);
    // Rows 1 and 3 hold descriptions; row 2 is an empty place between them. Fields empty in the
    // file read as one blank, as after Open. The tab that ends the year of a date is escaped so
    // that each row stays five tab-separated fields.
    QCOMPARE(r.out, QStringLiteral("1\t12\t \t \tИванова А. Б.\t \n"
                                   "3\t \t \tпойма, луг\t \t15 Июнь        2013\\t\n"));
}

void TestCli::dump()
{
    const Run r = runCli({QStringLiteral("dump"), fixture("descriptions.gbo")});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = doc.array();
    QCOMPARE(rows.size(), 4);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), 1159);
    QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral(" "));
    QCOMPARE(rows[1].toArray()[96].toString(), QStringLiteral("Carex \"acuta\""));
    QCOMPARE(rows[3].toArray()[7].toString(), QStringLiteral("15 Июнь        2013\t"));
}

void TestCli::resave()
{
    QTemporaryDir dir;
    const QString once = dir.filePath("once.gbo");
    const QString twice = dir.filePath("twice.gbo");
    QCOMPARE(runCli({QStringLiteral("resave"), fixture("descriptions.gbo"), once}).exitCode, 0);
    QCOMPARE(bytes(once), bytes(fixture("descriptions.resaved.gbo")));
    // A file the program wrote after an Open is a fixed point.
    QCOMPARE(runCli({QStringLiteral("resave"), once, twice}).exitCode, 0);
    QCOMPARE(bytes(twice), bytes(once));
}

void TestCli::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("verdanta-cli");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << QStringLiteral("frobnicate");
    QTest::newRow("list without file") << QStringList{"list"} << 2 << QStringLiteral("list");
    QTest::newRow("resave with one file") << QStringList{"resave", "a.gbo"} << 2 << QStringLiteral("resave");
    QTest::newRow("missing file") << QStringList{"list", "/nonexistent/none.gbo"} << 1
                                  << QStringLiteral("/nonexistent/none.gbo");
    QTest::newRow("dump of a folder") << QStringList{"dump", "/"} << 1 << QStringLiteral("\"/\"");
    // "@fifo" stands for a named pipe that nobody writes to: reading it would never end.
    QTest::newRow("list of a named pipe") << QStringList{"list", "@fifo"} << 1 << QStringLiteral("не обычный файл");
    QTest::newRow("resave of a device") << QStringList{"resave", "/dev/zero", "@out"} << 1
                                        << QStringLiteral("\"/dev/zero\"");
    QTest::newRow("unwritable output") << QStringList{"resave", fixture("descriptions.gbo"), "/nonexistent/out.gbo"}
                                       << 1 << QStringLiteral("/nonexistent/out.gbo");
}

void TestCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.gbo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (QString &a : args) {
        if (a == u"@fifo")
            a = fifo;
        else if (a == u"@out")
            a = dir.filePath(QStringLiteral("out.gbo"));
    }
    const Run r = runCli(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.gbo"))));
}

void TestCli::help()
{
    const Run r = runCli({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    for (const char *command : {"list FILE.gbo", "dump FILE.gbo", "resave IN.gbo OUT.gbo"})
        QVERIFY2(r.out.contains(QLatin1String(command)), command);
}

void TestCli::analyseAndGraphWithoutDisplay()
{
#ifndef ANALYSIS_DATA_DIR
    QSKIP("verdanta-cli is built without the analysis commands");
#else
    // The installed tool runs where there is no display at all.
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QTemporaryDir dir;
    const QString data = QStringLiteral(ANALYSIS_DATA_DIR "/");
    const QString exported = dir.filePath("export.txt");
    const Run analyse = runCli({"analyse", data + "descriptions.gbo", "--library", data + "library.vlb",
                                "--interface", data + "interface.vlb", "--export", exported});
    QCOMPARE(analyse.exitCode, 0);
    QCOMPARE(bytes(exported), bytes(data + "export-mean.txt"));

    const QString picture = dir.filePath("graph.bmp");
    const Run graph = runCli({"graph", data + "descriptions.gbo", "--library", data + "library.vlb", "--out", picture});
    QCOMPARE(graph.exitCode, 0);
    const QByteArray bmp = bytes(picture);
    QVERIFY(bmp.startsWith("BM"));
    auto le32 = [&](int at) { return qFromLittleEndian<qint32>(bmp.constData() + at); };
    QCOMPARE(le32(18), 681);
    QCOMPARE(qAbs(le32(22)), 361);
#endif
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
