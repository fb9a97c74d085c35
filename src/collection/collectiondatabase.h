#pragma once

#include "collection/collectionaddress.h"

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace verdanta::collection {

// One connection to a collection, SQLite or PostgreSQL, with the schema checked. Every thread
// opens its own (a Qt SQL connection belongs to the thread that made it). The tables:
//   collection_info   the mark that a database is a collection, and its format version
//   files             one row per imported description file: path, size, modification time,
//                     content hash, its first line (the header row)
//   descriptions      one row per description: what people search by, and the whole line
//   names             one row per distinct species name, with its search keys
//   species           one row per species record of a description, keyed by file, name,
//                     description and slot
class CollectionDatabase
{
public:
    enum class Access {
        Read, // the collection must exist; nothing is ever written
        Write // created when missing or empty; refused when read-only
    };

    CollectionDatabase();
    ~CollectionDatabase();
    CollectionDatabase(const CollectionDatabase &) = delete;
    CollectionDatabase &operator=(const CollectionDatabase &) = delete;

    // Connects and checks that the database is a collection. On failure *error names the
    // collection and the problem.
    bool open(const QString &address, Access access, QString *error);
    bool isOpen() const { return m_db.isOpen(); }

    QSqlDatabase &db() { return m_db; }
    bool isPostgreSQL() const { return m_address.isPostgreSQL(); }
    const CollectionAddress &address() const { return m_address; }
    QString displayText() const { return m_address.displayText(); }

    // A clause that orders texts by their code points in both engines.
    QString byteOrder() const;
    // Runs a prepared query; on failure *error names the collection and the driver's reason.
    bool exec(QSqlQuery &query, QString *error) const;
    bool exec(const QString &sql, QString *error);
    QString failure(const QString &what, const QString &reason) const;

    static constexpr int FormatVersion = 2;

private:
    bool openSQLite(Access access, QString *error);
    bool openPostgreSQL(QString *error);
    bool checkSchema(Access access, QString *error);
    bool createSchema(QString *error);

    CollectionAddress m_address;
    QString m_connection;
    QSqlDatabase m_db;
};

} // namespace verdanta::collection
