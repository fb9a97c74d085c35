#include "collection/collectionimport.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/rowwriter.h"
#include "store/textfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <vector>

namespace verdanta::collection {
namespace {

struct FileStamp
{
    qint64 size = -1;
    qint64 mtime = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// The species records of one file, held until the file's descriptions are all written and then
// written in the order of their key (name, description, slot): each then goes after the last one
// written, the cheapest insert there is, instead of somewhere inside the file's part of the tree.
class SpeciesBuffer
{
public:
    void add(qint64 nameId, qint64 descriptionId, const SpeciesRecord &r)
    {
        Pending p{nameId, descriptionId, r.slot, r.cover, m_texts.size(), {}};
        const QStringView texts[] = {r.coverText, r.height, r.layer, r.phase};
        for (int i = 0; i < 4; ++i) {
            p.lengths[i] = int(texts[i].size());
            m_texts.append(texts[i]);
        }
        m_pending.push_back(p);
    }

    bool write(RowWriter &writer, qint64 fileId, QString *error)
    {
        std::sort(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
            return std::tie(a.nameId, a.descriptionId, a.slot) < std::tie(b.nameId, b.descriptionId, b.slot);
        });
        for (const Pending &p : m_pending) {
            SpeciesRecord r;
            r.slot = p.slot;
            r.cover = p.cover;
            QString *texts[] = {&r.coverText, &r.height, &r.layer, &r.phase};
            qsizetype at = p.text;
            for (int i = 0; i < 4; ++i) {
                *texts[i] = QStringView(m_texts).mid(at, p.lengths[i]).toString();
                at += p.lengths[i];
            }
            if (!writer.addSpecies(fileId, p.descriptionId, r, p.nameId, error))
                return false;
        }
        return true;
    }

private:
    struct Pending
    {
        qint64 nameId, descriptionId;
        int slot;
        std::optional<double> cover;
        qsizetype text; // where its texts start in m_texts
        int lengths[4];
    };
    std::vector<Pending> m_pending;
    QString m_texts;
};

} // namespace

QString ImportSummary::text() const
{
    QString t = QStringLiteral("файлов: добавлено %1, изменено %2, без изменений %3")
                    .arg(added)
                    .arg(changed)
                    .arg(unchanged);
    if (failed)
        t += QStringLiteral(", с ошибками %1").arg(failed);
    if (!gone.isEmpty())
        t += pruned ? QStringLiteral(", удалено исчезнувших %1").arg(pruned)
                    : QStringLiteral(", исчезло %1").arg(gone.size());
    t += QStringLiteral("; описаний %1, записей о видах %2").arg(descriptions).arg(speciesRecords);
    return t;
}

// The species names already in the collection and their keys. Names added inside a file's
// transaction are forgotten when it rolls back.
struct CollectionImporter::Names
{
    QHash<QString, qint64> ids;
    QStringList added;
};

CollectionImporter::CollectionImporter(CollectionDatabase &database) : m_db(database) {}

QStringList CollectionImporter::descriptionFiles(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {info.absoluteFilePath()};
    QStringList files;
    QDirIterator it(info.absoluteFilePath(), {QStringLiteral("*.gbo")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).absoluteFilePath();
    std::sort(files.begin(), files.end());
    return files;
}

bool CollectionImporter::run(const QStringList &paths, ImportSummary *summary)
{
    QStringList files;
    QStringList missing;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            // A file that was imported and is gone now is told by findGone().
            missing << info.absoluteFilePath();
            continue;
        }
        const QStringList found = descriptionFiles(path);
        if (found.isEmpty()) {
            summary->errors << QStringLiteral("в папке %1 нет файлов описаний (.gbo)").arg(QDir::toNativeSeparators(path));
            ++summary->failed;
        }
        files += found;
    }
    files.removeDuplicates();

    Names names;
    QSqlQuery known(m_db.db());
    known.setForwardOnly(true);
    QString error;
    if (!known.prepare(QStringLiteral("SELECT id, name FROM names")) || !m_db.exec(known, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    while (known.next())
        names.ids.insert(known.value(1).toString(), known.value(0).toLongLong());
    known.finish();

    std::unique_ptr<RowWriter> writer;
    for (int i = 0; i < files.size(); ++i) {
        if (m_cancel && m_cancel->load())
            break;
        importFile(files[i], i + 1, int(files.size()), names, writer, summary);
    }
    if (!findGone(paths, summary))
        ++summary->failed;
    for (const QString &path : std::as_const(missing)) {
        const bool wasKnown = std::any_of(summary->gone.cbegin(), summary->gone.cend(), [&](const QString &gone) {
            return gone == path || gone.startsWith(path + u'/');
        });
        if (!wasKnown) {
            summary->errors << QStringLiteral("нет такого файла или папки: %1").arg(QDir::toNativeSeparators(path));
            ++summary->failed;
        }
    }
    return summary->failed == 0;
}

bool CollectionImporter::importFile(const QString &path, int index, int count, Names &names,
                                    std::unique_ptr<RowWriter> &writer, ImportSummary *summary)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &message) {
        summary->errors << message;
        ++summary->failed;
        return false;
    };
    const FileStamp before = stampOf(path);
    QSqlQuery stored(m_db.db());
    stored.prepare(QStringLiteral("SELECT id, size, mtime, hash FROM files WHERE path = ?"));
    stored.addBindValue(path);
    QString error;
    if (!m_db.exec(stored, &error))
        return fail(error);
    const bool known = stored.next();
    const qint64 fileId = known ? stored.value(0).toLongLong() : -1;
    if (known && stored.value(1).toLongLong() == before.size && stored.value(2).toLongLong() == before.mtime) {
        ++summary->unchanged;
        return true;
    }
    const QString storedHash = known ? stored.value(3).toString() : QString();
    stored.finish();

    QFile file(path);
    if (!openRegularFile(file, path, &error))
        return fail(error);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("файл %1 не читается: %2").arg(shown, file.errorString()));
    file.close();
    const auto changedWhileRead = [&] {
        return fail(QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт").arg(shown));
    };
    if (stampOf(path) != before || bytes.size() != before.size)
        return changedWhileRead();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (known && hash == storedHash) {
        // Touched but not changed: only the stamp is new.
        QSqlQuery touch(m_db.db());
        touch.prepare(QStringLiteral("UPDATE files SET size = ?, mtime = ? WHERE id = ?"));
        touch.addBindValue(before.size);
        touch.addBindValue(before.mtime);
        touch.addBindValue(fileId);
        if (!m_db.exec(touch, &error))
            return fail(error);
        ++summary->unchanged;
        return true;
    }

    const DescriptionFileLines lines = descriptionLines(bytes);
    const qint64 descriptionCount = qint64(lines.descriptions.size());
    if (m_progress)
        m_progress({index, count, path, descriptionCount});
    if (lines.descriptionsBeyondLastRow)
        summary->warnings << QStringLiteral("%1: описаний после строки 1001 - %2; они не импортированы")
                                 .arg(shown)
                                 .arg(lines.descriptionsBeyondLastRow);
    if (!writer && !(writer = RowWriter::create(m_db, &error)))
        return fail(error);

    QSqlDatabase &db = m_db.db();
    if (!db.transaction())
        return fail(m_db.failure(QStringLiteral("не начать транзакцию"), db.lastError().text()));
    names.added.clear();
    const auto rollback = [&](const QString &message) {
        db.rollback();
        for (const QString &name : std::as_const(names.added))
            names.ids.remove(name);
        return fail(message);
    };
    qint64 id = fileId;
    {
        QSqlQuery q(db);
        if (known) {
            for (const char *sql : {"DELETE FROM species WHERE file_id = ?", "DELETE FROM descriptions WHERE file_id = ?"}) {
                q.prepare(QString::fromLatin1(sql));
                q.addBindValue(fileId);
                if (!m_db.exec(q, &error))
                    return rollback(error);
            }
            q.prepare(QStringLiteral("UPDATE files SET size = ?, mtime = ?, hash = ?, header = ?, descriptions = ? "
                                     "WHERE id = ?"));
        } else {
            q.prepare(QStringLiteral("INSERT INTO files (size, mtime, hash, header, descriptions, path) "
                                     "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"));
        }
        q.addBindValue(before.size);
        q.addBindValue(before.mtime);
        q.addBindValue(hash);
        q.addBindValue(lines.header.toByteArray());
        q.addBindValue(int(descriptionCount));
        q.addBindValue(known ? QVariant(fileId) : QVariant(path));
        if (!m_db.exec(q, &error))
            return rollback(error);
        if (!known) {
            if (!q.next())
                return rollback(m_db.failure(QStringLiteral("не записать файл"), shown));
            id = q.value(0).toLongLong();
        }
    }

    DescriptionReader reader;
    SpeciesBuffer species;
    qint64 speciesRecords = 0;
    for (const DescriptionLine &line : lines.descriptions) {
        const IndexedDescription &d = reader.read(line);
        qint64 descriptionId = 0;
        if (!writer->addDescription(id, d, &descriptionId, &error))
            return rollback(error);
        for (const SpeciesRecord &s : d.species) {
            auto it = names.ids.constFind(s.name);
            if (it == names.ids.cend()) {
                const QString &name = s.name;
                const QString key = searchKey(name);
                qint64 nameId = 0;
                if (!writer->addName(name, key, genusKey(key), &nameId, &error))
                    return rollback(error);
                it = names.ids.insert(name, nameId);
                names.added << name;
            }
            species.add(it.value(), descriptionId, s);
        }
        speciesRecords += qint64(d.species.size());
    }
    if (!species.write(*writer, id, &error) || !writer->flush(&error))
        return rollback(error);
    // The last moment to notice a file that was written to while it was imported.
    if (stampOf(path) != before)
        return rollback(QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт")
                            .arg(shown));
    if (!db.commit())
        return rollback(m_db.failure(QStringLiteral("не сохранить импорт"), db.lastError().text()));
    ++(known ? summary->changed : summary->added);
    summary->descriptions += descriptionCount;
    summary->speciesRecords += speciesRecords;
    return true;
}

bool CollectionImporter::findGone(const QStringList &paths, ImportSummary *summary)
{
    QStringList roots;
    for (const QString &p : paths)
        roots << QFileInfo(p).absoluteFilePath();
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    QString error;
    q.prepare(QStringLiteral("SELECT id, path FROM files"));
    if (!m_db.exec(q, &error)) {
        summary->errors << error;
        return false;
    }
    QList<qint64> goneIds;
    while (q.next()) {
        const QString path = q.value(1).toString();
        const bool under = std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
            return path == root || path.startsWith(root + u'/');
        });
        if (under && !QFileInfo::exists(path)) {
            summary->gone << path;
            goneIds << q.value(0).toLongLong();
        }
    }
    q.finish();
    if (!m_prune)
        return true;
    for (qint64 id : goneIds) {
        QSqlDatabase &db = m_db.db();
        if (!db.transaction()) {
            summary->errors << m_db.failure(QStringLiteral("не начать транзакцию"), db.lastError().text());
            return false;
        }
        QSqlQuery d(db);
        for (const char *sql : {"DELETE FROM species WHERE file_id = ?",
                                "DELETE FROM descriptions WHERE file_id = ?", "DELETE FROM files WHERE id = ?"}) {
            d.prepare(QString::fromLatin1(sql));
            d.addBindValue(id);
            if (!m_db.exec(d, &error)) {
                db.rollback();
                summary->errors << error;
                return false;
            }
        }
        if (!db.commit()) {
            db.rollback();
            summary->errors << m_db.failure(QStringLiteral("не сохранить"), db.lastError().text());
            return false;
        }
        ++summary->pruned;
    }
    return true;
}

} // namespace verdanta::collection
