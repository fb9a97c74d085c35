/*
 * Shared steps of the commands that read description files and write results. Opening an input
 * reports what the reading left out, and the FileSummary it yields later decides whether that
 * content may be written back. Output names are compared with input names before writing, and
 * standard output is checked after the command has returned its code.
 */
#include "cli/commandsupport.h"

#include "store/textfile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace verdanta::cli {

bool openDescriptions(const QString &path, DescriptionTable &table, qint64 *lineCount, QTextStream &err,
                      DescriptionTable::FileSummary *summary)
{
    DescriptionTable::FileSummary read;
    QString error;
    if (!table.readFile(path, &read, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return false;
    }
    // Neither warning makes the opening fail: the table holds what was read, and a command that
    // only reads goes on with it.
    if (read.nulLine > 0)
        err << "verdanta-cli: предупреждение: текст файла \"" << path << "\" обрывается на строке " << read.nulLine
            << " (байт NUL): остаток файла не прочитан" << Qt::endl;
    if (read.descriptionsBeyondLastRow > 0)
        err << "verdanta-cli: предупреждение: в файле \"" << path << "\" после строки "
            << DescriptionTable::LastDescriptionRow << " есть ещё описания (" << read.descriptionsBeyondLastRow
            << "): они не прочитаны, команда их не видит" << Qt::endl;
    // Both results are optional and are set only when the file was read.
    if (lineCount)
        *lineCount = read.lineCount;
    if (summary)
        *summary = read;
    return true;
}

// The deep indent matters: commandUsage() in main.cpp takes lines that start with three spaces as
// continuing the command line above them.
QString keepOptionsUsage()
{
    return QStringLiteral(
        "                           Файл с описаниями после строки 1001 или с байтом NUL\n"
        "                           (текст обрывается на нём) не переписывается: записать только\n"
        "                           прочитанное - --keep-first-1001 и --keep-before-nul\n");
}

bool mayRewriteDescriptions(const DescriptionTable::FileSummary &summary, const QString &input, bool keepFirst1001,
                            bool keepBeforeNul, const char *command, QTextStream &err)
{
    bool allowed = true;
    if (summary.nulLine > 0 && !keepBeforeNul) {
        err << "verdanta-cli: " << command << ": файл описаний не записан: текст файла \"" << input
            << "\" обрывается на строке " << summary.nulLine
            << ", и всё после неё пропало бы (записать только прочитанное: --" << KeepBeforeNulOption << ")"
            << Qt::endl;
        allowed = false;
    }
    if (summary.descriptionsBeyondLastRow > 0 && !keepFirst1001) {
        err << "verdanta-cli: " << command << ": файл описаний не записан: описания файла \"" << input
            << "\" после строки " << DescriptionTable::LastDescriptionRow << " (" << summary.descriptionsBeyondLastRow
            << ") пропали бы (записать только первые " << DescriptionTable::LastDescriptionRow << " строк: --"
            << KeepFirst1001Option << ")" << Qt::endl;
        allowed = false;
    }
    return allowed;
}

bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    // The same device and inode: symbolic links, hard links and every spelling of the path.
    struct stat sa, sb;
    // A name that does not exist yet makes stat() fail, so a new output file matches no input.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    // The canonical path of a missing file is empty; without the test for that, two missing files
    // would count as one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

bool outputIsNoInput(const QString &output, const QStringList &inputs, const char *command, QTextStream &err)
{
    if (output.isEmpty())
        return true;
    for (const QString &input : inputs) {
        if (input.isEmpty() || !sameFile(output, input))
            continue;
        err << "verdanta-cli: " << command << ": \"" << output << "\" - это входной файл \"" << input
            << "\": вывод заменил бы его; укажите другой файл" << Qt::endl;
        return false;
    }
    return true;
}

int finishOutput(int code, QTextStream &out, QTextStream &err)
{
    // Cleared so that an error number left over from the command is not given as the reason of a
    // failed write.
    errno = 0;
    out.flush();
    bool written = out.status() == QTextStream::Ok;
    int errnum = errno;
    // stdout has a C buffer of its own, so it is flushed too; ferror() also catches a write that
    // failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        written = false;
        errnum = errno;
    }
    if (written)
        return code;
    QString reason;
    if (errnum)
        reason = systemErrorText(errnum);
    else if (const auto *device = qobject_cast<const QFileDevice *>(out.device()))
        reason = device->errorString();
    err << "verdanta-cli: вывод не записан полностью: " << reason << Qt::endl;
    // A command's own failure code survives: 2 stays 2, and 0 becomes 1.
    return code ? code : 1;
}

QString tsvField(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // The backslash is escaped as well, or a real tab and a backslash followed by "t" would
        // come out the same.
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace verdanta::cli
