// The rows of an import through Qt SQL: PostgreSQL, and SQLite where its own interface cannot
// be reached.
#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/rowwriter.h"
#include "store/cp1251.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <charconv>

namespace verdanta::collection {
namespace {

// An empty text becomes a NULL that still carries the string type, so the driver binds it as a
// text column's value.
QVariant textOrNull(QStringView s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.toString());
}

QVariant textOrNull(QByteArrayView cp1251)
{
    return cp1251.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fromCp1251(cp1251));
}

// Only a missing value becomes NULL; a stored 0.0 stays a number.
QVariant numberOrNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// Rows in the text form of PostgreSQL's COPY: cells split by a tab, a row ended by a line end,
// NULL as \N, and a backslash, tab, CR or LF inside a cell escaped. Empty texts are NULL, as the
// other writers store them.
class CopyRows
{
public:
    // The marker skips escaped() on purpose: with its backslash doubled it would be read as the
    // text \N. A real text \N does go through escaped() and so stays apart from NULL.
    void null()
    {
        cell();
        m_data += "\\N";
    }
    // The empty case must leave before cell(), since null() opens the cell itself and a second
    // call would shift the rest of the row by one column. Escaping byte by byte is sound in UTF-8,
    // where no byte of a longer character equals a backslash, tab or line end.
    void text(QStringView s)
    {
        if (s.isEmpty())
            return null();
        cell();
        escaped(s.toUtf8());
    }
    // Windows-1251 bytes: ASCII goes as it stands, the rest through text.
    void textCp1251(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return null();
        // ASCII bytes are the same in Windows-1251 and UTF-8, so such a cell needs no decoding.
        // One byte from 0x80 up sends the whole cell through text().
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
            cell();
            escaped(bytes);
        } else {
            text(fromCp1251(bytes));
        }
    }
    // The longest qint64 takes 20 characters, so the buffer is large enough. std::to_chars writes
    // no terminating NUL, hence the length from the returned pointer.
    void integer(qint64 v)
    {
        char buffer[24];
        cell();
        m_data.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer);
    }
    // std::to_chars gives the shortest digits that read back as the same double, with a point
    // whatever the locale: 0.5 goes as "0.5".
    void number(const std::optional<double> &v)
    {
        if (!v)
            return null();
        char buffer[32];
        cell();
        m_data.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *v).ptr - buffer);
    }
    // The value goes as an integer, so an optional holding false writes 0 and only an empty one
    // writes NULL.
    template<typename T>
    void optional(const std::optional<T> &v)
    {
        if (v)
            integer(qint64(*v));
        else
            null();
    }
    // A bytea in its hex form, the form's own backslash escaped for COPY.
    void bytes(QByteArrayView b)
    {
        // The two bytes 0x41 0x0A become \\x410a. Empty input still writes the prefix, an empty
        // bytea and not NULL. The casts to uchar keep bytes from 0x80 up from giving a negative
        // index.
        static const char Digits[] = "0123456789abcdef";
        cell();
        m_data += "\\\\x";
        const qsizetype at = m_data.size();
        m_data.resize(at + 2 * b.size());
        char *out = m_data.data() + at;
        for (char c : b) {
            *out++ = Digits[uchar(c) >> 4];
            *out++ = Digits[uchar(c) & 15];
        }
    }
    // Setting m_first again lets the next row start without a tab.
    void endRow()
    {
        m_data += '\n';
        m_first = true;
        ++m_rows;
    }
    int rows() const { return m_rows; }
    const QByteArray &data() const { return m_data; }
    void clear()
    {
        m_data.clear();
        m_rows = 0;
        m_first = true;
    }

private:
    // Opens a cell: a tab goes before all but the first of a row. A writing method must come
    // through here exactly once per column, or the row no longer fits the column list given to
    // copyIn().
    void cell()
    {
        if (!m_first)
            m_data += '\t';
        m_first = false;
    }
    void escaped(QByteArrayView text)
    {
        for (char c : text) {
            switch (c) {
            case '\\': m_data += "\\\\"; break;
            case '\t': m_data += "\\t"; break;
            case '\n': m_data += "\\n"; break;
            case '\r': m_data += "\\r"; break;
            default: m_data += c;
            }
        }
    }

    QByteArray m_data;
    bool m_first = true;
    int m_rows = 0;
};

// Three columns and two rows give "(?,?,?),(?,?,?)".
QString placeholders(int columns, int rows)
{
    const QString one = u'(' + QStringList(columns, QStringLiteral("?")).join(u',') + u')';
    return QStringList(rows, one).join(u',');
}

// Writes rows by one of two ways, chosen by canCopy(): COPY text gathered in CopyRows, or prepared
// statements with bound values. Descriptions and names are sent before their call returns. Species
// records are held back, in m_copy or m_species, so flush() has to run before the commit and
// discard() after a rollback.
class QtSqlRowWriter : public RowWriter
{
public:
    // The queries are tied to the connection here but hold no statement until prepare() succeeds,
    // so that call must come before any other. The database is kept by reference and must outlive
    // the writer.
    explicit QtSqlRowWriter(CollectionDatabase &db)
        : m_db(db), m_description(db.db()), m_descriptionWithId(db.db()), m_line(db.db()), m_insertName(db.db()), m_selectName(db.db()), m_speciesFull(db.db()),
          m_speciesOne(db.db())
    {
    }

    bool prepare(QString *error)
    {
        const QStringList description = descriptionColumns();
        const QStringList species = speciesColumns();
        const QString speciesInsert = QStringLiteral("INSERT INTO species (%1) VALUES ").arg(species.join(u','));
        m_speciesColumns = int(species.size());
        // The chain stops at the first statement that fails, so the failure text built below
        // belongs to that one.
        const bool ok =
            m_db.prepare(m_description, QStringLiteral("INSERT INTO descriptions (%1) VALUES %2 RETURNING id")
                                      .arg(description.join(u','), placeholders(int(description.size()), 1)))
            && m_db.prepare(m_descriptionWithId, QStringLiteral("INSERT INTO descriptions (id,%1) VALUES %2")
                                                     .arg(description.join(u','), placeholders(int(description.size()) + 1, 1)))
            && m_db.prepare(m_line, QStringLiteral("INSERT INTO description_lines (description_id, line) VALUES (?, ?)"))
            && m_db.prepare(m_insertName, QStringLiteral("INSERT INTO names (name, name_key, genus_key) VALUES (?, ?, ?) "
                                                   "ON CONFLICT (name) DO NOTHING"))
            && m_db.prepare(m_selectName, QStringLiteral("SELECT id FROM names WHERE name = ?"))
            && m_db.prepare(m_speciesFull, speciesInsert + placeholders(m_speciesColumns, RowsPerStatement))
            && m_db.prepare(m_speciesOne, speciesInsert + placeholders(m_speciesColumns, 1));
        if (!ok)
            *error = m_db.failure(QStringLiteral("ошибка запроса"), QStringLiteral("не подготовить запись"));
        return ok;
    }

    // The insert does nothing when the name is already there, and then has no id to return. The
    // separate SELECT gives the id in both cases.
    bool addName(const QString &name, const QString &key, const QString &genus, qint64 *id, QString *error) override
    {
        m_insertName.bindValue(0, name);
        m_insertName.bindValue(1, key);
        m_insertName.bindValue(2, genus);
        m_selectName.bindValue(0, name);
        if (!m_db.exec(m_insertName, error) || !m_db.exec(m_selectName, error))
            return false;
        if (!m_selectName.next()) {
            *error = m_db.failure(QStringLiteral("не записать вид"), name);
            return false;
        }
        *id = m_selectName.value(0).toLongLong();
        // Releases the result so that the prepared statement holds no open cursor and can run
        // again for the next name.
        m_selectName.finish();
        return true;
    }

    bool addDescriptions(qint64 fileId, const std::vector<IndexedDescription> &ds, std::vector<qint64> *ids,
                         bool keepIds, QString *error) override
    {
        if (!m_db.isPostgreSQL())
            return RowWriter::addDescriptions(fileId, ds, ids, keepIds, error);
        // A server's ids are drawn before the file's transaction (takeDescriptionIds), so that
        // two importers never interleave them.
        if (!keepIds || ids->size() != ds.size()) {
            *error = m_db.failure(QStringLiteral("не записать описание"), QStringLiteral("нет номеров"));
            return false;
        }
        // Without COPY the rows go one by one through addDescription(), still under the ids drawn
        // beforehand.
        if (!m_db.canCopy())
            return RowWriter::addDescriptions(fileId, ds, ids, true, error);
        if (ds.empty())
            return true;
        // The cells must follow "id" and then descriptionColumns() exactly, since COPY matches
        // them by position alone: file id and row number, the fields, the date, year and position
        // values, then the five keys.
        CopyRows rows;
        for (size_t i = 0; i < ds.size(); ++i) {
            const IndexedDescription &d = ds[i];
            rows.integer((*ids)[i]);
            rows.integer(fileId);
            rows.integer(d.row);
            for (QStringView field : d.fields)
                rows.text(field);
            rows.text(d.dateIso);
            rows.optional(d.year);
            rows.number(d.latitude);
            rows.number(d.longitude);
            rows.optional(d.positionAssumed);
            for (const QString *key : {&d.formationKey, &d.associationKey, &d.authorKey, &d.regionKey, &d.textKey})
                rows.text(*key);
            rows.endRow();
        }
        CopyRows lines;
        for (size_t i = 0; i < ds.size(); ++i) {
            lines.integer((*ids)[i]);
            lines.bytes(ds[i].line);
            lines.endRow();
        }
        // Descriptions go first, so that the ids in description_lines name rows already written;
        // if that copy fails, the lines are not sent.
        return m_db.copyIn(QStringLiteral("descriptions"), QStringList{QStringLiteral("id")} + descriptionColumns(),
                           rows.data(), error)
               && m_db.copyIn(QStringLiteral("description_lines"), lineColumns(), lines.data(), error);
    }

    bool addDescription(qint64 fileId, const IndexedDescription &d, qint64 *id, bool keepId, QString *error) override
    {
        QSqlQuery &q = keepId ? m_descriptionWithId : m_description;
        // A running position serves both statements: with keepId the id takes place 0 and the rest
        // moves up by one. After that the order must be that of descriptionColumns().
        int pos = 0;
        if (keepId)
            q.bindValue(pos++, *id);
        q.bindValue(pos++, fileId);
        q.bindValue(pos++, d.row);
        for (QStringView field : d.fields)
            q.bindValue(pos++, textOrNull(field));
        q.bindValue(pos++, textOrNull(d.dateIso));
        q.bindValue(pos++, d.year ? QVariant(*d.year) : QVariant(QMetaType(QMetaType::Int)));
        q.bindValue(pos++, numberOrNull(d.latitude));
        q.bindValue(pos++, numberOrNull(d.longitude));
        q.bindValue(pos++, d.positionAssumed ? QVariant(*d.positionAssumed ? 1 : 0) : QVariant(QMetaType(QMetaType::Int)));
        for (const QString *key : {&d.formationKey, &d.associationKey, &d.authorKey, &d.regionKey, &d.textKey})
            q.bindValue(pos++, textOrNull(*key));
        if (!m_db.exec(q, error))
            return false;
        // A new id comes back as the row of RETURNING id, so a statement that ran but gave no row
        // counts as a failure. With keepId the statement returns nothing and *id stays as the
        // caller set it.
        if (!keepId) {
            if (!q.next()) {
                *error = m_db.failure(QStringLiteral("не записать описание"), QString::number(d.row));
                return false;
            }
            *id = q.value(0).toLongLong();
        }
        q.finish();
        m_line.bindValue(0, *id);
        // Bound as a byte array, so the line is stored as its raw bytes and not decoded as text.
        m_line.bindValue(1, d.line.toByteArray());
        return m_db.exec(m_line, error);
    }

    // True may mean only that the record is held back. A database error can therefore surface at a
    // later record or in flush(), and need not concern the record being added.
    bool addSpecies(qint64 fileId, qint64 descriptionId, const SpeciesRecord &s, qint64 nameId, QString *error) override
    {
        if (m_db.canCopy()) {
            // One COPY for a file's records: as many rows of an INSERT cost the server several
            // times as much to parse, and the driver's bound values more again.
            m_copy.integer(fileId);
            m_copy.integer(nameId);
            m_copy.integer(descriptionId);
            m_copy.integer(s.slot);
            m_copy.textCp1251(s.coverText);
            m_copy.number(s.cover);
            m_copy.textCp1251(s.height);
            m_copy.textCp1251(s.layer);
            m_copy.textCp1251(s.phase);
            m_copy.endRow();
            return true;
        }
        // The list is flat, nine values to a record in the order of speciesColumns(). At 9 * 64 =
        // 576 values a full statement goes out and the list is empty again.
        m_species << fileId << nameId << descriptionId << s.slot << textOrNull(s.coverText) << numberOrNull(s.cover)
                  << textOrNull(s.height) << textOrNull(s.layer) << textOrNull(s.phase);
        if (m_species.size() == m_speciesColumns * RowsPerStatement)
            return flushInto(m_speciesFull, RowsPerStatement, error);
        return true;
    }

    // Sends the COPY text in one go, or the remaining bound records one at a time. Of 130 records,
    // addSpecies() has already written 128 in two full statements, and the last 2 go here. With
    // nothing held back it succeeds without touching the database.
    bool flush(QString *error) override
    {
        if (m_copy.rows()) {
            const bool copied = m_db.copyIn(QStringLiteral("species"), speciesColumns(), m_copy.data(), error);
            // Cleared before the result is looked at, so that rows of a failed copy are not sent
            // again by a later flush.
            m_copy.clear();
            if (!copied)
                return false;
        }
        while (!m_species.isEmpty())
            if (!flushInto(m_speciesOne, 1, error))
                return false;
        return true;
    }

    // The held rows name descriptions of the transaction that was rolled back; left in place, they
    // would be written with the next file's records.
    void discard() override
    {
        m_copy.clear();
        m_species.clear();
    }

private:
    // Rows in one multi-row INSERT. Both the placeholders of m_speciesFull and the test in
    // addSpecies() rest on it.
    static constexpr int RowsPerStatement = 64;


    // The statement must have been prepared for exactly this many rows, and m_species must hold at
    // least that many. The values are bound first and then taken off the front, so they leave the
    // list even when the statement fails.
    bool flushInto(QSqlQuery &q, int rows, QString *error)
    {
        const qsizetype n = qsizetype(m_speciesColumns) * rows;
        for (qsizetype i = 0; i < n; ++i)
            q.bindValue(int(i), m_species[i]);
        m_species.remove(0, n);
        return m_db.exec(q, error);
    }

    CollectionDatabase &m_db;
    QSqlQuery m_description, m_descriptionWithId, m_line, m_insertName, m_selectName, m_speciesFull, m_speciesOne;
    // Values per species record, set by prepare() from speciesColumns(). The batch arithmetic
    // depends on addSpecies() appending exactly as many.
    int m_speciesColumns = 0;
    QVariantList m_species;
    CopyRows m_copy;
};

} // namespace

// The row-by-row way, used where COPY is not. It stops at the first failure, leaving earlier rows
// to the caller's rollback.
bool RowWriter::addDescriptions(qint64 fileId, const std::vector<IndexedDescription> &ds, std::vector<qint64> *ids,
                                bool keepIds, QString *error)
{
    // Makes room for the new ids, since the loop takes the address of each element. With keepIds
    // the caller must bring as many ids as there are descriptions.
    if (!keepIds)
        ids->assign(ds.size(), 0);
    for (size_t i = 0; i < ds.size(); ++i)
        if (!addDescription(fileId, ds[i], &(*ids)[i], keepIds, error))
            return false;
    return true;
}

// The order is a contract: the INSERT statements, the COPY column list and the values written by
// both description methods rely on it, so a column added here needs its value at the same place in
// each.
QStringList descriptionColumns()
{
    QStringList columns{QStringLiteral("file_id"), QStringLiteral("row_number")};
    for (const DescriptionField &f : DescriptionFields)
        columns << QString::fromLatin1(f.column);
    columns << QStringLiteral("date_iso") << QStringLiteral("year") << QStringLiteral("latitude")
            << QStringLiteral("longitude") << QStringLiteral("position_assumed") << QStringLiteral("formation_key") << QStringLiteral("association_key")
            << QStringLiteral("author_key") << QStringLiteral("region_key") << QStringLiteral("text_key");
    return columns;
}

QStringList lineColumns()
{
    return {QStringLiteral("description_id"), QStringLiteral("line")};
}

// Likewise tied to addSpecies(), whose COPY cells and bound values both follow these nine names in
// order.
QStringList speciesColumns()
{
    return {QStringLiteral("file_id"),    QStringLiteral("name_id"), QStringLiteral("description_id"),
            QStringLiteral("slot"),       QStringLiteral("cover_text"), QStringLiteral("cover"),
            QStringLiteral("height"),     QStringLiteral("layer"),   QStringLiteral("phase")};
}

std::unique_ptr<RowWriter> createQtSqlRowWriter(CollectionDatabase &db, QString *error)
{
    auto writer = std::make_unique<QtSqlRowWriter>(db);
    if (!writer->prepare(error))
        return nullptr;
    return writer;
}

// A null native writer means two things, told apart by the error text: empty, and Qt SQL takes
// over; set, and creation fails. The text must therefore be empty on entry, for PostgreSQL as
// well, or the result is null at once.
std::unique_ptr<RowWriter> RowWriter::create(CollectionDatabase &db, QString *error)
{
    if (!db.isPostgreSQL())
        if (auto native = createSqliteRowWriter(db, error))
            return native;
    if (!error->isEmpty())
        return nullptr;
    return createQtSqlRowWriter(db, error);
}

} // namespace verdanta::collection
