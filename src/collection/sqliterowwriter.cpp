// The rows of an import through SQLite's own interface: the Qt driver's binding costs more than
// the engine's insert itself (a QVariant a value, placeholder names looked up a value).
//
// It works on the connection the Qt driver opened, so the import's transaction, the schema
// check and the searches stay on one connection. That is only sound when the driver uses the
// same SQLite library as this code: two copies of SQLite in one process would not see each
// other's file locks. The check below asks the driver's plugin which sqlite3_open_v2 it calls.
#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/rowwriter.h"
#include "store/cp1251.h"

#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sqlite3.h>

namespace verdanta::collection {
namespace {

// SQLite's count of the memory it holds takes a lock on every allocation; nothing here reads
// it. The setting must come before the library's first use, hence at load.
[[maybe_unused]] const int memoryCountOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// Whether the Qt driver's code calls the SQLite library this code is linked with.
bool driverUsesOurSQLite(const QSqlDriver *driver)
{
    Dl_info info{};
    // The object's first word points into its class's table, which lies in the plugin.
    if (!dladdr(*reinterpret_cast<void *const *>(driver), &info) || !info.dli_fname)
        return false;
    void *plugin = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!plugin)
        return false;
    const void *theirs = dlsym(plugin, "sqlite3_open_v2");
    dlclose(plugin);
    return theirs == reinterpret_cast<const void *>(&sqlite3_open_v2);
}

// While an import writes, the pages its commits leave in the write-ahead log are copied into
// the collection file by a connection of its own, on a thread of its own: done by the writer
// after its commits, as SQLite does by itself, the copying was an eighth of the writer's time.
// The writer waits only when the log has grown past LogLimit frames, until the copy has caught
// up, so that its next transaction starts the log again from the beginning.
class LogCopier
{
public:
    static std::unique_ptr<LogCopier> start(sqlite3 *writer)
    {
        const char *path = sqlite3_db_filename(writer, "main");
        if (!path || !*path || !inWriteAheadMode(writer))
            return nullptr;
        sqlite3 *own = nullptr;
        // Reading the first page opens the log for this connection; a checkpoint before that
        // would find none to copy.
        if (sqlite3_open_v2(path, &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(own);
            return nullptr;
        }
        return std::unique_ptr<LogCopier>(new LogCopier(writer, own));
    }

    ~LogCopier()
    {
        // SQLite's own copying again, for whatever the connection commits next.
        sqlite3_wal_autocheckpoint(m_writer, CopyFrom);
        {
            const std::lock_guard lock(m_mutex);
            m_stop = m_requested = true; // one last copy of what the import left in the log
        }
        m_changed.notify_all();
        m_thread.join();
        sqlite3_close(m_own);
    }

private:
    static constexpr int CopyFrom = 1000; // frames, 4 MB: SQLite's own point of copying
    static constexpr int LogLimit = 16 * 1024; // frames: 64 MB

    LogCopier(sqlite3 *writer, sqlite3 *own) : m_writer(writer), m_own(own), m_thread([this] { run(); })
    {
        sqlite3_wal_hook(writer, &LogCopier::committed, this);
    }

    static bool inWriteAheadMode(sqlite3 *db)
    {
        sqlite3_stmt *s = nullptr;
        bool wal = false;
        if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            wal = sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "wal") == 0;
        sqlite3_finalize(s);
        return wal;
    }

    // Called on the writer's thread after each of its commits, its lock on the file given back.
    static int committed(void *self, sqlite3 *, const char *, int frames)
    {
        auto *copier = static_cast<LogCopier *>(self);
        std::unique_lock lock(copier->m_mutex);
        const auto idle = [copier] { return !copier->m_running && !copier->m_requested; };
        if (frames >= LogLimit) {
            // A copy that is under way stops at the end the log had when it began.
            copier->m_changed.wait(lock, idle);
            copier->m_requested = true;
            copier->m_changed.notify_all();
            copier->m_changed.wait(lock, idle);
        } else if (frames >= CopyFrom && idle()) {
            copier->m_requested = true;
            copier->m_changed.notify_all();
        }
        return SQLITE_OK;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_requested || m_stop; });
            if (!m_requested)
                return;
            m_requested = false;
            m_running = true;
            lock.unlock();
            // Never waits for the writer; a reader still on an older state of the log only
            // stops the copy where that state begins, as in SQLite's own copying.
            sqlite3_wal_checkpoint_v2(m_own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            m_running = false;
            m_changed.notify_all();
            if (m_stop)
                return;
        }
    }

    sqlite3 *m_writer;
    sqlite3 *m_own;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_requested = false, m_running = false, m_stop = false;
    std::thread m_thread;
};

class SqliteRowWriter : public RowWriter
{
public:
    SqliteRowWriter(CollectionDatabase &db, sqlite3 *handle)
        : m_db(db), m_handle(handle), m_logCopier(LogCopier::start(handle))
    {
    }

    ~SqliteRowWriter() override
    {
        for (sqlite3_stmt *s :
             {m_description, m_descriptionWithId, m_line, m_insertName, m_selectName, m_species, m_speciesMany})
            sqlite3_finalize(s);
    }

    bool prepare(QString *error)
    {
        const QStringList description = descriptionColumns();
        const QStringList species = speciesColumns();
        const auto sql = [](const char *table, const QStringList &columns, size_t rows = 1) {
            const QString row = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(QLatin1String(table), columns.join(u','), QStringList(qsizetype(rows), row).join(u','))
                .toUtf8();
        };
        return prepare(sql("descriptions", description), &m_description, error)
               && prepare(sql("descriptions", QStringList{QStringLiteral("id")} + description), &m_descriptionWithId, error)
               && prepare(sql("description_lines", lineColumns()), &m_line, error)
               && prepare("INSERT INTO names (name, name_key, genus_key) VALUES (?, ?, ?)", &m_insertName, error)
               && prepare("SELECT id FROM names WHERE name = ?", &m_selectName, error)
               && prepare(sql("species", species), &m_species, error)
               && prepare(sql("species", species, SpeciesPerStatement), &m_speciesMany, error);
    }

    bool addName(const QString &name, const QString &key, const QString &genus, qint64 *id, QString *error) override
    {
        // Another writer may have added it since the import read the names.
        bindText(m_selectName, 1, name);
        const int found = sqlite3_step(m_selectName);
        if (found == SQLITE_ROW) {
            *id = sqlite3_column_int64(m_selectName, 0);
            sqlite3_reset(m_selectName);
            return true;
        }
        if (!done(m_selectName, found, error))
            return false;
        bindText(m_insertName, 1, name);
        bindText(m_insertName, 2, key);
        bindText(m_insertName, 3, genus);
        if (!done(m_insertName, sqlite3_step(m_insertName), error))
            return false;
        *id = sqlite3_last_insert_rowid(m_handle);
        return true;
    }

    bool addDescription(qint64 fileId, const IndexedDescription &d, qint64 *id, bool keepId, QString *error) override
    {
        sqlite3_stmt *s = keepId ? m_descriptionWithId : m_description;
        int pos = 1;
        if (keepId)
            sqlite3_bind_int64(s, pos++, *id);
        sqlite3_bind_int64(s, pos++, fileId);
        sqlite3_bind_int(s, pos++, d.row);
        for (QStringView field : d.fields)
            bindText(s, pos++, field);
        bindText(s, pos++, d.dateIso);
        if (d.year)
            sqlite3_bind_int(s, pos++, *d.year);
        else
            sqlite3_bind_null(s, pos++);
        bindNumber(s, pos++, d.latitude);
        bindNumber(s, pos++, d.longitude);
        if (d.positionAssumed)
            sqlite3_bind_int(s, pos++, *d.positionAssumed ? 1 : 0);
        else
            sqlite3_bind_null(s, pos++);
        for (const QString *key : {&d.formationKey, &d.associationKey, &d.authorKey, &d.regionKey, &d.textKey})
            bindText(s, pos++, *key);
        if (!done(s, sqlite3_step(s), error))
            return false;
        if (!keepId)
            *id = sqlite3_last_insert_rowid(m_handle);
        sqlite3_bind_int64(m_line, 1, *id);
        sqlite3_bind_blob(m_line, 2, d.line.data(), int(d.line.size()), SQLITE_STATIC);
        return done(m_line, sqlite3_step(m_line), error);
    }

    bool addSpecies(qint64 fileId, qint64 descriptionId, const SpeciesRecord &r, qint64 nameId, QString *error) override
    {
        // Held back and written many to a statement: a statement's own run costs about as much as
        // a row's insert. The texts stay the caller's until the flush.
        m_held.push_back({fileId, nameId, descriptionId, r});
        return m_held.size() < SpeciesPerStatement || writeHeld(m_speciesMany, error);
    }

    bool flush(QString *error) override
    {
        while (!m_held.empty())
            if (!writeHeld(m_species, error))
                return false;
        return true;
    }

    void discard() override { m_held.clear(); }

private:
    static constexpr size_t SpeciesPerStatement = 32;

    struct HeldSpecies
    {
        qint64 file, name, description;
        SpeciesRecord record;
    };

    // Writes the first rows held back, as many as the statement takes.
    bool writeHeld(sqlite3_stmt *s, QString *error)
    {
        const size_t rows = s == m_speciesMany ? SpeciesPerStatement : 1;
        int pos = 1;
        for (size_t i = 0; i < rows; ++i) {
            const HeldSpecies &h = m_held[i];
            sqlite3_bind_int64(s, pos++, h.file);
            sqlite3_bind_int64(s, pos++, h.name);
            sqlite3_bind_int64(s, pos++, h.description);
            sqlite3_bind_int(s, pos++, h.record.slot);
            bindText(s, pos++, h.record.coverText, m_utf8[i][0]);
            bindNumber(s, pos++, h.record.cover);
            bindText(s, pos++, h.record.height, m_utf8[i][1]);
            bindText(s, pos++, h.record.layer, m_utf8[i][2]);
            bindText(s, pos++, h.record.phase, m_utf8[i][3]);
        }
        m_held.erase(m_held.begin(), m_held.begin() + qsizetype(rows));
        return done(s, sqlite3_step(s), error);
    }

    bool prepare(const QByteArray &sql, sqlite3_stmt **statement, QString *error)
    {
        if (sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, statement,
                               nullptr)
            == SQLITE_OK)
            return true;
        *error = m_db.sqliteFailure(sqlite3_extended_errcode(m_handle), QStringLiteral("ошибка запроса"),
                                    QString::fromUtf8(sqlite3_errmsg(m_handle)));
        return false;
    }

    // Ends a statement's run; the values bound stay until they are bound again, and every value
    // is bound again before the next run, so they may point into the caller's texts.
    bool done(sqlite3_stmt *s, int rc, QString *error)
    {
        sqlite3_reset(s);
        if (rc == SQLITE_DONE)
            return true;
        *error = m_db.sqliteFailure(sqlite3_extended_errcode(m_handle), QStringLiteral("ошибка запроса"),
                                    QString::fromUtf8(sqlite3_errmsg(m_handle)));
        return false;
    }

    // An empty text is stored as NULL, as by the other engine's writer.
    static void bindText(sqlite3_stmt *s, int pos, QStringView text)
    {
        if (text.isEmpty())
            sqlite3_bind_null(s, pos);
        else
            sqlite3_bind_text16(s, pos, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
    }

    // Windows-1251 bytes, bound as the UTF-8 the database keeps: as they are when they are all
    // ASCII (most covers, heights and layers), else made UTF-8 in `utf8`, which must stay
    // untouched until the statement has run.
    static void bindText(sqlite3_stmt *s, int pos, QByteArrayView cp1251, std::string &utf8)
    {
        if (cp1251.isEmpty()) {
            sqlite3_bind_null(s, pos);
            return;
        }
        const bool ascii = std::all_of(cp1251.begin(), cp1251.end(), [](char c) { return (c & 0x80) == 0; });
        if (ascii) {
            sqlite3_bind_text(s, pos, cp1251.data(), int(cp1251.size()), SQLITE_STATIC);
            return;
        }
        const char16_t *characters = cp1251Characters();
        utf8.clear();
        for (char b : cp1251) {
            const char16_t c = characters[static_cast<unsigned char>(b)];
            if (c < 0x80) {
                utf8 += char(c);
            } else if (c < 0x800) {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            } else { // the code page has nothing beyond the Basic Multilingual Plane
                utf8 += char(0xE0 | (c >> 12));
                utf8 += char(0x80 | ((c >> 6) & 0x3F));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        sqlite3_bind_text(s, pos, utf8.data(), int(utf8.size()), SQLITE_STATIC);
    }

    static void bindNumber(sqlite3_stmt *s, int pos, const std::optional<double> &v)
    {
        if (v)
            sqlite3_bind_double(s, pos, *v);
        else
            sqlite3_bind_null(s, pos);
    }

    CollectionDatabase &m_db;
    sqlite3 *m_handle;
    sqlite3_stmt *m_description = nullptr, *m_descriptionWithId = nullptr, *m_line = nullptr, *m_insertName = nullptr, *m_selectName = nullptr, *m_species = nullptr, *m_speciesMany = nullptr;
    std::vector<HeldSpecies> m_held;
    std::string m_utf8[SpeciesPerStatement][4]; // the texts of the records being written, made UTF-8
    std::unique_ptr<LogCopier> m_logCopier;
};

} // namespace

std::unique_ptr<RowWriter> createSqliteRowWriter(CollectionDatabase &db, QString *error)
{
    const QSqlDriver *driver = db.db().driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !driverUsesOurSQLite(driver))
        return nullptr;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return nullptr;
    auto writer = std::make_unique<SqliteRowWriter>(db, connection);
    if (!writer->prepare(error))
        return nullptr;
    return writer;
}

} // namespace verdanta::collection
