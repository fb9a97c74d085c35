#pragma once

#include "collection/collectionaddress.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QSqlQuery;

namespace verdanta::collection {

// Lets another thread give up a connection that may be waiting on a silent server: the socket
// is shut, so the call that waits fails at once and its transaction never commits. The window
// hands one to its worker and abandons it when the dialog closes; the connection's own watchdog
// abandons it when the server stops answering.
class ConnectionCut
{
public:
    void abandon();
    bool abandoned() const { return m_abandoned.load(); }

private:
    friend class CollectionDatabase;
    void attach(int socket);
    void detach();

    std::mutex m_lock;
    int m_socket = -1;
    std::atomic_bool m_abandoned{false};
};

// What makes an import stop at once instead of trying the next file: the collection cannot
// take any file.
enum class Fatal {
    None,
    ServerGone,   // the connection is lost or the server does not answer
    DiskFull,
    ReadOnly,
    Locked,       // another program holds the collection for writing too long
    Corrupt,
};

// Row ids for a statement's "IN (...)": numbers of the collection's own, never a user's text.
QString idList(const std::vector<qint64> &ids);

// One connection to a collection, SQLite or PostgreSQL, with the schema checked. Every thread
// opens its own (a Qt SQL connection belongs to the thread that made it). The tables:
//   collection_info   the mark that a database is a collection, and its format version
//   files             one row per imported description file: path, size, modification time,
//                     content hash, its first line (the header row)
//   descriptions      one row per description: what people search by; latitude and longitude in WGS-84 only (position_assumed 1 where the
//                     system cell was blank), coordinate_system and the coordinate texts as
//                     written; date_iso as much of the date as is sure ("2011-07")
//   description_lines each description's whole line, as its file holds it
//   names             one row per distinct species name, with its search keys
//   species           one row per species record of a description, keyed by file, name,
//                     description and slot
//   file_counts, name_counts  the counts kept by the import (collectioncounts.h)
//   descriptions_text the text index of SQLite (searchindex.h)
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
    // Set before open(): the handle through which another thread may abandon the connection.
    void setCut(std::shared_ptr<ConnectionCut> cut) { m_cut = std::move(cut); }

    QSqlDatabase &db() { return m_db; }
    bool isPostgreSQL() const { return m_address.isPostgreSQL(); }
    const CollectionAddress &address() const { return m_address; }
    QString displayText() const { return m_address.displayText(); }

    // A clause that orders texts by their code points in both engines.
    QString byteOrder() const;
    // Runs a prepared query; on failure *error names the collection and the driver's reason.
    bool exec(QSqlQuery &query, QString *error) const;
    bool exec(const QString &sql, QString *error);
    // Rows for a table of a PostgreSQL collection, in COPY's text form (UTF-8), written in one
    // COPY statement inside the current transaction.
    bool canCopy() const;
    bool copyIn(const QString &table, const QStringList &columns, const QByteArray &rows, QString *error);
    // `count` new description ids of a PostgreSQL collection, consecutive and ascending: a file's
    // descriptions are found by the range of their ids, and two importers drawing from the
    // sequence at once would interleave theirs, so they are drawn under a lock of their own.
    // Called outside a transaction: the lock is the session's and is given back whatever the
    // drawing gives.
    bool takeDescriptionIds(qint64 count, std::vector<qint64> *ids, QString *error);
    // A statement prepared (with a server, a call that waits on it too).
    bool prepare(QSqlQuery &query, const QString &sql);
    // The next row of a query; false at its end or on an error, which lastError() then holds.
    bool next(QSqlQuery &query);
    // After the last next(): true, with *error, when the rows ended on an error.
    bool rowsFailed(const QSqlQuery &query, QString *error) const;
    // A write transaction: on SQLite it takes the write lock at once (a reader that later wants
    // to write could otherwise meet another writer and fail without waiting).
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();
    QString failure(const QString &what, const QString &reason) const;
    // An error of SQLite's own interface (its result code), told and classed as the driver's are.
    QString sqliteFailure(int code, const QString &what, const QString &reason) const;
    // The kind of the last error, when it leaves the collection unable to take anything more.
    Fatal fatal() const { return m_fatal; }
    void clearFatal() { m_fatal = Fatal::None; }

    static constexpr int FormatVersion = 5;
    // A PostgreSQL server that leaves a call unanswered this long is given up.
    static constexpr int SilenceSeconds = 15;
    // The server ends a statement that runs longer (a search too wide, a lock another holds).
    static constexpr int StatementSeconds = 10;
    static constexpr int ConnectSeconds = 10;
    // How long a SQLite writer waits for another program's write lock.
    static constexpr int BusySeconds = 10;

    // While a session lasts, the connection is watched from call to call, the destruction of
    // its queries included; an operation holds one from its start (declared before its queries).
    class Session
    {
    public:
        explicit Session(CollectionDatabase &db);
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

    private:
        CollectionDatabase &m_db;
    };
    // Inside a session: time spent outside the database (a caller's callback, reading a file)
    // that the watch does not count.
    class Outside
    {
    public:
        explicit Outside(CollectionDatabase &db);
        ~Outside();
        Outside(const Outside &) = delete;
        Outside &operator=(const Outside &) = delete;

    private:
        CollectionDatabase &m_db;
    };

private:
    class Watchdog;
    friend class CallGuard;
    bool openSQLite(Access access, QString *error);
    bool openPostgreSQL(QString *error);
    bool checkSchema(Access access, QString *error);
    bool createSchema(QString *error);
    bool useWriteAheadLog(QString *error);
    bool verifySchema(Access access, QString *error);
    bool countObjects(qint64 *count, QString *error);
    bool readMark(QString *format, QString *version, bool *found, QString *error);
    QString driverFailure(const QString &what, const class QSqlError &e) const;

    CollectionAddress m_address;
    QString m_connection;
    QSqlDatabase m_db;
    std::shared_ptr<ConnectionCut> m_cut;
    std::unique_ptr<Watchdog> m_watchdog;
    mutable Fatal m_fatal = Fatal::None;
    int m_sessions = 0, m_outside = 0;
};

} // namespace verdanta::collection
