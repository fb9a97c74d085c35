#pragma once

#include <QLocale>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace verdanta {
class CsvFormat;
}

namespace verdanta::cli {

// The words after a command: file names, "--name value" pairs and "--flag" switches.
struct CommandOptions
{
    QString file;       // the first file name
    QStringList files;  // all of them, in order
    QMap<QString, QString> values;
    QSet<QString> flags;

    bool has(const QString &name) const { return values.contains(name); }
    QString value(const QString &name) const { return values.value(name); }
};

// False, with the message, for an unknown option, an option without its value or a file name
// beyond `maxFiles`.
bool parseCommandOptions(const QStringList &args, const QStringList &valued, const QStringList &flags,
                         const char *command, CommandOptions *options, QTextStream &err, int maxFiles = 1);

// An option whose value must be one of `names`; *index becomes firstIndex + the name's place.
// Left alone when the option is absent.
bool choiceOption(const CommandOptions &options, const QString &option, const QStringList &names, int firstIndex,
                  int *index, QTextStream &err);

// The number format of the files' numbers: Russian unless --locale names another, so that
// results do not depend on the machine.
QLocale localeOption(const CommandOptions &options);

// --sep comma|tab|semicolon, --decimal point|comma, --bom yes|no (by default a byte order mark
// goes with the decimal comma, the spreadsheet's form). With the decimal comma or the mark,
// formulas are guarded.
bool csvFormatOptions(const CommandOptions &options, CsvFormat *format, QTextStream &err);

// Reads a Windows-1251 file into lines; false with the message on stderr.
bool readFileLines(const QString &path, QStringList *lines, QTextStream &err);

// The text to the file in UTF-8 (replaced atomically) when `path` is not empty, else to `out`.
bool writeOutput(const QString &path, const QString &text, QTextStream &out, QTextStream &err);

} // namespace verdanta::cli
