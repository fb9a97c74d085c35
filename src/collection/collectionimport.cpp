#include "collection/collectionimport.h"

#include "collection/collectioncounts.h"
#include "collection/collectiondatabase.h"
#include "collection/collectionfile.h"
#include "collection/preparedfile.h"
#include "collection/rowwriter.h"
#include "collection/searchindex.h"
#include "store/cp1251.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <deque>
#include <future>
#include <optional>
#include <vector>

namespace verdanta::collection {
namespace {

// Takes a file's descriptions, their lines, species records, index rows and counts out of the
// collection, inside the caller's transaction. The lines are found through the file's range of
// ids, which the counts keep: without it a server reads the whole table of lines for each file.
bool removeFileRows(CollectionDatabase &db, qint64 fileId, QString *error)
{
    const auto run = [&](const char *sql, int binds) {
        QSqlQuery q(db.db());
        db.prepare(q, QString::fromLatin1(sql));
        for (int i = 0; i < binds; ++i)
            q.addBindValue(fileId);
        return db.exec(q, error);
    };
    return searchindex::removeFile(db, fileId, error)
           && run("DELETE FROM description_lines WHERE description_id BETWEEN "
                  "(SELECT first_description FROM file_counts WHERE file_id = ?) AND "
                  "(SELECT last_description FROM file_counts WHERE file_id = ?) "
                  "AND description_id IN (SELECT id FROM descriptions WHERE file_id = ?)",
                  3)
           && counts::removeFile(db, fileId, error) && run("DELETE FROM species WHERE file_id = ?", 1)
           && run("DELETE FROM descriptions WHERE file_id = ?", 1);
}

} // namespace

QString ImportSummary::text() const
{
    QString t = QStringLiteral("файлов: добавлено %1, изменено %2, без изменений %3")
                    .arg(added)
                    .arg(changed)
                    .arg(unchanged);
    if (failed)
        t += QStringLiteral(", с ошибками %1").arg(failed);
    // Removals are told when there were some, otherwise the number of files found missing.
    if (!gone.isEmpty())
        t += pruned ? QStringLiteral(", удалено исчезнувших %1").arg(pruned)
                    : QStringLiteral(", исчезло %1").arg(gone.size());
    t += QStringLiteral("; описаний %1, записей о видах %2").arg(descriptions).arg(speciesRecords);
    return t;
}

QString ImportSummary::stopText() const
{
    QString t = QStringLiteral("импорт остановлен; не импортировано файлов: %1").arg(notTried + 1);
    if (imported.isEmpty())
        return t + QStringLiteral("; до остановки не импортирован ни один файл");
    QStringList shown;
    for (const QString &path : imported)
        shown << QDir::toNativeSeparators(path);
    return t + QStringLiteral("; до остановки импортированы: ") + shown.join(QStringLiteral(", "));
}

// The ids of the species names already in the collection, by their Windows-1251 bytes as the
// files hold them.
struct CollectionImporter::Names
{
    QHash<QByteArray, qint64> ids;
};

CollectionImporter::CollectionImporter(CollectionDatabase &database) : m_db(database) {}

QStringList CollectionImporter::descriptionFiles(const QString &path)
{
    // A path that is no folder is taken whatever its suffix; the ".gbo" filter applies to the
    // folder search only.
    const QFileInfo info(path);
    if (!info.isDir())
        return {info.absoluteFilePath()};
    QStringList files;
    QDirIterator it(info.absoluteFilePath(), {QStringLiteral("*.gbo")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).absoluteFilePath();
    // QDirIterator promises no order, so sorting is what makes the order of import repeatable.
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

    const CollectionDatabase::Session session(m_db);
    Names names;
    QSqlQuery known(m_db.db());
    known.setForwardOnly(true);
    QString error;
    if (!m_db.prepare(known, QStringLiteral("SELECT id, name FROM names")) || !m_db.exec(known, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    while (m_db.next(known)) {
        // Every name came from a description file, so it has its bytes; one that had not would
        // only be looked up by the writer again.
        const QString name = known.value(1).toString();
        if (fitsCp1251(name))
            names.ids.insert(toCp1251(name), known.value(0).toLongLong());
    }
    if (m_db.rowsFailed(known, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    known.finish();

    QHash<QString, StoredFile> stored;
    QSqlQuery storedFiles(m_db.db());
    storedFiles.setForwardOnly(true);
    if (!m_db.prepare(storedFiles, QStringLiteral("SELECT path, id, size, mtime, hash FROM files"))
        || !m_db.exec(storedFiles, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    while (m_db.next(storedFiles))
        stored.insert(storedFiles.value(0).toString(),
                      {storedFiles.value(1).toLongLong(), storedFiles.value(2).toLongLong(),
                       storedFiles.value(3).toLongLong(), storedFiles.value(4).toString()});
    if (m_db.rowsFailed(storedFiles, &error)) {
        summary->errors << error;
        ++summary->failed;
        return false;
    }
    storedFiles.finish();

    // The next files are read and taken apart on threads of their own while this one is
    // written: one such thread takes about as long for a file as this one's writing, so two
    // keep the writer busy where there are the cores for them. The database work stays on this
    // thread, the connection's.
    const auto prepare = [&](int i) {
        const auto it = stored.constFind(files[i]);
        const std::optional<StoredFile> known = it == stored.cend() ? std::nullopt : std::optional(*it);
        return std::async(std::launch::async, prepareFile, files[i], known);
    };
    std::unique_ptr<RowWriter> writer;
    std::deque<std::future<PreparedFile>> ahead;
    // On two cores a second such thread only shares them, and holds one more file in memory.
    const int readAhead = QThread::idealThreadCount() > 2 ? 2 : 1;
    for (int i = 0; i < std::min<int>(readAhead, int(files.size())); ++i)
        ahead.push_back(prepare(i));
    std::future<void> freed;
    for (int i = 0; i < files.size(); ++i) {
        PreparedFile file = [&] {
            const CollectionDatabase::Outside reading(m_db);
            return ahead.front().get();
        }();
        ahead.pop_front();
        if (m_cancel && m_cancel->load())
            break;
        if (i + readAhead < files.size())
            ahead.push_back(prepare(i + readAhead));
        const auto it = stored.constFind(files[i]);
        const bool written =
            writeFile(file, it == stored.cend() ? -1 : it->id, i + 1, int(files.size()), names, writer, summary);
        // A file's tens of thousands of pieces are freed on another thread (a few percent of
        // this one's time otherwise).
        freed = std::async(std::launch::async,
                           [done = std::move(file)]() mutable { PreparedFile gone = std::move(done); });
        if (!written && m_db.fatal() != Fatal::None) {
            // The collection takes no file now: the error is told once, and the files not
            // tried are counted as not imported.
            summary->stopped = true;
            summary->notTried = int(files.size()) - i - 1;
            return false;
        }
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

bool CollectionImporter::writeFile(const PreparedFile &file, qint64 fileId, int index, int count, Names &names,
                                   std::unique_ptr<RowWriter> &writer, ImportSummary *summary)
{
    const QString shown = QDir::toNativeSeparators(file.path);
    m_db.clearFatal();
    const auto fail = [&](const QString &message) {
        summary->errors << message;
        ++summary->failed;
        return false;
    };
    QString error;
    switch (file.state) {
    case PreparedFile::State::Failed:
        return fail(file.error);
    case PreparedFile::State::Unchanged:
        ++summary->unchanged;
        return true;
    case PreparedFile::State::Touched: {
        QSqlQuery touch(m_db.db());
        m_db.prepare(touch, QStringLiteral("UPDATE files SET size = ?, mtime = ? WHERE id = ?"));
        touch.addBindValue(file.stamp.size);
        touch.addBindValue(file.stamp.mtime);
        touch.addBindValue(fileId);
        if (!m_db.exec(touch, &error))
            return fail(error);
        ++summary->unchanged;
        return true;
    }
    case PreparedFile::State::Ready:
        break;
    }

    const qint64 descriptionCount = qint64(file.descriptions.size());
    if (m_progress) {
        const CollectionDatabase::Outside outside(m_db);
        m_progress({index, count, file.path, descriptionCount});
    }
    if (file.lines.descriptionsBeyondLastRow)
        summary->warnings << QStringLiteral("%1: описаний после строки 1001 - %2; они не импортированы")
                                 .arg(shown)
                                 .arg(file.lines.descriptionsBeyondLastRow);
    if (!writer && !(writer = RowWriter::create(m_db, &error)))
        return fail(error);

    // The names the collection does not have yet go in first, in a short transaction of their
    // own and in byte order: two importers that bring the same new names then wait for each
    // other one name at a time in the same order, never each for the other (a deadlock), and
    // no importer holds a name locked for the whole of a file.
    std::vector<QByteArray> newNames;
    for (const QByteArray &bytes : file.names)
        if (!names.ids.contains(bytes))
            newNames.push_back(bytes);
    if (!newNames.empty()) {
        std::sort(newNames.begin(), newNames.end());
        newNames.erase(std::unique(newNames.begin(), newNames.end()), newNames.end());
        if (!m_db.begin(&error))
            return fail(error);
        for (const QByteArray &bytes : newNames) {
            const QString text = fromCp1251(bytes);
            const QString key = searchKey(text);
            qint64 nameId = 0;
            if (!writer->addName(text, key, genusKey(key), &nameId, &error)) {
                m_db.rollback();
                return fail(error);
            }
            names.ids.insert(bytes, nameId);
        }
        if (!m_db.commit(&error)) {
            m_db.rollback();
            for (const QByteArray &bytes : newNames)
                names.ids.remove(bytes);
            return fail(error);
        }
    }

    // A server's description ids are drawn before the transaction (see takeDescriptionIds);
    // a file written in place leaves them unused, a gap between files.
    std::vector<qint64> descriptionIds;
    if (m_db.isPostgreSQL() && !m_db.takeDescriptionIds(descriptionCount, &descriptionIds, &error))
        return fail(error);
    QSqlDatabase &db = m_db.db();
    if (!m_db.begin(&error))
        return fail(error);
    const auto rollback = [&](const QString &message) {
        writer->discard();
        m_db.rollback();
        return fail(message);
    };
    const bool known = fileId >= 0;
    qint64 id = fileId;
    {
        // A known file's row is written first: it is locked from here to the commit, so a
        // second importer of the same file waits here and then reads what this one wrote.
        QSqlQuery q(db);
        if (known)
            m_db.prepare(q, QStringLiteral("UPDATE files SET size = ?, mtime = ?, hash = ?, header = ?, descriptions = ? "
                                           "WHERE id = ?"));
        else
            m_db.prepare(q, QStringLiteral("INSERT INTO files (size, mtime, hash, header, descriptions, path) "
                                           "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"));
        q.addBindValue(file.stamp.size);
        q.addBindValue(file.stamp.mtime);
        q.addBindValue(file.hash);
        q.addBindValue(file.lines.header.toByteArray());
        q.addBindValue(int(descriptionCount));
        q.addBindValue(known ? QVariant(fileId) : QVariant(file.path));
        if (!m_db.exec(q, &error))
            return rollback(error);
        if (!known) {
            if (!q.next())
                return rollback(m_db.failure(QStringLiteral("не записать файл"), shown));
            id = q.value(0).toLongLong();
        }
    }

    bool inPlace = false;
    if (known && !rewriteChanged(file, fileId, names, *writer, &inPlace, &error))
        return rollback(error);
    if (!inPlace) {
        if (known && !removeFileRows(m_db, fileId, &error))
            return rollback(error);
        if (!writer->addDescriptions(id, file.descriptions, &descriptionIds, m_db.isPostgreSQL(), &error)
            || !writeSpecies(file, id, descriptionIds, {}, names, *writer, &error) || !writer->flush(&error)
            || !searchindex::addFile(m_db, id, &error)
            || !counts::addFile(m_db, id, qint64(file.species.size()), &error))
            return rollback(error);
    }
    // The last moment to notice a file that was written to while it was imported.
    if (stampOf(file.path) != file.stamp)
        return rollback(QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт")
                            .arg(shown));
    if (!m_db.commit(&error))
        return rollback(error);
    ++(known ? summary->changed : summary->added);
    summary->imported << file.path;
    summary->descriptions += descriptionCount;
    summary->speciesRecords += qint64(file.species.size());
    return true;
}

bool CollectionImporter::writeSpecies(const PreparedFile &file, qint64 fileId, const std::vector<qint64> &descriptionIds,
                                      const std::vector<bool> &only, const Names &names, RowWriter &writer,
                                      QString *error)
{
    // The file's names get their ids in the collection; then the records go out name by name in
    // the order of those ids, so that each record lands after the last one written.
    struct Run
    {
        qint64 nameId;
        size_t begin, end; // in file.species
    };
    std::vector<Run> runs;
    for (size_t b = 0; b < file.species.size();) {
        const int name = file.species[b].name;
        size_t e = b + 1;
        while (e < file.species.size() && file.species[e].name == name)
            ++e;
        const auto it = names.ids.constFind(file.names[size_t(name)]);
        if (it == names.ids.cend()) {
            *error = m_db.failure(QStringLiteral("не записать вид"), fromCp1251(file.names[size_t(name)]));
            return false;
        }
        runs.push_back({it.value(), b, e});
        b = e;
    }
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.nameId < b.nameId; });
    for (const Run &run : runs)
        for (size_t i = run.begin; i < run.end; ++i) {
            const PreparedFile::Species &s = file.species[i];
            if (!only.empty() && !only[size_t(s.description)])
                continue;
            if (!writer.addSpecies(fileId, descriptionIds[size_t(s.description)], file.record(s), run.nameId, error))
                return false;
        }
    return true;
}

bool CollectionImporter::rewriteChanged(const PreparedFile &file, qint64 fileId, const Names &names, RowWriter &writer,
                                        bool *done, QString *error)
{
    *done = false;
    // What the collection holds of each description of the file, in row order (a file's
    // descriptions have consecutive ids in that order). A server gives a digest of each line
    // rather than the line.
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    const bool server = m_db.isPostgreSQL();
    m_db.prepare(q, QStringLiteral("SELECT d.id, d.row_number, %1 FROM file_counts c "
                                   "JOIN description_lines l ON l.description_id BETWEEN c.first_description AND "
                                   "c.last_description JOIN descriptions d ON d.id = l.description_id AND d.file_id = c.file_id "
                                   "WHERE c.file_id = ? ORDER BY d.id")
                        .arg(server ? QStringLiteral("md5(l.line)") : QStringLiteral("l.line")));
    q.addBindValue(fileId);
    if (!m_db.exec(q, error))
        return false;
    const size_t count = file.descriptions.size();
    std::vector<qint64> ids;
    ids.reserve(count);
    std::vector<bool> changed(count, false);
    std::vector<qint64> changedIds;
    // Descriptions added, removed or moved, or most of them changed: the file is written whole,
    // and the reading stops as soon as that is clear.
    bool whole = false;
    while (!whole && m_db.next(q)) {
        const size_t i = ids.size();
        ids.push_back(q.value(0).toLongLong());
        if (i >= count || q.value(1).toInt() != file.descriptions[i].row) {
            whole = true;
            break;
        }
        const QByteArrayView line = file.descriptions[i].line;
        const bool same = server ? q.value(2).toString().toLatin1()
                                       == QCryptographicHash::hash(line, QCryptographicHash::Md5).toHex()
                                 : q.value(2).toByteArray() == line;
        if (!same) {
            changed[i] = true;
            changedIds.push_back(ids.back());
            whole = changedIds.size() * 2 > count;
        }
    }
    if (!whole && m_db.rowsFailed(q, error))
        return false;
    q.finish();
    // So is a file whose ids are not consecutive (drawn by two importers at once before they took
    // a lock for it): written whole, it gets a range of its own.
    if (whole || ids.size() != count || (count && ids.back() - ids.front() + 1 != qint64(count)))
        return true;

    // Each changed description's rows go and come back under its id; the rest stay as they are.
    if (!counts::removeDescriptions(m_db, fileId, changedIds, error)
        || !searchindex::removeDescriptions(m_db, changedIds, error))
        return false;
    if (!changedIds.empty()) {
        const QString list = idList(changedIds);
        for (const QString &sql : {QStringLiteral("DELETE FROM species WHERE file_id = ? AND description_id IN (%1)"),
                                   QStringLiteral("DELETE FROM description_lines WHERE description_id IN (%1)"),
                                   QStringLiteral("DELETE FROM descriptions WHERE file_id = ? AND id IN (%1)")}) {
            QSqlQuery d(m_db.db());
            m_db.prepare(d, sql.arg(list));
            if (sql.contains(u'?'))
                d.addBindValue(fileId);
            if (!m_db.exec(d, error))
                return false;
        }
    }
    std::vector<IndexedDescription> rewritten;
    for (size_t i = 0; i < count; ++i)
        if (changed[i])
            rewritten.push_back(file.descriptions[i]);
    if (!writer.addDescriptions(fileId, rewritten, &changedIds, true, error)
        || !writeSpecies(file, fileId, ids, changed, names, writer, error) || !writer.flush(error)
        || !searchindex::addDescriptions(m_db, changedIds, error) || !counts::addDescriptions(m_db, fileId, changedIds, error))
        return false;
    *done = true;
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
    m_db.prepare(q, QStringLiteral("SELECT id, path FROM files"));
    if (!m_db.exec(q, &error)) {
        summary->errors << error;
        return false;
    }
    QList<qint64> goneIds;
    while (m_db.next(q)) {
        const QString path = q.value(1).toString();
        const bool under = std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
            return path == root || path.startsWith(root + u'/');
        });
        if (under && !QFileInfo::exists(path)) {
            summary->gone << path;
            goneIds << q.value(0).toLongLong();
        }
    }
    if (m_db.rowsFailed(q, &error)) {
        summary->errors << error;
        return false;
    }
    q.finish();
    if (!m_prune)
        return true;
    for (qint64 id : goneIds) {
        if (!m_db.begin(&error)) {
            summary->errors << error;
            return false;
        }
        QSqlQuery d(m_db.db());
        m_db.prepare(d, QStringLiteral("DELETE FROM files WHERE id = ?"));
        d.addBindValue(id);
        if (!removeFileRows(m_db, id, &error) || !m_db.exec(d, &error)) {
            m_db.rollback();
            summary->errors << error;
            return false;
        }
        if (!m_db.commit(&error)) {
            m_db.rollback();
            summary->errors << error;
            return false;
        }
        ++summary->pruned;
    }
    return true;
}

} // namespace verdanta::collection
