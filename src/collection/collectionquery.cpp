#include "collection/collectionquery.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "store/textfile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>

namespace verdanta::collection {
namespace {

QString likePattern(const QString &text)
{
    QString key = searchKey(text);
    key.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("\\%")).replace(u'_', QLatin1String("\\_"));
    return u'%' + key + u'%';
}

QString numberedName(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix.isEmpty() ? QString() : u'.' + suffix);
}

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
    return {QStringLiteral("file"),      QStringLiteral("row"),         QStringLiteral("field_number"),
            QStringLiteral("office_number"), QStringLiteral("formation"), QStringLiteral("association"),
            QStringLiteral("author"),    QStringLiteral("date"),        QStringLiteral("year"),
            QStringLiteral("region")};
}

QStringList matchCells(const CollectionMatch &m)
{
    return {m.file,        QString::number(m.row), m.fieldNumber, m.officeNumber, m.formation, m.association,
            m.author,      m.date,                 m.year ? QString::number(*m.year) : QString(), m.region};
}

CollectionQuery::CollectionQuery(CollectionDatabase &database) : m_db(database) {}

QString CollectionQuery::where(const CollectionFilter &f, QVariantList *values) const
{
    QStringList terms;
    if (!f.species.trimmed().isEmpty()) {
        terms << QStringLiteral("d.id IN (SELECT s.description_id FROM species s WHERE s.file_id IN "
                                "(SELECT id FROM files) AND s.name_id IN (SELECT id FROM names WHERE name_key = ?))");
        *values << searchKey(f.species);
    }
    if (!f.genus.trimmed().isEmpty()) {
        terms << QStringLiteral("d.id IN (SELECT s.description_id FROM species s WHERE s.file_id IN "
                                "(SELECT id FROM files) AND s.name_id IN (SELECT id FROM names WHERE genus_key = ?))");
        *values << searchKey(f.genus).section(u' ', 0, 0);
    }
    const std::pair<const QString *, const char *> texts[] = {{&f.formation, "formation_key"},
                                                              {&f.association, "association_key"},
                                                              {&f.author, "author_key"},
                                                              {&f.region, "region_key"},
                                                              {&f.text, "text_key"}};
    for (const auto &[text, column] : texts) {
        if (text->trimmed().isEmpty())
            continue;
        terms << QStringLiteral("d.%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(column));
        *values << likePattern(*text);
    }
    if (f.yearFrom) {
        terms << QStringLiteral("d.year >= ?");
        *values << *f.yearFrom;
    }
    if (f.yearTo) {
        terms << QStringLiteral("d.year <= ?");
        *values << *f.yearTo;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

bool CollectionQuery::find(const CollectionFilter &filter, const std::function<bool(const CollectionMatch &)> &match,
                           QString *error)
{
    const CollectionDatabase::Session session(m_db);
    QVariantList values;
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    m_db.prepare(q, MatchSelect.arg(QString()) + where(filter, &values)
              + QStringLiteral(" ORDER BY f.path %1, d.row_number").arg(m_db.byteOrder()));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!m_db.exec(q, error))
        return false;
    while (m_db.next(q)) {
        CollectionMatch m;
        m.file = q.value(0).toString();
        m.row = q.value(1).toInt();
        m.fieldNumber = q.value(2).toString().trimmed();
        m.officeNumber = q.value(3).toString().trimmed();
        m.formation = q.value(4).toString().trimmed();
        m.association = q.value(5).toString().trimmed();
        m.author = q.value(6).toString().trimmed();
        m.date = q.value(7).toString().simplified();
        m.region = q.value(8).toString().trimmed();
        if (!q.value(9).isNull())
            m.year = q.value(9).toInt();
        const CollectionDatabase::Outside outside(m_db);
        if (!match(m))
            return true;
    }
    return !m_db.rowsFailed(q, error);
}

bool CollectionQuery::count(const CollectionFilter &filter, qint64 *count, QString *error)
{
    const CollectionDatabase::Session session(m_db);
    QVariantList values;
    QSqlQuery q(m_db.db());
    m_db.prepare(q, QStringLiteral("SELECT count(*) FROM descriptions d") + where(filter, &values));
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
    m_db.prepare(q, QStringLiteral("SELECT d.file_id, d.line FROM descriptions d JOIN files f ON f.id = d.file_id")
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
        m_db.prepare(q, QStringLiteral("SELECT d.line FROM descriptions d JOIN files f ON f.id = d.file_id "
                                       "WHERE f.path = ? AND d.row_number = ?"));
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
    const CollectionDatabase::Session session(m_db);
    const std::pair<const char *, qint64 *> counts[] = {
        {"SELECT count(*) FROM files", &stats->files},
        {"SELECT count(*) FROM descriptions", &stats->descriptions},
        {"SELECT count(*) FROM species", &stats->speciesRecords},
        {"SELECT count(DISTINCT name_id) FROM species", &stats->distinctNames}};
    for (const auto &[sql, value] : counts) {
        QSqlQuery q(m_db.db());
        m_db.prepare(q, QString::fromLatin1(sql));
        if (!m_db.exec(q, error) || !q.next())
            return false;
        *value = q.value(0).toLongLong();
    }
    // Counted in the database, ordered here: ties go by name the same way in both engines.
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    m_db.prepare(q, QStringLiteral("SELECT n.name, c.n FROM (SELECT name_id, count(*) AS n FROM species GROUP BY name_id) c "
                             "JOIN names n ON n.id = c.name_id"));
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
    stats->topSpecies = all.mid(0, 20);
    return true;
}

} // namespace verdanta::collection
