#include "collection/collectiondatabase.h"

#include "collection/collectioncounts.h"
#include "collection/searchindex.h"

#include <QAtomicInteger>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <type_traits>

#include <dlfcn.h>
#include <sys/socket.h>

namespace verdanta::collection {
namespace {

// Written by createSchema and compared by checkSchema; changing this text would make existing
// collections unrecognizable.
const QString FormatMark = QStringLiteral("verdanta-collection");

// Qt keeps connections in a process-wide registry by name, and adding a name twice replaces the
// earlier connection. The counter gives each object its own, starting with
// "verdanta-collection-0". Relaxed order is enough because only uniqueness matters.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("verdanta-collection-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Prefers the database's own message and falls back to Qt's combined text. simplified() folds line
// breaks and runs of spaces, so a multi-line server message fits on one line.
QString driverText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text.simplified();
}

// The tables in both dialects: %ID% is the generated key, %BLOB% the byte type, %KEYED% makes a
// table of SQLite a tree by its primary key alone (no row id and a second tree beside it).
// The species records are keyed by file first: a file's import then writes one compact part of
// that tree (a key led by the name would touch a page of every name in every file's
// transaction), its removal deletes one range, and a search by name seeks once per file.
const char *const SchemaStatements[] = {
    "CREATE TABLE collection_info (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE files (id %ID%, path TEXT NOT NULL UNIQUE, size BIGINT NOT NULL, mtime BIGINT NOT NULL,"
    " hash TEXT NOT NULL, header %BLOB% NOT NULL, descriptions INTEGER NOT NULL)",
    "CREATE TABLE descriptions (id %ID%, file_id BIGINT NOT NULL REFERENCES files(id),"
    " row_number INTEGER NOT NULL, field_number TEXT, office_number TEXT, formation TEXT, association TEXT,"
    " keywords TEXT, author TEXT, source TEXT, country TEXT, region TEXT, locality TEXT,"
    " date_text TEXT, date_iso TEXT, year INTEGER, latitude_text TEXT, longitude_text TEXT,"
    " coordinate_system TEXT, latitude DOUBLE PRECISION, longitude DOUBLE PRECISION, position_assumed INTEGER,"
    " altitude TEXT, plot_area TEXT, identifier TEXT,"
    " formation_key TEXT, association_key TEXT, author_key TEXT, region_key TEXT, text_key TEXT)",
    // A description's line as its file holds it, apart from the row that searches read: a full
    // line (2 KB and more) would give every description row a page of its own.
    "CREATE TABLE description_lines (description_id %KEY% REFERENCES descriptions(id), line %BLOB% NOT NULL)",
    "CREATE TABLE names (id %ID%, name TEXT NOT NULL UNIQUE, name_key TEXT NOT NULL, genus_key TEXT NOT NULL)",
    "CREATE TABLE species (file_id BIGINT NOT NULL REFERENCES files(id), name_id BIGINT NOT NULL REFERENCES names(id),"
    " description_id BIGINT NOT NULL REFERENCES descriptions(id), slot INTEGER NOT NULL,"
    " cover_text TEXT, cover DOUBLE PRECISION, height TEXT, layer TEXT, phase TEXT,"
    " PRIMARY KEY (file_id, name_id, description_id, slot))%KEYED%",
    // With the year and the short search keys, a search of one file reads this index alone,
    // and only the matching descriptions' rows (each holds its whole line). The year comes
    // before the row, so that a year range seeks its part of the file (a file's matches are
    // then put in row order, a few hundred at most).
    "CREATE INDEX descriptions_by_file ON descriptions(file_id, year, row_number, formation_key, association_key,"
    " author_key, region_key)",
    // Covers a year range's count and the ids it gives (with the file, to order them).
    "CREATE INDEX descriptions_by_year ON descriptions(year, file_id)",
    "CREATE INDEX names_by_key ON names(name_key)",
    "CREATE INDEX names_by_genus ON names(genus_key)",
    // What a server's foreign keys need: a file's removal deletes its descriptions, each checked
    // for species that still point at it. SQLite declares the keys without checking them, and
    // the index would cost its import a fifth of its time.
    "PG:CREATE INDEX species_by_description ON species(description_id)",
    // The searches by name on a server. SQLite reaches a name through the key, one seek per
    // file, and this index would take its import to half the speed (a write at a random place
    // of a tree as large as the table for every record).
    "PG:CREATE INDEX species_by_name ON species(name_id)",
    // The counts `collection stats` shows, kept by the import in the transaction that writes or
    // removes a file (see collectioncounts.h).
    "CREATE TABLE file_counts (file_id BIGINT PRIMARY KEY REFERENCES files(id),"
    " species BIGINT NOT NULL, first_description BIGINT, last_description BIGINT)",
    "CREATE TABLE name_counts (name_id BIGINT PRIMARY KEY REFERENCES names(id), records BIGINT NOT NULL)",
};

// The libpq calls the connection needs, from the library the Qt driver loaded: its socket, to
// be shut when the connection is abandoned, whether it still stands, and COPY, which the driver
// does not offer (rows in the server's own text form, parsed by it at a fraction of the cost
// of as many rows of an INSERT).
struct LibPq
{
    int (*socket)(const void *) = nullptr;
    int (*status)(const void *) = nullptr;
    void *(*exec)(void *, const char *) = nullptr;
    int (*putCopyData)(void *, const char *, int) = nullptr;
    int (*putCopyEnd)(void *, const char *) = nullptr;
    void *(*getResult)(void *) = nullptr;
    int (*resultStatus)(const void *) = nullptr;
    char *(*resultErrorField)(const void *, int) = nullptr;
    char *(*errorMessage)(const void *) = nullptr;
    void (*clear)(void *) = nullptr;

    // From libpq-fe.h and postgres_ext.h, which the build does not need for these few.
    static constexpr int CommandOk = 1, CopyIn = 4, DiagSqlState = 'C', DiagMessage = 'M';

    bool canCopy() const
    {
        return exec && putCopyData && putCopyEnd && getResult && resultStatus && resultErrorField && errorMessage
               && clear;
    }

    static const LibPq &get()
    {
        static const LibPq pq = [] {
            LibPq p;
            if (void *lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD)) {
                const auto symbol = [lib](auto &f, const char *name) {
                    f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
                };
                symbol(p.socket, "PQsocket");
                symbol(p.status, "PQstatus");
                symbol(p.exec, "PQexec");
                symbol(p.putCopyData, "PQputCopyData");
                symbol(p.putCopyEnd, "PQputCopyEnd");
                symbol(p.getResult, "PQgetResult");
                symbol(p.resultStatus, "PQresultStatus");
                symbol(p.resultErrorField, "PQresultErrorField");
                symbol(p.errorMessage, "PQerrorMessage");
                symbol(p.clear, "PQclear");
                dlclose(lib); // still loaded by the driver
            }
            return p;
        }();
        return pq;
    }
};

const void *pgConnection(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// The statements that make a collection's tables and indexes in one engine's dialect.
QStringList schemaStatements(bool postgres)
{
    const QString id = postgres ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                : QStringLiteral("INTEGER PRIMARY KEY");
    const QString blob = postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    QStringList statements;
    for (const char *statement : SchemaStatements) {
        QString sql = QString::fromLatin1(statement);
        if (sql.startsWith(QLatin1String("PG:"))) {
            if (!postgres)
                continue;
            sql.remove(0, 3);
        }
        sql.replace(QLatin1String("%ID%"), id).replace(QLatin1String("%BLOB%"), blob);
        sql.replace(QLatin1String("%KEY%"), postgres ? QStringLiteral("BIGINT PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"));
        sql.replace(QLatin1String("%KEYED%"), postgres ? QString() : QStringLiteral(" WITHOUT ROWID"));
        statements << sql;
    }
    return statements;
}

// The tables this version makes and their columns, read from its own statements.
QList<QPair<QString, QStringList>> schemaTables()
{
    QList<QPair<QString, QStringList>> tables;
    for (const QString &sql : schemaStatements(true)) {
        if (!sql.startsWith(QLatin1String("CREATE TABLE ")))
            continue;
        const qsizetype open = sql.indexOf(u'(');
        const QString name = sql.mid(13, open - 13).trimmed();
        QStringList columns;
        int depth = 0;
        qsizetype start = open + 1;
        for (qsizetype i = open + 1; i < sql.size() && depth >= 0; ++i) {
            const QChar c = sql[i];
            if (c == u'(')
                ++depth;
            else if ((c == u')' && depth-- == 0) || (c == u',' && depth == 0)) {
                const QString item = sql.mid(start, i - start).trimmed();
                const QString first = item.section(u' ', 0, 0);
                if (first != QLatin1String("PRIMARY") && first != QLatin1String("UNIQUE"))
                    columns << first;
                start = i + 1;
            }
        }
        tables.append({name, columns});
    }
    return tables;
}

// What a server makes of its own for the tables above: the indexes of their keys and unique
// columns, and the sequences of their generated ids.
const char *const PostgreSQLImplied[] = {
    "collection_info_pkey", "files_pkey",          "files_path_key",       "descriptions_pkey", "names_pkey",
    "names_name_key",       "species_pkey",        "files_id_seq",         "descriptions_id_seq",
    "names_id_seq",         "file_counts_pkey",    "name_counts_pkey",     "description_lines_pkey",
};

// The advisory lock under which a PostgreSQL collection gets its tables.
constexpr qint64 SchemaLock = 0x56657264616e7461; // "Verdanta"
// The one under which description ids are drawn.
constexpr qint64 IdLock = SchemaLock + 1;

} // namespace

void ConnectionCut::attach(int socket)
{
    std::lock_guard lock(m_lock);
    m_socket = socket;
    if (m_abandoned && m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void ConnectionCut::detach()
{
    std::lock_guard lock(m_lock);
    m_socket = -1;
}

void ConnectionCut::abandon()
{
    std::lock_guard lock(m_lock);
    m_abandoned = true;
    // Shut, not closed: the descriptor stays the connection's until it closes it itself.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

// Gives the connection up when one call waits longer than SilenceSeconds: a server that is
// stopped or cut off by the network answers nothing, and its keepalives may still be answered
// by its kernel. A live server ends a long statement itself first (statement_timeout).
class CollectionDatabase::Watchdog
{
public:
    explicit Watchdog(std::shared_ptr<ConnectionCut> cut) : m_cut(std::move(cut)), m_thread([this] { watch(); }) {}

    ~Watchdog()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void arm()
    {
        {
            std::lock_guard lock(m_lock);
            m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SilenceSeconds);
            m_armed = true;
        }
        m_wake.notify_one();
    }

    void disarm()
    {
        std::lock_guard lock(m_lock);
        m_armed = false;
    }

    bool fired() const { return m_fired.load(); }

private:
    void watch()
    {
        std::unique_lock lock(m_lock);
        while (!m_stop) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (std::chrono::steady_clock::now() >= m_deadline) {
                m_fired = true;
                m_armed = false;
                m_cut->abandon();
                continue;
            }
            m_wake.wait_until(lock, m_deadline);
        }
    }

    std::shared_ptr<ConnectionCut> m_cut;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false, m_stop = false;
    std::atomic_bool m_fired{false};
    std::thread m_thread;
};

// One call into the driver, watched while it waits on the server. Inside a session the
// watch goes on after it (the session ends it), so that the driver's own calls between ours
// (a statement prepared, one deallocated when its query goes) are watched too.
class CallGuard
{
public:
    explicit CallGuard(const CollectionDatabase &db) : m_db(db)
    {
        if (m_db.m_watchdog)
            m_db.m_watchdog->arm();
    }
    ~CallGuard()
    {
        if (!m_db.m_watchdog)
            return;
        if (m_db.m_sessions > 0 && !m_db.m_outside)
            m_db.m_watchdog->arm();
        else
            m_db.m_watchdog->disarm();
    }
    CallGuard(const CallGuard &) = delete;
    CallGuard &operator=(const CallGuard &) = delete;

private:
    const CollectionDatabase &m_db;
};

CollectionDatabase::Session::Session(CollectionDatabase &db) : m_db(db)
{
    if (m_db.m_sessions++ == 0 && m_db.m_watchdog)
        m_db.m_watchdog->arm();
}

CollectionDatabase::Session::~Session()
{
    if (--m_db.m_sessions == 0 && m_db.m_watchdog)
        m_db.m_watchdog->disarm();
}

CollectionDatabase::Outside::Outside(CollectionDatabase &db) : m_db(db)
{
    ++m_db.m_outside;
    if (m_db.m_watchdog)
        m_db.m_watchdog->disarm();
}

CollectionDatabase::Outside::~Outside()
{
    if (--m_db.m_outside == 0 && m_db.m_sessions > 0 && m_db.m_watchdog)
        m_db.m_watchdog->arm();
}

CollectionDatabase::CollectionDatabase() : m_connection(nextConnectionName()) {}

CollectionDatabase::~CollectionDatabase()
{
    if (m_cut)
        m_cut->detach();
    m_watchdog.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The three values go into one arg call, which substitutes them in a single pass. A "%1" inside a
// path or a server message is therefore left as text and not taken for a placeholder.
QString CollectionDatabase::failure(const QString &what, const QString &reason) const
{
    return QStringLiteral("коллекция %1: %2: %3").arg(displayText(), what, reason);
}

// The driver's error as the person reads it. An error that leaves the collection unable to
// take anything (see Fatal) is said in the words of its cause, once, without the driver's text
// where that text tells nothing more.
QString CollectionDatabase::driverFailure(const QString &what, const QSqlError &e) const
{
    const QString reason = driverText(e);
    const QString code = e.nativeErrorCode();
    m_fatal = Fatal::None;
    if (isPostgreSQL()) {
        const void *conn = pgConnection(m_db);
        const auto status = LibPq::get().status;
        const bool lost = (m_cut && m_cut->abandoned()) || code.startsWith(QLatin1String("08"))
                          || code.startsWith(QLatin1String("57P")) || (conn && status && status(conn) != 0);
        if (m_watchdog && m_watchdog->fired()) {
            m_fatal = Fatal::ServerGone;
            return QStringLiteral("коллекция %1: сервер не отвечает %2 с; соединение прервано")
                .arg(displayText())
                .arg(SilenceSeconds);
        }
        if (lost) {
            m_fatal = Fatal::ServerGone;
            return QStringLiteral("коллекция %1: связь с сервером потеряна (%2)").arg(displayText(), reason);
        }
        if (code == QLatin1String("53100")) {
            m_fatal = Fatal::DiskFull;
            return QStringLiteral("коллекция %1: на сервере кончилось место на диске (%2)").arg(displayText(), reason);
        }
        if (code == QLatin1String("25006") || code == QLatin1String("42501")) {
            m_fatal = Fatal::ReadOnly;
            return QStringLiteral("коллекция %1 только для чтения: запись в неё невозможна (%2)").arg(displayText(), reason);
        }
        if (code == QLatin1String("55P03") || code == QLatin1String("57014")) {
            m_fatal = Fatal::Locked;
            return QStringLiteral("коллекция %1: сервер не выполнил запрос за %2 с (коллекцию, возможно, сейчас "
                                  "изменяет другая программа)")
                .arg(displayText())
                .arg(StatementSeconds);
        }
        return failure(what, reason);
    }
    return sqliteFailure(code.toInt(), what, reason);
}

QString CollectionDatabase::sqliteFailure(int code, const QString &what, const QString &reason) const
{
    m_fatal = Fatal::None;
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        m_fatal = Fatal::Locked;
        return QStringLiteral("коллекцию %1 сейчас изменяет другая программа; повторите позже").arg(displayText());
    case 8: // SQLITE_READONLY
        m_fatal = Fatal::ReadOnly;
        return QStringLiteral("коллекция %1 только для чтения: запись в неё невозможна").arg(displayText());
    case 13: { // SQLITE_FULL
        m_fatal = Fatal::DiskFull;
        const QStorageInfo disk(QFileInfo(m_address.path()).absolutePath());
        return QStringLiteral("коллекция %1: диск заполнен (свободно %2 в %3)")
            .arg(displayText(), QLocale().formattedDataSize(disk.bytesAvailable()))
            .arg(QDir::toNativeSeparators(disk.rootPath()));
    }
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        m_fatal = Fatal::Corrupt;
        return QStringLiteral("коллекция %1 повреждена (%2)").arg(displayText(), reason);
    case 10: // SQLITE_IOERR
        m_fatal = Fatal::DiskFull;
        return failure(QStringLiteral("ошибка чтения или записи диска"), reason);
    default:
        return failure(what, reason);
    }
}

bool CollectionDatabase::exec(QSqlQuery &query, QString *error) const
{
    CallGuard guard(*this);
    if (query.exec())
        return true;
    if (error)
        *error = driverFailure(QStringLiteral("ошибка запроса"), query.lastError());
    return false;
}

bool CollectionDatabase::exec(const QString &sql, QString *error)
{
    CallGuard guard(*this);
    QSqlQuery query(m_db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = driverFailure(QStringLiteral("ошибка запроса"), query.lastError());
    return false;
}

bool CollectionDatabase::takeDescriptionIds(qint64 count, std::vector<qint64> *ids, QString *error)
{
    ids->clear();
    if (count <= 0)
        return true;
    if (!exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(IdLock), error))
        return false;
    bool ok = false;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!prepare(q, QStringLiteral("SELECT nextval(pg_get_serial_sequence('descriptions', 'id')) "
                                       "FROM generate_series(1, ?)"))) {
            *error = failure(QStringLiteral("ошибка запроса"), QStringLiteral("не подготовить запись"));
        } else {
            q.addBindValue(count);
            if (exec(q, error)) {
                ids->reserve(size_t(count));
                while (next(q))
                    ids->push_back(q.value(0).toLongLong());
                ok = !rowsFailed(q, error);
            }
        }
    }
    QString unlockError;
    const bool unlocked = exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(IdLock), &unlockError);
    if (ok && !unlocked) {
        *error = unlockError;
        ok = false;
    }
    if (ok && qint64(ids->size()) != count) {
        *error = failure(QStringLiteral("не записать описание"), QStringLiteral("нет номеров"));
        ok = false;
    }
    std::sort(ids->begin(), ids->end());
    return ok;
}

bool CollectionDatabase::canCopy() const
{
    return isPostgreSQL() && LibPq::get().canCopy() && pgConnection(m_db);
}

bool CollectionDatabase::copyIn(const QString &table, const QStringList &columns, const QByteArray &rows,
                                QString *error)
{
    const LibPq &pq = LibPq::get();
    void *conn = const_cast<void *>(pgConnection(m_db));
    if (!conn || !pq.canCopy()) {
        *error = failure(QStringLiteral("ошибка записи"), QStringLiteral("клиентская библиотека не даёт COPY"));
        return false;
    }
    CallGuard guard(*this);
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')).toUtf8();
    QString code, message;
    // Every result is read to its end, whatever failed, so that the connection is ready for the
    // next statement (or for the rollback).
    const auto takeResults = [&](void *result) {
        for (; result; result = pq.getResult(conn)) {
            if (pq.resultStatus(result) != LibPq::CommandOk && message.isEmpty()) {
                code = QString::fromLatin1(pq.resultErrorField(result, LibPq::DiagSqlState));
                message = QString::fromUtf8(pq.resultErrorField(result, LibPq::DiagMessage));
            }
            pq.clear(result);
        }
    };
    void *start = pq.exec(conn, sql.constData());
    if (start && pq.resultStatus(start) == LibPq::CopyIn) {
        pq.clear(start);
        bool sent = true;
        // In pieces, each one the server takes counting as an answer: a file's rows are
        // megabytes, which a slow line may take longer than the silence allowed to carry.
        constexpr qsizetype Piece = 256 * 1024;
        for (qsizetype at = 0; sent && at < rows.size(); at += Piece) {
            sent = pq.putCopyData(conn, rows.constData() + at, int(std::min(Piece, rows.size() - at))) == 1;
            if (m_watchdog)
                m_watchdog->arm();
        }
        if (pq.putCopyEnd(conn, sent ? nullptr : "не отправлены строки") != 1)
            sent = false;
        takeResults(pq.getResult(conn));
        if (!sent && message.isEmpty())
            message = QString::fromUtf8(pq.errorMessage(conn));
    } else {
        takeResults(start);
        if (message.isEmpty())
            message = QString::fromUtf8(pq.errorMessage(conn));
    }
    if (message.isEmpty() && code.isEmpty())
        return true;
    *error = driverFailure(QStringLiteral("ошибка записи"),
                           QSqlError(QString(), message.trimmed().isEmpty() ? QStringLiteral("нет ответа сервера")
                                                                            : message.trimmed(),
                                     QSqlError::StatementError, code));
    return false;
}

bool CollectionDatabase::prepare(QSqlQuery &query, const QString &sql)
{
    CallGuard guard(*this);
    return query.prepare(sql);
}

bool CollectionDatabase::next(QSqlQuery &query)
{
    CallGuard guard(*this);
    return query.next();
}

bool CollectionDatabase::rowsFailed(const QSqlQuery &query, QString *error) const
{
    if (!query.lastError().isValid())
        return false;
    if (error)
        *error = driverFailure(QStringLiteral("ошибка чтения"), query.lastError());
    return true;
}

bool CollectionDatabase::begin(QString *error)
{
    return exec(isPostgreSQL() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool CollectionDatabase::commit(QString *error)
{
    return exec(QStringLiteral("COMMIT"), error);
}

void CollectionDatabase::rollback()
{
    // After the error that made it: that error's kind stands (SQLite may have rolled back
    // itself already, and then the ROLLBACK fails).
    const Fatal kept = m_fatal;
    QString ignored;
    if (!(m_cut && m_cut->abandoned()))
        exec(QStringLiteral("ROLLBACK"), &ignored);
    m_fatal = kept;
}

// A clause for comparing or sorting text by byte value, so both engines order names alike whatever
// collation the PostgreSQL database has. In this order "B" (0x42) comes before "a" (0x61).
QString CollectionDatabase::byteOrder() const
{
    return isPostgreSQL() ? QStringLiteral("COLLATE \"C\"") : QStringLiteral("COLLATE BINARY");
}

bool CollectionDatabase::open(const QString &address, Access access, QString *error)
{
    if (!CollectionAddress::parse(address, &m_address, error))
        return false;
    const bool opened = isPostgreSQL() ? openPostgreSQL(error) : openSQLite(access, error);
    const Session session(*this);
    return opened && checkSchema(access, error) && (access == Access::Read || useWriteAheadLog(error));
}

bool CollectionDatabase::openSQLite(Access access, QString *error)
{
    const QFileInfo info(m_address.path());
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("коллекция %1: это не файл").arg(displayText());
        return false;
    }
    if (access == Access::Read && !info.exists()) {
        *error = QStringLiteral("коллекция %1 не найдена").arg(displayText());
        return false;
    }
    if (access == Access::Write) {
        // The mode bits count even for an administrator, who may write anywhere: a collection
        // someone made read-only is left alone.
        const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits))) {
            *error = QStringLiteral("коллекция %1 только для чтения: запись в неё невозможна").arg(displayText());
            return false;
        }
        if (!info.exists() && !info.absoluteDir().exists()) {
            *error = QStringLiteral("коллекция %1: нет папки %2").arg(displayText(), info.absolutePath());
            return false;
        }
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_address.path());
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusySeconds * 1000);
    if (access == Access::Read)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        *error = driverFailure(QStringLiteral("не открывается"), m_db.lastError());
        return false;
    }
    QSqlQuery pragma(m_db);
    // A large page cache keeps the indexes of a big import in memory; the journal of each
    // statement stays in memory too (on disk it costs a write of every page a statement touches).
    pragma.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    pragma.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // Pages are read into the library's own cache, not through a mapping of the file: a fresh
    // process pays a fault for every page of a mapping it touches, more than the read costs
    // (at a million descriptions every search was 5 to 20 % faster without it).
    return true;
}

bool CollectionDatabase::useWriteAheadLog(QString *error)
{
    // A search reads while an import writes, and an import commits while a search (or a
    // "find | less" left open) reads. The mode stays with the file; set only once the file is
    // known to be a collection or empty. Changing it needs the file alone, and SQLite does not
    // wait for that by itself: another program opening the same new collection is waited for.
    if (isPostgreSQL())
        return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QSqlQuery mode(m_db);
        if (mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && mode.next()
            && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return true;
        const bool busy = (mode.lastError().nativeErrorCode().toInt() & 0xff) == 5 || !mode.lastError().isValid();
        if (!busy || clock.elapsed() > BusySeconds * 1000) {
            *error = mode.lastError().isValid() ? driverFailure(QStringLiteral("ошибка запроса"), mode.lastError())
                                                : QStringLiteral("коллекцию %1 сейчас изменяет другая программа; "
                                                                 "повторите позже")
                                                      .arg(displayText());
            return false;
        }
        mode.finish();
        QThread::msleep(20);
    }
}

bool CollectionDatabase::openPostgreSQL(QString *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!m_db.isValid()) {
        *error = QStringLiteral("коллекция %1: нет драйвера PostgreSQL (пакет libqt6sql6-psql)").arg(displayText());
        return false;
    }
    m_db.setDatabaseName(m_address.database());
    if (!m_address.host().isEmpty())
        m_db.setHostName(m_address.host());
    if (m_address.port() > 0)
        m_db.setPort(m_address.port());
    if (!m_address.user().isEmpty())
        m_db.setUserName(m_address.user());
    // Without a password here the client library takes PGPASSWORD or ~/.pgpass.
    if (!m_address.password().isEmpty())
        m_db.setPassword(m_address.password());
    // A dead network is noticed by keepalives (about 11 s), a connection that never completes
    // by the connect timeout; the address may choose other figures.
    QStringList options;
    if (!m_address.options().isEmpty())
        options << m_address.options();
    const std::pair<const char *, int> defaults[] = {{"connect_timeout", ConnectSeconds},
                                                     {"keepalives", 1},
                                                     {"keepalives_idle", 5},
                                                     {"keepalives_interval", 2},
                                                     {"keepalives_count", 3}};
    for (const auto &[key, value] : defaults)
        if (!m_address.options().contains(QLatin1String(key) + u'='))
            options << QStringLiteral("%1=%2").arg(QLatin1String(key)).arg(value);
    m_db.setConnectOptions(options.join(u';'));
    if (!m_cut)
        m_cut = std::make_shared<ConnectionCut>();
    if (m_cut->abandoned()) {
        *error = QStringLiteral("коллекция %1: соединение прервано").arg(displayText());
        return false;
    }
    QElapsedTimer connecting;
    connecting.start();
    if (!m_db.open()) {
        const QString reason = driverText(m_db.lastError());
        QString what = QStringLiteral("нет соединения с сервером");
        if (reason.contains(QLatin1String("password authentication failed")))
            what = QStringLiteral("неверный пароль или пользователь");
        else if (reason.contains(QLatin1String("no password supplied")))
            what = QStringLiteral("сервер требует пароль (PGPASSWORD или ~/.pgpass)");
        else if (reason.contains(QLatin1String("does not exist")))
            what = QStringLiteral("нет такой базы данных или пользователя");
        // The client library's own words follow the locale: the time taken tells a silence.
        else if (connecting.elapsed() >= (ConnectSeconds - 1) * 1000)
            what = QStringLiteral("сервер не отвечает %1 с").arg(ConnectSeconds);
        *error = failure(what, reason);
        return false;
    }
    const void *conn = pgConnection(m_db);
    if (conn && LibPq::get().socket)
        m_cut->attach(LibPq::get().socket(conn));
    m_watchdog = std::make_unique<Watchdog>(m_cut);
    // The import writes text literals in the standard form; searches and imports alike end a
    // statement the server cannot finish in time.
    return exec(QStringLiteral("SET standard_conforming_strings = on"), error)
           && exec(QStringLiteral("SET statement_timeout = '%1s'").arg(StatementSeconds), error);
}

bool CollectionDatabase::readMark(QString *format, QString *version, bool *found, QString *error)
{
    *found = false;
    QSqlQuery tables(m_db);
    const QString has = isPostgreSQL() ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                                        "table_schema = current_schema() AND table_name = 'collection_info'")
                                       : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                        "name = 'collection_info'");
    if (!tables.exec(has) || !tables.next()) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta (%2)")
                     .arg(displayText(), driverText(tables.lastError()));
        return false;
    }
    if (tables.value(0).toInt() == 0)
        return true;
    QSqlQuery mark(m_db);
    if (!mark.exec(QStringLiteral("SELECT key, value FROM collection_info"))) {
        *error = driverFailure(QStringLiteral("ошибка запроса"), mark.lastError());
        return false;
    }
    *found = true;
    while (mark.next()) {
        if (mark.value(0).toString() == QLatin1String("format"))
            *format = mark.value(1).toString();
        else if (mark.value(0).toString() == QLatin1String("version"))
            *version = mark.value(1).toString();
    }
    return true;
}

bool CollectionDatabase::checkSchema(Access access, QString *error)
{
    QString format, version;
    bool found = false;
    if (!readMark(&format, &version, &found, error))
        return false;
    qint64 objects = 0;
    if (!found) {
        if (!countObjects(&objects, error))
            return false;
        // The tables and the mark of a new collection come in one transaction: tables without
        // a mark are someone else's, unless the mark came just after the first look.
        if (objects > 0 && !readMark(&format, &version, &found, error))
            return false;
    }
    if (found) {
        if (format != FormatMark) {
            *error = QStringLiteral("%1 не является коллекцией Verdanta").arg(displayText());
            return false;
        }
        if (version.toInt() < FormatVersion) {
            *error = QStringLiteral("коллекция %1 создана прежней версией Verdanta (формат %2): "
                                    "импортируйте файлы заново в новую коллекцию")
                         .arg(displayText(), version);
            return false;
        }
        if (version.toInt() > FormatVersion) {
            *error = QStringLiteral("коллекция %1 создана более новой версией Verdanta (формат %2)")
                         .arg(displayText(), version);
            return false;
        }
        return verifySchema(access, error);
    }
    // No mark: a database without any table becomes a collection on the first import; anything
    // else is someone else's data and is never touched.
    if (objects > 0) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta: в базе есть другие таблицы").arg(displayText());
        return false;
    }
    if (access == Access::Read) {
        *error = QStringLiteral("коллекция %1 пуста: в неё ещё ничего не импортировано").arg(displayText());
        return false;
    }
    return createSchema(error);
}

// A collection is exactly what this version makes: a trigger, a view, a rule, a function, an
// index or a column more (or less) is somebody else's work, which an import could set off or
// which could make an import report what it did not do. Such a collection is refused, naming
// what is not ours; and before an import SQLite checks its pages.
bool CollectionDatabase::verifySchema(Access access, QString *error)
{
    const auto queryFailed = [&](const QSqlQuery &q) {
        *error = driverFailure(QStringLiteral("ошибка запроса"), q.lastError());
        return false;
    };
    QStringList wrong;
    if (isPostgreSQL()) {
        QSet<QString> expected;
        const auto tables = schemaTables();
        QStringList tableNames;
        for (const auto &[table, columns] : tables)
            expected.insert(table), tableNames << u'\'' + table + u'\'';
        for (const QString &sql : schemaStatements(true))
            if (sql.startsWith(QLatin1String("CREATE INDEX ")))
                expected.insert(sql.section(u' ', 2, 2));
        for (const char *name : PostgreSQLImplied)
            expected.insert(QLatin1String(name));
        {
            // The text index's trigram indexes stand exactly where pg_trgm could be made.
            QSqlQuery t(m_db);
            if (!t.exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'")))
                return queryFailed(t);
            if (t.next())
                for (const QString &name : searchindex::postgresIndexNames())
                    expected.insert(name);
        }
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c WHERE c.relnamespace = "
                                   "current_schema()::regnamespace ORDER BY c.relname")))
            return queryFailed(q);
        QSet<QString> seen;
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString kind = q.value(1).toString();
            seen.insert(name);
            if (!expected.contains(name))
                wrong << (kind == QLatin1String("v") || kind == QLatin1String("m")
                              ? QStringLiteral("представление %1").arg(name)
                          : kind == QLatin1String("i") ? QStringLiteral("индекс %1").arg(name)
                          : kind == QLatin1String("r") || kind == QLatin1String("p") ? QStringLiteral("таблица %1").arg(name)
                                                                                   : QStringLiteral("объект %1").arg(name));
        }
        for (const QString &name : std::as_const(expected))
            if (!seen.contains(name))
                wrong << QStringLiteral("нет %1").arg(name);
        for (const auto &[table, columns] : tables) {
            QSqlQuery c(m_db);
            c.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = ? ORDER BY ordinal_position"));
            c.addBindValue(table);
            if (!c.exec())
                return queryFailed(c);
            QStringList found;
            while (c.next())
                found << c.value(0).toString();
            if (seen.contains(table) && found != columns)
                wrong << QStringLiteral("столбцы таблицы %1 не те").arg(table);
        }
        const std::pair<const char *, const char *> others[] = {
            {"SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE NOT t.tgisinternal AND "
             "c.relnamespace = current_schema()::regnamespace",
             "триггер %1"},
            {"SELECT rulename FROM pg_rules WHERE schemaname = current_schema()", "правило %1"},
            // pg_trgm puts its own functions into the schema it is made in; any other is a stranger's.
            {"SELECT p.proname FROM pg_proc p WHERE p.pronamespace = current_schema()::regnamespace AND NOT EXISTS "
             "(SELECT 1 FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid WHERE d.classid = "
             "'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e' AND e.extname = 'pg_trgm')",
             "функция %1"},
            {"SELECT policyname FROM pg_policies WHERE schemaname = current_schema()", "политика %1"},
        };
        for (const auto &[sql, what] : others) {
            QSqlQuery o(m_db);
            if (!o.exec(QString::fromLatin1(sql)))
                return queryFailed(o);
            while (o.next())
                wrong << QString::fromUtf8(what).arg(o.value(0).toString());
        }
    } else {
        QHash<QString, QString> expected; // name -> its statement
        for (const QString &sql : schemaStatements(false)) {
            const bool table = sql.startsWith(QLatin1String("CREATE TABLE "));
            const QString name = table ? sql.mid(13, sql.indexOf(u'(') - 13).trimmed() : sql.section(u' ', 2, 2);
            expected.insert(name, sql);
        }
        // The text index and the tables SQLite keeps it in, as this SQLite makes them.
        for (const auto &[name, sql] : searchindex::sqliteObjects())
            expected.insert(name, sql);
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name")))
            return queryFailed(q);
        QSet<QString> seen;
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            // The indexes SQLite makes for keys and unique columns, and its statistics.
            if ((type == QLatin1String("index") && q.value(3).isNull() && expected.contains(q.value(2).toString())
                 && name.startsWith(QLatin1String("sqlite_autoindex_")))
                || name.startsWith(QLatin1String("sqlite_stat")))
                continue;
            seen.insert(name);
            const auto it = expected.constFind(name);
            if (it == expected.cend()) {
                const QString what = type == QLatin1String("trigger") ? QStringLiteral("триггер %1")
                                     : type == QLatin1String("view")  ? QStringLiteral("представление %1")
                                     : type == QLatin1String("index") ? QStringLiteral("индекс %1")
                                     : type == QLatin1String("table") ? QStringLiteral("таблица %1")
                                                                      : QStringLiteral("объект %1");
                wrong << what.arg(name);
            } else if (q.value(3).toString() != *it) {
                wrong << QStringLiteral("%1 %2 не такая, как её создаёт эта версия")
                             .arg(type == QLatin1String("table") ? QStringLiteral("таблица") : QStringLiteral("индекс"),
                                  name);
            }
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (!seen.contains(it.key()))
                wrong << QStringLiteral("нет %1").arg(it.key());
    }
    if (!wrong.isEmpty()) {
        std::sort(wrong.begin(), wrong.end());
        *error = QStringLiteral("коллекция %1 изменена не программой Verdanta (%2); она не открывается, чтобы "
                                "ничего в ней не сработало и не испортилось")
                     .arg(displayText(), wrong.join(QStringLiteral(", ")));
        return false;
    }
    if (isPostgreSQL() || access == Access::Read)
        return true;
    QSqlQuery check(m_db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        return queryFailed(check);
    QStringList problems;
    while (check.next())
        if (check.value(0).toString() != QLatin1String("ok"))
            problems << check.value(0).toString().simplified();
    if (problems.isEmpty())
        return true;
    m_fatal = Fatal::Corrupt;
    *error = QStringLiteral("коллекция %1 повреждена, импорт в неё отказан: %2")
                 .arg(displayText(), problems.mid(0, 3).join(QStringLiteral("; ")));
    return false;
}

bool CollectionDatabase::countObjects(qint64 *count, QString *error)
{
    QSqlQuery tables(m_db);
    const QString sql = isPostgreSQL()
                            ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                             "current_schema()")
                            : QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (!tables.exec(sql) || !tables.next()) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta (%2)")
                     .arg(displayText(), driverText(tables.lastError()));
        return false;
    }
    *count = tables.value(0).toLongLong();
    return true;
}

bool CollectionDatabase::createSchema(QString *error)
{
    // Two first imports at once: the second waits for the first one's lock, then finds the
    // collection made and uses it.
    if (!useWriteAheadLog(error) || !begin(error))
        return false;
    if (isPostgreSQL() && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLock), error)) {
        rollback();
        return false;
    }
    QString format, version;
    bool found = false;
    qint64 objects = 0;
    if (!readMark(&format, &version, &found, error) || (!found && !countObjects(&objects, error))) {
        rollback();
        return false;
    }
    if (found || objects > 0) {
        rollback();
        return checkSchema(Access::Read, error);
    }
    for (const QString &sql : schemaStatements(isPostgreSQL())) {
        if (!exec(sql, error)) {
            rollback();
            return false;
        }
    }
    if (!searchindex::create(*this, error)) {
        rollback();
        return false;
    }
    QSqlQuery mark(m_db);
    prepare(mark, QStringLiteral("INSERT INTO collection_info (key, value) VALUES (?, ?), (?, ?)"));
    mark.addBindValue(QStringLiteral("format"));
    mark.addBindValue(FormatMark);
    mark.addBindValue(QStringLiteral("version"));
    mark.addBindValue(QString::number(FormatVersion));
    if (!exec(mark, error) || !commit(error)) {
        rollback();
        return false;
    }
    return true;
}

QString idList(const std::vector<qint64> &ids)
{
    QString list;
    for (qint64 id : ids) {
        if (!list.isEmpty())
            list += u',';
        list += QString::number(id);
    }
    return list;
}

} // namespace verdanta::collection
