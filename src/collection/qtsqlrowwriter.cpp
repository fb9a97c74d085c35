// The rows of an import through Qt SQL: PostgreSQL, and SQLite where its own interface cannot
// be reached.
#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/rowwriter.h"
#include "store/cp1251.h"

#include <QSqlQuery>
#include <QStringList>

namespace verdanta::collection {
namespace {

QVariant textOrNull(QStringView s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.toString());
}

QVariant textOrNull(QByteArrayView cp1251)
{
    return cp1251.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fromCp1251(cp1251));
}

QVariant numberOrNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// A text as a PostgreSQL literal (standard_conforming_strings is on: a quote is doubled, a
// backslash is itself), NULL when empty as the other writers store it.
void appendLiteral(QString &sql, QStringView text)
{
    if (text.isEmpty()) {
        sql += QLatin1String("NULL");
        return;
    }
    sql += u'\'';
    for (QChar c : text) {
        if (c == u'\'')
            sql += u'\'';
        sql += c;
    }
    sql += u'\'';
}

QString placeholders(int columns, int rows)
{
    const QString one = u'(' + QStringList(columns, QStringLiteral("?")).join(u',') + u')';
    return QStringList(rows, one).join(u',');
}

class QtSqlRowWriter : public RowWriter
{
public:
    explicit QtSqlRowWriter(CollectionDatabase &db)
        : m_db(db), m_description(db.db()), m_insertName(db.db()), m_selectName(db.db()), m_speciesFull(db.db()),
          m_speciesOne(db.db())
    {
    }

    bool prepare(QString *error)
    {
        const QStringList description = descriptionColumns();
        const QStringList species = speciesColumns();
        const QString speciesInsert = QStringLiteral("INSERT INTO species (%1) VALUES ").arg(species.join(u','));
        m_speciesInsert = speciesInsert;
        m_speciesColumns = int(species.size());
        const bool ok =
            m_db.prepare(m_description, QStringLiteral("INSERT INTO descriptions (%1) VALUES %2 RETURNING id")
                                      .arg(description.join(u','), placeholders(int(description.size()), 1)))
            && m_db.prepare(m_insertName, QStringLiteral("INSERT INTO names (name, name_key, genus_key) VALUES (?, ?, ?) "
                                                   "ON CONFLICT (name) DO NOTHING"))
            && m_db.prepare(m_selectName, QStringLiteral("SELECT id FROM names WHERE name = ?"))
            && m_db.prepare(m_speciesFull, speciesInsert + placeholders(m_speciesColumns, RowsPerStatement))
            && m_db.prepare(m_speciesOne, speciesInsert + placeholders(m_speciesColumns, 1));
        if (!ok)
            *error = m_db.failure(QStringLiteral("ошибка запроса"), QStringLiteral("не подготовить запись"));
        return ok;
    }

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
        m_selectName.finish();
        return true;
    }

    bool addDescription(qint64 fileId, const IndexedDescription &d, qint64 *id, QString *error) override
    {
        int pos = 0;
        m_description.bindValue(pos++, fileId);
        m_description.bindValue(pos++, d.row);
        for (QStringView field : d.fields)
            m_description.bindValue(pos++, textOrNull(field));
        m_description.bindValue(pos++, textOrNull(d.dateIso));
        m_description.bindValue(pos++, d.year ? QVariant(*d.year) : QVariant(QMetaType(QMetaType::Int)));
        m_description.bindValue(pos++, numberOrNull(d.latitude));
        m_description.bindValue(pos++, numberOrNull(d.longitude));
        m_description.bindValue(pos++, d.positionAssumed ? QVariant(*d.positionAssumed ? 1 : 0)
                                                         : QVariant(QMetaType(QMetaType::Int)));
        for (const QString *key : {&d.formationKey, &d.associationKey, &d.authorKey, &d.regionKey, &d.textKey})
            m_description.bindValue(pos++, textOrNull(*key));
        m_description.bindValue(pos++, d.line.toByteArray());
        if (!m_db.exec(m_description, error))
            return false;
        if (!m_description.next()) {
            *error = m_db.failure(QStringLiteral("не записать описание"), QString::number(d.row));
            return false;
        }
        *id = m_description.value(0).toLongLong();
        m_description.finish();
        return true;
    }

    bool addSpecies(qint64 fileId, qint64 descriptionId, const SpeciesRecord &s, qint64 nameId, QString *error) override
    {
        if (m_db.isPostgreSQL()) {
            // Rows as literals in one statement text: the driver would turn every bound value
            // into text itself, at several times the cost, and a statement a row is a round
            // trip a row.
            if (m_literalRows == 0)
                m_literal = m_speciesInsert;
            else
                m_literal += u',';
            m_literal += u'(';
            m_literal += QString::number(fileId) + u',' + QString::number(nameId) + u',' + QString::number(descriptionId)
                         + u',' + QString::number(s.slot) + u',';
            appendLiteral(m_literal, fromCp1251(s.coverText));
            m_literal += u',';
            if (s.cover)
                m_literal += QString::number(*s.cover, 'g', 17);
            else
                m_literal += QLatin1String("NULL");
            for (QByteArrayView text : {s.height, s.layer, s.phase}) {
                m_literal += u',';
                appendLiteral(m_literal, fromCp1251(text));
            }
            m_literal += u')';
            if (++m_literalRows == LiteralRowsPerStatement)
                return flushLiteral(error);
            return true;
        }
        m_species << fileId << nameId << descriptionId << s.slot << textOrNull(s.coverText) << numberOrNull(s.cover)
                  << textOrNull(s.height) << textOrNull(s.layer) << textOrNull(s.phase);
        if (m_species.size() == m_speciesColumns * RowsPerStatement)
            return flushInto(m_speciesFull, RowsPerStatement, error);
        return true;
    }

    bool flush(QString *error) override
    {
        if (m_literalRows && !flushLiteral(error))
            return false;
        while (!m_species.isEmpty())
            if (!flushInto(m_speciesOne, 1, error))
                return false;
        return true;
    }

private:
    static constexpr int RowsPerStatement = 64;
    static constexpr int LiteralRowsPerStatement = 2000;

    bool flushLiteral(QString *error)
    {
        m_literalRows = 0;
        return m_db.exec(m_literal, error);
    }

    bool flushInto(QSqlQuery &q, int rows, QString *error)
    {
        const qsizetype n = qsizetype(m_speciesColumns) * rows;
        for (qsizetype i = 0; i < n; ++i)
            q.bindValue(int(i), m_species[i]);
        m_species.remove(0, n);
        return m_db.exec(q, error);
    }

    CollectionDatabase &m_db;
    QSqlQuery m_description, m_insertName, m_selectName, m_speciesFull, m_speciesOne;
    int m_speciesColumns = 0;
    QVariantList m_species;
    QString m_speciesInsert, m_literal;
    int m_literalRows = 0;
};

} // namespace

QStringList descriptionColumns()
{
    QStringList columns{QStringLiteral("file_id"), QStringLiteral("row_number")};
    for (const DescriptionField &f : DescriptionFields)
        columns << QString::fromLatin1(f.column);
    columns << QStringLiteral("date_iso") << QStringLiteral("year") << QStringLiteral("latitude")
            << QStringLiteral("longitude") << QStringLiteral("position_assumed") << QStringLiteral("formation_key") << QStringLiteral("association_key")
            << QStringLiteral("author_key") << QStringLiteral("region_key") << QStringLiteral("text_key")
            << QStringLiteral("line");
    return columns;
}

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
