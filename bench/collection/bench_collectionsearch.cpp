// The collection's search and counts at archive scale: 1000 description files x 1000
// descriptions x 40 species (1 000 000 descriptions, 40 000 000 species records), made at run
// time, imported into a SQLite collection, then each `collection find` filter and
// `collection stats` run in a fresh process of their own (the page cache holding the collection,
// as after any earlier use), beside grep over the same files and the same counts by scanning,
// in the same run.
//   bench_collectionsearch [--keep DIR] [files] [descriptions per file]
// With --keep, DIR keeps the files and the collection between runs (made when missing). Where
// the import imported files (a new collection), it is set beside sqlite3's own `.import` of
// the same rows from CSV.
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "collectionbenchdata.h"
#include "store/cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verdanta;
using namespace verdanta::collection;

namespace {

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

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

CollectionFilter parseFilter(const QStringList &args)
{
    CollectionFilter f;
    for (const QString &a : args) {
        const QString key = a.section(u'=', 0, 0), value = a.section(u'=', 1);
        if (key == QLatin1String("species")) f.species = value;
        else if (key == QLatin1String("genus")) f.genus = value;
        else if (key == QLatin1String("formation")) f.formation = value;
        else if (key == QLatin1String("association")) f.association = value;
        else if (key == QLatin1String("author")) f.author = value;
        else if (key == QLatin1String("region")) f.region = value;
        else if (key == QLatin1String("text")) f.text = value;
        else if (key == QLatin1String("from")) f.yearFrom = value.toInt();
        else if (key == QLatin1String("to")) f.yearTo = value.toInt();
    }
    return f;
}

// In the fresh process: open, the first 1000 matches, then the count; prints the times.
int childFind(const QString &address, const QStringList &filterArgs)
{
    QElapsedTimer t;
    t.start();
    CollectionDatabase db;
    QString error;
    if (!db.open(address, CollectionDatabase::Access::Read, &error))
        qFatal("%s", qPrintable(error));
    int shown = 0;
    if (!CollectionQuery(db).find(parseFilter(filterArgs), [&](const CollectionMatch &) { return ++shown < 1000; },
                                  &error))
        qFatal("%s", qPrintable(error));
    const double first = ms(t);
    qint64 count = 0;
    if (!CollectionQuery(db).count(parseFilter(filterArgs), &count, &error))
        qFatal("%s", qPrintable(error));
    std::printf("%d %.2f %lld %.2f\n", shown, first, count, ms(t));
    return 0;
}

// `collection stats` as it runs now, and the same figures counted by scanning the rows.
int childStats(const QString &address, bool scan)
{
    QElapsedTimer t;
    t.start();
    CollectionDatabase db;
    QString error;
    if (!db.open(address, CollectionDatabase::Access::Read, &error))
        qFatal("%s", qPrintable(error));
    qint64 records = 0;
    if (!scan) {
        CollectionStats s;
        if (!CollectionQuery(db).stats(&s, &error))
            qFatal("%s", qPrintable(error));
        records = s.speciesRecords;
    } else {
        for (const char *sql : {"SELECT count(*) FROM files", "SELECT count(*) FROM descriptions",
                                "SELECT count(*) FROM species", "SELECT count(DISTINCT name_id) FROM species",
                                "SELECT name_id, count(*) AS n FROM species GROUP BY name_id ORDER BY n DESC LIMIT 20"}) {
            QSqlQuery q(db.db());
            if (!q.exec(QString::fromLatin1(sql)))
                qFatal("%s", sql);
            while (q.next())
                if (qstrcmp(sql, "SELECT count(*) FROM species") == 0)
                    records = q.value(0).toLongLong();
        }
    }
    std::printf("%.2f %.1f %lld\n", ms(t), peakMegabytes(), records);
    return 0;
}

// Runs the sqlite3 shell on `database` with `script` as its input; its wall time in ms, or -1.
double sqliteShell(const QString &database, const QByteArray &script, const QString &output = QString())
{
    QProcess p;
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
    if (!p.waitForStarted()) {
        std::printf("no sqlite3 shell (Debian's package sqlite3): the import has no baseline\n");
        return -1;
    }
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::printf("sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return ms(t);
}

// The baseline of the import: the same rows (descriptions, their lines, names, species
// records), written out as CSV by the sqlite3 shell (not timed), then loaded by its own
// `.import` into tables of the same columns without any index, in a fresh database.
void importBaseline(const QString &root, const QString &address, double importMs, bool *allMet)
{
    const QString csv = root + QStringLiteral("/csv");
    QDir().mkpath(csv);
    const char *const tables[] = {"descriptions", "description_lines", "names", "species"};
    QByteArray makeTables = "ATTACH '" + address.toUtf8() + "' AS c;\n";
    QByteArray load = ".mode csv\n";
    for (const char *table : tables) {
        const QString file = csv + u'/' + QLatin1String(table) + QStringLiteral(".csv");
        if (sqliteShell(address, QByteArray(".mode csv\nSELECT * FROM ") + table + ";\n", file) < 0)
            return;
        makeTables += QByteArray("CREATE TABLE ") + table + " AS SELECT * FROM c." + table + " WHERE 0;\n";
        load += ".import '" + file.toUtf8() + "' " + table + "\n";
    }
    const QString baseline = root + QStringLiteral("/baseline.sqlite");
    QFile::remove(baseline);
    if (sqliteShell(baseline, makeTables) < 0)
        return;
    const double baselineMs = sqliteShell(baseline, load);
    if (baselineMs < 0)
        return;
    const bool met = importMs <= baselineMs;
    *allMet = *allMet && met;
    std::printf("import %.1f s; sqlite3's own .import of the same rows from CSV, same run: %.1f s; ratio %.2f %s\n",
                importMs / 1000, baselineMs / 1000, importMs / baselineMs, met ? "met" : "NOT MET");
    QFile::remove(baseline);
    QDir(csv).removeRecursively();
}

struct Run
{
    QStringList out;
    double wallMs = 0;
};

Run runSelf(const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("child failed: %s", p.readAllStandardError().constData());
    return {QString::fromUtf8(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts), ms(t)};
}

// grep over the description files for the same bytes (case as the files have it: grep does not
// fold Windows-1251 letters, so this is the cheaper search); the median wall time of 3.
double grepMs(const QString &folder, const QByteArray &cp1251Pattern, bool regex)
{
    // The pattern from a file: its bytes reach grep as they are. Its output goes to a pipe: to
    // /dev/null grep would stop at the first match.
    QTemporaryDir dir;
    const QString patternFile = dir.filePath(QStringLiteral("pattern"));
    {
        QFile f(patternFile);
        f.open(QIODevice::WriteOnly);
        f.write(cp1251Pattern + '\n');
    }
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-c"),
                                         regex ? QStringLiteral("-E") : QStringLiteral("-F"), QStringLiteral("-f"),
                                         patternFile, folder});
        p.waitForFinished(600000);
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // the figures as they come, into a log too
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child-find"))
        return childFind(args.value(1), args.mid(2));
    if (args.value(0) == QLatin1String("--child-stats"))
        return childStats(args.value(1), args.value(2) == QLatin1String("scan"));

    QString keep;
    if (args.value(0) == QLatin1String("--keep")) {
        keep = args.value(1);
        args = args.mid(2);
    }
    const int fileCount = args.size() > 0 ? args[0].toInt() : 1000;
    const int perFile = args.size() > 1 ? args[1].toInt() : 1000;
    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    const QString folder = root + QStringLiteral("/files");
    const QString address = root + QStringLiteral("/collection.sqlite");
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    double importMs = 0;
    bool imported = false, allMet = true;
    int made = 0;
    for (int f = 0; f < fileCount; ++f) {
        const QString path = folder + QStringLiteral("/f%1.gbo").arg(f, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path)) {
            bench::makeFile(path, f, perFile);
            ++made;
        }
    }
    std::printf("%d files x %d descriptions x 40 species in %s (%d made, %.0f s)\n", fileCount, perFile,
                qPrintable(folder), made, ms(t) / 1000);
    {
        CollectionDatabase db;
        QString error;
        if (!db.open(address, CollectionDatabase::Access::Write, &error))
            qFatal("%s", qPrintable(error));
        CollectionImporter importer(db);
        ImportSummary summary;
        t.restart();
        if (!importer.run({folder}, &summary))
            qFatal("%s", qPrintable(summary.errors.join(u'\n')));
        importMs = ms(t);
        imported = summary.added > 0;
        std::printf("import: %s in %.1f s\n", qPrintable(summary.text()), importMs / 1000);
    }
    if (imported)
        importBaseline(root, address, importMs, &allMet);
    // The page cache holds the collection, as after any earlier use of it.
    {
        QFile file(address);
        file.open(QIODevice::ReadOnly);
        while (!file.read(1 << 24).isEmpty()) {
        }
        std::printf("collection file: %.0f MB\n", double(file.size()) / 1e6);
    }

    struct Case
    {
        const char *name;
        QStringList filter;
        QByteArray grep; // Windows-1251 bytes
        bool regex = false;
    };
    const QByteArray species = bench::speciesName(1234).toLatin1();
    const std::vector<Case> cases = {
        {"--species (1 %)", {QStringLiteral("species=") + QString::fromLatin1(species)}, species + ','},
        {"--genus (10 %)", {QStringLiteral("genus=genus34")}, "\"Genus34 "},
        {"--formation \"ельн\" (20 %)", {QStringLiteral("formation=ельн")}, toCp1251(u"Ельн")},
        {"--association \"ассоциация 7\" (2 %)", {QStringLiteral("association=ассоциация 7")},
         toCp1251(u"Ассоциация 7\"")},
        {"--author \"автор 3\" (10 %)", {QStringLiteral("author=автор 3")}, toCp1251(u"Автор 3")},
        {"--region \"ростовская\" (25 %)", {QStringLiteral("region=ростовская")}, toCp1251(u"Ростовская")},
        {"--region \"ая\" (2 letters: read, not indexed)", {QStringLiteral("region=ая")}, toCp1251(u"ая")},
        {"--text \"тверская\" (25 %)", {QStringLiteral("text=тверская")}, toCp1251(u"Тверская")},
        {"--year-from 2005 --year-to 2006 (7 %)", {QStringLiteral("from=2005"), QStringLiteral("to=2006")},
         toCp1251(u"Июнь +200[56]"), true},
        {"--species + --region", {QStringLiteral("species=") + QString::fromLatin1(species), QStringLiteral("region=тверская")},
         species + ','},
        {"--genus + --year range", {QStringLiteral("genus=genus34"), QStringLiteral("from=2005"), QStringLiteral("to=2006")},
         "\"Genus34 "},
        {"--formation + --region + --year-from", {QStringLiteral("formation=дубр"), QStringLiteral("region=рязан"),
                                                  QStringLiteral("from=2015")},
         toCp1251(u"Дубр")},
        {"no match (--text \"щщщ\")", {QStringLiteral("text=щщщ")}, toCp1251(u"щщщ")},
    };
    std::printf("\n%-50s %9s %12s %12s %10s %10s %7s\n", "filter (fresh process, median of 3)", "matches",
                "first 1000", "+ count", "process", "grep", "grep /");
    for (const Case &c : cases) {
        std::vector<Run> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(runSelf(QStringList{QStringLiteral("--child-find"), address} + c.filter));
        std::sort(runs.begin(), runs.end(),
                  [](const Run &a, const Run &b) { return a.out.value(1).toDouble() < b.out.value(1).toDouble(); });
        const Run &r = runs[1];
        const double first = r.out.value(1).toDouble(), total = r.out.value(3).toDouble();
        const double grep = grepMs(folder, c.grep, c.regex);
        const bool met = first < 50 && grep / first >= 10;
        allMet = allMet && met;
        std::printf("%-50s %9lld %9.1f ms %9.1f ms %7.0f ms %7.0f ms %6.0fx %s\n", c.name,
                    r.out.value(2).toLongLong(), first, total, r.wallMs, grep, grep / first, met ? "met" : "NOT MET");
    }

    std::printf("\n%-50s %12s %10s\n", "collection stats (fresh process, median of 3)", "time", "peak");
    for (const bool scan : {false, true}) {
        std::vector<Run> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(runSelf({QStringLiteral("--child-stats"), address, scan ? QStringLiteral("scan") : QString()}));
        std::sort(runs.begin(), runs.end(),
                  [](const Run &a, const Run &b) { return a.out.value(0).toDouble() < b.out.value(0).toDouble(); });
        const double time = runs[1].out.value(0).toDouble(), peak = runs[1].out.value(1).toDouble();
        const bool met = scan || (time < 100 && peak < 50);
        allMet = allMet && met;
        std::printf("%-50s %9.1f ms %7.1f MB %s\n",
                    scan ? "the same counted by scanning the rows (baseline)" : "from the kept counts", time, peak,
                    scan ? "" : met ? "met" : "NOT MET");
    }
    std::printf("\nall goals: %s\n", allMet ? "met" : "NOT MET");
    return 0;
}
