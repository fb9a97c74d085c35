// The collection's search and counts against a plain reading of what it stores, on a SQLite file
// and on the PostgreSQL server named by VERDANTA_TEST_PG_DIR: every filter finds exactly the
// descriptions a scan of the stored keys finds, in store order, whether the indexes or the
// reading of a key column serve it; the counts `stats` shows equal the ones counted afresh.
#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/collectionimport.h"
#include "collection/collectionquery.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace verdanta;
using namespace verdanta::collection;

namespace {

// An unreadable file and an empty one both come back as an empty array, so a caller that needs
// content has to check for it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// More files than the search reads one by one before it asks the indexes which files hold a
// match, so both of its ways are taken; texts in mixed case, Cyrillic and Latin, with the
// signs of LIKE and of the text index's query language.
constexpr int FileCount = 90;

// Builds one description file from its number alone, with no randomness, so each run imports the
// same bytes. Each text list is stepped through at its own pace, which varies the combinations of
// formation, author, region and species from row to row.
QByteArray fixtureFile(int file)
{
    static const char16_t *const Formations[] = {u"Ковыльники", u"ЕЛЬНИКИ зеленомошные", u"Дубравы", u"луга Пойменные"};
    static const char16_t *const Regions[] = {u"Ростовская", u"ТВЕРСКАЯ", u"Московская обл.", u"Рязанская"};
    static const char16_t *const Authors[] = {u"Иванов И.", u"Сидорова, А. В.", u"ЖУРАВЛЁВ", u"Ёлкин"};
    // The empty last entry leaves the site cell blank in each row where k % 4 is 3, so
    // descriptions without this text are covered as well.
    static const char16_t *const Sites[] = {u"склон южный", u"ПОЙМА реки \"Дон\"", u"кошение 50%_луг", u""};
    static const char16_t *const Species[] = {u"Stipa pennata",    u"Stipa capillata",  u"Festuca valesiaca",
                                              u"Dactylis glomerata", u"Ёжа сборная",       u"Carex humilis"};
    QByteArray bytes = "header\r\n";
    // Files have 3, 4 or 5 rows in turn, which makes 360 descriptions over the 90 files.
    const int rows = 3 + file % 3;
    for (int r = 0; r < rows; ++r) {
        // Seeds each choice in the row. File 1, row 0 gives k = 7: formation 7 % 4 = 3, author (7
        // / 3) % 4 = 2, region (7 / 2) % 4 = 3.
        const int k = file * 7 + r;
        QStringList cells(record::ColumnCount, QString());
        cells[record::MarkerColumn] = record::Marker;
        // One file of the last ones alone has these: a search for them takes the indexes' way.
        const bool rare = file == FileCount - 3 && r == 1;
        // The rare row is in file 87, where k = 87 * 7 + 1 = 610. Several rows of the filter table
        // rely on what else that k selects, so changing the formula or the file changes what they
        // test.
        cells[record::FormationColumn] = rare ? QStringLiteral("ТУНДРЫ") : QString::fromUtf16(Formations[k % 4]);
        cells[record::AssociationColumn] = QStringLiteral("Луг \"пойменный\" %1").arg(k % 5);
        cells[record::FieldNumberColumn] = QString::number(r + 1);
        cells[record::AuthorColumn] = QString::fromUtf16(Authors[(k / 3) % 4]);
        // The run of spaces and the trailing tab are part of the fixture. For k = 610 the cell
        // reads day 23 and year 2010, since 610 % 28 = 22 and 610 % 12 = 10.
        cells[record::DateColumn] = QStringLiteral("%1 Июнь        %2\t").arg(1 + k % 28).arg(2000 + k % 12);
        cells[10] = QString::fromUtf16(Regions[(k / 2) % 4]);
        cells[record::FirstSiteColumn + 11] = QString::fromUtf16(Sites[k % 4]);
        // Steps of two through six names give three different names per row: k = 5 takes entries
        // 5, 1 and 3. A repeated name therefore comes only from the deliberate copy below.
        for (int s = 0; s < 3; ++s)
            cells[record::speciesNameColumn(s)] =
                rare && s == 0 ? QStringLiteral("Betula nana") : QString::fromUtf16(Species[(k + s * 2) % 6]);
        // Now and then a name twice in one description: it is still one match.
        if (k % 5 == 0)
            cells[record::speciesNameColumn(3)] = cells[record::speciesNameColumn(0)];
        // Each cell is quoted and its inner quotes are doubled, so the comma in an author's name
        // or the quotes around a word in an association do not split or end the cell.
        for (QString &c : cells)
            c = u'"' + c.replace(u'"', QLatin1String("\"\"")) + u'"';
        // The lists are UTF-16 in the source, but the file holds Windows-1251 bytes, so the text
        // is converted as each line is written.
        bytes += toCp1251(cells.join(u',')) + "\r\n";
    }
    return bytes;
}

// One description as the scan reads it back: the stored keys, not the text of the file. The first
// members stand in the order of the columns scan() selects, because it fills them by position.
struct Stored
{
    QString file;
    int row = 0;
    QString formation, association, author, region, text;
    // Stays empty for a description stored without a year, which then fails both year bounds.
    std::optional<int> year;
    // Both lists gain one entry per species record, so a name recorded twice may stand here twice.
    QStringList names, genera;
};

} // namespace

// Qt Test calls initTestCase() once and init() before each test function and each row of its data
// table, so each case begins with an empty collection. A case writes the fixture files, imports
// them through its own write connection, then opens the collection again for reading and compares
// the answers with figures worked out independently.
class TestCollectionSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void filtersMatchAScan_data();
    void filtersMatchAScan();
    void aSearchGoesOnAfterWhereItStopped();
    void countsEqualAFreshCount();

private:
    // An empty directory name means the whole run uses SQLite.
    bool postgres() const { return !m_pgDir.isEmpty(); }
    QString writeFixtures();
    void import(const QString &folder, bool prune = false);
    QList<Stored> scan();
    static QStringList rows(const QList<CollectionMatch> &matches);
    void compareCounts();

    // The address is set once for PostgreSQL, but anew by init() for SQLite, where it lies inside
    // the temporary directory.
    QString m_pgDir, m_address;
    // Holds the fixture files and, for SQLite, the collection itself. Replacing the pointer
    // deletes the previous case's directory with all its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    CollectionDatabase m_db;
};

void TestCollectionSearch::initTestCase()
{
    m_pgDir = qEnvironmentVariable("VERDANTA_TEST_PG_DIR");
    if (postgres()) {
        // The PostgreSQL client library takes the password from this variable when a connection
        // gives none, so neither the address nor init() has to carry it. Trimming drops the line
        // end that would otherwise become part of the password.
        qputenv("PGPASSWORD", readAll(m_pgDir + QStringLiteral("/password")).trimmed());
        m_address = QString::fromUtf8(readAll(m_pgDir + QStringLiteral("/address"))).trimmed()
                    + QStringLiteral("collection_tests");
    }
}

void TestCollectionSearch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    if (!postgres()) {
        m_address = m_dir->filePath(QStringLiteral("collection.sqlite"));
    } else {
        // The server's database outlives a case, so it is emptied here over a separate named
        // connection, before the collection code opens its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reset"));
        // PostgreSQL's client library takes a host name that starts with a slash as the directory
        // of a Unix socket.
        db.setHostName(m_pgDir);
        db.setUserName(QStringLiteral("verdanta"));
        db.setDatabaseName(QStringLiteral("collection_tests"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Keeps the notices about each object dropped by CASCADE out of the test output.
        QVERIFY(q.exec(QStringLiteral("SET client_min_messages TO warning")));
        QVERIFY(q.exec(QStringLiteral("DROP SCHEMA public CASCADE")));
        QVERIFY(q.exec(QStringLiteral("CREATE SCHEMA public")));
        // The query and the connection object both have to let go before removeDatabase(), or Qt
        // warns that the connection is still in use. The order of these four lines matters.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reset"));
    }
}

// Returns the folder, or an empty string if a file could not be opened for writing. The names are
// padded to two digits, so their text order is also their number order: f09 comes before f10.
QString TestCollectionSearch::writeFixtures()
{
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    for (int f = 0; f < FileCount; ++f) {
        QFile out(folder + QStringLiteral("/f%1.gbo").arg(f, 2, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(fixtureFile(f));
    }
    return folder;
}

// The database object is local, so this write connection ends with the call and later steps open
// the collection afresh. QVERIFY leaves only this helper when it fails; the calling test goes on
// unless it asks whether the test has failed.
void TestCollectionSearch::import(const QString &folder, bool prune)
{
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Write, &error), qPrintable(error));
    CollectionImporter importer(db);
    importer.setPrune(prune);
    ImportSummary summary;
    QVERIFY2(importer.run({folder}, &summary), qPrintable(summary.errors.join(u'\n')));
}

// Every description with its stored keys and names, in store order, read without any filter.
QList<Stored> TestCollectionSearch::scan()
{
    QList<Stored> all;
    // Maps a description's id to its position in the list, so the second query can add species to
    // the right entry in whatever order the records come.
    QHash<qint64, qsizetype> byId;
    CollectionDatabase db;
    QString error;
    if (!db.open(m_address, CollectionDatabase::Access::Read, &error))
        return all;
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT d.id, f.path, d.row_number, d.formation_key, d.association_key, d.author_key, "
                          "d.region_key, d.text_key, d.year FROM descriptions d JOIN files f ON f.id = d.file_id"));
    while (q.next()) {
        Stored s{q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toString(),
                 q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), std::nullopt, {}, {}};
        // NULL has to be told apart here: toInt() would turn it into 0, and such a description
        // would then pass a bound like yearTo=2003.
        if (!q.value(8).isNull())
            s.year = q.value(8).toInt();
        byId.insert(q.value(0).toLongLong(), all.size());
        all << s;
    }
    q.exec(QStringLiteral("SELECT s.description_id, n.name_key, n.genus_key FROM species s "
                          "JOIN names n ON n.id = s.name_id"));
    while (q.next()) {
        Stored &s = all[byId.value(q.value(0).toLongLong())];
        s.names << q.value(1).toString();
        s.genera << q.value(2).toString();
    }
    // Sorting comes last because byId holds positions in the unsorted list. Paths are compared by
    // their UTF-8 bytes, without regard to locale, and rows as numbers, so row 10 follows row 9.
    std::sort(all.begin(), all.end(), [](const Stored &a, const Stored &b) {
        return a.file != b.file ? a.file.toUtf8() < b.file.toUtf8() : a.row < b.row;
    });
    return all;
}

// Turns matches into strings such as "f87.gbo:2", which compare easily and read well in a failure
// message. The file name is enough, as the fixtures share one folder.
QStringList TestCollectionSearch::rows(const QList<CollectionMatch> &matches)
{
    QStringList r;
    for (const CollectionMatch &m : matches)
        r << QFileInfo(m.file).fileName() + u':' + QString::number(m.row);
    return r;
}

void TestCollectionSearch::filtersMatchAScan_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("more"); // a second filter "what=text", or empty
    const auto row = [](const char *name, const char *what, const char16_t *text, const char *more = "") {
        QTest::newRow(name) << QString::fromLatin1(what) << QString::fromUtf16(text) << QString::fromUtf8(more);
    };
    row("species, other case", "species", u"STIPA  Pennata");
    // One description only. Its k of 610 is divisible by 5, so it holds the name in two species
    // cells and still has to be found once.
    row("species, rare", "species", u"betula NANA");
    // Species are compared as whole names, so this finds nothing although two fixture species
    // begin with the word.
    row("species is whole", "species", u"Stipa");
    row("genus", "genus", u"stipa");
    row("genus, Cyrillic capitals", "genus", u"ЁЖА");
    row("formation, Cyrillic capitals", "formation", u"КОВЫЛ");
    row("formation, three letters", "formation", u"ель");
    row("formation, two letters", "formation", u"ел");
    row("formation, one letter", "formation", u"Д");
    row("formation, rare", "formation", u"тундр");
    // Only the rare formation contains these two letters, so a very short term has to be found in
    // a single late file.
    row("formation, rare and short", "formation", u"ТУ");
    row("formation across words", "formation", u"ельники зеленом");
    row("association with a quote", "association", u"\"пойменный\" 3");
    row("association, a quote alone", "association", u"\"");
    row("author, ё", "author", u"журавлё");
    row("author, Ё alone", "author", u"Ё");
    row("author with a comma", "author", u"сидорова, а");
    row("region, two letters", "region", u"ск");
    row("region", "region", u"тверск");
    row("text, capitals in the file", "text", u"пойма");
    row("text, LIKE signs", "text", u"50%_");
    // The sign occurs only in the site text used when k % 4 is 2. Taken as a LIKE wildcard it
    // would match far more.
    row("text, percent alone", "text", u"%");
    row("text, query signs", "text", u"\"дон\"");
    // No fixture text contains this word, so it has to be searched as plain text and find nothing,
    // without being read as an operator.
    row("text, AND as a word", "text", u"AND");
    row("nothing", "text", u"щщщ");
    row("year from", "yearFrom", u"2009");
    row("genus and region", "genus", u"festuca", "region=ростов");
    row("region short and year to", "region", u"ая", "yearTo=2003");
    // Each filter has matches alone, but formation and site both follow k % 4, here 3 and 2, so no
    // description passes both and the expected list is empty.
    row("formation and text", "formation", u"луга", "text=кошение");
    // The rare row has k = 610, and (610 / 3) % 4 = 3 picks the author asked for, so the pair
    // finds that one description.
    row("rare formation and author", "formation", u"тундры", "author=ёлк");
    row("rare species and year", "species", u"Betula nana", "yearFrom=2000");
}

void TestCollectionSearch::filtersMatchAScan()
{
    QFETCH(QString, what);
    QFETCH(QString, text);
    QFETCH(QString, more);
    import(writeFixtures());

    CollectionFilter filter;
    // Sets one filter by the name used in the data table. The two arrays run in parallel and need
    // the same order. A name found nowhere sets nothing, so a misspelt one would leave that filter
    // open.
    const auto set = [&filter](const QString &name, const QString &value) {
        QString *texts[] = {&filter.species, &filter.genus,  &filter.formation, &filter.association,
                            &filter.author,  &filter.region, &filter.text};
        const char *names[] = {"species", "genus", "formation", "association", "author", "region", "text"};
        for (int i = 0; i < 7; ++i)
            if (name == QLatin1String(names[i]))
                *texts[i] = value;
        if (name == QLatin1String("yearFrom"))
            filter.yearFrom = value.toInt();
        if (name == QLatin1String("yearTo"))
            filter.yearTo = value.toInt();
    };
    set(what, text);
    // The split is at the first equals sign: "region=ростов" gives the name "region" and the value
    // "ростов". Later equals signs would stay in the value.
    if (!more.isEmpty())
        set(more.section(u'=', 0, 0), more.section(u'=', 1));

    // The scan: the keys compared as the collection always did.
    const auto holds = [](const QString &key, const QString &wanted) {
        // A filter of blanks alone restricts nothing. Otherwise the wanted text is made into a key
        // like the stored ones and may stand anywhere inside them.
        return wanted.trimmed().isEmpty() || key.contains(searchKey(wanted));
    };
    QStringList expected;
    for (const Stored &s : scan()) {
        // The genus goes through both key functions to be comparable with the stored genus keys.
        // Species and genus are then looked up as whole list entries, unlike the other texts,
        // which match as parts.
        const QString species = searchKey(filter.species), genus = genusKey(searchKey(filter.genus));
        if ((filter.species.trimmed().isEmpty() || s.names.contains(species))
            && (filter.genus.trimmed().isEmpty() || s.genera.contains(genus)) && holds(s.formation, filter.formation)
            && holds(s.association, filter.association) && holds(s.author, filter.author)
            && holds(s.region, filter.region) && holds(s.text, filter.text)
            && (!filter.yearFrom || (s.year && *s.year >= *filter.yearFrom))
            && (!filter.yearTo || (s.year && *s.year <= *filter.yearTo)))
            expected << QFileInfo(s.file).fileName() + u':' + QString::number(s.row);
    }

    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Read, &error), qPrintable(error));
    // Each file searched alone, the matches taken from the indexes at once, and both after a
    // few files.
    for (int alone : {1000, 0, 5}) {
        CollectionQuery query(db);
        // 1000 is above the number of fixture files, so that pass never reaches the change to the
        // indexes. The result, order included, has to be the same for all three values.
        query.setFilesSearchedAlone(alone);
        QList<CollectionMatch> found;
        QVERIFY2(query.find(filter, [&](const CollectionMatch &m) { return found << m, true; }, &error),
                 qPrintable(error));
        QCOMPARE(rows(found), expected);
    }
    // Starts at a value no count can have, so a call that left it unset could not pass for the
    // rows that expect 0.
    qint64 count = -1;
    QVERIFY2(CollectionQuery(db).count(filter, &count, &error), qPrintable(error));
    QCOMPARE(count, qint64(expected.size()));
}

void TestCollectionSearch::aSearchGoesOnAfterWhereItStopped()
{
    import(writeFixtures());
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Read, &error), qPrintable(error));
    // No region filter gives all 360 descriptions, "ростов" gives 92, and "ск" occurs in all four
    // region names, so it gives 360 through a filter.
    for (const QString &region : {QString(), QStringLiteral("ростов"), QStringLiteral("ск")})
    for (int alone : {1000, 0, 3}) {
        CollectionFilter filter;
        filter.region = region;
        QList<CollectionMatch> all;
        QVERIFY(CollectionQuery(db).find(filter, [&](const CollectionMatch &m) { return all << m, true; }, &error));
        // Makes sure the result spans several pages; one that fitted in a single page would never
        // test going on.
        QVERIFY(all.size() > 40);
        // Pages of 7: each goes on after the last match of the one before, as the list asks.
        QList<CollectionMatch> paged;
        MatchPosition after;
        for (;;) {
            QList<CollectionMatch> page;
            // A new query for each page: only the position in `after` carries over from the page
            // before.
            CollectionQuery query(db);
            query.setFilesSearchedAlone(alone);
            // The callback returns false on the seventh match, which ends the search there. The
            // first page passes a null position and so starts from the beginning.
            QVERIFY(query.find(filter, [&](const CollectionMatch &m) { return page << m, page.size() < 7; }, &error,
                               paged.isEmpty() ? nullptr : &after));
            // Only an empty page ends the loop, since a full one may be the last. With 360 matches
            // there are 51 pages of 7, one of 3, then the empty one.
            if (page.isEmpty())
                break;
            paged += page;
            after = {page.last().file, page.last().row};
        }
        QCOMPARE(rows(paged), rows(all));
        if (QTest::currentTestFailed())
            qWarning() << "region" << region << "files searched alone" << alone;
    }
}

// The counts `stats` reads, against the same counted from the rows.
void TestCollectionSearch::compareCounts()
{
    CollectionDatabase db;
    QString error;
    QVERIFY2(db.open(m_address, CollectionDatabase::Access::Read, &error), qPrintable(error));
    CollectionStats kept;
    QVERIFY2(CollectionQuery(db).stats(&kept, &error), qPrintable(error));

    CollectionStats counted;
    // Each statement is paired with the field its result goes into, so the counted figures come
    // straight from the rows and not through stats().
    const std::pair<const char *, qint64 *> counts[] = {
        {"SELECT count(*) FROM files", &counted.files},
        {"SELECT count(*) FROM descriptions", &counted.descriptions},
        {"SELECT count(*) FROM species", &counted.speciesRecords},
        {"SELECT count(DISTINCT name_id) FROM species", &counted.distinctNames}};
    for (const auto &[sql, value] : counts) {
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QString::fromLatin1(sql)) && q.next());
        *value = q.value(0).toLongLong();
    }
    QSqlQuery q(db.db());
    QVERIFY(q.exec(QStringLiteral("SELECT n.name, count(*) FROM species s JOIN names n ON n.id = s.name_id "
                                  "GROUP BY n.name")));
    while (q.next())
        counted.topSpecies.append({q.value(0).toString(), q.value(1).toLongLong()});
    // The most frequent names come first and ties go by name. The lists are compared in order, so
    // ties need a fixed rule, and sorting here keeps it independent of the database's collation.
    std::sort(counted.topSpecies.begin(), counted.topSpecies.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    counted.topSpecies = counted.topSpecies.mid(0, 20);

    QCOMPARE(kept.files, counted.files);
    QCOMPARE(kept.descriptions, counted.descriptions);
    QCOMPARE(kept.speciesRecords, counted.speciesRecords);
    QCOMPARE(kept.distinctNames, counted.distinctNames);
    QCOMPARE(kept.topSpecies, counted.topSpecies);
    // The range of ids the search reads a file's text index over.
    QSqlQuery ranges(db.db());
    // Counts the files whose kept figures are missing or wrong, so 0 is the only good answer. IS
    // DISTINCT FROM treats NULL as a value: for a file without descriptions min(id) is NULL, and a
    // plain <> would let a wrong stored id through.
    QVERIFY(ranges.exec(QStringLiteral(
        "SELECT count(*) FROM files f LEFT JOIN file_counts c ON c.file_id = f.id WHERE c.file_id IS NULL "
        "OR c.first_description IS DISTINCT FROM (SELECT min(id) FROM descriptions WHERE file_id = f.id) "
        "OR c.last_description IS DISTINCT FROM (SELECT max(id) FROM descriptions WHERE file_id = f.id) "
        "OR c.species <> (SELECT count(*) FROM species WHERE file_id = f.id)")));
    QVERIFY(ranges.next());
    QCOMPARE(ranges.value(0).toLongLong(), 0);
    // Every description has its line, and no line outlives its description.
    QSqlQuery lines(db.db());
    QVERIFY(lines.exec(QStringLiteral(
        "SELECT (SELECT count(*) FROM descriptions d LEFT JOIN description_lines l ON l.description_id = d.id "
        "WHERE l.description_id IS NULL), (SELECT count(*) FROM description_lines l LEFT JOIN descriptions d "
        "ON d.id = l.description_id WHERE d.id IS NULL)")));
    QVERIFY(lines.next());
    // The first value counts descriptions without a line, the second lines without a description.
    // They are checked apart so a failure shows which side is off.
    QCOMPARE(lines.value(0).toLongLong(), 0);
    QCOMPARE(lines.value(1).toLongLong(), 0);
}

void TestCollectionSearch::countsEqualAFreshCount()
{
    const QString folder = writeFixtures();
    import(folder);
    compareCounts();
    // A failed check inside compareCounts() returns only from that helper, so the test has to stop
    // itself before it builds on a wrong state.
    if (QTest::currentTestFailed())
        return;

    // A changed file: other species, fewer of them, and a name no other file has.
    const QString changed = folder + QStringLiteral("/f10.gbo");
    QByteArray bytes = readAll(changed);
    // The name is plain Latin, so its bytes are the same in Windows-1251 and can be replaced
    // without decoding the file.
    bytes.replace("Stipa pennata", "Stipa zalesskii");
    const QList<QByteArray> lines = bytes.split('\n');
    {
        // The inner block closes the file, and so flushes it, before the import reads it.
        QFile out(changed);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps the header and the first two of the file's four rows. The carriage returns stayed
        // on the lines when they were split, so the line ends are unchanged.
        out.write(lines.mid(0, 3).join('\n') + '\n');
    }
    import(folder);
    compareCounts();
    if (QTest::currentTestFailed())
        return;
    CollectionFilter f;
    f.species = QStringLiteral("stipa zalesskii");
    {
        CollectionDatabase db;
        QString error;
        QVERIFY(db.open(m_address, CollectionDatabase::Access::Read, &error));
        qint64 n = 0;
        QVERIFY(CollectionQuery(db).count(f, &n, &error));
        // The row with k = 70 has Stipa pennata as its second species, as (70 + 2) % 6 = 0, and it
        // is among the rows kept, so the new name has a description to be found in.
        QVERIFY(n > 0);
    }

    // Files gone and pruned, the changed one among them.
    for (int i = 5; i < 15; ++i)
        QVERIFY(QFile::remove(folder + QStringLiteral("/f%1.gbo").arg(i, 2, 10, QLatin1Char('0'))));
    import(folder, true);
    // The folder now holds 80 of the 90 files. Pruning f10.gbo takes away the last description
    // with Stipa zalesskii, so the figures for distinct names and top species are tested along
    // with the file counts.
    compareCounts();
}

// The test needs no window, so it runs on a core application and works without a display.
QTEST_GUILESS_MAIN(TestCollectionSearch)
#include "tst_collectionsearch.moc"
