#include <QDir>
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

QString cliFixture(const char *name)
{
    return QStringLiteral(CLI_DATA_DIR "/") + QLatin1String(name);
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
    void validate();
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

void TestCli::validate()
{
    // The list's first line, "Carex nigrum", is its title and never replaces "Carex nigra";
    // "Carex acuta" is kept although the later "Carex acutiformis" fits it, while "Carex acutx"
    // goes through "Carex acuta" on to "Carex acutiformis". Row 2 has species but no marker, so
    // it is no description; "Poa" is too short and "poa annu" differs in case.
    QTemporaryDir dir;
    const QString input = cliFixture("validate.gbo");
    const QByteArray before = bytes(input);
    const QStringList args = {"validate", input, "--list", cliFixture("SpeciesValid.vlb")};
    // Row, slot, old name, new name, and whether only the ending changes (what --out writes by
    // default, as the window ticks it) or the replacement may be another species.
    const QString expected = QStringLiteral("1\t3\tCarex acutx\tCarex acutiformis\tдругой вид?\n"
                                            "1\t4\tОсока остра\tОсока острая\tокончание\n"
                                            "1\t151\tPoa annu\tPoa annua\tокончание\n"
                                            "3\t1\tFestuca pratens\tFestuca pratensis\tокончание\n");

    const Run dry = runCli(args);
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.out, expected);
    QCOMPARE(bytes(input), before);
    QVERIFY(QDir(dir.path()).isEmpty());

    // --accept all writes every replacement proposed.
    const QString output = dir.filePath("validated.gbo");
    const Run written = runCli(args + QStringList{"--out", output, "--accept", "all"});
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, expected);
    QCOMPARE(bytes(output), bytes(cliFixture("validate.validated.gbo")));
    QCOMPARE(bytes(input), before);

    // A validated file has nothing left to replace.
    const Run again = runCli({"validate", output, "--list", cliFixture("SpeciesValid.vlb")});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.isEmpty());

    // By default (--accept endings) only the endings: Carex acutx is not made another species.
    const QString endings = dir.filePath("endings.gbo");
    for (const QStringList &accept : {QStringList{}, QStringList{"--accept", "endings"}}) {
        const Run run = runCli(args + QStringList{"--out", endings} + accept);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QCOMPARE(bytes(endings), bytes(cliFixture("validate.validated.gbo")).replace("Carex acutiformis", "Carex acutx"));
    }
    const Run left = runCli({"validate", endings, "--list", cliFixture("SpeciesValid.vlb")});
    QCOMPARE(left.out, QStringLiteral("1\t3\tCarex acutx\tCarex acutiformis\tдругой вид?\n"));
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
    const QString gbo = cliFixture("validate.gbo");
    const QString list = cliFixture("SpeciesValid.vlb");
    QTest::newRow("validate: no list") << QStringList{"validate", gbo} << 2 << QStringLiteral("--list");
    QTest::newRow("validate: no file") << QStringList{"validate", "--list", list} << 2 << QStringLiteral("validate");
    QTest::newRow("validate: list without name") << QStringList{"validate", gbo, "--list"} << 2
                                                 << QStringLiteral("--list");
    QTest::newRow("validate: unknown acceptance") << QStringList{"validate", gbo, "--list", list, "--accept", "some"}
                                                  << 2 << QStringLiteral("all или endings");
    QTest::newRow("validate: unknown option") << QStringList{"validate", gbo, "--list", list, "--in", "x"} << 2
                                              << QStringLiteral("--in");
    QTest::newRow("validate: extra file") << QStringList{"validate", gbo, gbo, "--list", list} << 2
                                          << QStringLiteral("лишний");
    QTest::newRow("validate: missing list") << QStringList{"validate", gbo, "--list", "/nonexistent/SpeciesValid.vlb"}
                                            << 1 << QStringLiteral("/nonexistent/SpeciesValid.vlb");
    QTest::newRow("validate: missing file") << QStringList{"validate", "/nonexistent/none.gbo", "--list", list} << 1
                                            << QStringLiteral("/nonexistent/none.gbo");
    // QLocale would quietly take an unknown name as the C locale.
    QTest::newRow("export: unknown locale") << QStringList{"export", gbo, "--table", "sites", "--locale", "xx_QQ"} << 2
                                            << QStringLiteral("xx_QQ");
    // The replacements are not printed when the corrected file could not be written.
    QTest::newRow("validate: unwritable output")
        << QStringList{"validate", gbo, "--list", list, "--out", "/nonexistent/out.gbo"} << 1
        << QStringLiteral("/nonexistent/out.gbo");
    QTest::newRow("output is a folder") << QStringList{"resave", fixture("descriptions.gbo"), QDir::tempPath()} << 1
                                        << QStringLiteral("не обычный файл, а папка");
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
    for (const char *command : {"list FILE.gbo", "dump FILE.gbo", "resave IN.gbo OUT.gbo",
                                "validate FILE.gbo --list SpeciesValid.vlb [--out OUT.gbo] [--accept all|endings]"})
        QVERIFY2(r.out.contains(QLatin1String(command)), command);

    // COMMAND --help: that command's usage only, wherever the flag stands.
    for (const QStringList &args : {QStringList{"validate", "--help"}, QStringList{"validate", "x.gbo", "-h"}}) {
        const Run one = runCli(args);
        QCOMPARE(one.exitCode, 0);
        QVERIFY2(one.out.contains(QLatin1String("validate FILE.gbo --list SpeciesValid.vlb")), qPrintable(one.out));
        QVERIFY2(!one.out.contains(QLatin1String("list FILE.gbo ")) && !one.out.contains(QLatin1String("resave")),
                 qPrintable(one.out));
        QVERIFY(one.err.isEmpty());
    }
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
    // Without it Qt's platform plugin has a warning to print; a normal run keeps stderr clean.
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    const QString data = QStringLiteral(ANALYSIS_DATA_DIR "/");
    const QString exported = dir.filePath("export.txt");
    const Run analyse = runCli({"analyse", data + "descriptions.gbo", "--library", data + "library.vlb",
                                "--interface", data + "interface.vlb", "--export", exported});
    QCOMPARE(analyse.exitCode, 0);
    QCOMPARE(analyse.err, QString());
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
