// Figures of the relevé collection on a SQLite file: 100 description files x 1000 descriptions
// x 40 species, made at run time in a temporary folder.
//   bench_collection [files] [descriptions per file]
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace verdanta;
using namespace verdanta::collection;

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

QString speciesName(quint32 n) { return QStringLiteral("Genus%1 species%2").arg(n % 400).arg(n); }

void makeFile(const QString &path, int file, int descriptions)
{
    DescriptionTable gbo;
    gbo.setRowCount(descriptions + 1);
    quint32 seed = 12345u + quint32(file) * 7919u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    static const char16_t *const Formations[] = {u"Ковыльники", u"Ельники", u"Дубравы", u"Сосняки", u"Луга"};
    static const char16_t *const Regions[] = {u"Ростовская", u"Тверская", u"Московская", u"Рязанская"};
    for (int r = 1; r <= descriptions; ++r) {
        gbo.setCell(record::MarkerColumn, r, record::Marker);
        gbo.setCell(record::FormationColumn, r, QString::fromUtf16(Formations[next() % 5]));
        gbo.setCell(record::AssociationColumn, r, QStringLiteral("Ассоциация %1").arg(next() % 50));
        gbo.setCell(record::FieldNumberColumn, r, QString::number(r));
        gbo.setCell(record::AuthorColumn, r, QStringLiteral("Автор %1").arg(file % 10));
        gbo.setCell(record::DateColumn, r, QStringLiteral("%1 Июнь        %2\t").arg(1 + next() % 28).arg(1990 + next() % 30));
        gbo.setCell(10, r, QString::fromUtf16(Regions[next() % 4]));
        gbo.setCell(13, r, QStringLiteral("4%1,%2").arg(next() % 10).arg(next() % 10000));
        gbo.setCell(14, r, QStringLiteral("3%1,%2").arg(next() % 10).arg(next() % 10000));
        for (int s = 0; s < 40; ++s) {
            gbo.setCell(record::speciesNameColumn(s), r, speciesName(next() % 4000));
            gbo.setCell(record::speciesCoverColumn(s), r, QString::number(1 + next() % 60));
            gbo.setCell(record::speciesLayerColumn(s), r, QString::number(1 + next() % 3));
        }
    }
    QString error;
    if (!writeTextBytes(path, gbo.fileBytes(), &error))
        qFatal("%s", qPrintable(error));
}

double milliseconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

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
