#include "collection/collectionimport.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "store/textfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace verdanta::collection {
namespace {

struct FileStamp
{
    qint64 size = -1;
    qint64 mtime = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QVariant numberOrNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// Many rows of one table in one statement: a statement per row would cost the engine's and the
// driver's overhead a row, which is most of the time of a big import.
class BatchInsert
{
public:
    BatchInsert(QSqlDatabase &db, const QString &table, const QStringList &columns, int rowsPerStatement)
        : m_db(db), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement), m_full(db), m_one(db)
    {
        m_full.prepare(sql(rowsPerStatement));
        m_one.prepare(sql(1));
        m_values.reserve(columns.size() * rowsPerStatement);
    }

    bool add(std::initializer_list<QVariant> row, const CollectionDatabase &c, QString *error)
    {
        for (const QVariant &v : row)
            m_values.append(v);
        if (m_values.size() == m_columns.size() * m_rowsPerStatement)
            return flushInto(m_full, m_rowsPerStatement, c, error);
        return true;
    }

    bool flush(const CollectionDatabase &c, QString *error)
    {
        while (!m_values.isEmpty())
            if (!flushInto(m_one, 1, c, error))
                return false;
        return true;
    }

private:
    QString sql(int rows) const
    {
        const QString one = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table, m_columns.join(u','), QStringList(rows, one).join(u','));
    }

    bool flushInto(QSqlQuery &q, int rows, const CollectionDatabase &c, QString *error)
    {
        const qsizetype n = m_columns.size() * rows;
        for (qsizetype i = 0; i < n; ++i)
            q.bindValue(int(i), m_values[i]);
        m_values.remove(0, n);
        return c.exec(q, error);
    }

    QSqlDatabase &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QSqlQuery m_full, m_one;
    QVariantList m_values;
};

} // namespace

QString ImportSummary::text() const
{
    QString t = QStringLiteral("файлов: добавлено %1, изменено %2, без изменений %3")
                    .arg(added)
                    .arg(changed)
                    .arg(unchanged);
    if (failed)
        t += QStringLiteral(", с ошибками %1").arg(failed);
    if (!gone.isEmpty())
        t += pruned ? QStringLiteral(", удалено исчезнувших %1").arg(pruned)
                    : QStringLiteral(", исчезло %1").arg(gone.size());
    t += QStringLiteral("; описаний %1, записей о видах %2").arg(descriptions).arg(speciesRecords);
    return t;
}

// The species names already in the collection and their keys. Names added inside a file's
// transaction are forgotten when it rolls back.
struct CollectionImporter::Names
{
    QHash<QString, qint64> ids;
    QStringList added;
};

CollectionImporter::CollectionImporter(CollectionDatabase &database) : m_db(database) {}

QStringList CollectionImporter::descriptionFiles(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {info.absoluteFilePath()};
    QStringList files;
    QDirIterator it(info.absoluteFilePath(), {QStringLiteral("*.gbo")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).absoluteFilePath();
    std::sort(files.begin(), files.end());
    return files;
}

bool CollectionImporter::run(const QStringList &paths, ImportSummary *summary)
{
    QStringList files;
    QStringList missing;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            // A file that was imported and is gone now is told by findGone().
            missing << info.absoluteFilePath();
            continue;
        }
        const QStringList found = descriptionFiles(path);
        if (found.isEmpty()) {
            summary->errors << QStringLiteral("в папке %1 нет файлов описаний (.gbo)").arg(QDir::toNativeSeparators(path));
            ++summary->failed;
        }
        files += found;
    }
    files.removeDuplicates();

    Names names;
    QSqlQuery known(m_db.db());
    known.setForwardOnly(true);
    QString error;
    if (!known.prepare(QStringLiteral("SELECT id, name FROM names")) || !m_db.exec(known, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    while (known.next())
        names.ids.insert(known.value(1).toString(), known.value(0).toLongLong());

    for (int i = 0; i < files.size(); ++i) {
        if (m_cancel && m_cancel->load())
            break;
        importFile(files[i], i + 1, int(files.size()), names, summary);
    }
    if (!findGone(paths, summary))
        ++summary->failed;
    for (const QString &path : std::as_const(missing)) {
        const bool wasKnown = std::any_of(summary->gone.cbegin(), summary->gone.cend(), [&](const QString &gone) {
            return gone == path || gone.startsWith(path + u'/');
        });
        if (!wasKnown) {
            summary->errors << QStringLiteral("нет такого файла или папки: %1").arg(QDir::toNativeSeparators(path));
            ++summary->failed;
        }
    }
    return summary->failed == 0;
}

bool CollectionImporter::importFile(const QString &path, int index, int count, Names &names, ImportSummary *summary)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &message) {
        summary->errors << message;
        ++summary->failed;
        return false;
    };
    const FileStamp before = stampOf(path);
    QSqlQuery stored(m_db.db());
    stored.prepare(QStringLiteral("SELECT id, size, mtime, hash FROM files WHERE path = ?"));
    stored.addBindValue(path);
    QString error;
    if (!m_db.exec(stored, &error))
        return fail(error);
    const bool known = stored.next();
    const qint64 fileId = known ? stored.value(0).toLongLong() : -1;
    if (known && stored.value(1).toLongLong() == before.size && stored.value(2).toLongLong() == before.mtime) {
        ++summary->unchanged;
        return true;
    }
    const QString storedHash = known ? stored.value(3).toString() : QString();
    stored.finish();

    QFile file(path);
    if (!openRegularFile(file, path, &error))
        return fail(error);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("файл %1 не читается: %2").arg(shown, file.errorString()));
    file.close();
    const auto changedWhileRead = [&] {
        return fail(QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт").arg(shown));
    };
    if (stampOf(path) != before || bytes.size() != before.size)
        return changedWhileRead();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (known && hash == storedHash) {
        // Touched but not changed: only the stamp is new.
        QSqlQuery touch(m_db.db());
        touch.prepare(QStringLiteral("UPDATE files SET size = ?, mtime = ? WHERE id = ?"));
        touch.addBindValue(before.size);
        touch.addBindValue(before.mtime);
        touch.addBindValue(fileId);
        if (!m_db.exec(touch, &error))
            return fail(error);
        ++summary->unchanged;
        return true;
    }

    const IndexedFile indexed = indexDescriptionFile(bytes);
    if (m_progress)
        m_progress({index, count, path, qint64(indexed.descriptions.size())});
    if (indexed.descriptionsBeyondLastRow)
        summary->warnings << QStringLiteral("%1: описаний после строки 1001 - %2; они не импортированы")
                                 .arg(shown)
                                 .arg(indexed.descriptionsBeyondLastRow);

    QSqlDatabase &db = m_db.db();
    if (!db.transaction())
        return fail(m_db.failure(QStringLiteral("не начать транзакцию"), db.lastError().text()));
    names.added.clear();
    const auto rollback = [&](const QString &message) {
        db.rollback();
        for (const QString &name : std::as_const(names.added))
            names.ids.remove(name);
        return fail(message);
    };
    qint64 id = fileId;
    {
        QSqlQuery q(db);
        if (known) {
            for (const char *sql : {"DELETE FROM species WHERE description_id IN "
                                    "(SELECT id FROM descriptions WHERE file_id = ?)",
                                    "DELETE FROM descriptions WHERE file_id = ?"}) {
                q.prepare(QString::fromLatin1(sql));
                q.addBindValue(fileId);
                if (!m_db.exec(q, &error))
                    return rollback(error);
            }
            q.prepare(QStringLiteral("UPDATE files SET size = ?, mtime = ?, hash = ?, header = ?, descriptions = ? "
                                     "WHERE id = ?"));
        } else {
            q.prepare(QStringLiteral("INSERT INTO files (size, mtime, hash, header, descriptions, path) "
                                     "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"));
        }
        q.addBindValue(before.size);
        q.addBindValue(before.mtime);
        q.addBindValue(hash);
        q.addBindValue(indexed.header);
        q.addBindValue(int(indexed.descriptions.size()));
        q.addBindValue(known ? QVariant(fileId) : QVariant(path));
        if (!m_db.exec(q, &error))
            return rollback(error);
        if (!known) {
            if (!q.next())
                return rollback(m_db.failure(QStringLiteral("не записать файл"), shown));
            id = q.value(0).toLongLong();
        }
    }

    QStringList columns{QStringLiteral("file_id"), QStringLiteral("row_number")};
    for (const DescriptionField &f : DescriptionFields)
        columns << QString::fromLatin1(f.column);
    columns << QStringLiteral("date_iso") << QStringLiteral("year") << QStringLiteral("latitude")
            << QStringLiteral("longitude") << QStringLiteral("formation_key") << QStringLiteral("association_key")
            << QStringLiteral("author_key") << QStringLiteral("region_key") << QStringLiteral("text_key")
            << QStringLiteral("line");
    QSqlQuery insertDescription(db);
    insertDescription.prepare(QStringLiteral("INSERT INTO descriptions (%1) VALUES (%2) RETURNING id")
                                  .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
    QSqlQuery insertName(db);
    insertName.prepare(QStringLiteral("INSERT INTO names (name, name_key, genus_key) VALUES (?, ?, ?) "
                                      "ON CONFLICT (name) DO NOTHING"));
    QSqlQuery selectName(db);
    selectName.prepare(QStringLiteral("SELECT id FROM names WHERE name = ?"));
    BatchInsert species(db, QStringLiteral("species"),
                        {QStringLiteral("description_id"), QStringLiteral("slot"), QStringLiteral("name_id"),
                         QStringLiteral("cover_text"), QStringLiteral("cover"), QStringLiteral("height"),
                         QStringLiteral("layer"), QStringLiteral("phase")},
                        64);

    for (const IndexedDescription &d : indexed.descriptions) {
        int pos = 0;
        insertDescription.bindValue(pos++, id);
        insertDescription.bindValue(pos++, d.row);
        for (const QString &field : d.fields)
            insertDescription.bindValue(pos++, textOrNull(field));
        insertDescription.bindValue(pos++, textOrNull(d.date.iso));
        insertDescription.bindValue(pos++, d.date.year ? QVariant(*d.date.year) : QVariant(QMetaType(QMetaType::Int)));
        insertDescription.bindValue(pos++, numberOrNull(d.latitude));
        insertDescription.bindValue(pos++, numberOrNull(d.longitude));
        for (const QString *key : {&d.formationKey, &d.associationKey, &d.authorKey, &d.regionKey, &d.textKey})
            insertDescription.bindValue(pos++, textOrNull(*key));
        insertDescription.bindValue(pos++, d.line);
        if (!m_db.exec(insertDescription, &error) || !insertDescription.next())
            return rollback(error.isEmpty() ? m_db.failure(QStringLiteral("не записать описание"), shown) : error);
        const qint64 descriptionId = insertDescription.value(0).toLongLong();
        insertDescription.finish();
        for (const SpeciesRecord &s : d.species) {
            auto it = names.ids.constFind(s.name);
            if (it == names.ids.cend()) {
                const QString key = searchKey(s.name);
                insertName.bindValue(0, s.name);
                insertName.bindValue(1, key);
                insertName.bindValue(2, key.section(u' ', 0, 0));
                selectName.bindValue(0, s.name);
                if (!m_db.exec(insertName, &error) || !m_db.exec(selectName, &error) || !selectName.next())
                    return rollback(error.isEmpty() ? m_db.failure(QStringLiteral("не записать вид"), s.name) : error);
                it = names.ids.insert(s.name, selectName.value(0).toLongLong());
                selectName.finish();
                names.added << s.name;
            }
            if (!species.add({descriptionId, s.slot, *it, textOrNull(s.coverText), numberOrNull(s.cover),
                              textOrNull(s.height), textOrNull(s.layer), textOrNull(s.phase)},
                             m_db, &error))
                return rollback(error);
        }
    }
    if (!species.flush(m_db, &error))
        return rollback(error);
    // The last moment to notice a file that was written to while it was imported.
    if (stampOf(path) != before)
        return rollback(QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт")
                            .arg(shown));
    if (!db.commit())
        return rollback(m_db.failure(QStringLiteral("не сохранить импорт"), db.lastError().text()));
    ++(known ? summary->changed : summary->added);
    summary->descriptions += indexed.descriptions.size();
    summary->speciesRecords += indexed.speciesRecords;
    return true;
}

bool CollectionImporter::findGone(const QStringList &paths, ImportSummary *summary)
{
    QStringList roots;
    for (const QString &p : paths)
        roots << QFileInfo(p).absoluteFilePath();
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    QString error;
    q.prepare(QStringLiteral("SELECT id, path FROM files"));
    if (!m_db.exec(q, &error)) {
        summary->errors << error;
        return false;
    }
    QList<qint64> goneIds;
    while (q.next()) {
        const QString path = q.value(1).toString();
        const bool under = std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
            return path == root || path.startsWith(root + u'/');
        });
        if (under && !QFileInfo::exists(path)) {
            summary->gone << path;
            goneIds << q.value(0).toLongLong();
        }
    }
    q.finish();
    if (!m_prune)
        return true;
    for (qint64 id : goneIds) {
        QSqlDatabase &db = m_db.db();
        if (!db.transaction()) {
            summary->errors << m_db.failure(QStringLiteral("не начать транзакцию"), db.lastError().text());
            return false;
        }
        QSqlQuery d(db);
        for (const char *sql : {"DELETE FROM species WHERE description_id IN (SELECT id FROM descriptions WHERE file_id = ?)",
                                "DELETE FROM descriptions WHERE file_id = ?", "DELETE FROM files WHERE id = ?"}) {
            d.prepare(QString::fromLatin1(sql));
            d.addBindValue(id);
            if (!m_db.exec(d, &error)) {
                db.rollback();
                summary->errors << error;
                return false;
            }
        }
        if (!db.commit()) {
            db.rollback();
            summary->errors << m_db.failure(QStringLiteral("не сохранить"), db.lastError().text());
            return false;
        }
        ++summary->pruned;
    }
    return true;
}

} // namespace verdanta::collection
