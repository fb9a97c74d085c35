#include "store/textfile.h"

#include "store/cp1251.h"
#include "store/textfilereader.h"

#include <QSaveFile>

namespace verdanta {
namespace {

class LineCollector : public TextFileReader
{
public:
    QStringList lines;

protected:
    void linePiece(QByteArrayView bytes) override { m_line += fromCp1251(bytes); }
    void lineEnd() override
    {
        lines.append(std::move(m_line));
        m_line = QString();
    }

private:
    QString m_line;
};

} // namespace

QStringList splitLines(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start).toString());
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

bool readTextLines(const QString &path, QStringList *lines, QString *error)
{
    LineCollector reader;
    if (!reader.readFile(path, error))
        return false;
    *lines = std::move(reader.lines);
    return true;
}

bool writeTextBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QString &line : lines) {
        out = encodeCp1251(line, out);
        *out++ = '\r';
        *out++ = '\n';
    }
    return writeTextBytes(path, bytes, error);
}

} // namespace verdanta
