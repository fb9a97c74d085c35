// verdanta-cli never loses data without a word: an output that is one of its inputs is refused,
// descriptions it cannot read are named on stderr and a description file missing them is not
// written, and an output that could not be written fails the command.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// One finished run of the tool. No test expects -1, so a run that crashes fails its exit code
// check instead of passing for an ordinary error.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// `stdoutFile`, when given, receives the standard output (say /dev/full).
Run runCli(const QStringList &args, const QString &stdoutFile = QString())
{
    QProcess p;
    // The redirection has to be set before start(). With it the text goes to that file, so
    // readAllStandardOutput() yields nothing and Run::out stays empty; stderr is still captured.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(QStringLiteral(CLI_PATH), args);
    p.waitForFinished(60000);
    // exitCode() means something only after a normal exit, so a crash is mapped to -1. Both
    // streams are decoded as UTF-8 because the tests look for Cyrillic messages in them.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A file that cannot be opened and an empty file both give an empty array, so a test that cares
// whether the file is there asks QFileInfo::exists() as well.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the QVERIFY and QCOMPARE macros leave the function with a bare return. A
// failure here marks the test as failed but ends only this helper, not its caller.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// A description line as Verdanta reads it: the marker, then the field and office numbers.
QByteArray descriptionLine(int number)
{
    // The number is written twice after the marker: descriptionLine(2) ends in ",,,2,2," and a
    // line break. The NUL case finds its place by searching for ",2,2,", so a change of this
    // layout must be carried over there.
    return QByteArrayLiteral("\"\xCC\xE8\xF0\xE2\xE5\xEB\xE0//Verdanta 1.1\",,,") + QByteArray::number(number) + ','
           + QByteArray::number(number) + ",\r\n";
}

// A file of `count` descriptions in rows 1 to count.
QByteArray descriptionFile(int count)
{
    // This first line is row 0 and holds no description, which is why descriptions start at row 1
    // and the file has count + 1 lines.
    QByteArray data = ",\r\n";
    for (int i = 1; i <= count; ++i)
        data += descriptionLine(i);
    return data;
}

// Words of a command line with the test's files put in: "@gbo", "@list" and so on.
QStringList expand(const QStringList &words, const QTemporaryDir &dir)
{
    QStringList out;
    // filePath() only joins the names and does not tidy the result, so "@./s.gbo" keeps its "./"
    // and remains a different spelling of s.gbo. The named file need not exist, as with
    // "@out.gbo".
    for (const QString &w : words)
        out << (w.startsWith(u'@') ? dir.filePath(w.mid(1)) : w);
    return out;
}

// Counts line ends, so a last line without one would not be counted.
int lineCount(const QString &text)
{
    return int(text.count(u'\n'));
}

} // namespace

// Qt Test calls each function ending in _data first and then runs its partner once per row,
// matching them by name. Across these tests exit code 2 means the command line was refused, and 1
// means that reading or writing could not be done in full.
class TestCliSafety : public QObject
{
    Q_OBJECT
private slots:
    void outputOverAnInputIsRefused_data();
    void outputOverAnInputIsRefused();
    void descriptionFileMayReplaceItself_data();
    void descriptionFileMayReplaceItself();
    void unreadDescriptionsAreNamedAndNotDropped_data();
    void unreadDescriptionsAreNamedAndNotDropped();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void unknownOptionIsNamed_data();
    void unknownOptionIsNamed();
};

// Files of the test: s.gbo (two descriptions), list.vlb (a species list), lib.vlb (a library
// line), link.gbo (a symbolic link to s.gbo), hard.gbo (a hard link to s.gbo).
struct Files
{
    // Removed together with its contents when Files goes out of scope. Each data row makes its own
    // Files, so a row that overwrites s.gbo cannot disturb the next one.
    QTemporaryDir dir;
    Files()
    {
        // Must come before the links below: a hard link can only be made to a file that already
        // exists.
        writeBytes(dir.filePath("s.gbo"), descriptionFile(2));
        writeBytes(dir.filePath("list.vlb"), "Carex acuta\r\n");
        writeBytes(dir.filePath("lib.vlb"), "\xD8\xEA\xE0\xEB\xE0,\r\n");
        QFile::link(dir.filePath("s.gbo"), dir.filePath("link.gbo"));
        // A second way to the library, for the row where the output path and the library path
        // differ as text but lead to one file.
        QFile::link(dir.filePath("lib.vlb"), dir.filePath("link.vlb"));
        QFile::copy(dir.filePath("s.gbo"), dir.filePath("copy.gbo"));
        ::link(QFile::encodeName(dir.filePath("s.gbo")).constData(), QFile::encodeName(dir.filePath("hard.gbo")).constData());
    }
};

// Each row reaches an input of the command by some path given as its output. The "input" column
// names the file that the message must mention and whose bytes must survive.
void TestCliSafety::outputOverAnInputIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input");
    QTest::newRow("export onto the file") << QStringList{"export", "@s.gbo", "--table", "sites", "--out", "@s.gbo"}
                                          << "s.gbo";
    // The output expands to the folder followed by "/./s.gbo", so comparing the two paths as plain
    // text would not find the match.
    QTest::newRow("export, another spelling")
        << QStringList{"export", "@s.gbo", "--table", "species", "--out", "@./s.gbo"} << "s.gbo";
    QTest::newRow("export onto a symbolic link")
        << QStringList{"export", "@s.gbo", "--table", "matrix", "--out", "@link.gbo"} << "s.gbo";
    // A hard link is a full second name of the same file. Resolving symbolic links leaves the two
    // paths different, so only the identity of the file itself shows that they are one.
    QTest::newRow("export onto a hard link") << QStringList{"export", "@s.gbo", "--table", "sites", "--out", "@hard.gbo"}
                                             << "s.gbo";
    QTest::newRow("validate onto its list")
        << QStringList{"validate", "@s.gbo", "--list", "@list.vlb", "--out", "@list.vlb"} << "list.vlb";
#ifdef ANALYSIS_BUILT
    QTest::newRow("analyse onto the file") << QStringList{"analyse", "@s.gbo", "--library", "@lib.vlb", "--export", "@s.gbo"}
                                           << "s.gbo";
    // The output is given as link.vlb, yet the message has to contain lib.vlb, the name under
    // which the file was passed as an input.
    QTest::newRow("analyse onto the library")
        << QStringList{"analyse", "@s.gbo", "--library", "@lib.vlb", "--export", "@link.vlb"} << "lib.vlb";
    QTest::newRow("graph onto the file") << QStringList{"graph", "@s.gbo", "--library", "@lib.vlb", "--out", "@link.gbo"}
                                         << "s.gbo";
    QTest::newRow("graph onto the library") << QStringList{"graph", "@s.gbo", "--library", "@lib.vlb", "--out", "@lib.vlb"}
                                            << "lib.vlb";
#endif
}

void TestCliSafety::outputOverAnInputIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    Files f;
    // Read before the run, since afterwards there would be nothing to compare a damaged input
    // with.
    const QByteArray before = bytes(f.dir.filePath(input));
    const Run r = runCli(expand(args, f.dir));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("входной файл")) && r.err.contains(input), qPrintable(r.err));
    QCOMPARE(bytes(f.dir.filePath(input)), before);
    // Writing a new file and renaming it over the link would leave s.gbo intact but turn link.gbo
    // into an ordinary file. This check catches that.
    QVERIFY(QFileInfo(f.dir.filePath("link.gbo")).isSymLink());
}

// The counterpart of the refusals above: resave and validate write a description file again, so
// here the output may be the input, directly or through a link.
void TestCliSafety::descriptionFileMayReplaceItself_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("resave") << QStringList{"resave", "@s.gbo", "@link.gbo"};
    QTest::newRow("validate --out") << QStringList{"validate", "@s.gbo", "--list", "@list.vlb", "--out", "@s.gbo"};
}

void TestCliSafety::descriptionFileMayReplaceItself()
{
    QFETCH(QStringList, args);
    Files f;
    // s.gbo starts at 67 bytes: 3 for the first line and 32 for each of two descriptions. The size
    // is checked on s.gbo even when the output was link.gbo, so the write must have gone through
    // the link.
    const Run r = runCli(expand(args, f.dir));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // Written as Verdanta saves it: every cell, so far longer than the short lines it was.
    QVERIFY(bytes(f.dir.filePath("s.gbo")).size() > 2000);
}

// Two kinds of loss are tried: more descriptions than the 1001 rows that are read, and a NUL byte
// that ends the reading early. Commands that only read succeed with a warning; those that write a
// description file are refused unless the option for that very loss is given.
void TestCliSafety::unreadDescriptionsAreNamedAndNotDropped_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("descriptionsWritten"); // in out.gbo; -1: no file there

    // The file has 1005 descriptions and 1001 are read, hence the 4 in the message.
    const QString beyond = QStringLiteral("после строки 1001 есть ещё описания (4)");
    const QString nul = QStringLiteral("обрывается на строке 3");
    QTest::newRow("1005: list") << "1005" << QStringList{"list", "@in.gbo"} << 0 << beyond << -1;
    QTest::newRow("1005: export") << "1005" << QStringList{"export", "@in.gbo", "--table", "sites", "--out", "@x.csv"}
                                  << 0 << beyond << -1;
    QTest::newRow("1005: resave refused") << "1005" << QStringList{"resave", "@in.gbo", "@out.gbo"} << 1
                                          << QStringLiteral("--keep-first-1001") << -1;
    QTest::newRow("1005: resave, first 1001 kept")
        << "1005" << QStringList{"resave", "@in.gbo", "@out.gbo", "--keep-first-1001"} << 0 << beyond << 1001;
    QTest::newRow("1005: validate --out refused")
        << "1005" << QStringList{"validate", "@in.gbo", "--list", "@list.vlb", "--out", "@out.gbo"} << 1
        << QStringLiteral("--keep-first-1001") << -1;
    QTest::newRow("1005: validate --out, first 1001 kept")
        << "1005" << QStringList{"validate", "@in.gbo", "--list", "@list.vlb", "--out", "@out.gbo", "--keep-first-1001"}
        << 0 << beyond << 1001;
    QTest::newRow("NUL: list") << "nul" << QStringList{"list", "@in.gbo"} << 0 << nul << -1;
    QTest::newRow("NUL: resave refused") << "nul" << QStringList{"resave", "@in.gbo", "@out.gbo"} << 1
                                         << QStringLiteral("--keep-before-nul") << -1;
    // Each option permits one kind of loss only, so the message still asks for --keep-before-nul.
    QTest::newRow("NUL: the other option does not do") << "nul" << QStringList{"resave", "@in.gbo", "@out.gbo", "--keep-first-1001"}
                                                        << 1 << QStringLiteral("--keep-before-nul") << -1;
    QTest::newRow("NUL: resave, read part kept")
        << "nul" << QStringList{"resave", "@in.gbo", "@out.gbo", "--keep-before-nul"} << 0 << nul << 2;
}

void TestCliSafety::unreadDescriptionsAreNamedAndNotDropped()
{
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);
    QFETCH(int, descriptionsWritten);
    Files f;
    // Seven descriptions for the NUL case, so that whole ones, 3 to 7, follow the break and would
    // be lost by a silent resave.
    QByteArray data = descriptionFile(file == u"1005" ? 1005 : 7);
    if (file == u"nul") // inside description 2, after its marker: Open reads two descriptions
        data.insert(data.indexOf(",2,2,"), '\0');
    writeBytes(f.dir.filePath("in.gbo"), data);

    const Run r = runCli(expand(args, f.dir));
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(warning), qPrintable(r.err));
    // list prints one line per description it could read, so the count shows where reading
    // stopped.
    if (args.first() == u"list")
        QCOMPARE(lineCount(r.out), file == u"1005" ? 1001 : 2);
    const QString out = f.dir.filePath("out.gbo");
    QCOMPARE(QFileInfo::exists(out), descriptionsWritten >= 0);
    // The extra line is row 0. For 1001 descriptions the file must have 1002 lines. Latin-1 maps
    // each byte to one character, so the count does not depend on the file's encoding.
    if (descriptionsWritten >= 0)
        QCOMPARE(lineCount(QString::fromLatin1(bytes(out))), descriptionsWritten + 1);
    if (exitCode != 0)
        QCOMPARE(r.out, QString());
}

void TestCliSafety::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("list") << QStringList{"list", "@s.gbo"};
    QTest::newRow("dump") << QStringList{"dump", "@s.gbo"};
    QTest::newRow("export") << QStringList{"export", "@s.gbo", "--table", "sites"};
    // Far more output than two descriptions give, so that a write can already fail while rows are
    // being printed and not just at the final flush.
    QTest::newRow("export of many rows") << QStringList{"export", "@big.gbo", "--table", "sites"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("help of a command") << QStringList{"export", "--help"};
#ifdef ANALYSIS_BUILT
    QTest::newRow("analyse") << QStringList{"analyse", "@s.gbo", "--library", "@lib.vlb"};
#endif
}

void TestCliSafety::outputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, args);
    Files f;
    writeBytes(f.dir.filePath("big.gbo"), descriptionFile(1000));
    // On Linux /dev/full accepts being opened but fails each write as if the disk were full. The
    // error therefore shows up only if the tool checks its writes.
    const Run r = runCli(expand(args, f.dir), QStringLiteral("/dev/full"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("вывод не записан")), qPrintable(r.err));
}

// The option stands before, after and between the file names. The files need not exist: code 2,
// not 1, is expected, so the option has to be rejected before a missing file is reported.
void TestCliSafety::unknownOptionIsNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("list") << QStringList{"list", "--bogus", "f"};
    QTest::newRow("dump") << QStringList{"dump", "f", "--bogus"};
    QTest::newRow("resave") << QStringList{"resave", "a", "--bogus", "b"};
}

void TestCliSafety::unknownOptionIsNamed()
{
    QFETCH(QStringList, args);
    const Run r = runCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("неизвестный параметр --bogus")), qPrintable(r.err));
}

QTEST_MAIN(TestCliSafety)
#include "tst_clisafety.moc"
