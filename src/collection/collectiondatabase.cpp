#include "collection/collectiondatabase.h"

#include "collection/collectioncounts.h"
#include "collection/searchindex.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <thread>

#include <dlfcn.h>
#include <sys/socket.h>

namespace verdanta::collection {
namespace {

const QString FormatMark = QStringLiteral("verdanta-collection");

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("verdanta-collection-%1").arg(counter.fetchAndAddRelaxed(1));
}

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
    " latitude DOUBLE PRECISION, longitude DOUBLE PRECISION, altitude TEXT, plot_area TEXT,"
    " formation_key TEXT, association_key TEXT, author_key TEXT, region_key TEXT, text_key TEXT,"
    " line %BLOB% NOT NULL)",
    "CREATE TABLE names (id %ID%, name TEXT NOT NULL UNIQUE, name_key TEXT NOT NULL, genus_key TEXT NOT NULL)",
    "CREATE TABLE species (file_id BIGINT NOT NULL REFERENCES files(id), name_id BIGINT NOT NULL REFERENCES names(id),"
    " description_id BIGINT NOT NULL REFERENCES descriptions(id), slot INTEGER NOT NULL,"
    " cover_text TEXT, cover DOUBLE PRECISION, height TEXT, layer TEXT, phase TEXT,"
    " PRIMARY KEY (file_id, name_id, description_id, slot))%KEYED%",
    // With the year and the short search keys, a search of one file reads this index alone in
    // row order, and only the matching descriptions' rows (each holds its whole line).
    "CREATE INDEX descriptions_by_file ON descriptions(file_id, row_number, year, formation_key, association_key,"
    " author_key, region_key)",
    // Covers a year range's count and the ids it gives (with the file, to order them).
    "CREATE INDEX descriptions_by_year ON descriptions(year, file_id)",
    "CREATE INDEX names_by_key ON names(name_key)",
    "CREATE INDEX names_by_genus ON names(genus_key)",
};

// The libpq calls the connection needs, from the library the Qt driver loaded: its socket, to
// be shut when the connection is abandoned, and whether it still stands.
struct LibPq
{
    int (*socket)(const void *) = nullptr;
    int (*status)(const void *) = nullptr;

    static const LibPq &get()
    {
        static const LibPq pq = [] {
            LibPq p;
            if (void *lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD)) {
                p.socket = reinterpret_cast<int (*)(const void *)>(dlsym(lib, "PQsocket"));
                p.status = reinterpret_cast<int (*)(const void *)>(dlsym(lib, "PQstatus"));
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
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// The advisory lock under which a PostgreSQL collection gets its tables.
constexpr qint64 SchemaLock = 0x56657264616e7461; // "Verdanta"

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

// One call into the driver, watched while it waits on the server.
class CallGuard
{
public:
    explicit CallGuard(const CollectionDatabase &db) : m_watchdog(db.m_watchdog.get())
    {
        if (m_watchdog)
            m_watchdog->arm();
    }
    ~CallGuard()
    {
        if (m_watchdog)
            m_watchdog->disarm();
    }
    CallGuard(const CallGuard &) = delete;
    CallGuard &operator=(const CallGuard &) = delete;

private:
    CollectionDatabase::Watchdog *m_watchdog;
};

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
    switch (code.toInt() & 0xff) {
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
        return QStringLiteral("коллекция %1: диск заполнен (свободно %2 КБ в %3)")
            .arg(displayText())
            .arg(disk.bytesAvailable() / 1024)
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
    QString ignored;
    if (!(m_cut && m_cut->abandoned()))
        exec(QStringLiteral("ROLLBACK"), &ignored);
}

QString CollectionDatabase::byteOrder() const
{
    return isPostgreSQL() ? QStringLiteral("COLLATE \"C\"") : QStringLiteral("COLLATE BINARY");
}

bool CollectionDatabase::open(const QString &address, Access access, QString *error)
{
    if (!CollectionAddress::parse(address, &m_address, error))
        return false;
    const bool opened = isPostgreSQL() ? openPostgreSQL(access, error) : openSQLite(access, error);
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
    // Pages read through a mapping of the file, not a system call each: a search in a fresh
    // process touches thousands of pages the system already holds.
    pragma.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(qint64(1) << 36));
    return true;
}

bool CollectionDatabase::useWriteAheadLog(QString *error)
{
    // A search reads while an import writes, and an import commits while a search (or a
    // "find | less" left open) reads. The mode stays with the file; set only once the file is
    // known to be a collection or empty.
    return isPostgreSQL() || exec(QStringLiteral("PRAGMA journal_mode=WAL"), error);
}

bool CollectionDatabase::openPostgreSQL(Access access, QString *error)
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
    if (!m_db.open()) {
        const QString reason = driverText(m_db.lastError());
        QString what = QStringLiteral("нет соединения с сервером");
        if (reason.contains(QLatin1String("password authentication failed")))
            what = QStringLiteral("неверный пароль или пользователь");
        else if (reason.contains(QLatin1String("no password supplied")))
            what = QStringLiteral("сервер требует пароль (PGPASSWORD или ~/.pgpass)");
        else if (reason.contains(QLatin1String("does not exist")))
            what = QStringLiteral("нет такой базы данных или пользователя");
        else if (reason.contains(QLatin1String("timeout expired")))
            what = QStringLiteral("сервер не отвечает %1 с").arg(ConnectSeconds);
        *error = failure(what, reason);
        return false;
    }
    const void *conn = pgConnection(m_db);
    if (conn && LibPq::get().socket)
        m_cut->attach(LibPq::get().socket(conn));
    m_watchdog = std::make_unique<Watchdog>(m_cut);
    Q_UNUSED(access);
    return exec(QStringLiteral("SET statement_timeout = '%1s'").arg(StatementSeconds), error);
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
        return true;
    }
    // No mark: a database without any table becomes a collection on the first import; anything
    // else is someone else's data and is never touched.
    qint64 tables = 0;
    if (!countObjects(&tables, error))
        return false;
    if (tables > 0) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta: в базе есть другие таблицы").arg(displayText());
        return false;
    }
    if (access == Access::Read) {
        *error = QStringLiteral("коллекция %1 пуста: в неё ещё ничего не импортировано").arg(displayText());
        return false;
    }
    return createSchema(error);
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
    const QString id = isPostgreSQL() ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                      : QStringLiteral("INTEGER PRIMARY KEY");
    const QString blob = isPostgreSQL() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    for (const char *statement : SchemaStatements) {
        QString sql = QString::fromLatin1(statement);
        sql.replace(QLatin1String("%ID%"), id).replace(QLatin1String("%BLOB%"), blob);
        sql.replace(QLatin1String("%KEYED%"), isPostgreSQL() ? QString() : QStringLiteral(" WITHOUT ROWID"));
        if (!exec(sql, error)) {
            rollback();
            return false;
        }
    }
    if (!searchindex::create(*this, error) || !counts::create(*this, error)) {
        rollback();
        return false;
    }
    QSqlQuery mark(m_db);
    mark.prepare(QStringLiteral("INSERT INTO collection_info (key, value) VALUES (?, ?), (?, ?)"));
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

} // namespace verdanta::collection
