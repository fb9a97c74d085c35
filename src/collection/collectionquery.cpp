#include "collection/collectionquery.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/searchindex.h"
#include "store/textfile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <vector>

namespace verdanta::collection {
namespace {

QString likePattern(const QString &text)
{
    QString key = searchKey(text);
    // The backslash is doubled first; done last, it would also double the ones put before % and _.
    // The text 50%_a becomes %50\%\_a%, which finds those characters literally anywhere in the
    // key.
    key.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("\\%")).replace(u'_', QLatin1String("\\_"));
    return u'%' + key + u'%';
}

QString numberedName(const QString &path, int n)
{
    // "out.gbo" with 2 gives "out-2.gbo", "a.b.gbo" gives "a.b-2.gbo", and a name without a suffix
    // just gets "-2" at its end.
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix.isEmpty() ? QString() : u'.' + suffix);
}

// find() reads these columns by position, so a change of order here must be made there too. %1
// leaves room for further columns after the year.
const QString MatchSelect = QStringLiteral(
    "SELECT f.path, d.row_number, d.field_number, d.office_number, d.formation, d.association, d.author,"
    " d.date_text, d.region, d.year%1 FROM descriptions d JOIN files f ON f.id = d.file_id");

} // namespace

bool CollectionFilter::isEmpty() const
{
    return species.isEmpty() && genus.isEmpty() && formation.isEmpty() && association.isEmpty() && author.isEmpty()
           && region.isEmpty() && text.isEmpty() && !yearFrom && !yearTo;
}

QStringList matchColumns()
{
    // matchCells() must give its values in this same order. It differs from the SELECT, where the
    // region comes before the year.
    return {QStringLiteral("file"),      QStringLiteral("row"),         QStringLiteral("field_number"),
            QStringLiteral("office_number"), QStringLiteral("formation"), QStringLiteral("association"),
            QStringLiteral("author"),    QStringLiteral("date"),        QStringLiteral("year"),
            QStringLiteral("region")};
}

QStringList matchCells(const CollectionMatch &m)
{
    // An unknown year becomes an empty cell, not 0.
    return {m.file,        QString::number(m.row), m.fieldNumber, m.officeNumber, m.formation, m.association,
            m.author,      m.date,                 m.year ? QString::number(*m.year) : QString(), m.region};
}

CollectionQuery::CollectionQuery(CollectionDatabase &database) : m_db(database) {}

// One bound value of a search's SQL: a value of the filter, or one of the file's that the
// per-file form binds anew for each file.
struct CollectionQuery::Term
{
    enum Kind { Value, FileId, FirstId, LastId } kind = Value;
    QVariant value;
};

namespace {

// A text the trigram index can find: at least three characters (code points) of its key.
bool indexable(const QString &key)
{
    return key.toUcs4().size() >= searchindex::ShortestIndexed;
}

// The condition that a key column holds a folded key. Both sides are folded by the program, so
// SQLite compares bytes (instr, a plain substring search, where LIKE would walk its pattern
// character by character); a server's LIKE is what its trigram index serves.
QString containsKey(bool sqlite, QLatin1String column)
{
    return sqlite ? QStringLiteral("instr(d.%1, ?) > 0").arg(column)
                  : QStringLiteral("d.%1 LIKE ? ESCAPE '\\'").arg(column);
}

// An FTS5 phrase of the key: the trigram tokenizer finds it as a substring of the column.
QString phrase(const QString &column, const QString &key)
{
    QString quoted = key;
    quoted.replace(u'"', QLatin1String("\"\""));
    return QStringLiteral("%1 : \"%2\"").arg(column, quoted);
}

CollectionMatch matchOf(const QSqlQuery &q, int first)
{
    CollectionMatch m;
    m.row = q.value(first).toInt();
    m.fieldNumber = q.value(first + 1).toString().trimmed();
    m.officeNumber = q.value(first + 2).toString().trimmed();
    m.formation = q.value(first + 3).toString().trimmed();
    m.association = q.value(first + 4).toString().trimmed();
    m.author = q.value(first + 5).toString().trimmed();
    m.date = q.value(first + 6).toString().simplified();
    m.region = q.value(first + 7).toString().trimmed();
    if (!q.value(first + 8).isNull())
        m.year = q.value(first + 8).toInt();
    return m;
}

const QString MatchColumns = QStringLiteral("d.row_number, d.field_number, d.office_number, d.formation, "
                                            "d.association, d.author, d.date_text, d.region, d.year");

} // namespace

QString CollectionQuery::where(const CollectionFilter &f, QList<Term> *values, bool perFile) const
{
    const bool sqlite = !m_db.isPostgreSQL();
    QStringList terms;
    const auto value = [values](const QVariant &v) { values->append(Term{Term::Value, v}); };
    if (perFile) {
        terms << QStringLiteral("d.file_id = ?");
        values->append(Term{Term::FileId, {}});
    }
    // Over one file the year range is a range of the file's index; the year goes first: the
    // engine checks the terms in their order, and a number costs less than a text.
    const QString year = QStringLiteral("d.year");
    if (f.yearFrom) {
        terms << year + QStringLiteral(" >= ?");
        value(*f.yearFrom);
    }
    if (f.yearTo) {
        terms << year + QStringLiteral(" <= ?");
        value(*f.yearTo);
    }
    const std::pair<const QString *, const char *> names[] = {{&f.species, "name_key"}, {&f.genus, "genus_key"}};
    for (const auto &[text, column] : names) {
        if (text->trimmed().isEmpty())
            continue;
        // Over the whole collection the species key is sought once per file (it leads with
        // the file); over one file, once.
        if (perFile) {
            terms << QStringLiteral("d.id IN (SELECT s.description_id FROM species s WHERE s.file_id = ? AND "
                                    "s.name_id IN (SELECT id FROM names WHERE %1 = ?))")
                         .arg(QLatin1String(column));
            values->append(Term{Term::FileId, {}});
        } else {
            terms << QStringLiteral("d.id IN (SELECT s.description_id FROM species s WHERE s.file_id IN "
                                    "(SELECT id FROM files) AND s.name_id IN (SELECT id FROM names WHERE %1 = ?))")
                         .arg(QLatin1String(column));
        }
        const QString key = searchKey(*text);
        value(text == &f.genus ? genusKey(key) : key);
    }
    const std::pair<const QString *, const char *> texts[] = {{&f.formation, "formation_key"},
                                                              {&f.association, "association_key"},
                                                              {&f.author, "author_key"},
                                                              {&f.region, "region_key"},
                                                              {&f.text, "text_key"}};
    QStringList phrases;
    for (const auto &[text, column] : texts) {
        if (text->trimmed().isEmpty())
            continue;
        const QString key = searchKey(*text);
        // Within one file the short keys are read from the file's own index, in row order:
        // cheaper than the text index's trigrams over the file's range. The site texts are
        // not in that index; a species' few descriptions have them checked row by row.
        const bool byName = !f.species.trimmed().isEmpty() || !f.genus.trimmed().isEmpty();
        const bool inFileIndex = text != &f.text;
        if (sqlite && indexable(key) && !(perFile && (byName || inFileIndex))) {
            phrases << phrase(QLatin1String(column), key);
            continue;
        }
        // Shorter than a trigram: SQLite's index cannot serve it and the key column is read
        // (PostgreSQL's pg_trgm index serves LIKE itself, reading the whole index for these).
        terms << containsKey(sqlite, QLatin1String(column));
        value(sqlite ? key : likePattern(*text));
    }
    if (!phrases.isEmpty()) {
        if (perFile) {
            terms << QStringLiteral("d.id IN (SELECT rowid FROM descriptions_text WHERE descriptions_text MATCH ? "
                                    "AND rowid >= ? AND rowid <= ?)");
            value(phrases.join(QLatin1String(" AND ")));
            values->append(Term{Term::FirstId, {}});
            values->append(Term{Term::LastId, {}});
        } else {
            terms << QStringLiteral("d.id IN (SELECT rowid FROM descriptions_text WHERE descriptions_text MATCH ?)");
            value(phrases.join(QLatin1String(" AND ")));
        }
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

QString CollectionQuery::where(const CollectionFilter &filter, QVariantList *values) const
{
    QList<Term> terms;
    const QString sql = where(filter, &terms, false);
    for (const Term &t : std::as_const(terms))
        values->append(t.value);
    return sql;
}

bool CollectionQuery::find(const CollectionFilter &filter, const std::function<bool(const CollectionMatch &)> &match,
                           QString *error, const MatchPosition *after)
{
    if (!m_db.isPostgreSQL())
        return findInFiles(filter, match, error, after);
    // One query on a server: a query a file would be a round trip each.
    const CollectionDatabase::Session session(m_db);
    QVariantList values;
    QString sql = MatchSelect.arg(QString()) + where(filter, &values);
    if (after) {
        sql += (sql.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
               + QStringLiteral("(f.path %1 > ? OR (f.path = ? AND d.row_number > ?))").arg(m_db.byteOrder());
        values << after->file << after->file << after->row;
    }
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    m_db.prepare(q, sql + QStringLiteral(" ORDER BY f.path %1, d.row_number").arg(m_db.byteOrder()));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!m_db.exec(q, error))
        return false;
    while (m_db.next(q)) {
        CollectionMatch m = matchOf(q, 1);
        m.file = q.value(0).toString();
        const CollectionDatabase::Outside outside(m_db);
        if (!match(m))
            return true;
    }
    return !m_db.rowsFailed(q, error);
}

// SQLite: the matches in store order without sorting them all. The files are walked in path
// order and each is searched alone through the indexes (the species key leads with the file,
// the text index is read over the file's range of ids), which gives its matches in row order at
// once; a search that matches many descriptions has its first matches after a few files. When
// the first files give few matches, the matches are few overall: their ids come from the
// indexes over the whole collection in one query, and only the files that hold them are read.
bool CollectionQuery::findInFiles(const CollectionFilter &filter,
                                  const std::function<bool(const CollectionMatch &)> &match, QString *error,
                                  const MatchPosition *after)
{
    // Files are searched one by one as long as that promises the first page (what the list
    // shows at once) soon: judged by the matches per millisecond so far, after a first few
    // milliseconds. A search whose matches are few or far between takes the other way.
    constexpr int FirstPage = 1000;
    constexpr double TryMilliseconds = 5, PromisedMilliseconds = 70;
    constexpr qint64 FewRecords = 20000;

    // One snapshot for all the queries, though an import may commit meanwhile.
    if (!m_db.exec(QStringLiteral("BEGIN"), error))
        return false;
    struct Snapshot
    {
        CollectionDatabase &db;
        ~Snapshot()
        {
            QString ignored;
            db.exec(QStringLiteral("COMMIT"), &ignored);
        }
    } snapshot{m_db};

    struct File
    {
        qint64 id = 0, first = 0, last = 0, descriptions = 0;
        QString path;
    };
    std::vector<File> files;
    {
        QSqlQuery q(m_db.db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT f.id, f.path, c.first_description, c.last_description, f.descriptions "
                                 "FROM files f JOIN file_counts c ON c.file_id = f.id "
                                 "WHERE c.first_description IS NOT NULL ORDER BY f.path %1")
                      .arg(m_db.byteOrder()));
        if (!m_db.exec(q, error))
            return false;
        const QByteArray afterPath = after ? after->file.toUtf8() : QByteArray();
        while (m_db.next(q)) {
            File f{q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong(),
                   q.value(1).toString()};
            // The engine orders paths by their UTF-8 bytes.
            if (after && f.path.toUtf8() < afterPath)
                continue;
            files.push_back(std::move(f));
        }
        if (m_db.rowsFailed(q, error))
            return false;
    }

    QList<Term> terms;
    QString sql = QStringLiteral("SELECT ") + MatchColumns + QStringLiteral(" FROM descriptions d")
                  + where(filter, &terms, true);
    QSqlQuery probe(m_db.db());
    probe.setForwardOnly(true);
    probe.prepare(sql + QStringLiteral(" AND d.row_number > ? ORDER BY d.row_number"));
    qint64 matched = 0;
    const auto searchFile = [&](const File &file, bool *more) {
        int i = 0;
        for (const Term &t : std::as_const(terms)) {
            switch (t.kind) {
            case Term::Value: probe.bindValue(i++, t.value); break;
            case Term::FileId: probe.bindValue(i++, file.id); break;
            case Term::FirstId: probe.bindValue(i++, file.first); break;
            case Term::LastId: probe.bindValue(i++, file.last); break;
            }
        }
        probe.bindValue(i, after && file.path == after->file ? after->row : 0);
        if (!m_db.exec(probe, error))
            return false;
        while (m_db.next(probe)) {
            CollectionMatch m = matchOf(probe, 0);
            m.file = file.path;
            ++matched;
            if (!match(m)) {
                *more = false;
                probe.finish();
                return true;
            }
        }
        if (m_db.rowsFailed(probe, error))
            return false;
        probe.finish();
        return true;
    };

    // A species or a genus with few records has few descriptions: the counts kept for `stats`
    // say so at once, and the files need not be tried one by one first.
    int filesAlone = m_filesAlone;
    const bool chosenByCaller = m_filesAlone != std::numeric_limits<int>::max();
    if (!chosenByCaller && (!filter.species.trimmed().isEmpty() || !filter.genus.trimmed().isEmpty())) {
        QSqlQuery records(m_db.db());
        const bool species = !filter.species.trimmed().isEmpty();
        const QString key = searchKey(species ? filter.species : filter.genus);
        records.prepare(QStringLiteral("SELECT coalesce(sum(c.records), 0) FROM name_counts c JOIN names n ON "
                                       "n.id = c.name_id WHERE n.%1 = ?")
                            .arg(species ? QStringLiteral("name_key") : QStringLiteral("genus_key")));
        records.addBindValue(species ? key : genusKey(key));
        if (!m_db.exec(records, error) || !m_db.next(records))
            return false;
        if (records.value(0).toLongLong() < FewRecords)
            filesAlone = 0;
    }
    size_t next = 0;
    bool more = true;
    QElapsedTimer spent;
    spent.start();
    for (; next < files.size() && more && int(next) < filesAlone; ++next) {
        const double elapsed = double(spent.nsecsElapsed()) / 1e6;
        if (matched < FirstPage && elapsed >= TryMilliseconds
            && elapsed * FirstPage / double(std::max<qint64>(matched, 1)) > PromisedMilliseconds)
            break;
        if (!searchFile(files[next], &more))
            return false;
    }
    if (!more || next == files.size())
        return true;

    // Few matches: their ids from the indexes at once, each filter's set read from its own
    // index alone and intersected, put in store order by the files' ranges of ids; then the
    // matches themselves are read a batch at a time.
    // With a species or a genus, its few descriptions are the set, and the texts are checked
    // on each as it is read: the text index would give the ids of every description holding
    // a common word.
    const bool byName = !filter.species.trimmed().isEmpty() || !filter.genus.trimmed().isEmpty();
    const std::pair<const QString *, int> texts[] = {
        {&filter.formation, 0}, {&filter.association, 1}, {&filter.author, 2}, {&filter.region, 3}, {&filter.text, 4}};
    std::vector<std::pair<QString, int>> checked; // the key sought, the key column
    if (byName)
        for (const auto &[text, column] : texts)
            if (!text->trimmed().isEmpty())
                checked.emplace_back(searchKey(*text), column);
    QVariantList values;
    QSqlQuery ids(m_db.db());
    ids.setForwardOnly(true);
    ids.prepare(idSets(filter, &values, !byName));
    for (const QVariant &v : std::as_const(values))
        ids.addBindValue(v);
    if (!m_db.exec(ids, error))
        return false;
    std::vector<std::pair<qint64, size_t>> byFirst; // the remaining files by their first id
    for (size_t i = next; i < files.size(); ++i)
        byFirst.emplace_back(files[i].first, i);
    std::sort(byFirst.begin(), byFirst.end());
    std::vector<std::pair<size_t, qint64>> found; // (file, id)
    while (m_db.next(ids)) {
        const qint64 id = ids.value(0).toLongLong();
        auto it = std::upper_bound(byFirst.begin(), byFirst.end(), std::pair<qint64, size_t>(id, SIZE_MAX));
        if (it == byFirst.begin())
            continue;
        --it;
        if (id <= files[it->second].last)
            found.emplace_back(it->second, id);
    }
    if (m_db.rowsFailed(ids, error))
        return false;
    ids.finish();
    std::sort(found.begin(), found.end());

    // The texts are checked by the engine as it reads each row: only the matches become values.
    static const QLatin1String KeyColumns[] = {QLatin1String("formation_key"), QLatin1String("association_key"),
                                               QLatin1String("author_key"), QLatin1String("region_key"),
                                               QLatin1String("text_key")};
    QString textTerms;
    for (const auto &c : checked)
        textTerms += QStringLiteral(" AND ") + containsKey(true, KeyColumns[c.second]);
    constexpr size_t Batch = 256;
    for (size_t b = 0; b < found.size() && more; b += Batch) {
        const size_t e = std::min(found.size(), b + Batch);
        QStringList list;
        for (size_t i = b; i < e; ++i)
            list << QString::number(found[i].second);
        QSqlQuery q(m_db.db());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT d.id, ") + MatchColumns + QStringLiteral(" FROM descriptions d WHERE d.id IN (")
                       + list.join(u',') + u')' + textTerms)) {
            *error = m_db.failure(QStringLiteral("ошибка запроса"), q.lastError().text());
            return false;
        }
        for (const auto &c : checked)
            q.addBindValue(c.first);
        if (!m_db.exec(q, error))
            return false;
        QHash<qint64, CollectionMatch> read;
        while (m_db.next(q))
            read.insert(q.value(0).toLongLong(), matchOf(q, 1));
        if (m_db.rowsFailed(q, error))
            return false;
        for (size_t i = b; i < e && more; ++i) {
            const auto it = read.find(found[i].second);
            if (it == read.end())
                continue;
            const File &file = files[found[i].first];
            if (after && file.path == after->file && it->row <= after->row)
                continue;
            it->file = file.path;
            more = match(*it);
        }
    }
    return true;
}

// The ids of the matching descriptions as an intersection of one set per filter, each read from
// an index alone (no description row is read but for a text too short for the trigram index).
QString CollectionQuery::idSets(const CollectionFilter &f, QVariantList *values, bool withTexts) const
{
    QStringList sets;
    const std::pair<const QString *, const char *> names[] = {{&f.species, "name_key"}, {&f.genus, "genus_key"}};
    for (const auto &[text, column] : names) {
        if (text->trimmed().isEmpty())
            continue;
        sets << QStringLiteral("SELECT s.description_id FROM species s WHERE s.file_id IN (SELECT id FROM files) AND "
                               "s.name_id IN (SELECT id FROM names WHERE %1 = ?)")
                    .arg(QLatin1String(column));
        const QString key = searchKey(*text);
        *values << (text == &f.genus ? genusKey(key) : key);
    }
    const std::pair<const QString *, const char *> texts[] = {{&f.formation, "formation_key"},
                                                              {&f.association, "association_key"},
                                                              {&f.author, "author_key"},
                                                              {&f.region, "region_key"},
                                                              {&f.text, "text_key"}};
    QStringList phrases;
    for (const auto &[text, column] : texts) {
        if (text->trimmed().isEmpty() || !withTexts)
            continue;
        const QString key = searchKey(*text);
        if (indexable(key)) {
            phrases << phrase(QLatin1String(column), key);
            continue;
        }
        sets << QStringLiteral("SELECT id FROM descriptions d WHERE ") + containsKey(true, QLatin1String(column));
        *values << key;
    }
    if (!phrases.isEmpty()) {
        sets << QStringLiteral("SELECT rowid FROM descriptions_text WHERE descriptions_text MATCH ?");
        *values << phrases.join(QLatin1String(" AND "));
    }
    if (f.yearFrom || f.yearTo) {
        sets << QStringLiteral("SELECT id FROM descriptions d WHERE d.year >= ? AND d.year <= ?");
        *values << f.yearFrom.value_or(std::numeric_limits<int>::min()) << f.yearTo.value_or(std::numeric_limits<int>::max());
    }
    if (sets.isEmpty())
        return QStringLiteral("SELECT id FROM descriptions");
    // A description may name a species in two slots: its id comes once.
    if (sets.size() == 1)
        return QStringLiteral("SELECT DISTINCT * FROM (%1)").arg(sets.first());
    return sets.join(QLatin1String(" INTERSECT "));
}

bool CollectionQuery::count(const CollectionFilter &filter, qint64 *count, QString *error)
{
    const CollectionDatabase::Session session(m_db);
    QVariantList values;
    QSqlQuery q(m_db.db());
    // On SQLite from the indexes alone, as find() takes few matches.
    m_db.prepare(q, m_db.isPostgreSQL() ? QStringLiteral("SELECT count(*) FROM descriptions d") + where(filter, &values)
                                  : QStringLiteral("SELECT count(*) FROM (%1)").arg(idSets(filter, &values, true)));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!m_db.exec(q, error) || !q.next())
        return false;
    *count = q.value(0).toLongLong();
    return true;
}

bool CollectionQuery::exportMatches(const CollectionFilter &filter, const QString &outPath, bool split,
                                    QStringList *written, qint64 *descriptions, QString *error, int perFile)
{
    const CollectionDatabase::Session session(m_db);
    qint64 total = 0;
    if (!count(filter, &total, error))
        return false;
    *descriptions = total;
    if (total == 0) {
        *error = QStringLiteral("ни одно описание не подходит; файл %1 не записан").arg(outPath);
        return false;
    }
    if (total > perFile && !split) {
        *error = QStringLiteral("подходит описаний: %1, а в файле описаний их может быть не больше %2; "
                                "сузьте поиск или добавьте --split, чтобы записать несколько файлов")
                     .arg(total)
                     .arg(perFile);
        return false;
    }
    const int fileCount = int((total + perFile - 1) / perFile);
    // The header lines first: PostgreSQL's driver cannot run a second query on the connection
    // while the rows of the first are still coming.
    QHash<qint64, QByteArray> headers;
    QSet<QString> sources;
    {
        QSqlQuery header(m_db.db());
        header.setForwardOnly(true);
        m_db.prepare(header, QStringLiteral("SELECT id, header, path FROM files"));
        if (!m_db.exec(header, error))
            return false;
        while (header.next()) {
            headers.insert(header.value(0).toLongLong(), header.value(1).toByteArray());
            sources.insert(QFileInfo(header.value(2).toString()).canonicalFilePath());
        }
    }
    // A source file of the collection is never written over by a selection of it.
    for (int n = 1; n <= fileCount; ++n) {
        const QString path = fileCount > 1 ? numberedName(outPath, n) : outPath;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && sources.contains(canonical)) {
            *error = QStringLiteral("файл %1 входит в коллекцию; выберите другое имя").arg(path);
            return false;
        }
    }
    QVariantList values;
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    m_db.prepare(q, QStringLiteral("SELECT d.file_id, l.line FROM descriptions d JOIN files f ON f.id = d.file_id "
                                   "JOIN description_lines l ON l.description_id = d.id")
              + where(filter, &values) + QStringLiteral(" ORDER BY f.path %1, d.row_number").arg(m_db.byteOrder()));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!m_db.exec(q, error))
        return false;
    QByteArray bytes;
    int inFile = 0;
    const auto save = [&](int n) {
        const QString path = fileCount > 1 ? numberedName(outPath, n) : outPath;
        if (!writeTextBytes(path, bytes, error))
            return false;
        written->append(path);
        bytes.clear();
        inFile = 0;
        return true;
    };
    int number = 1;
    while (m_db.next(q)) {
        if (inFile == 0) {
            bytes += headers.value(q.value(0).toLongLong());
            bytes += "\r\n";
        }
        bytes += q.value(1).toByteArray();
        bytes += "\r\n";
        if (++inFile == perFile && !save(number++))
            return false;
    }
    if (m_db.rowsFailed(q, error))
        return false;
    return inFile == 0 || save(number);
}

bool CollectionQuery::descriptionLines(const QList<QPair<QString, int>> &which, QList<QByteArray> *lines,
                                       QString *error)
{
    const CollectionDatabase::Session session(m_db);
    lines->clear();
    for (const auto &[path, row] : which) {
        QSqlQuery q(m_db.db());
        m_db.prepare(q, QStringLiteral("SELECT l.line FROM descriptions d JOIN files f ON f.id = d.file_id "
                                       "JOIN description_lines l ON l.description_id = d.id WHERE f.path = ? AND d.row_number = ?"));
        q.addBindValue(path);
        q.addBindValue(row);
        if (!m_db.exec(q, error))
            return false;
        lines->append(m_db.next(q) ? q.value(0).toByteArray() : QByteArray());
        if (m_db.rowsFailed(q, error))
            return false;
    }
    return true;
}

bool CollectionQuery::stats(CollectionStats *stats, QString *error)
{
    // From the counts the import keeps: one statement, so one snapshot, however large the
    // collection is.
    const CollectionDatabase::Session session(m_db);
    QSqlQuery totals(m_db.db());
    m_db.prepare(totals, QStringLiteral("SELECT (SELECT count(*) FROM files), (SELECT coalesce(sum(descriptions), 0) FROM files),"
                                  " (SELECT coalesce(sum(records), 0) FROM name_counts),"
                                  " (SELECT count(*) FROM name_counts WHERE records > 0)"));
    if (!m_db.exec(totals, error) || !totals.next())
        return false;
    stats->files = totals.value(0).toLongLong();
    stats->descriptions = totals.value(1).toLongLong();
    stats->speciesRecords = totals.value(2).toLongLong();
    stats->distinctNames = totals.value(3).toLongLong();
    totals.finish();
    // The names as frequent as the 20th or more, ordered here: ties go by name the same way in
    // both engines.
    constexpr int Top = 20;
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    m_db.prepare(q, QStringLiteral("SELECT n.name, c.records FROM name_counts c JOIN names n ON n.id = c.name_id "
                             "WHERE c.records >= coalesce((SELECT records FROM name_counts WHERE records > 0 "
                             "ORDER BY records DESC LIMIT 1 OFFSET %1), 1)")
                  .arg(Top - 1));
    if (!m_db.exec(q, error))
        return false;
    QList<QPair<QString, qint64>> all;
    while (m_db.next(q))
        all.append({q.value(0).toString(), q.value(1).toLongLong()});
    if (m_db.rowsFailed(q, error))
        return false;
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    stats->topSpecies = all.mid(0, Top);
    return true;
}

} // namespace verdanta::collection
