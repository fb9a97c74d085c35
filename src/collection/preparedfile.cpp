/*
 * Takes one description file from disk to a form ready to be stored, doing the cheap checks first.
 * The stamp is compared before the file is opened and the SHA-256 of the content before it is
 * parsed, so a file is split into descriptions and species records only when both differ from what
 * is stored. The state starts as Failed, so an early return that sets just the error text reports
 * a failure. Species texts are packed end to end into one buffer with start and lengths, and
 * record() turns them back into views.
 */
#include "collection/preparedfile.h"

#include "store/textfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace verdanta::collection {

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// The views point into this object's names and texts, so the record must not outlive it or a
// change to them.
SpeciesRecord PreparedFile::record(const Species &s) const
{
    SpeciesRecord r;
    r.slot = s.slot;
    r.name = names[size_t(s.name)];
    r.cover = s.cover;
    const QByteArrayView all(texts);
    QByteArrayView *fields[] = {&r.coverText, &r.height, &r.layer, &r.phase};
    // The four fields must stand in the order prepareFile() packed them. With text 10 and lengths
    // 2, 0, 1, 3 the slices start at 10, 12, 12 and 13.
    qsizetype at = s.text;
    for (int i = 0; i < 4; ++i) {
        *fields[i] = all.sliced(at, s.lengths[i]);
        at += s.lengths[i];
    }
    return r;
}

PreparedFile prepareFile(const QString &path, const std::optional<StoredFile> &stored)
{
    PreparedFile f;
    f.path = path;
    f.stamp = stampOf(path);
    if (stored && stored->size == f.stamp.size && stored->mtime == f.stamp.mtime) {
        f.state = PreparedFile::State::Unchanged;
        return f;
    }

    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!openRegularFile(file, path, &f.error))
        return f;
    f.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        f.error = QStringLiteral("файл %1 не читается: %2").arg(shown, file.errorString());
        return f;
    }
    file.close();
    // The stamp is taken again after the read, so a write in between shows up, and a byte count
    // other than the stamped size is refused too.
    if (stampOf(path) != f.stamp || f.bytes.size() != f.stamp.size) {
        f.error = QStringLiteral("файл %1 изменился во время импорта; он не импортирован, повторите импорт").arg(shown);
        return f;
    }
    // Open reads such a file only up to the NUL (and says so); the collection never holds a
    // file cut short without a word.
    if (const char *nul = static_cast<const char *>(std::memchr(f.bytes.constData(), 0, size_t(f.bytes.size())))) {
        const QByteArrayView before(f.bytes.constData(), nul - f.bytes.constData());
        qint64 line = 1;
        for (qsizetype i = 0; i < before.size(); ++i)
            if (before[i] == '\n' || (before[i] == '\r' && (i + 1 == before.size() || before[i + 1] != '\n')))
                ++line;
        f.error = QStringLiteral("файл %1 не импортирован: в строке %2 стоит нулевой байт, и текст после него не "
                                 "читается (Verdanta открывает файл только до него)")
                      .arg(shown)
                      .arg(line);
        return f;
    }
    f.hash = QString::fromLatin1(QCryptographicHash::hash(f.bytes, QCryptographicHash::Sha256).toHex());
    if (stored && f.hash == stored->hash) {
        f.state = PreparedFile::State::Touched;
        return f;
    }

    f.lines = descriptionLines(f.bytes);
    f.descriptions.reserve(f.lines.descriptions.size());
    QHash<QByteArray, int> nameIndex;
    DescriptionReader reader;
    for (const DescriptionLine &line : f.lines.descriptions) {
        const int description = int(f.descriptions.size());
        f.descriptions.push_back(reader.read(line));
        for (const SpeciesRecord &r : reader.species()) {
            // Looked up without a copy of the name; copied only when it is new to this file.
            auto it = nameIndex.constFind(QByteArray::fromRawData(r.name.data(), r.name.size()));
            if (it == nameIndex.cend()) {
                f.names.push_back(r.name.toByteArray());
                it = nameIndex.insert(f.names.back(), int(f.names.size()) - 1);
            }
            // The start is the buffer's size before this record's texts are appended.
            PreparedFile::Species s{it.value(), description, r.slot, r.cover, f.texts.size(), {}};
            const QByteArrayView texts[] = {r.coverText, r.height, r.layer, r.phase};
            for (int i = 0; i < 4; ++i) {
                s.lengths[i] = int(texts[i].size());
                f.texts.append(texts[i]);
            }
            f.species.push_back(s);
        }
    }
    // Records can move freely because each carries its own offset into the buffer. Names compare
    // by index, the order of first appearance, not by alphabet.
    std::sort(f.species.begin(), f.species.end(), [](const PreparedFile::Species &a, const PreparedFile::Species &b) {
        return std::tie(a.name, a.description, a.slot) < std::tie(b.name, b.description, b.slot);
    });
    f.state = PreparedFile::State::Ready;
    return f;
}

} // namespace verdanta::collection
