// The relevé collection through verdanta-cli, against a SQLite file, or against the PostgreSQL
// server named by VERDANTA_TEST_PG_DIR (a throwaway cluster the test run starts itself).
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "collection/collectionfile.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"

#include "collectionbenchdata.h"
#include "silentserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <signal.h>

using namespace verdanta::collection;

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. initTestCase() relies on
// this: a missing address file gives an empty string, and the check there reports it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails; the calling test runs on and fails at its next
// check. The QFile closes on return, so the bytes are on disk before a caller starts the command
// line tool.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of a file without their ends (CR, LF or CR LF).
QList<QByteArray> fileLines(const QString &path)
{
    QByteArray bytes = readAll(path);
    // CR LF has to be folded first. Were the lone CR replaced first, each CR LF would become two
    // line ends and an empty line would appear after every real one.
    bytes.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> lines = bytes.split('\n');
    // Text that ends with a line end splits into one empty element too many, and just that one is
    // dropped: "a\r\nb\r\n" gives a and b. An empty or unreadable file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A description file: a header line, then one description per entry of `rows`, each a list of
// (column, text) cells, quoted as Verdanta writes them.
QByteArray descriptionFile(const QList<QList<QPair<int, QString>>> &rows)
{
    QByteArray file = "header\r\n";
    for (const auto &row : rows) {
        // Every record has the full number of columns; a column not named in `row` stays an empty
        // cell. The marker goes into column 0 before the given cells are filled in.
        QStringList cells(verdanta::record::ColumnCount, QString());
        cells[0] = verdanta::record::Marker;
        for (const auto &[column, text] : row)
            cells[column] = text;
        // Every cell is quoted, the empty ones too. The quotes inside are doubled before the outer
        // pair is added, so a"b becomes "a""b"; in the other order the outer quotes would be
        // doubled as well.
        for (QString &c : cells)
            c = u'"' + c.replace(u'"', QLatin1String("\"\"")) + u'"';
        file += verdanta::toCp1251(cells.join(u',')) + "\r\n";
    }
    return file;
}

} // namespace

class TestCollection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void importsFindsAndExportsByteExactly();
    void filters_data();
    void filters();
    void reimportSkipsReplacesAndReportsGone();
    void reimportWritesWhatAFreshImportWrites_data();
    void reimportWritesWhatAFreshImportWrites();
    void exportRefusesMoreThanAFileHoldsUnlessSplit();
    void statsCountsAndRanks();
    void unreadableFilesAreReportedAndSkipped();
    void fileChangedDuringImportIsNotImported();
    void notACollectionIsRefusedAndLeftAlone();
    void speciesRecordsKeepTheirCells();
    void speciesTextsAreTrimmedAndNeverCarriedOver();
    void earlierFormatIsRefused();
    void readOnlySQLiteFile();
    void serverErrors();
    void readers_data();
    void readers();
    void addresses_data();
    void addresses();
    void storedColumnsSayWhatTheyHold();
    void strangersAreRefused_data();
    void strangersAreRefused();
    void duplicatesWithKnownAnswers();
    void twoImportersAtOnce();
    void twoImportersOfOneChangedFile();
    void readersAndWritersShareSQLite();
    void aLongImportKeepsItsLogShort();
    void aFullDiskStopsTheImport();
    void aServerGoneStopsTheImport();
    void aServerThatStopsAnsweringIsGivenUp();
    void aSilentServerIsToldByTheCommand();

private:
    void emptyDatabase();
    // Starts the command with the test's password for the server.
    void startCli(QProcess *p, const QStringList &args, const QString &password = QString());
    int cli(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
            const QString &password = QString());
    QString copyFixtures();
    QStringList findRows(const QStringList &filter);
    QSqlDatabase directConnection();
    QStringList collectionContent(QString *error);
    std::vector<qint64> descriptionIds();
    bool postgres() const { return !m_pgDir.isEmpty(); }

    // Empty for a SQLite run, which is what postgres() tests. With a server it holds the password
    // and address files and also serves as the host name, since libpq takes a host that begins
    // with a slash as a socket directory.
    QString m_pgDir;
    QString m_pgPassword;
    QString m_address; // the collection every test starts empty
    // Replaced by init(), and the old QTemporaryDir deletes its folder when it goes. Paths taken
    // from it are good for one test or one data row only.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCollection::initTestCase()
{
    m_pgDir = qEnvironmentVariable("VERDANTA_TEST_PG_DIR");
    if (postgres()) {
        m_pgPassword = QString::fromUtf8(readAll(m_pgDir + QStringLiteral("/password"))).trimmed();
        const QString base = QString::fromUtf8(readAll(m_pgDir + QStringLiteral("/address"))).trimmed();
        QVERIFY2(!base.isEmpty(), "the PostgreSQL cluster of the test run is not started");
        // The database name added here must be the one init() empties. If the two differed, tests
        // would find the descriptions of earlier tests.
        m_address = base + QStringLiteral("collection_tests");
        // The connections this process opens itself set no password; libpq takes it from this
        // variable. cli() starts from the same environment and puts in its own value.
        qputenv("PGPASSWORD", m_pgPassword.toUtf8());
    }
}

void TestCollection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    if (!postgres()) {
        m_address = m_dir->filePath(QStringLiteral("collection.sqlite"));
        return;
    }
    emptyDatabase();
}

// Every test starts from an empty database.
void TestCollection::emptyDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reset"));
    db.setHostName(m_pgDir);
    db.setUserName(QStringLiteral("verdanta"));
    db.setDatabaseName(QStringLiteral("collection_tests"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SET client_min_messages TO warning")));
    QVERIFY(q.exec(QStringLiteral("DROP SCHEMA public CASCADE")));
    QVERIFY(q.exec(QStringLiteral("CREATE SCHEMA public")));
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reset"));
}

void TestCollection::startCli(QProcess *p, const QStringList &args, const QString &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (postgres())
        env.insert(QStringLiteral("PGPASSWORD"), password.isEmpty() ? m_pgPassword : password);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(CLI_PATH), args);
}

int TestCollection::cli(const QStringList &args, QByteArray *out, QByteArray *err, const QString &password)
{
    QProcess p;
    startCli(&p, args, password);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The shipped sample and two more description files in a folder of the test.
QString TestCollection::copyFixtures()
{
    // findRows() strips this same folder name from the paths, so the two must stay in step. One
    // file lies at the top and two in a subfolder, so importing the folder also shows that
    // subfolders are searched.
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(folder + QStringLiteral("/more"));
    QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), folder + QStringLiteral("/sample.gbo"));
    QFile::copy(QStringLiteral(COLLECTION_DATA_DIR "/extra.gbo"), folder + QStringLiteral("/more/extra.gbo"));
    QFile::copy(QStringLiteral(STORE_DATA_DIR "/descriptions.gbo"), folder + QStringLiteral("/more/descriptions.gbo"));
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile(folder + u'/' + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return folder;
}

// "file:row" of each match, the file relative to the fixture folder.
QStringList TestCollection::findRows(const QStringList &filter)
{
    QByteArray out, err;
    const int code = cli(QStringList{QStringLiteral("collection"), QStringLiteral("find"), m_address} + filter, &out,
                         &err);
    // A failed search comes back as a single text with the exit code and the error output. It
    // equals no expected list, not even an empty one, and QCOMPARE then prints the reason.
    if (code != 0)
        return {QStringLiteral("exit %1: %2").arg(code).arg(QString::fromUtf8(err))};
    QStringList rows;
    // A file outside the fixture folder does not have this prefix and keeps its full path;
    // speciesTextsAreTrimmedAndNeverCarriedOver() has such a case.
    const QString prefix = m_dir->filePath(QStringLiteral("files")) + u'/';
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        // Without --csv the tool separates fields by tabs; the first is the path and the second
        // the row.
        const QList<QByteArray> fields = line.split('\t');
        rows << QString::fromUtf8(fields[0]).remove(prefix) + u':' + QString::fromUtf8(fields[1]);
    }
    return rows;
}

void TestCollection::importsFindsAndExportsByteExactly()
{
    const QString folder = copyFixtures();
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), err.constData());
    QCOMPARE(QString::fromUtf8(out).trimmed(),
             QStringLiteral("файлов: добавлено 3, изменено 0, без изменений 0; описаний 11, записей о видах 137"));

    // Every description, in store order: by path, then by row.
    const QStringList all = findRows({});
    QCOMPARE(all, (QStringList{"more/descriptions.gbo:1", "more/descriptions.gbo:3", "more/extra.gbo:1",
                               "more/extra.gbo:3", "sample.gbo:1", "sample.gbo:2", "sample.gbo:3", "sample.gbo:4",
                               "sample.gbo:5", "sample.gbo:6", "sample.gbo:7"}));

    // The export holds each line exactly as its source file has it, after the header line of
    // the first match's file, every line ended by CR LF.
    const QString exported = m_dir->filePath(QStringLiteral("all.gbo"));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--out"), exported},
                 &out, &err),
             0);
    // The matches come from three files but the output has one header, that of
    // more/descriptions.gbo, since that file sorts first.
    QByteArray expected = fileLines(folder + QStringLiteral("/more/descriptions.gbo")).first() + "\r\n";
    for (const QString &match : all) {
        const QString file = match.section(u':', 0, 0);
        // The row can index fileLines() directly, because element 0 there is the header:
        // "sample.gbo:1" takes the second line of the file.
        const int row = match.section(u':', 1).toInt();
        expected += fileLines(folder + u'/' + file).at(row) + "\r\n";
    }
    QCOMPARE(readAll(exported), expected);

    // One file's descriptions alone give that file back byte for byte (sample.gbo has no gaps).
    const QString sample = m_dir->filePath(QStringLiteral("sample-again.gbo"));
    // The text occurs in all seven descriptions of sample.gbo and in none of the other two files;
    // otherwise the comparison below would fail.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--text"),
                  QStringLiteral("РОССИЯ"), QStringLiteral("--out"), sample},
                 &out, &err),
             0);
    QCOMPARE(readAll(sample), readAll(folder + QStringLiteral("/sample.gbo")));

    // A selection never replaces one of the collection's own files, by any spelling.
    const QByteArray source = readAll(folder + QStringLiteral("/sample.gbo"));
    // The path goes into more/ and back out, so its text differs from the stored path although it
    // names the same file. The refusal must come before anything is written, which the byte
    // comparison confirms.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--text"),
                  QStringLiteral("РОССИЯ"), QStringLiteral("--out"), folder + QStringLiteral("/more/../sample.gbo")},
                 &out, &err),
             1);
    QVERIFY2(err.contains("входит в коллекцию"), err.constData());
    QCOMPARE(readAll(folder + QStringLiteral("/sample.gbo")), source);

    // --csv: a header, then RFC 4180 rows; the quote and the comma of extra.gbo survive.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), m_address, QStringLiteral("--csv"),
                  QStringLiteral("--author"), QStringLiteral("сидорова")},
                 &out, &err),
             0);
    const QStringList csv = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // The header and one match: the search in small letters finds the capitalised name, and only
    // once.
    QCOMPARE(csv.size(), 2);
    QCOMPARE(csv[0], QStringLiteral("file,row,field_number,office_number,formation,association,author,date,year,region"));
    // Only cells that need quotes have them. The association holds both quotes and a comma, so it
    // is wrapped and its inner quotes doubled; the author is wrapped for the comma alone; the
    // formation stays bare. The missing office number is the empty cell between two commas.
    QCOMPARE(csv[1], folder + QStringLiteral("/more/extra.gbo,3,7,,Разнотравные луга,\"Луг \"\"пойменный\"\", злаковый\","
                                              "\"Сидорова, А. В.\",2004-05-12,2004,Тверская"));
}

// Each data row holds the arguments passed to find as they stand and the matches expected in store
// order, by path and then row. An empty second list means that the search succeeds and finds
// nothing.
void TestCollection::filters_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("rows");
    // The name is typed with other capitals and two spaces between the words, and both differences
    // must be ignored.
    QTest::newRow("species, whole name, any case")
        << QStringList{"--species", "STIPA  dasyphylla"} << QStringList{"more/extra.gbo:1"};
    // Stipa dasyphylla is in the collection, as the row above shows, yet its first word alone
    // finds nothing; that search is what --genus is for.
    QTest::newRow("species is not a substring") << QStringList{"--species", "Stipa"} << QStringList{};
    QTest::newRow("genus: the first word") << QStringList{"--genus", "JURINEA"} << QStringList{"more/extra.gbo:1"};
    QTest::newRow("species with a comma and a quote")
        << QStringList{"--species", "Ranunculus \"acris\""} << QStringList{"more/extra.gbo:3"};
    QTest::newRow("formation, Cyrillic substring in capitals")
        << QStringList{"--formation", "КОВЫЛ"} << QStringList{"more/extra.gbo:1", "sample.gbo:3", "sample.gbo:4"};
    // If the sign reached an SQL LIKE pattern unescaped, it would match every formation instead of
    // none.
    QTest::newRow("LIKE signs are plain text") << QStringList{"--formation", "%"} << QStringList{};
    // Both conditions must hold. By the year range row below, sample.gbo:4 is from 2009 or 2010,
    // so it passes the year test, and it is the region that keeps it out here.
    QTest::newRow("region and year-from combine")
        << QStringList{"--region", "ростовская", "--year-from", "2006"}
        << QStringList{"more/extra.gbo:1", "sample.gbo:3"};
    QTest::newRow("year range") << QStringList{"--year-from", "2009", "--year-to", "2010"}
                                << QStringList{"sample.gbo:3", "sample.gbo:4"};
    QTest::newRow("text in the note") << QStringList{"--text", "кошение, середина"}
                                      << QStringList{"more/extra.gbo:3"};
    // If the fields were searched as one joined text, the end of one and the start of the next
    // could match together. The formation of more/extra.gbo:1 begins with the first of these
    // words.
    QTest::newRow("text does not run across fields") << QStringList{"--text", "ковыльники ковыль"} << QStringList{};
    QTest::newRow("association") << QStringList{"--association", "пойменный\""} << QStringList{"more/extra.gbo:3"};
    QTest::newRow("species and author") << QStringList{"--genus", "Vaccinium", "--author", "журавлёв"}
                                        << QStringList{"sample.gbo:5"};
}

void TestCollection::filters()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, rows);
    // init() runs before every data row, so each filter meets a collection just imported and no
    // row depends on another.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, copyFixtures()}), 0);
    QCOMPARE(findRows(filter), rows);
}

void TestCollection::reimportSkipsReplacesAndReportsGone()
{
    const QString folder = copyFixtures();
    const QStringList import{QStringLiteral("collection"), QStringLiteral("import"), m_address, folder};
    QByteArray out, err;
    QCOMPARE(cli(import, &out), 0);

    // Nothing changed; then a file touched without a change: both skipped.
    QCOMPARE(cli(import, &out), 0);
    QVERIFY2(out.startsWith("файлов: добавлено 0, изменено 0, без изменений 3; описаний 0"), out.constData());
    const QString extra = folder + QStringLiteral("/more/extra.gbo");
    QFile touched(extra);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // The time is set a minute ahead so that it surely differs from the one seen at the first
    // import, however fast the test runs. The content is the same, so a new time alone must not
    // count as a change. setFileTime() needs the file open.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    QCOMPARE(cli(import, &out), 0);
    QVERIFY2(out.startsWith("файлов: добавлено 0, изменено 0, без изменений 3;"), out.constData());

    // A changed file replaces its descriptions: the old formation is gone, the new one found.
    QByteArray bytes = readAll(extra);
    // Both words have ten letters, one byte each in this encoding, so the file keeps its size. An
    // importer that looked at the size alone would miss the change.
    bytes.replace(verdanta::toCp1251(u"Ковыльники"), verdanta::toCp1251(u"Типчаковые"));
    writeAll(extra, bytes);
    QCOMPARE(cli(import, &out), 0);
    QVERIFY2(out.startsWith("файлов: добавлено 0, изменено 1, без изменений 2; описаний 2, записей о видах 7"),
             out.constData());
    QCOMPARE(findRows({QStringLiteral("--formation"), QStringLiteral("типчак")}), QStringList{"more/extra.gbo:1"});
    QCOMPARE(findRows({QStringLiteral("--formation"), QStringLiteral("ковыль")}),
             (QStringList{"sample.gbo:3", "sample.gbo:4"}));
    // The species is found once, not twice: the new descriptions took the place of the old ones
    // and were not added beside them.
    QCOMPARE(findRows({QStringLiteral("--species"), QStringLiteral("Stipa dasyphylla")}), QStringList{"more/extra.gbo:1"});

    // A file gone from disk is told and kept, until --prune.
    QVERIFY(QFile::remove(extra));
    // A vanished file is a notice on the error output and not a failure, so the exit code stays 0
    // and its descriptions can still be found.
    QCOMPARE(cli(import, &out, &err), 0);
    QVERIFY2(err.contains("файла больше нет: " + extra.toUtf8()), err.constData());
    QVERIFY2(out.contains("исчезло 1"), out.constData());
    QCOMPARE(findRows({QStringLiteral("--species"), QStringLiteral("Stipa dasyphylla")}), QStringList{"more/extra.gbo:1"});
    QCOMPARE(cli(import + QStringList{QStringLiteral("--prune")}, &out, &err), 0);
    QVERIFY2(out.contains("удалено исчезнувших 1"), out.constData());
    QCOMPARE(findRows({QStringLiteral("--species"), QStringLiteral("Stipa dasyphylla")}), QStringList{});
    // Pruning took away just the two descriptions of extra.gbo: 11 - 2 = 9.
    QCOMPARE(findRows({}).size(), 9);
}

namespace {

// An edit of the sample file (its lines, the header first), as a user's program may make it.
struct FileEdit
{
    const char *name;
    void (*edit)(QList<QByteArray> &lines, QByteArray *lineEnd);
    bool inPlace; // the descriptions keep their ids: only the changed ones are written again
    // A search whose matches the edit may change
    const char *filter[2];
};

void replaceIn(QByteArray &line, const char16_t *from, const char16_t *to)
{
    const QByteArray before = verdanta::toCp1251(QStringView(from));
    QVERIFY2(line.contains(before), "the sample no longer holds what the edit changes");
    line.replace(before, verdanta::toCp1251(QStringView(to)));
}

const FileEdit FileEdits[] = {
    {"a region", [](QList<QByteArray> &l, QByteArray *) { replaceIn(l[2], u"Московская", u"Тверская"); }, true,
     {"--region", "тверск"}},
    {"a cover", [](QList<QByteArray> &l, QByteArray *) { replaceIn(l[4], u"\"Stipa pennata\",20,", u"\"Stipa pennata\",35,"); },
     true, {"--species", "Stipa pennata"}},
    {"a species renamed to a name new to the collection",
     [](QList<QByteArray> &l, QByteArray *) { replaceIn(l[4], u"\"Stipa pennata\"", u"\"Stipa tirsa\""); }, true,
     {"--species", "Stipa tirsa"}},
    {"two descriptions swapped", [](QList<QByteArray> &l, QByteArray *) { l.swapItemsAt(3, 5); }, true,
     {"--formation", "ковыль"}},
    {"only the line ends", [](QList<QByteArray> &, QByteArray *end) { *end = "\n"; }, true, {"--region", "москов"}},
    {"a description removed", [](QList<QByteArray> &l, QByteArray *) { l.removeAt(6); }, false,
     {"--formation", "ельник"}},
    {"a description added", [](QList<QByteArray> &l, QByteArray *) { l.append(l[1]); }, false,
     {"--formation", "лисохвост"}},
    {"most descriptions changed",
     [](QList<QByteArray> &l, QByteArray *) {
         for (qsizetype i = 1; i < l.size(); ++i)
             replaceIn(l[i], u"Полевой бланк", u"Бланк");
     },
     false, {"--text", "бланк"}},
};

} // namespace

void TestCollection::reimportWritesWhatAFreshImportWrites_data()
{
    QTest::addColumn<int>("edit");
    for (int i = 0; i < int(std::size(FileEdits)); ++i)
        QTest::newRow(FileEdits[i].name) << i;
}

// A changed file re-imported leaves the collection holding exactly what an import of the new
// file into an empty collection writes: rows, lines, records, counts and the text index.
void TestCollection::reimportWritesWhatAFreshImportWrites()
{
    QFETCH(int, edit);
    const FileEdit &e = FileEdits[edit];
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/sample.gbo");
    QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QStringList import{QStringLiteral("collection"), QStringLiteral("import"), m_address, folder};
    QByteArray out, err;
    QCOMPARE(cli(import, &out, &err), 0);
    const std::vector<qint64> before = descriptionIds();
    QCOMPARE(before.size(), size_t(7));

    QList<QByteArray> lines = fileLines(path);
    QByteArray lineEnd = "\r\n";
    e.edit(lines, &lineEnd);
    if (QTest::currentTestFailed())
        return;
    writeAll(path, lines.join(lineEnd) + lineEnd);
    QCOMPARE(cli(import, &out, &err), 0);
    QVERIFY2(out.startsWith("файлов: добавлено 0, изменено 1"), out.constData());
    const std::vector<qint64> after = descriptionIds();
    if (e.inPlace)
        QCOMPARE(after, before);
    QString error;
    const QStringList reimported = collectionContent(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList found = findRows({QString::fromUtf8(e.filter[0]), QString::fromUtf8(e.filter[1])});
    QVERIFY(!found.isEmpty());

    if (postgres())
        emptyDatabase();
    else
        m_address = m_dir->filePath(QStringLiteral("fresh.sqlite"));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 0);
    const QStringList fresh = collectionContent(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(reimported, fresh);
    QCOMPARE(findRows({QString::fromUtf8(e.filter[0]), QString::fromUtf8(e.filter[1])}), found);
}

void TestCollection::exportRefusesMoreThanAFileHoldsUnlessSplit()
{
    // Two files of 600 descriptions each: the first description of the sample, row after row.
    const QList<QByteArray> sample = fileLines(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"));
    QByteArray big = sample[0] + "\r\n";
    // Each file stays below the limit of 1001 descriptions by itself, and only the export that
    // joins them goes over it. The lines are all alike, so the count of 1200 also shows that equal
    // descriptions are kept apart.
    for (int i = 0; i < 600; ++i)
        big += sample[1] + "\r\n";
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    writeAll(folder + QStringLiteral("/a.gbo"), big);
    writeAll(folder + QStringLiteral("/b.gbo"), big);
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);

    const QString out = m_dir->filePath(QStringLiteral("out.gbo"));
    QByteArray stdOut, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--out"), out},
                 &stdOut, &err),
             1);
    QVERIFY2(err.contains("1200") && err.contains("1001") && err.contains("--split"), err.constData());
    // The refusal must come before the output is opened, so that no partial file is left.
    QVERIFY(!QFile::exists(out));

    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--out"), out,
                  QStringLiteral("--split")}),
             0);
    // A header and 1001 descriptions make 1002 lines, and a header and the remaining 199 make 200;
    // 1001 + 199 = 1200. The part number goes before the extension, and each part has a header of
    // its own.
    QCOMPARE(fileLines(m_dir->filePath(QStringLiteral("out-1.gbo"))).size(), 1002);
    QCOMPARE(fileLines(m_dir->filePath(QStringLiteral("out-2.gbo"))).size(), 200);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("out-3.gbo"))));
    QCOMPARE(fileLines(m_dir->filePath(QStringLiteral("out-2.gbo"))).last(), sample[1]);

    // Nothing matches: no file.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("export"), m_address, QStringLiteral("--species"),
                  QStringLiteral("Nemo nemo"), QStringLiteral("--out"), out},
                 &stdOut, &err),
             1);
    // The split export wrote only numbered files, so out.gbo has not existed until now and this
    // check is not upset by an earlier step.
    QVERIFY(!QFile::exists(out));
}

void TestCollection::statsCountsAndRanks()
{
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, copyFixtures()}), 0);
    QByteArray out;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("stats"), m_address}, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(0, 5), (QStringList{"файлов: 3", "описаний: 11", "записей о видах: 137",
                                           "разных названий: 116", "самые частые виды:"}));
    // Five leading lines and then twenty ranked species, although there are 116 different names:
    // the ranking is cut off at twenty.
    QCOMPARE(lines.size(), 25);
    // Most frequent first, ties by name.
    QCOMPARE(lines[5], QStringLiteral("3\tFestuca valesiaca"));
    QCOMPARE(lines[6], QStringLiteral("2\tAlopecurus pratensis"));
}

void TestCollection::unreadableFilesAreReportedAndSkipped()
{
    const QString folder = copyFixtures();
    // A folder without description files.
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, empty}, &out, &err), 1);
    QVERIFY2(err.contains("нет файлов описаний") && err.contains(empty.toUtf8()), err.constData());
    // A path that does not exist, and a named pipe, which would block a reader: told, and the
    // good file beside them is imported.
    const QString pipe = m_dir->filePath(QStringLiteral("pipe.gbo"));
    QVERIFY(QProcess::execute(QStringLiteral("mkfifo"), {pipe}) == 0);
    const QString missing = m_dir->filePath(QStringLiteral("missing.gbo"));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, pipe, missing,
                  folder + QStringLiteral("/sample.gbo")},
                 &out, &err),
             1);
    QVERIFY2(err.contains(pipe.toUtf8()) && err.contains(missing.toUtf8()), err.constData());
    QVERIFY2(out.startsWith("файлов: добавлено 1, изменено 0, без изменений 0, с ошибками 2; описаний 7"),
             out.constData());
    QCOMPARE(findRows({}).size(), 7);
    // A NUL byte on the third line (after a CR LF and a lone LF): refused with its line, nothing
    // of it indexed.
    const QString cut = m_dir->filePath(QStringLiteral("cut.gbo"));
    {
        QByteArray bytes = readAll(folder + QStringLiteral("/sample.gbo"));
        const qsizetype second = bytes.indexOf("\r\n") + 2;
        bytes.remove(bytes.indexOf("\r\n", second), 1); // the second line ends in LF alone
        bytes.insert(bytes.indexOf('\n', second) + 5, '\0');
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, cut}, &out, &err), 1);
    QVERIFY2(err.contains(cut.toUtf8()) && err.contains("в строке 3 стоит нулевой байт"), err.constData());
    // The line Open names for the same file.
    cli({QStringLiteral("list"), cut}, &out, &err);
    QVERIFY2(err.contains("обрывается на строке 3"), err.constData());
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, cut}, &out, &err), 1);
    QVERIFY2(out.startsWith("файлов: добавлено 0, изменено 0, без изменений 0, с ошибками 1"), out.constData());
    QCOMPARE(findRows({}).size(), 7);
}

void TestCollection::fileChangedDuringImportIsNotImported()
{
    const QString folder = copyFixtures();
    // This test calls the library in its own process, because it has to act between the reading
    // and the storing of one file, and the command line offers no way in there.
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Write, &error), qPrintable(error));
    CollectionImporter importer(db);
    // Another program writes to extra.gbo after it was read and before it is stored.
    importer.setProgress([&](const ImportProgress &p) {
        if (p.path.endsWith(QLatin1String("extra.gbo"))) {
            // The file is closed when the callback returns, so the added bytes are on disk before
            // the importer goes on. A failed QVERIFY here leaves only the callback, not the test.
            QFile f(p.path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(",\r\n");
        }
    });
    ImportSummary summary;
    // One failed file makes the whole run return false, while the other two are stored all the
    // same.
    QVERIFY(!importer.run({folder}, &summary));
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.errors.size(), 1);
    QVERIFY2(summary.errors[0].contains(QStringLiteral("изменился во время импорта")), qPrintable(summary.errors[0]));
    // Nothing of it is in the collection, and the names it brought were rolled back with it.
    QCOMPARE(findRows({QStringLiteral("--genus"), QStringLiteral("jurinea")}), QStringList{});
    CollectionStats stats;
    QVERIFY(CollectionQuery(db).stats(&stats, &error));
    QCOMPARE(stats.files, 2);
    // The next import takes it.
    importer.setProgress({});
    ImportSummary again;
    QVERIFY(importer.run({folder}, &again));
    // The file counts as added and not as changed, because the failed attempt left no record of
    // it.
    QCOMPARE(again.added, 1);
    QCOMPARE(findRows({QStringLiteral("--genus"), QStringLiteral("jurinea")}), QStringList{"more/extra.gbo:1"});
}

void TestCollection::notACollectionIsRefusedAndLeftAlone()
{
    const QString folder = copyFixtures();
    QByteArray out, err;
    // A collection not made yet cannot be searched.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), m_address}, &out, &err), 1);
    // The two kinds fail differently: a SQLite file is simply not there, while the server's
    // database exists and has no tables.
    QVERIFY2(err.contains(postgres() ? "пуста" : "не найдена"), err.constData());
    if (!postgres()) {
        // A description file given as the collection: refused, and not a byte of it changes.
        const QString gbo = folder + QStringLiteral("/sample.gbo");
        const QByteArray before = readAll(gbo);
        // A command that writes and two that only read are tried, and each must find out that the
        // file is no collection before changing it.
        for (const QStringList &args : {QStringList{"import", gbo, folder}, QStringList{"find", gbo}, QStringList{"stats", gbo}}) {
            QCOMPARE(cli(QStringList{QStringLiteral("collection")} + args, &out, &err), 1);
            QVERIFY2(err.contains("не является коллекцией"), err.constData());
        }
        QCOMPARE(readAll(gbo), before);
    }
    // Somebody else's database.
    {
        // The inner block ends the life of `other` before removeDatabase() below, as Qt requires.
        // With SQLite, open() creates the missing file, so the address now leads to a valid
        // database that holds only a foreign table.
        CollectionAddress address;
        QString error;
        QVERIFY(CollectionAddress::parse(m_address, &address, &error));
        QSqlDatabase other = QSqlDatabase::addDatabase(postgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                       QStringLiteral("other"));
        other.setDatabaseName(postgres() ? address.database() : address.path());
        other.setHostName(address.host());
        other.setUserName(address.user());
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("CREATE TABLE birds (name TEXT)"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 1);
    QVERIFY2(err.contains("не является коллекцией") && err.contains("другие таблицы"), err.constData());
    // Bad arguments are told apart from bad files.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("search"), m_address}, &out, &err), 2);
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), m_address, QStringLiteral("--year-from"),
                  QStringLiteral("давно")},
                 &out, &err),
             2);
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address}, &out, &err), 2);
}

// Every row the collection keeps, each description by its row rather than its id, the names
// with records only (a count that fell to 0 stays as a row); on SQLite the text index is checked
// against the descriptions it indexes.
QStringList TestCollection::collectionContent(QString *error)
{
    QStringList rows;
    {
        QSqlDatabase db = directConnection();
        QSqlQuery q(db);
        const QString line = postgres() ? QStringLiteral("encode(l.line, 'hex')") : QStringLiteral("hex(l.line)");
        const QStringList queries{
            QStringLiteral("SELECT d.row_number, d.field_number, d.office_number, d.formation, d.association, d.keywords,"
                           " d.author, d.source, d.country, d.region, d.locality, d.date_text, d.date_iso, d.year,"
                           " d.latitude_text, d.longitude_text, d.coordinate_system, d.latitude, d.longitude,"
                           " d.position_assumed, d.altitude, d.plot_area, d.identifier, d.formation_key,"
                           " d.association_key, d.author_key, d.region_key, d.text_key, lower(%1) "
                           "FROM descriptions d JOIN description_lines l ON l.description_id = d.id ORDER BY d.row_number")
                .arg(line),
            QStringLiteral("SELECT d.row_number, n.name, s.slot, s.cover_text, s.cover, s.height, s.layer, s.phase "
                           "FROM species s JOIN names n ON n.id = s.name_id JOIN descriptions d ON d.id = s.description_id "
                           "WHERE s.file_id = d.file_id ORDER BY d.row_number, s.slot"),
            QStringLiteral("SELECT n.name, c.records FROM name_counts c JOIN names n ON n.id = c.name_id "
                           "WHERE c.records <> 0 ORDER BY n.name"),
            QStringLiteral("SELECT c.species, c.last_description - c.first_description + 1, f.descriptions, f.hash, "
                           "(SELECT count(*) FROM descriptions d WHERE d.file_id = f.id) "
                           "FROM file_counts c JOIN files f ON f.id = c.file_id"),
            QStringLiteral("SELECT count(*) FROM species"),
            QStringLiteral("SELECT count(*) FROM description_lines"),
        };
        for (const QString &sql : queries) {
            if (!q.exec(sql)) {
                *error = q.lastError().text();
                break;
            }
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
                rows << cells.join(u'|');
            }
        }
        if (!postgres() && error->isEmpty()
            && !q.exec(QStringLiteral("INSERT INTO descriptions_text (descriptions_text, rank) VALUES ('integrity-check', 1)")))
            *error = QStringLiteral("text index: ") + q.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return rows;
}

std::vector<qint64> TestCollection::descriptionIds()
{
    std::vector<qint64> ids;
    {
        QSqlDatabase db = directConnection();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT id FROM descriptions ORDER BY row_number")))
            while (q.next())
                ids.push_back(q.value(0).toLongLong());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return ids;
}

// A connection of the test's own to the collection, named "direct".
QSqlDatabase TestCollection::directConnection()
{
    // Callers must keep the result in an inner block and call removeDatabase("direct") after it.
    // QVERIFY cannot stand here, since it returns without a value, so callers find out about a
    // failed open() through isOpen() or a failing query.
    CollectionAddress address;
    QString error;
    CollectionAddress::parse(m_address, &address, &error);
    QSqlDatabase db = QSqlDatabase::addDatabase(postgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                QStringLiteral("direct"));
    db.setDatabaseName(postgres() ? address.database() : address.path());
    db.setHostName(address.host());
    db.setUserName(address.user());
    db.open();
    return db;
}

void TestCollection::speciesRecordsKeepTheirCells()
{
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, copyFixtures()}), 0);
    {
        QSqlDatabase db = directConnection();
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // The first description of extra.gbo: each cell in its column, a cover that is no
        // number kept as written only.
        QVERIFY(q.exec(QStringLiteral("SELECT s.slot, n.name, s.cover_text, s.cover, s.height, s.layer, s.phase "
                                      "FROM species s JOIN names n ON n.id = s.name_id "
                                      "JOIN descriptions d ON d.id = s.description_id JOIN files f ON f.id = d.file_id "
                                      "WHERE f.path LIKE '%extra.gbo' AND d.row_number = 1 AND s.slot IN (1, 3) "
                                      "ORDER BY s.slot")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Stipa dasyphylla"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("25"));
        QCOMPARE(q.value(3).toDouble(), 25.0);
        QCOMPARE(q.value(4).toString(), QStringLiteral("40"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Jurinea arachnoidea"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("+"));
        QVERIFY(q.value(3).isNull());
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
}

// The species cells of a record each go to their own column as the cell reads, trimmed as the
// window trims text (tabs, no-break spaces), Cyrillic, quotes and backslashes kept; an empty cell is NULL even where the
// record written before it had a value, across descriptions, names and files, and a name met in
// an earlier import is the same name.
void TestCollection::speciesTextsAreTrimmedAndNeverCarriedOver()
{
    using verdanta::record::speciesCoverColumn, verdanta::record::speciesHeightColumn,
        verdanta::record::speciesLayerColumn, verdanta::record::speciesNameColumn,
        verdanta::record::speciesPhaseColumn;
    const auto species = [](int slot, const QString &name, const QString &cover, const QString &height,
                            const QString &layer, const QString &phase) {
        return QList<QPair<int, QString>>{{speciesNameColumn(slot), name},     {speciesCoverColumn(slot), cover},
                                          {speciesHeightColumn(slot), height}, {speciesLayerColumn(slot), layer},
                                          {speciesPhaseColumn(slot), phase}};
    };
    const QString poa = QStringLiteral("Мятлик луговой");
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/a.gbo"),
             descriptionFile({species(0, u' ' + poa, QStringLiteral(" 0,5 "), QStringLiteral("Выс. 3"),
                                      QStringLiteral("2"), QStringLiteral("вег."))
                                  + species(1, QStringLiteral("\u00A0Poa annua\t"), QStringLiteral("r"), QString(),
                                            QString(), QString()),
                              species(0, poa, QString(), QString(), QString(), QString())
                                  + species(3, QStringLiteral("Poa annua"), QStringLiteral("1.5"), QString(),
                                            QStringLiteral("1"), QString())}));
    writeAll(folder + QStringLiteral("/b.gbo"),
             descriptionFile({species(0, poa, QStringLiteral("+"), QString(), QStringLiteral("3"),
                                      QStringLiteral("д'Арк \\ 2"))}));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);
    const QString later = m_dir->filePath(QStringLiteral("later.gbo"));
    writeAll(later, descriptionFile({species(2, poa + u' ', QStringLiteral("5"), QString(), QString(), QString())}));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, later}), 0);

    QStringList records;
    {
        QSqlDatabase db = directConnection();
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT f.path, d.row_number, s.slot, n.name, s.cover_text, s.cover, s.height, "
                                      "s.layer, s.phase FROM species s JOIN names n ON n.id = s.name_id "
                                      "JOIN descriptions d ON d.id = s.description_id JOIN files f ON f.id = d.file_id "
                                      "ORDER BY f.path, d.row_number, s.slot")));
        while (q.next()) {
            QStringList r{QFileInfo(q.value(0).toString()).fileName()};
            for (int i = 1; i < 9; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            records << r.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QCOMPARE(records, (QStringList{
                          QStringLiteral("a.gbo|1|1|Мятлик луговой|0,5|0.5|Выс. 3|2|вег."),
                          QStringLiteral("a.gbo|1|2|Poa annua|r|NULL|NULL|NULL|NULL"),
                          QStringLiteral("a.gbo|2|1|Мятлик луговой|NULL|NULL|NULL|NULL|NULL"),
                          QStringLiteral("a.gbo|2|4|Poa annua|1.5|1.5|NULL|1|NULL"),
                          QStringLiteral("b.gbo|1|1|Мятлик луговой|+|NULL|NULL|3|д'Арк \\ 2"),
                          QStringLiteral("later.gbo|1|3|Мятлик луговой|5|5|NULL|NULL|NULL"),
                      }));
    const QStringList found = findRows({QStringLiteral("--species"), QStringLiteral("мятлик ЛУГОВОЙ")});
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.mid(0, 3), (QStringList{"a.gbo:1", "a.gbo:2", "b.gbo:1"}));
    QVERIFY2(found[3].endsWith(QLatin1String("later.gbo:1")), qPrintable(found[3]));
    QByteArray out;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("stats"), m_address}, &out), 0);
    QVERIFY2(out.contains("разных названий: 2\n"), out.constData());
}

void TestCollection::earlierFormatIsRefused()
{
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, copyFixtures()}), 0);
    {
        QSqlDatabase db = directConnection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE collection_info SET value = '2' WHERE key = 'version'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), m_address}, &out, &err), 1);
    QVERIFY2(err.contains("прежней версией") && err.contains("формат 2") && err.contains("импортируйте файлы заново"), err.constData());
}

void TestCollection::readOnlySQLiteFile()
{
    if (postgres())
        QSKIP("a SQLite file only");
    const QString folder = copyFixtures();
    // Only one file is imported, so that the later import of the whole folder has two new files it
    // would have to write.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder + "/sample.gbo"}), 0);
    QVERIFY(QFile::setPermissions(m_address, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = readAll(m_address);
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 1);
    QVERIFY2(err.contains("только для чтения") && err.contains(m_address.toUtf8()), err.constData());
    // The refused import must leave the file as it was, and so must the search below, which is why
    // the bytes are compared twice.
    QCOMPARE(readAll(m_address), before);
    // Reading still works.
    QCOMPARE(findRows({}).size(), 7);
    QCOMPARE(readAll(m_address), before);
}

void TestCollection::serverErrors()
{
    if (!postgres())
        QSKIP("a PostgreSQL server only");
    QByteArray out, err;
    // A wrong password: told, and never shown.
    const QString wrong = QStringLiteral("not-the-password-42");
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("stats"), m_address}, &out, &err, wrong), 1);
    QVERIFY2(err.contains("неверный пароль"), err.constData());
    QVERIFY(!err.contains(wrong.toUtf8()));
    // A password in the address is used but kept out of the messages.
    QString withPassword = m_address;
    // The right password is still in the environment here, because cli() gets no password
    // argument. The refusal thus also shows that a password in the address takes precedence.
    withPassword.replace(QStringLiteral("verdanta@"), QStringLiteral("verdanta:") + wrong + u'@');
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("stats"), withPassword}, &out, &err), 1);
    QVERIFY2(err.contains("неверный пароль") && !err.contains(wrong.toUtf8()), err.constData());
    // A server that is not there.
    const QString nowhere = QStringLiteral("postgresql://verdanta@%2Fnonexistent%2Fsocket/collection_tests");
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), nowhere, copyFixtures()}, &out, &err), 1);
    QVERIFY2(err.contains("нет соединения с сервером"), err.constData());
    // The port is not a number, so the address itself is at fault, and the message must speak of
    // the port and not of a lost connection.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), QStringLiteral("postgresql://verdanta@host:x/db")},
                 &out, &err),
             1);
    QVERIFY2(err.contains("порт"), err.constData());
}

// A description line with the given date and coordinate cells, as a file holds it.
QByteArray descriptionLine(const QString &date, const QString &latitude, const QString &longitude)
{
    // Unlike descriptionFile() this gives a single line with no header and no line end, as the
    // reader takes it. The quoting is the same: inner quotes are doubled before the outer ones are
    // added.
    QStringList cells(verdanta::record::ColumnCount, QString());
    cells[0] = verdanta::record::Marker;
    cells[verdanta::record::DateColumn] = date;
    cells[13] = latitude;
    cells[14] = longitude;
    for (QString &c : cells)
        c = u'"' + c.replace(u'"', QLatin1String("\"\"")) + u'"';
    return verdanta::toCp1251(cells.join(u','));
}

void TestCollection::readers_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("iso");
    QTest::newRow("entry panel") << QStringLiteral("15 Июнь        2013\t") << 2013 << QStringLiteral("2013-06-15");
    QTest::newRow("genitive") << QStringLiteral("3 мая 1998") << 1998 << QStringLiteral("1998-05-03");
    QTest::newRow("ISO") << QStringLiteral("2004-05-12") << 2004 << QStringLiteral("2004-05-12");
    QTest::newRow("dots") << QStringLiteral("01.02.2003") << 2003 << QStringLiteral("2003-02-01");
    QTest::newRow("month and year") << QStringLiteral("  Июль     2011\t") << 2011 << QStringLiteral("2011-07");
    QTest::newRow("year alone") << QStringLiteral("   2011\t") << 2011 << QStringLiteral("2011");
    // An impossible date leaves even its year unsure.
    QTest::newRow("no such day") << QStringLiteral("31 Июнь 2013") << 0 << QString();
    QTest::newRow("nothing chosen") << QStringLiteral("  ") << 0 << QString();
    QTest::newRow("not a month") << QStringLiteral("15 Квази 2013") << 0 << QString();
    QTest::newRow("free text") << QStringLiteral("весна") << 0 << QString();
}

void TestCollection::readers()
{
    // The reader works on bytes alone, so the SQLite run covers it and a run against the server
    // would only repeat it.
    if (postgres())
        QSKIP("no database involved");
    QFETCH(QString, date);
    QFETCH(int, year);
    QFETCH(QString, iso);
    DescriptionReader reader;
    const QByteArray line = descriptionLine(date, QString(), QString());
    const IndexedDescription &read = reader.read({1, line});
    QCOMPARE(read.year.value_or(0), year);
    QCOMPARE(read.dateIso, iso);
    QVERIFY(!read.latitude && !read.longitude);

    // Degrees: decimal with either mark, degrees-minutes-seconds, hemisphere letters; out of
    // range or not a number stays unread.
    const struct
    {
        const char16_t *text;
        // Tells which cell gets the text, since the same text can be good in one and bad in the
        // other: "40.2161 E" reads as a longitude, but as a latitude it stays unread because E is
        // no north or south.
        bool latitude;
        // 54°24'35" is 54 + 24/60 + 35/3600 = 54.40972222, and 33°30' S is 33 + 30/60 with the
        // sign turned, -33.5. As latitudes, 91 is beyond 90 degrees and 54°61' has more minutes
        // than a degree holds, so both are unreadable.
        double expected; // NaN: unreadable
    } degrees[] = {{u"55,0871", true, 55.0871},         {u"40.2161 E", false, 40.2161},
                   {u"54°24'35\"", true, 54.40972222},  {u"35°54'", false, 35.9},
                   {u"33°30' S", true, -33.5},           {u"-12.5", false, -12.5},
                   {u"91", true, std::nan("")},           {u"54°61'", true, std::nan("")},
                   {u"40.2161 E", true, std::nan("")},   {u"север", true, std::nan("")},
                   {u"", true, std::nan("")}};
    for (const auto &d : degrees) {
        const QString text = QString::fromUtf16(d.text);
        // Only the cell under test is filled. The same reader serves all the lines, so a
        // coordinate kept from an earlier line would show up in the unreadable cases that follow.
        const QByteArray l = descriptionLine(date, d.latitude ? text : QString(), d.latitude ? QString() : text);
        const IndexedDescription &r = reader.read({1, l});
        const auto v = d.latitude ? r.latitude : r.longitude;
        // NaN equals nothing, itself included, so it needs std::isnan(). The other branch allows a
        // small difference, because the expected decimals are rounded.
        if (std::isnan(d.expected))
            QVERIFY2(!v, qPrintable(text));
        else
            QVERIFY2(v && std::fabs(*v - d.expected) < 1e-6, qPrintable(text));
    }
}

void TestCollection::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // host|port|user|password|database|options (a part of them) or, when refused, part of the message
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("secret"); // never in the message or the shown address
    QTest::newRow("plain") << "postgresql://petr@db.example/coll" << true
                           << QStringList{"db.example", "-1", "petr", "", "coll", ""}
                           << "postgresql://petr@db.example/coll" << QString();
    QTest::newRow("encoded slash in the password")
        << "postgresql://petr:2024%2FSummer@host/db" << true << QStringList{"host", "-1", "petr", "2024/Summer", "db", ""}
        << "postgresql://petr@host/db" << "Summer";
    QTest::newRow("raw slash in the password") << "postgresql://petr:2024/Summer@host/db" << false
                                               << QStringList{"%2F"} << QString() << "Summer";
    QTest::newRow("raw question mark") << "postgresql://petr:a?b7x@host/db" << false << QStringList{"%3F"} << QString()
                                       << "b7x";
    QTest::newRow("raw hash") << "postgresql://petr:a#b7x@host/db" << false << QStringList{"%23"} << QString() << "b7x";
    QTest::newRow("encoded at, IPv6 host, port")
        << "postgresql://petr:p%40ss@[::1]:5433/db" << true << QStringList{"::1", "5433", "petr", "p@ss", "db", ""}
        << "postgresql://petr@[::1]:5433/db" << "p@ss";
    QTest::newRow("socket folder") << "postgresql://u@%2Fvar%2Frun%2Fpostgresql/db" << true
                                   << QStringList{"/var/run/postgresql", "-1", "u", "", "db", ""}
                                   << "postgresql://u@%2Fvar%2Frun%2Fpostgresql/db" << QString();
    QTest::newRow("sslpassword kept out of sight")
        << "postgresql://u@h/db?sslmode=require&sslpassword=s3cr3t" << true
        << QStringList{"h", "-1", "u", "", "db", "sslpassword='s3cr3t'"} << "postgresql://u@h/db?sslmode=require"
        << "s3cr3t";
    QTest::newRow("password as a parameter") << "postgresql://u@h/db?password=pw9" << true
                                             << QStringList{"h", "-1", "u", "pw9", "db", ""} << "postgresql://u@h/db"
                                             << "pw9";
    QTest::newRow("a blank in an option") << "postgresql://u@h/db?application_name=a%20b" << true
                                          << QStringList{"h", "-1", "u", "", "db", "application_name='a b'"}
                                          << "postgresql://u@h/db?application_name=a b" << QString();
    QTest::newRow("bad percent sign") << "postgresql://u:bad7%zz@h/db" << false << QStringList{"шестнадцатеричные"}
                                      << QString() << "bad7";
    QTest::newRow("port out of range") << "postgresql://u@h:99999/db" << false << QStringList{"порт"} << QString()
                                       << QString();
    QTest::newRow("no database") << "postgresql://u@h" << false << QStringList{"не указана база"} << QString()
                                 << QString();
    QTest::newRow("an option cut by a semicolon") << "postgresql://u@h/db?sslpassword=a%3Bb7x" << false
                                                  << QStringList{"«;»"} << QString() << "b7x";
}

void TestCollection::addresses()
{
    if (postgres())
        QSKIP("no database involved");
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, parts);
    QFETCH(QString, display);
    QFETCH(QString, secret);
    CollectionAddress a;
    QString error;
    QCOMPARE(CollectionAddress::parse(text, &a, &error), ok);
    if (!secret.isEmpty()) {
        QVERIFY2(!error.contains(secret), qPrintable(error));
        QVERIFY(!a.displayText().contains(secret) || !ok);
    }
    if (!ok) {
        QVERIFY2(error.contains(parts[0]), qPrintable(error));
        return;
    }
    QVERIFY(a.isPostgreSQL());
    QCOMPARE(a.host(), parts[0]);
    QCOMPARE(a.port(), parts[1].toInt());
    QCOMPARE(a.user(), parts[2]);
    QCOMPARE(a.password(), parts[3]);
    QCOMPARE(a.database(), parts[4]);
    QVERIFY2(a.options().contains(parts[5]), qPrintable(a.options()));
    QCOMPARE(a.displayText(), display);
}

// Degrees in the numeric columns are WGS-84 ones only, the system beside them; the text of every
// position kept; slots count from 1; a month-only date keeps its month.
void TestCollection::storedColumnsSayWhatTheyHold()
{
    // The identifier cell: a UUID is the identifier; anything else, as no cell, leaves the
    // name-based one that every export gives the description.
    const QStringList identifiers{QStringLiteral("6F1C0F2E-3B5A-4C0E-9D8E-1A2B3C4D5E6F"),
                                  QStringLiteral(" RU-0042 "), QString()};
    int made = 0;
    const auto row = [&](const QString &latitude, const QString &longitude, const QString &system,
                         const QString &date) {
        return QList<QPair<int, QString>>{{13, latitude}, {14, longitude}, {16, system},
                                          {verdanta::record::DateColumn, date}, {52, identifiers[made++]},
                                          {verdanta::record::speciesNameColumn(0), QStringLiteral("Poa annua")}};
    };
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/sites.gbo"),
             descriptionFile({row(QStringLiteral("55,5"), QStringLiteral("37,25"), QStringLiteral("WGS 84"),
                                  QStringLiteral("  Июль     2011\t")),
                              row(QStringLiteral("55,5"), QStringLiteral("37,25"), QString(), QStringLiteral("2004-05-12")),
                              row(QStringLiteral("55°30'"), QStringLiteral("37°15'"), QStringLiteral("СК-42"),
                                  QStringLiteral("   2011\t"))}));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);
    QStringList rows;
    {
        QSqlDatabase db = directConnection();
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT d.latitude, d.longitude, d.position_assumed, d.coordinate_system, "
                                      "d.latitude_text, d.date_iso, d.year, d.identifier, s.slot FROM descriptions d "
                                      "JOIN species s ON s.description_id = d.id ORDER BY d.row_number")));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 9; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << r.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QByteArray sites;
    QCOMPARE(cli({QStringLiteral("export"), folder + QStringLiteral("/sites.gbo"), QStringLiteral("--table"),
                  QStringLiteral("sites")},
                 &sites),
             0);
    QStringList ids;
    for (const QByteArray &line : sites.split('\n').mid(1))
        if (!line.isEmpty())
            ids << QString::fromUtf8(line.split(',').value(1));
    QCOMPARE(ids.size(), 3);
    QCOMPARE(ids[0], QStringLiteral("6f1c0f2e-3b5a-4c0e-9d8e-1a2b3c4d5e6f"));
    QCOMPARE(rows, (QStringList{QStringLiteral("55.5|37.25|0|WGS 84|55,5|2011-07|2011|%1|1").arg(ids[0]),
                                QStringLiteral("55.5|37.25|1|NULL|55,5|2004-05-12|2004|%1|1").arg(ids[1]),
                                QStringLiteral("NULL|NULL|NULL|СК-42|55°30'|2011|2011|%1|1").arg(ids[2])}));
}

void TestCollection::strangersAreRefused_data()
{
    QTest::addColumn<QStringList>("sqlite");
    QTest::addColumn<QStringList>("postgresql");
    QTest::addColumn<QString>("named");
    // The trigger that would empty every species record on the next import.
    QTest::newRow("trigger") << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON files BEGIN DELETE FROM species; END"}
                             << QStringList{"CREATE FUNCTION wipe() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$BEGIN DELETE FROM species; RETURN NULL; END$$",
                                            "CREATE TRIGGER wipe AFTER INSERT ON files EXECUTE FUNCTION wipe()"}
                             << QStringLiteral("триггер wipe");
    QTest::newRow("view") << QStringList{"CREATE VIEW recent AS SELECT * FROM files"}
                          << QStringList{"CREATE VIEW recent AS SELECT * FROM files"}
                          << QStringLiteral("представление recent");
    QTest::newRow("a column more") << QStringList{"ALTER TABLE descriptions ADD COLUMN note TEXT"}
                                   << QStringList{"ALTER TABLE descriptions ADD COLUMN note TEXT"}
                                   << QStringLiteral("descriptions");
    QTest::newRow("an index gone") << QStringList{"DROP INDEX descriptions_by_year"}
                                   << QStringList{"DROP INDEX descriptions_by_year"}
                                   << QStringLiteral("нет descriptions_by_year");
    QTest::newRow("a table more") << QStringList{"CREATE TABLE notes (t TEXT)"} << QStringList{"CREATE TABLE notes (t TEXT)"}
                                  << QStringLiteral("таблица notes");
    QTest::newRow("corrupt page") << QStringList{} << QStringList{} << QStringLiteral("повреждена");
}

// A collection somebody changed by hand, or a damaged one: refused with what is wrong, and
// nothing in it runs or changes.
void TestCollection::strangersAreRefused()
{
    QFETCH(QStringList, sqlite);
    QFETCH(QStringList, postgresql);
    QFETCH(QString, named);
    const bool corrupt = sqlite.isEmpty();
    if (corrupt && postgres())
        QSKIP("pages are SQLite's");
    const QString folder = copyFixtures();
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder + "/sample.gbo"}), 0);
    {
        QSqlDatabase db = directConnection();
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        for (const QString &sql : postgres() ? postgresql : sqlite) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
        if (corrupt) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
            const qint64 pageSize = q.value(0).toLongLong();
            QVERIFY(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'descriptions_by_year'"))
                    && q.next());
            const qint64 page = q.value(0).toLongLong();
            q = QSqlQuery();
            db.close();
            QFile file(m_address);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((page - 1) * pageSize));
            file.write(QByteArray(64, '\xEE'));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    const QByteArray before = readAll(m_address);
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 1);
    QVERIFY2(err.contains(named.toUtf8()), err.constData());
    QVERIFY2(err.contains(corrupt ? "импорт в неё отказан" : "изменена не программой Verdanta"), err.constData());
    if (!postgres())
        QCOMPARE(readAll(m_address), before);
    if (!corrupt) {
        // Searching is refused too: what someone else added is never relied on.
        QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("find"), m_address}, &out, &err), 1);
        QVERIFY2(err.contains(named.toUtf8()), err.constData());
    }
    // The trigger never ran: every species record of the sample is still there.
    if (!corrupt) {
        {
            QSqlDatabase db = directConnection();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM species")) && q.next());
            QCOMPARE(q.value(0).toInt(), 128);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    }
}

// Pairs whose similarity is known by hand: an identical copy (Ball 1), covers 40/10/5 against
// 40/10/0 (Ball 1700/1725 = 0.9855, Jaccard 2/3), the same list in another year or 110 km away
// (never compared), and a copy without a position (compared on its year).
void TestCollection::duplicatesWithKnownAnswers()
{
    using verdanta::record::speciesCoverColumn, verdanta::record::speciesNameColumn;
    const auto row = [](const QString &year, const QString &latitude, const QList<QPair<QString, QString>> &species) {
        QList<QPair<int, QString>> cells{{verdanta::record::DateColumn, year}, {13, latitude},
                                         {14, latitude.isEmpty() ? QString() : QStringLiteral("37,0")}};
        for (int s = 0; s < species.size(); ++s)
            cells << QPair<int, QString>{speciesNameColumn(s), species[s].first}
                  << QPair<int, QString>{speciesCoverColumn(s), species[s].second};
        return cells;
    };
    const QList<QPair<QString, QString>> three{{"Stipa pennata", "40"}, {"Festuca valesiaca", "10"}, {"Salvia nutans", "5"}};
    const QList<QPair<QString, QString>> two{{"Stipa pennata", "40"}, {"Festuca valesiaca", "10"}};
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/dup.gbo"),
             descriptionFile({row("2010", "55,0", three), row("2010", "55,0", three), row("2010", "55,0005", two),
                              row("2011", "55,0", three), row("", "", {{"Poa annua", "50"}, {"Poa pratensis", "20"}}),
                              row("2010", "56,0", three), row("2011", "", three)}));
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("duplicates"), m_address, QStringLiteral("--csv")}, &out,
                 &err),
             0);
    QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeFirst(), QStringLiteral("file_a,row_a,file_b,row_b,ball,jaccard"));
    lines.replaceInStrings(folder + QStringLiteral("/dup.gbo"), QStringLiteral("dup"));
    QCOMPARE(lines, (QStringList{"dup,1,dup,2,1.0000,1.0000", "dup,4,dup,7,1.0000,1.0000", "dup,1,dup,3,0.9855,0.6667",
                                 "dup,2,dup,3,0.9855,0.6667"}));
    // A higher threshold (with either decimal sign) leaves the copies; a filter the descriptions it names.
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("duplicates"), m_address, QStringLiteral("--min-similarity"),
                  QStringLiteral("0,99")},
                 &out, &err),
             0);
    QCOMPARE(QString::fromUtf8(out).count(u'\n'), 2);
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("duplicates"), m_address, QStringLiteral("--year-from"),
                  QStringLiteral("2011")},
                 &out, &err),
             0);
    QCOMPARE(QString::fromUtf8(out).count(u'\n'), 1);
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("duplicates"), m_address, QStringLiteral("--min-similarity"),
                  QStringLiteral("1.5")},
                 &out, &err),
             2);
}

// Two members of a team import at once into one collection that does not exist yet: two
// programs, ten files each, the same new species names met in opposite orders. Every file of
// both lands, and each name is there once.
void TestCollection::twoImportersAtOnce()
{
    // Enough descriptions to a file that two importers taking ids at once would interleave them.
    constexpr int Files = 10, Descriptions = 100, Names = 60;
    const auto makeFolder = [&](const QString &name, bool backwards) {
        const QString folder = m_dir->filePath(name);
        QDir().mkpath(folder);
        for (int f = 0; f < Files; ++f) {
            QList<QList<QPair<int, QString>>> rows;
            for (int d = 0; d < Descriptions; ++d) {
                QList<QPair<int, QString>> cells{{verdanta::record::DateColumn, QStringLiteral("2020")}};
                for (int slot = 0; slot < 20; ++slot) {
                    const int n = (f * 7 + d * 20 + slot) % Names;
                    cells << QPair<int, QString>{verdanta::record::speciesNameColumn(slot),
                                                 QStringLiteral("Species %1 %2").arg(name).arg(backwards ? Names - 1 - n : n)}
                          << QPair<int, QString>{verdanta::record::speciesCoverColumn(slot), QStringLiteral("5")};
                }
                rows << cells;
            }
            // The other folder's names too: the same new names for both importers.
            QByteArray bytes = descriptionFile(rows);
            bytes.replace(("Species " + name).toUtf8(), "Species common");
            writeAll(folder + QStringLiteral("/%1.gbo").arg(f, 2, 10, QLatin1Char('0')), bytes);
        }
        return folder;
    };
    const QString a = makeFolder(QStringLiteral("a"), false);
    const QString b = makeFolder(QStringLiteral("b"), true);
    for (int round = 0; round < 10; ++round) {
        if (postgres())
            emptyDatabase();
        else
            m_address = m_dir->filePath(QStringLiteral("shared-%1.sqlite").arg(round));
        QProcess first, second;
        startCli(&first, {QStringLiteral("collection"), QStringLiteral("import"), m_address, a});
        startCli(&second, {QStringLiteral("collection"), QStringLiteral("import"), m_address, b});
        for (QProcess *p : {&first, &second}) {
            QVERIFY(p->waitForFinished(120000));
            const QByteArray err = p->readAllStandardError();
            QVERIFY2(p->exitCode() == 0 && err.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(
                                                               QString::fromUtf8(err))));
            QVERIFY2(p->readAllStandardOutput().startsWith("файлов: добавлено 10,"), qPrintable(QString::number(round)));
        }
        QByteArray out;
        QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("stats"), m_address}, &out), 0);
        const QStringList lines = QString::fromUtf8(out).split(u'\n');
        QCOMPARE(lines.mid(0, 4), (QStringList{QStringLiteral("файлов: 20"),
                                               QStringLiteral("описаний: %1").arg(2 * Files * Descriptions),
                                               QStringLiteral("записей о видах: %1").arg(2 * Files * Descriptions * 20),
                                               QStringLiteral("разных названий: %1").arg(Names)}));
        // Each file's descriptions have consecutive ids, as the searches that read by file
        // ranges rely on.
        {
            QSqlDatabase db = directConnection();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM file_counts c WHERE c.last_description - "
                                          "c.first_description + 1 <> (SELECT count(*) FROM descriptions d "
                                          "WHERE d.file_id = c.file_id)")));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() == 0, qPrintable(QStringLiteral("round %1: files with interleaved ids: %2")
                                                             .arg(round)
                                                             .arg(q.value(0).toInt())));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    }
}

// Two members re-import the same changed file at once: the second waits for the first and then
// finds nothing left to change; the file's descriptions are never written twice.
void TestCollection::twoImportersOfOneChangedFile()
{
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/sample.gbo");
    const QByteArray original = readAll(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"));
    const auto useCollection = [&](const QString &name) {
        if (postgres())
            emptyDatabase();
        else
            m_address = m_dir->filePath(name + QStringLiteral(".sqlite"));
    };
    for (const char *editName : {"a region", "most descriptions changed"}) {
        const FileEdit &e = *std::find_if(std::begin(FileEdits), std::end(FileEdits),
                                          [&](const FileEdit &f) { return qstrcmp(f.name, editName) == 0; });
        QList<QByteArray> lines = fileLines(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"));
        QByteArray lineEnd = "\r\n";
        e.edit(lines, &lineEnd);
        const QByteArray edited = lines.join(lineEnd) + lineEnd;
        writeAll(path, edited);
        useCollection(QStringLiteral("expected-%1").arg(editName));
        QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);
        QString error;
        const QStringList expected = collectionContent(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        for (int round = 0; round < 5; ++round) {
            const QString shown = QStringLiteral("%1, round %2").arg(editName).arg(round);
            writeAll(path, original);
            useCollection(QStringLiteral("%1-%2").arg(editName).arg(round));
            QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}), 0);
            writeAll(path, edited);
            QProcess first, second;
            for (QProcess *p : {&first, &second})
                startCli(p, {QStringLiteral("collection"), QStringLiteral("import"), m_address, folder});
            for (QProcess *p : {&first, &second}) {
                QVERIFY(p->waitForFinished(120000));
                const QByteArray err = p->readAllStandardError();
                QVERIFY2(p->exitCode() == 0 && err.isEmpty(), qPrintable(shown + u' ' + QString::fromUtf8(err)));
            }
            QCOMPARE(collectionContent(&error), expected);
            QVERIFY2(error.isEmpty(), qPrintable(shown + u' ' + error));
        }
    }
}

// With a write-ahead log a reader never holds an import back and an import never holds a reader
// back; a program that keeps the write lock is named, once, and the import stops there.
void TestCollection::readersAndWritersShareSQLite()
{
    if (postgres())
        QSKIP("a SQLite file only");
    const QString folder = copyFixtures();
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder + "/sample.gbo"}), 0);
    QByteArray out, err;
    {
        // A reader in the middle of its rows ("find | less" left open).
        QSqlDatabase reader = directConnection();
        QSqlQuery rows(reader);
        QVERIFY(QSqlQuery(reader).exec(QStringLiteral("BEGIN")));
        QVERIFY(rows.exec(QStringLiteral("SELECT id FROM descriptions")) && rows.next());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, folder}, &out, &err), 0);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(out.startsWith("файлов: добавлено 2, изменено 0, без изменений 1"), out.constData());
        rows.finish();
        QSqlQuery(reader).exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    {
        // A writer that holds its transaction open: searches go on; an import waits a while,
        // then stops at its first file with one message that says who holds the collection.
        QSqlDatabase writer = directConnection();
        QVERIFY(QSqlQuery(writer).exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(QSqlQuery(writer).exec(QStringLiteral("DELETE FROM species")));
        QCOMPARE(findRows({}).size(), 11);
        const QString more = m_dir->filePath(QStringLiteral("more"));
        QDir().mkpath(more);
        for (const char *name : {"x.gbo", "y.gbo", "z.gbo"})
            QVERIFY(QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), more + u'/' + QLatin1String(name)));
        QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, more}, &out, &err), 1);
        QCOMPARE(err.count("сейчас изменяет другая программа"), 1);
        QVERIFY2(err.contains("импорт остановлен; не импортировано файлов: 3"), err.constData());
        QVERIFY2(out.startsWith("файлов: добавлено 0"), out.constData());
        QSqlQuery(writer).exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QCOMPARE(findRows({QStringLiteral("--genus"), QStringLiteral("jurinea")}), QStringList{"more/extra.gbo:1"});
}

// An import far larger than the write-ahead log may grow: the log stays within its bound while
// the files go in; a reader that holds an earlier state of the collection meanwhile (so that
// nothing of the log can be copied into the file) neither stops the import nor sees it; and the
// collection holds every row afterwards.
void TestCollection::aLongImportKeepsItsLogShort()
{
    if (postgres())
        QSKIP("a SQLite file only");
    // A file's rows take about 6 MB of the log; a dozen of them more than the 64 MB it may grow to.
    const QString first = m_dir->filePath(QStringLiteral("first")), second = m_dir->filePath(QStringLiteral("second"));
    for (int f = 0; f < 26; ++f) {
        const QString folder = f < 14 ? first : second;
        QDir().mkpath(folder);
        verdanta::bench::makeFile(folder + QStringLiteral("/f%1.gbo").arg(f, 2, 10, QLatin1Char('0')), f, 1000);
    }
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Write, &error), qPrintable(error));
    CollectionImporter importer(db);
    const QString log = m_address + QStringLiteral("-wal");
    qint64 longestLog = 0;
    importer.setProgress([&](const ImportProgress &) { longestLog = std::max(longestLog, QFileInfo(log).size()); });
    ImportSummary summary;
    QVERIFY2(importer.run({first}, &summary), qPrintable(summary.errors.join(u'\n')));
    longestLog = std::max(longestLog, QFileInfo(log).size());
    QCOMPARE(summary.descriptions, 14000);
    constexpr qint64 MB = 1024 * 1024;
    QVERIFY2(QFileInfo(m_address).size() > 80 * MB, qPrintable(QString::number(QFileInfo(m_address).size())));
    QVERIFY2(longestLog < 80 * MB, qPrintable(QString::number(longestLog)));

    const auto count = [](QSqlDatabase c, const char *sql) {
        QSqlQuery q(c);
        return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : -1;
    };
    {
        QSqlDatabase reader = directConnection();
        QVERIFY(QSqlQuery(reader).exec(QStringLiteral("BEGIN")));
        QCOMPARE(count(reader, "SELECT count(*) FROM descriptions"), 14000);
        ImportSummary more;
        QVERIFY2(importer.run({second}, &more), qPrintable(more.errors.join(u'\n')));
        QCOMPARE(more.added, 12);
        QCOMPARE(count(reader, "SELECT count(*) FROM descriptions"), 14000);
        QVERIFY(QSqlQuery(reader).exec(QStringLiteral("COMMIT")));
        QCOMPARE(count(reader, "SELECT count(*) FROM descriptions"), 26000);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QCOMPARE(count(db.db(), "SELECT count(*) FROM species"), 26 * 40000);
    QSqlQuery check(db.db());
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
}

// A collection that cannot grow (here SQLite's page limit, which fails as a full disk does)
// stops the import at its first file, with one message that gives the free space, and says
// which files went in before it.
void TestCollection::aFullDiskStopsTheImport()
{
    if (postgres())
        QSKIP("a SQLite file only");
    const QString folder = copyFixtures();
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Write, &error), qPrintable(error));
    CollectionImporter importer(db);
    ImportSummary first;
    QVERIFY(importer.run({folder + QStringLiteral("/more/extra.gbo")}, &first));
    QSqlQuery pages(db.db());
    QVERIFY(pages.exec(QStringLiteral("PRAGMA page_count")) && pages.next());
    const int used = pages.value(0).toInt();
    pages.finish();
    QVERIFY(pages.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(used + 1)));
    pages.finish();
    ImportSummary summary;
    QVERIFY(!importer.run({folder}, &summary));
    QVERIFY2(summary.stopped, qPrintable(summary.text() + u'\n' + summary.errors.join(u'\n')));
    QCOMPARE(summary.errors.size(), 1);
    QVERIFY2(summary.errors[0].contains(QStringLiteral("диск заполнен (свободно")), qPrintable(summary.errors[0]));
    QCOMPARE(summary.unchanged, 0);
    QCOMPARE(summary.added, 0);
    QVERIFY2(summary.stopText().contains(QStringLiteral("не импортировано файлов: 3"))
                 && summary.stopText().contains(QStringLiteral("ни один файл")),
             qPrintable(summary.stopText()));
}

// The server ends the import's connection after its first file: one message, and the summary
// names the file that went in.
void TestCollection::aServerGoneStopsTheImport()
{
    if (!postgres())
        QSKIP("a PostgreSQL server only");
    const QString folder = copyFixtures();
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Write, &error), qPrintable(error));
    QSqlQuery pid(db.db());
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const qint64 backend = pid.value(0).toLongLong();
    pid.finish();
    CollectionImporter importer(db);
    importer.setProgress([&](const ImportProgress &p) {
        if (p.file != 2)
            return;
        QSqlDatabase other = directConnection();
        QSqlQuery(other).exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        other.close();
    });
    ImportSummary summary;
    QVERIFY(!importer.run({folder}, &summary));
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    QVERIFY(summary.stopped);
    QCOMPARE(summary.errors.size(), 1);
    QVERIFY2(summary.errors[0].contains(QStringLiteral("связь с сервером потеряна")), qPrintable(summary.errors[0]));
    QCOMPARE(summary.imported, QStringList{folder + QStringLiteral("/more/descriptions.gbo")});
    QVERIFY2(summary.stopText().contains(QStringLiteral("не импортировано файлов: 2")), qPrintable(summary.stopText()));
}

// A server that stops answering in the middle of a search (its process stopped, as a network
// that drops would leave it): the search ends within the silence allowed, with one message.
void TestCollection::aServerThatStopsAnsweringIsGivenUp()
{
    if (!postgres())
        QSKIP("a PostgreSQL server only");
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), m_address, copyFixtures()}), 0);
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Read, &error), qPrintable(error));
    QSqlQuery pid(db.db());
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const pid_t backend = pid_t(pid.value(0).toLongLong());
    pid.finish();
    QVERIFY(::kill(backend, SIGSTOP) == 0);
    QElapsedTimer clock;
    clock.start();
    const bool found = CollectionQuery(db).find({}, [](const CollectionMatch &) { return true; }, &error);
    const qint64 waited = clock.elapsed();
    ::kill(backend, SIGCONT);
    QVERIFY(!found);
    QVERIFY2(waited < (CollectionDatabase::SilenceSeconds + 1) * 1000, qPrintable(QString::number(waited)));
    QVERIFY2(error.contains(QStringLiteral("сервер не отвечает")), qPrintable(error));
    QCOMPARE(db.fatal(), Fatal::ServerGone);
}

// A server that takes the connection and never answers: the command says so, once, and ends
// within the silence allowed.
void TestCollection::aSilentServerIsToldByTheCommand()
{
    if (postgres())
        QSKIP("once is enough");
    SilentServer server;
    QVERIFY(server.isListening());
    QElapsedTimer clock;
    clock.start();
    QByteArray out, err;
    QCOMPARE(cli({QStringLiteral("collection"), QStringLiteral("import"), server.address(), copyFixtures()}, &out, &err),
             1);
    QVERIFY2(clock.elapsed() < CollectionDatabase::SilenceSeconds * 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(err.count("сервер не отвечает"), 1);
    QCOMPARE(QString::fromUtf8(err).count(u'\n'), 1);
}

// Makes a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// include after it is needed because a Q_OBJECT class defined in a .cpp file has its moc output
// compiled in here.
QTEST_GUILESS_MAIN(TestCollection)
#include "tst_collection.moc"
