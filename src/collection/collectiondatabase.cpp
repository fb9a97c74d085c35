/*
 * Opens a collection in SQLite or PostgreSQL and makes sure the database really is one of this
 * format. Opening parses the address, connects through the matching Qt driver and then checks the
 * mark stored in collection_info. An empty database opened for writing gets its tables and mark in
 * a single transaction, while foreign data and other format versions are refused. The connection
 * belongs to the object under a name of its own and is removed from Qt's registry on destruction.
 */
#include "collection/collectiondatabase.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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
    " latitude DOUBLE PRECISION, longitude DOUBLE PRECISION, altitude TEXT, plot_area TEXT,"
    " formation_key TEXT, association_key TEXT, author_key TEXT, region_key TEXT, text_key TEXT,"
    " line %BLOB% NOT NULL)",
    "CREATE TABLE names (id %ID%, name TEXT NOT NULL UNIQUE, name_key TEXT NOT NULL, genus_key TEXT NOT NULL)",
    "CREATE TABLE species (file_id BIGINT NOT NULL REFERENCES files(id), name_id BIGINT NOT NULL REFERENCES names(id),"
    " description_id BIGINT NOT NULL REFERENCES descriptions(id), slot INTEGER NOT NULL,"
    " cover_text TEXT, cover DOUBLE PRECISION, height TEXT, layer TEXT, phase TEXT,"
    " PRIMARY KEY (file_id, name_id, description_id, slot))%KEYED%",
    "CREATE INDEX descriptions_by_file ON descriptions(file_id, row_number)",
    "CREATE INDEX descriptions_by_year ON descriptions(year)",
    "CREATE INDEX names_by_key ON names(name_key)",
    "CREATE INDEX names_by_genus ON names(genus_key)",
};

} // namespace

CollectionDatabase::CollectionDatabase() : m_connection(nextConnectionName()) {}

// The order matters: removeDatabase warns that the connection is still in use while a QSqlDatabase
// copy refers to it, so m_db is replaced by an empty one first. Queries made on this connection
// must be gone by then too. An object that was never opened has nothing to remove.
CollectionDatabase::~CollectionDatabase()
{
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

// Runs a query the caller has prepared and bound; the caller keeps it to read its results. error
// may be null when only success matters.
bool CollectionDatabase::exec(QSqlQuery &query, QString *error) const
{
    if (query.exec())
        return true;
    if (error)
        *error = failure(QStringLiteral("ошибка запроса"), driverText(query.lastError()));
    return false;
}

// For statements whose rows are not needed: the query lives only inside this call.
bool CollectionDatabase::exec(const QString &sql, QString *error)
{
    QSqlQuery query(m_db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = failure(QStringLiteral("ошибка запроса"), driverText(query.lastError()));
    return false;
}

// A clause for comparing or sorting text by byte value, so both engines order names alike whatever
// collation the PostgreSQL database has. In this order "B" (0x42) comes before "a" (0x61).
QString CollectionDatabase::byteOrder() const
{
    return isPostgreSQL() ? QStringLiteral("COLLATE \"C\"") : QStringLiteral("COLLATE BINARY");
}

// The address is parsed first because the later messages take the collection's display text from
// it. Access shapes the SQLite connection itself, but for PostgreSQL it matters only in
// checkSchema. When the schema check fails, the connection stays in place until the object is
// destroyed.
bool CollectionDatabase::open(const QString &address, Access access, QString *error)
{
    if (!CollectionAddress::parse(address, &m_address, error))
        return false;
    const bool opened = isPostgreSQL() ? openPostgreSQL(error) : openSQLite(access, error);
    return opened && checkSchema(access, error);
}

// Examines the file before connecting, because SQLite creates a missing file on a writable open
// and its own messages are less specific than these.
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
        // With mode 0444 an administrator still gets isWritable() true, but none of the three
        // write bits is set, so the file is refused.
        if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits))) {
            *error = QStringLiteral("коллекция %1 только для чтения: запись в неё невозможна").arg(displayText());
            return false;
        }
        // A missing file is fine for writing, as SQLite creates it, but it does not create the
        // folder.
        if (!info.exists() && !info.absoluteDir().exists()) {
            *error = QStringLiteral("коллекция %1: нет папки %2").arg(displayText(), info.absolutePath());
            return false;
        }
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_address.path());
    // Another process holding the lock is waited for up to 30 seconds (the value is in
    // milliseconds) before a statement fails as busy. The options have to be set before open() to
    // take effect.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
    if (access == Access::Read)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        *error = failure(QStringLiteral("не открывается"), driverText(m_db.lastError()));
        return false;
    }
    // The results of these two statements are ignored since they only tune speed. A negative
    // cache_size is counted in KiB, so -65536 allows 64 MiB.
    QSqlQuery pragma(m_db);
    // A large page cache keeps the indexes of a big import in memory; the journal of each
    // statement stays in memory too (on disk it costs a write of every page a statement touches).
    pragma.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    pragma.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    return true;
}

// Parts absent from the address are left unset, which leaves them to the client library's defaults
// and environment.
bool CollectionDatabase::openPostgreSQL(QString *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    // An invalid object here means that Qt could not load the driver, so the message names the
    // package and not the server.
    if (!m_db.isValid()) {
        *error = QStringLiteral("коллекция %1: нет драйвера PostgreSQL (пакет libqt6sql6-psql)").arg(displayText());
        return false;
    }
    m_db.setDatabaseName(m_address.database());
    if (!m_address.host().isEmpty())
        m_db.setHostName(m_address.host());
    // The port is -1 when the address has none.
    if (m_address.port() > 0)
        m_db.setPort(m_address.port());
    if (!m_address.user().isEmpty())
        m_db.setUserName(m_address.user());
    // Without a password here the client library takes PGPASSWORD or ~/.pgpass.
    if (!m_address.password().isEmpty())
        m_db.setPassword(m_address.password());
    // A timeout given in the address wins; otherwise ten seconds are added so that an unreachable
    // server does not hold the program for long. "sslmode=require" becomes
    // "sslmode=require;connect_timeout=10", and an empty string gets no leading semicolon.
    QString options = m_address.options();
    if (!options.contains(QLatin1String("connect_timeout")))
        options += QStringLiteral("%1connect_timeout=10").arg(options.isEmpty() ? "" : ";");
    m_db.setConnectOptions(options);
    if (m_db.open())
        return true;
    // The causes are recognized by the English wording of the client library and server. A message
    // in another language matches none of them and keeps the general text, with the reason itself
    // still appended by failure().
    const QString reason = driverText(m_db.lastError());
    QString what = QStringLiteral("нет соединения с сервером");
    if (reason.contains(QLatin1String("password authentication failed")))
        what = QStringLiteral("неверный пароль или пользователь");
    else if (reason.contains(QLatin1String("no password supplied")))
        what = QStringLiteral("сервер требует пароль (PGPASSWORD или ~/.pgpass)");
    else if (reason.contains(QLatin1String("does not exist")))
        what = QStringLiteral("нет такой базы данных или пользователя");
    *error = failure(what, reason);
    return false;
}

// Accepts a database with the right mark and version, creates the schema in an empty one opened
// for writing, and refuses the rest with a message.
bool CollectionDatabase::checkSchema(Access access, QString *error)
{
    QSqlQuery mark(m_db);
    // A failing SELECT is not reported here: it normally means the table does not exist, and the
    // count of tables further down decides what the database is.
    if (mark.exec(QStringLiteral("SELECT key, value FROM collection_info"))) {
        QString format, version;
        while (mark.next()) {
            if (mark.value(0).toString() == QLatin1String("format"))
                format = mark.value(1).toString();
            else if (mark.value(0).toString() == QLatin1String("version"))
                version = mark.value(1).toString();
        }
        // The format is checked before the version, so a collection_info table of some other
        // program is not mistaken for an old collection. A missing format row leaves the string
        // empty and is refused too.
        if (format != FormatMark) {
            *error = QStringLiteral("%1 не является коллекцией Verdanta").arg(displayText());
            return false;
        }
        // The version must match exactly, as nothing here converts one format to another. A
        // missing or non-numeric version reads as 0.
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
    QSqlQuery tables(m_db);
    // PostgreSQL is asked about the current schema only, which is where the unqualified CREATE
    // TABLE statements put their tables. In SQLite sqlite_master also lists indexes, views and
    // triggers, so these make a database non-empty as well.
    const QString count = isPostgreSQL()
                              ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                               "current_schema()")
                              : QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (!tables.exec(count) || !tables.next()) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta (%2)")
                     .arg(displayText(), driverText(tables.lastError()));
        return false;
    }
    if (tables.value(0).toInt() > 0) {
        *error = QStringLiteral("%1 не является коллекцией Verdanta: в базе есть другие таблицы").arg(displayText());
        return false;
    }
    // Reading never creates the schema; an empty SQLite file, for example, ends here.
    if (access == Access::Read) {
        *error = QStringLiteral("коллекция %1 пуста: в неё ещё ничего не импортировано").arg(displayText());
        return false;
    }
    return createSchema(error);
}

// Tables, indexes and mark are created in one transaction, which both engines can roll back.
// Without it an interrupted creation could leave tables without a mark, and checkSchema would then
// refuse the database as holding other tables.
bool CollectionDatabase::createSchema(QString *error)
{
    if (!m_db.transaction()) {
        *error = failure(QStringLiteral("не начать транзакцию"), driverText(m_db.lastError()));
        return false;
    }
    // Both forms let the database generate the key when an insert omits it; in SQLite this exact
    // type makes the column an alias of the row id.
    const QString id = isPostgreSQL() ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                      : QStringLiteral("INTEGER PRIMARY KEY");
    const QString blob = isPostgreSQL() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    // The array order is part of the schema: files and names come before the tables that reference
    // them, and tables before their indexes, because PostgreSQL rejects a reference to a table
    // that does not exist yet.
    for (const char *statement : SchemaStatements) {
        QString sql = QString::fromLatin1(statement);
        sql.replace(QLatin1String("%ID%"), id).replace(QLatin1String("%BLOB%"), blob);
        sql.replace(QLatin1String("%KEYED%"), isPostgreSQL() ? QString() : QStringLiteral(" WITHOUT ROWID"));
        if (!exec(sql, error)) {
            m_db.rollback();
            return false;
        }
    }
    // The mark goes in last, inside the same transaction, so a database that carries it has all
    // the tables.
    QSqlQuery mark(m_db);
    mark.prepare(QStringLiteral("INSERT INTO collection_info (key, value) VALUES (?, ?), (?, ?)"));
    mark.addBindValue(QStringLiteral("format"));
    mark.addBindValue(FormatMark);
    mark.addBindValue(QStringLiteral("version"));
    mark.addBindValue(QString::number(FormatVersion));
    if (!exec(mark, error) || !m_db.commit()) {
        // When the INSERT failed, exec has already put its reason into error; the text for a
        // failed commit is set only if the string is still empty. Unlike in exec, error must not
        // be null here.
        if (error->isEmpty())
            *error = failure(QStringLiteral("не записать"), driverText(m_db.lastError()));
        m_db.rollback();
        return false;
    }
    return true;
}

} // namespace verdanta::collection
