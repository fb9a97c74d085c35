// Figures of the relevé collection on a SQLite file: 100 description files x 1000 descriptions
// x 40 species, made at run time in a temporary folder. Beside the import, in the same run, the
// time SQLite alone takes to write as many species rows: the floor on the machine at hand.
//   bench_collection [files] [descriptions per file]
// The re-import of 3 changed files into a collection of 800 000 species records, on a SQLite
// file and on the PostgreSQL server of a cluster started by tests/collection/pgcluster.sh:
//   bench_collection reimport PGDIR
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "collectionbenchdata.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace verdanta;
using namespace verdanta::collection;
using verdanta::bench::makeFile;
using verdanta::bench::speciesName;

namespace {

// The peak resident size of this process so far, in MB.
double peakMegabytes()
{
    // Linux keeps this high-water mark in kB, on a line such as "VmHWM: 204800 kB", which gives
    // 200 here. The mark doesn't fall when memory is freed, so the moment of each call matters.
    // Where the file can't be opened or has no such line, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

double milliseconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The floor under the import on this machine: the same number of species rows, in key order, one
// transaction per file, written through SQLite's C interface into a table of the collection's
// species columns and nothing else (no descriptions, no files read, no names). Returns its time.
double rawSpeciesInsertMs(const QString &path, int files, int perFile)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    const auto exec = [db](const char *sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
    };
    // A negative cache size counts KiB, so this is 64 MiB.
    exec("PRAGMA cache_size=-65536");
    // WITHOUT ROWID stores the rows in the primary key's own tree, so there is no second index to
    // write.
    exec("CREATE TABLE species (file_id BIGINT NOT NULL, name_id BIGINT NOT NULL, description_id BIGINT NOT NULL,"
         " slot INTEGER NOT NULL, cover_text TEXT, cover DOUBLE PRECISION, height TEXT, layer TEXT, phase TEXT,"
         " PRIMARY KEY (file_id, name_id, description_id, slot)) WITHOUT ROWID");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO species VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    QElapsedTimer t;
    t.start();
    // 4000 names a file, each in perFile * 40 / 4000 descriptions, as in the files made above.
    const int perName = std::max(1, perFile * 40 / 4000);
    for (int f = 1; f <= files; ++f) {
        exec("BEGIN");
        // The loops run in primary key order, file, name, then description, so each row goes in
        // after the last one. With 1000 descriptions a file, perName is 10 and the file gets 4000
        // x 10 = 40000 rows, as many as 1000 descriptions of 40 species. Below 100 descriptions
        // perName is held at 1, which keeps the divisions by it defined.
        for (int name = 0; name < 4000; ++name)
            for (int k = 0; k < perName; ++k) {
                const int cover = 1 + (name + k) % 60;
                const QByteArray coverText = QByteArray::number(cover);
                sqlite3_bind_int64(insert, 1, f);
                sqlite3_bind_int64(insert, 2, name);
                // Spreads a name's rows evenly over the file, rising with k so that keys stay
                // distinct and ordered: for file 1 of 1000 descriptions, name 250 and k 3 give
                // 1000 + 3 * 100 + 50 = 1350.
                sqlite3_bind_int64(insert, 3, qint64(f) * perFile + k * (perFile / perName) + name % (perFile / perName));
                sqlite3_bind_int(insert, 4, name % 150);
                // SQLITE_STATIC makes SQLite use the buffer without copying it, so coverText has
                // to live until the step below is done.
                sqlite3_bind_text(insert, 5, coverText.constData(), int(coverText.size()), SQLITE_STATIC);
                sqlite3_bind_double(insert, 6, cover);
                // Height, here, and phase, below, are NULL because the generated files leave them
                // unfilled.
                sqlite3_bind_null(insert, 7);
                sqlite3_bind_text(insert, 8, "2", 1, SQLITE_STATIC);
                sqlite3_bind_null(insert, 9);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    qFatal("%s", sqlite3_errmsg(db));
                // A statement that has been stepped must be reset before new values can be bound
                // to it.
                sqlite3_reset(insert);
            }
        exec("COMMIT");
    }
    // Taken after the last COMMIT, so the cost of the transactions is included, but not that of
    // closing.
    const double ms = milliseconds(t);
    // The statement goes first: sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ms;
}

// A collection emptied for the figure: a new SQLite file, or the PostgreSQL database with its
// schema dropped.
QString emptyCollection(const QString &pgDir, const QTemporaryDir &dir)
{
    if (pgDir.isEmpty())
        return dir.filePath(QStringLiteral("reimport.sqlite"));
    QFile address(pgDir + QStringLiteral("/address")), password(pgDir + QStringLiteral("/password"));
    if (!address.open(QIODevice::ReadOnly) || !password.open(QIODevice::ReadOnly))
        qFatal("no PostgreSQL cluster in %s (tests/collection/pgcluster.sh start DIR)", qPrintable(pgDir));
    qputenv("PGPASSWORD", password.readAll().trimmed());
    const QString target = QString::fromUtf8(address.readAll().trimmed()) + QStringLiteral("collection_tests");
    // Through a connection of its own: whatever the database holds now, a collection or not.
    {
        CollectionAddress parsed;
        QString error;
        if (!CollectionAddress::parse(target, &parsed, &error))
            qFatal("%s", qPrintable(error));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reset"));
        db.setHostName(parsed.host());
        db.setUserName(parsed.user());
        db.setDatabaseName(parsed.database());
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        for (const char *sql : {"SET client_min_messages TO warning", "DROP SCHEMA public CASCADE", "CREATE SCHEMA public"})
            if (!q.exec(QString::fromLatin1(sql)))
                qFatal("%s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reset"));
    return target;
}

// Milliseconds of a re-import of 3 changed files of `files` into the collection at `target`,
// after their first import (median of 3 rounds): wholly rewritten, and then with 10 of their
// descriptions edited.
struct Reimport
{
    double rewrittenMs, editedMs;
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Reimport reimportMs(const QString &target, const QString &folder, const QStringList &files, int perFile,
                    qint64 *species)
{
    CollectionDatabase db;
    QString error;
    if (!db.open(target, CollectionDatabase::Access::Write, &error))
        qFatal("%s", qPrintable(error));
    CollectionImporter importer(db);
    ImportSummary first;
    if (!importer.run({folder}, &first))
        qFatal("%s", qPrintable(first.errors.join(u'\n')));
    *species = first.speciesRecords;
    const auto timed = [&](const auto &change) {
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            for (int f = 0; f < 3; ++f)
                change(f, round);
            QElapsedTimer t;
            t.start();
            ImportSummary again;
            if (!importer.run({folder}, &again) || again.changed != 3)
                qFatal("re-import: %s", qPrintable(again.text() + u'\n' + again.errors.join(u'\n')));
            times.push_back(milliseconds(t));
        }
        return median(times);
    };
    Reimport r;
    r.rewrittenMs = timed([&](int f, int round) { makeFile(files[f * 5], 1000 * (round + 1) + f, perFile); });
    r.editedMs = timed([&](int f, int round) { makeFile(files[f * 5], 1000 * 3 + f, perFile, round + 1); });
    return r;
}

int reimportFigures(const QString &pgDir)
{
    constexpr int Files = 20, PerFile = 1000; // x 40 species: 800 000 records
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    QStringList files;
    for (int f = 0; f < Files; ++f) {
        files << folder + QStringLiteral("/f%1.gbo").arg(f, 3, 10, QLatin1Char('0'));
        makeFile(files.last(), f, PerFile);
    }
    qint64 species = 0;
    const Reimport sqlite = reimportMs(emptyCollection(QString(), dir), folder, files, PerFile, &species);
    for (int f = 0; f < Files; ++f)
        makeFile(files[f], f, PerFile);
    const Reimport pg = reimportMs(emptyCollection(pgDir, dir), folder, files, PerFile, &species);
    std::printf("re-import of 3 changed files into a collection of %lld species records (goal: PostgreSQL under "
                "1000 ms and within 5x SQLite)\n",
                species);
    const auto line = [](const char *what, double sqliteMs, double pgMs) {
        std::printf("  %-40s SQLite %6.0f ms   PostgreSQL %6.0f ms (%.1fx SQLite)   %s\n", what, sqliteMs, pgMs,
                    pgMs / sqliteMs, pgMs < 1000 && pgMs <= 5 * sqliteMs ? "met" : "NOT MET");
    };
    line("10 descriptions of each file edited", sqlite.editedMs, pg.editedMs);
    line("each file wholly rewritten", sqlite.rewrittenMs, pg.rewrittenMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "reimport") == 0) {
        if (argc < 3)
            qFatal("usage: bench_collection reimport PGDIR");
        return reimportFigures(QString::fromLocal8Bit(argv[2]));
    }
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 100;
    const int perFile = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    std::printf("making %d files x %d descriptions x 40 species in %s\n", fileCount, perFile, qPrintable(folder));
    QStringList files;
    for (int f = 0; f < fileCount; ++f) {
        files << folder + QStringLiteral("/f%1.gbo").arg(f, 3, 10, QLatin1Char('0'));
        makeFile(files.last(), f, perFile);
    }
    const double afterMaking = peakMegabytes();

    CollectionDatabase db;
    QString error;
    if (!db.open(dir.filePath(QStringLiteral("c.sqlite")), CollectionDatabase::Access::Write, &error))
        qFatal("%s", qPrintable(error));
    CollectionImporter importer(db);
    double peakAfterTen = 0;
    importer.setProgress([&](const ImportProgress &p) {
        if (p.file == 11)
            peakAfterTen = peakMegabytes();
    });
    QElapsedTimer t;
    t.start();
    const std::clock_t cpuStart = std::clock();
    ImportSummary summary;
    if (!importer.run({folder}, &summary))
        qFatal("%s", qPrintable(summary.errors.join(u'\n')));
    const double importMs = milliseconds(t);
    // The processor time too: on a machine shared with other work the wall time says little.
    const double importCpuMs = double(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC;
    const double peakAll = peakMegabytes();
    std::printf("import: %lld descriptions, %lld species records in %.0f ms = %.0f descriptions/s "
                "(processor time %.0f ms = %.0f descriptions/s)\n",
                summary.descriptions, summary.speciesRecords, importMs, summary.descriptions / importMs * 1000,
                importCpuMs, summary.descriptions / importCpuMs * 1000);
    const double rawMs = rawSpeciesInsertMs(dir.filePath(QStringLiteral("raw.sqlite")), fileCount, perFile);
    std::printf("the species rows alone through SQLite's C interface (the floor): %.0f ms; import / floor %.2f\n",
                rawMs, importMs / rawMs);
    std::printf("peak memory: %.0f MB after making the files, %.0f MB after 10 files imported, %.0f MB after %d\n",
                afterMaking, peakAfterTen, peakAll, fileCount);

    t.restart();
    ImportSummary again;
    importer.setProgress({});
    importer.run({folder}, &again);
    std::printf("re-import unchanged: %d files in %.0f ms\n", again.unchanged, milliseconds(t));

    // A species of about 1% of the descriptions.
    const QString wanted = speciesName(1234);
    CollectionFilter filter;
    filter.species = wanted;
    std::vector<double> findTimes;
    qint64 matches = 0;
    for (int i = 0; i < 7; ++i) {
        CollectionQuery query(db);
        matches = 0;
        t.restart();
        query.find(filter, [&](const CollectionMatch &) { return ++matches, true; }, &error);
        findTimes.push_back(milliseconds(t));
    }
    std::sort(findTimes.begin(), findTimes.end());
    const double findMs = findTimes[findTimes.size() / 2];

    // The same search by reading every file as `verdanta-cli list` does.
    t.restart();
    qint64 scanned = 0;
    for (const QString &path : std::as_const(files)) {
        DescriptionTable gbo;
        if (!gbo.readFile(path, nullptr, &error))
            qFatal("%s", qPrintable(error));
        for (int row : gbo.descriptionRows())
            for (int s = 0; s <= record::LastSpeciesSlot; ++s)
                if (gbo.cell(record::speciesNameColumn(s), row).trimmed() == wanted) {
                    ++scanned;
                    break;
                }
    }
    const double scanMs = milliseconds(t);
    std::printf("find --species: %lld matches in %.1f ms (median of 7); reading the files: %lld matches in %.0f ms; "
                "ratio %.0fx\n",
                matches, findMs, scanned, scanMs, scanMs / findMs);

    // Duplicates over the whole collection, with the first 1000 descriptions copied once more so
    // that there are some to find.
    makeFile(folder + QStringLiteral("/copy.gbo"), 0, perFile);
    ImportSummary copies;
    importer.run({folder}, &copies);
    const double beforeDuplicates = peakMegabytes();
    t.restart();
    QList<DuplicatePair> pairs;
    if (!CollectionQuery(db).duplicates({}, {}, &pairs, &error))
        qFatal("%s", qPrintable(error));
    std::printf("duplicates over %lld descriptions: %lld pairs in %.0f ms; peak memory %.0f MB before, %.0f MB after\n",
                summary.descriptions + copies.descriptions, qint64(pairs.size()), milliseconds(t), beforeDuplicates,
                peakMegabytes());
    return 0;
}
