// Figures of the relevé collection on a SQLite file: 100 description files x 1000 descriptions
// x 40 species, made at run time in a temporary folder. Beside the import, in the same run, the
// time SQLite alone takes to write as many species rows: the floor on the machine at hand.
//   bench_collection [files] [descriptions per file]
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
    exec("PRAGMA cache_size=-65536");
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
        for (int name = 0; name < 4000; ++name)
            for (int k = 0; k < perName; ++k) {
                const int cover = 1 + (name + k) % 60;
                const QByteArray coverText = QByteArray::number(cover);
                sqlite3_bind_int64(insert, 1, f);
                sqlite3_bind_int64(insert, 2, name);
                sqlite3_bind_int64(insert, 3, qint64(f) * perFile + k * (perFile / perName) + name % (perFile / perName));
                sqlite3_bind_int(insert, 4, name % 150);
                sqlite3_bind_text(insert, 5, coverText.constData(), int(coverText.size()), SQLITE_STATIC);
                sqlite3_bind_double(insert, 6, cover);
                sqlite3_bind_null(insert, 7);
                sqlite3_bind_text(insert, 8, "2", 1, SQLITE_STATIC);
                sqlite3_bind_null(insert, 9);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    qFatal("%s", sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
        exec("COMMIT");
    }
    const double ms = milliseconds(t);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
    return 0;
}
