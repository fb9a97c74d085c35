#include "collection/searchindex.h"

#include "collection/collectiondatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace verdanta::collection::searchindex {

QStringList keyColumns()
{
    return {QStringLiteral("formation_key"), QStringLiteral("association_key"), QStringLiteral("author_key"),
            QStringLiteral("region_key"), QStringLiteral("text_key")};
}

namespace {

QString sqliteStatement()
{
    return QStringLiteral("CREATE VIRTUAL TABLE descriptions_text USING fts5(%1, content='descriptions', "
                          "content_rowid='id', tokenize='trigram case_sensitive 1')")
        .arg(keyColumns().join(QStringLiteral(", ")));
}

} // namespace

QStringList postgresIndexNames()
{
    QStringList names;
    for (const QString &column : keyColumns())
        names << QStringLiteral("descriptions_%1_trigrams").arg(column);
    return names;
}

QList<QPair<QString, QString>> sqliteObjects()
{
    // The shadow tables' statements are SQLite's own: read off an empty index made in memory by
    // the SQLite this program runs with, so that a collection is compared with exactly what it
    // would make.
    static const QList<QPair<QString, QString>> objects = [] {
        QList<QPair<QString, QString>> found;
        const QString connection = QStringLiteral("verdanta-text-index-shape");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QSqlQuery q(db);
            if (db.open()
                && q.exec(QStringLiteral("CREATE TABLE descriptions (id INTEGER PRIMARY KEY, %1)")
                              .arg(keyColumns().join(QStringLiteral(" TEXT, ")) + QStringLiteral(" TEXT")))
                && q.exec(sqliteStatement())
                && q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name LIKE 'descriptions_text%'")))
                while (q.next())
                    found.append({q.value(0).toString(), q.value(1).toString()});
        }
        QSqlDatabase::removeDatabase(connection);
        return found;
    }();
    return objects;
}

bool create(CollectionDatabase &db, QString *error)
{
    // Fewer merges while an import writes the index file by file: a level's segments are merged
    // once there are 16 of them, not 4 (the import a tenth faster at 100 000 descriptions; the
    // searches at a million no slower).
    if (!db.isPostgreSQL())
        return db.exec(sqliteStatement(), error)
               && db.exec(QStringLiteral("INSERT INTO descriptions_text (descriptions_text, rank) VALUES ('automerge', 16)"),
                          error);
    // pg_trgm ships with the server (postgresql-contrib is part of Debian's postgresql-15) and
    // is a trusted extension: the owner of a database may create it. Where it cannot be made,
    // the collection still works, its text searches reading the table; a savepoint keeps the
    // failure from ending the schema's transaction.
    QString ignored;
    if (!db.exec(QStringLiteral("SAVEPOINT trigram"), error))
        return false;
    if (!db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"), &ignored))
        return db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT trigram"), error);
    const QStringList names = postgresIndexNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!db.exec(QStringLiteral("CREATE INDEX %1 ON descriptions USING gin (%2 gin_trgm_ops)")
                         .arg(names[i], keyColumns()[i]),
                     error))
            return false;
    return db.exec(QStringLiteral("RELEASE SAVEPOINT trigram"), error);
}

namespace {

bool runForFile(CollectionDatabase &db, const QString &sql, qint64 fileId, QString *error)
{
    QSqlQuery q(db.db());
    q.prepare(sql);
    q.addBindValue(fileId);
    return db.exec(q, error);
}

// The index rows of the descriptions a condition picks, added or (an external-content index
// forgets a row when told the values it indexed, which the descriptions still hold) removed.
// They go in id order: the index keeps what it is given in memory until a row comes with a
// smaller id than the last, and then writes it out (a file read through its index by year gave
// the import a segment every few rows, an eighth of its time).
QString addStatement(const QString &where)
{
    return QStringLiteral("INSERT INTO descriptions_text (rowid, %1) SELECT id, %1 FROM descriptions WHERE %2 ORDER BY id")
        .arg(keyColumns().join(QStringLiteral(", ")), where);
}

QString removeStatement(const QString &where)
{
    return QStringLiteral("INSERT INTO descriptions_text (descriptions_text, rowid, %1) "
                          "SELECT 'delete', id, %1 FROM descriptions WHERE %2 ORDER BY id")
        .arg(keyColumns().join(QStringLiteral(", ")), where);
}

QString byIds(const std::vector<qint64> &ids)
{
    return QStringLiteral("id IN (%1)").arg(idList(ids));
}

} // namespace

bool addFile(CollectionDatabase &db, qint64 fileId, QString *error)
{
    return db.isPostgreSQL() || runForFile(db, addStatement(QStringLiteral("file_id = ?")), fileId, error);
}

bool removeFile(CollectionDatabase &db, qint64 fileId, QString *error)
{
    return db.isPostgreSQL() || runForFile(db, removeStatement(QStringLiteral("file_id = ?")), fileId, error);
}

bool addDescriptions(CollectionDatabase &db, const std::vector<qint64> &ids, QString *error)
{
    return db.isPostgreSQL() || ids.empty() || db.exec(addStatement(byIds(ids)), error);
}

bool removeDescriptions(CollectionDatabase &db, const std::vector<qint64> &ids, QString *error)
{
    return db.isPostgreSQL() || ids.empty() || db.exec(removeStatement(byIds(ids)), error);
}

} // namespace verdanta::collection::searchindex
