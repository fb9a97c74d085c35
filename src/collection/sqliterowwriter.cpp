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
#include <string>

#include <dlfcn.h>
#include <sqlite3.h>

namespace verdanta::collection {
namespace {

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

class SqliteRowWriter : public RowWriter
{
public:
    SqliteRowWriter(CollectionDatabase &db, sqlite3 *handle) : m_db(db), m_handle(handle) {}

    ~SqliteRowWriter() override
    {
        for (sqlite3_stmt *s : {m_description, m_descriptionWithId, m_line, m_insertName, m_selectName, m_species})
            sqlite3_finalize(s);
    }

    bool prepare(QString *error)
    {
        const QStringList description = descriptionColumns();
        const QStringList species = speciesColumns();
        const auto sql = [](const char *table, const QStringList &columns) {
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','))
                .toUtf8();
        };
        return prepare(sql("descriptions", description), &m_description, error)
               && prepare(sql("descriptions", QStringList{QStringLiteral("id")} + description), &m_descriptionWithId, error)
               && prepare(sql("description_lines", lineColumns()), &m_line, error)
               && prepare("INSERT INTO names (name, name_key, genus_key) VALUES (?, ?, ?)", &m_insertName, error)
               && prepare("SELECT id FROM names WHERE name = ?", &m_selectName, error)
               && prepare(sql("species", species), &m_species, error);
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
        // A value stays bound from one run to the next, and each bind takes the connection's
        // lock: the file and the name, the same for long runs of records, and the empty texts
        // still bound as NULL are not bound again.
        sqlite3_stmt *s = m_species;
        if (fileId != m_speciesFile)
            sqlite3_bind_int64(s, 1, m_speciesFile = fileId);
        if (nameId != m_speciesName)
            sqlite3_bind_int64(s, 2, m_speciesName = nameId);
        sqlite3_bind_int64(s, 3, descriptionId);
        sqlite3_bind_int(s, 4, r.slot);
        const QByteArrayView texts[] = {r.coverText, r.height, r.layer, r.phase};
        const int textColumns[] = {5, 7, 8, 9};
        for (int i = 0; i < 4; ++i)
            if (!texts[i].isEmpty() || !m_speciesNull[i]) {
                bindText(s, textColumns[i], texts[i], m_utf8[i]);
                m_speciesNull[i] = texts[i].isEmpty();
            }
        if (r.cover || !m_speciesNull[4]) {
            bindNumber(s, 6, r.cover);
            m_speciesNull[4] = !r.cover;
        }
        return done(s, sqlite3_step(s), error);
    }

    bool flush(QString *) override { return true; }

private:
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
    sqlite3_stmt *m_description = nullptr, *m_descriptionWithId = nullptr, *m_line = nullptr, *m_insertName = nullptr, *m_selectName = nullptr, *m_species = nullptr;
    std::string m_utf8[4]; // the species texts of the record being written
    // What the species statement holds bound: its file, its name, and which of its texts
    // (cover, height, layer, phase) and its cover number are NULL.
    qint64 m_speciesFile = -1, m_speciesName = -1;
    bool m_speciesNull[5] = {};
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
