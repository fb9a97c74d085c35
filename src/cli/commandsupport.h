#pragma once

#include "store/descriptiontable.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// Opens a description file as Verdanta's Open does: a fresh table filled from the file's lines.
// What the table does not keep is said on stderr: descriptions beyond row 1001, and the rest of
// a text that a NUL byte ended early. On failure writes the message (naming the file) to `err`
// and returns false.
bool openDescriptions(const QString &path, DescriptionTable &table, qint64 *lineCount, QTextStream &err,
                      DescriptionTable::FileSummary *summary = nullptr);

// The options by which a command that writes a description file is told to write only what was
// read: the first 1001 rows, or the text before a NUL byte.
inline const QString KeepFirst1001Option = QStringLiteral("keep-first-1001");
inline const QString KeepBeforeNulOption = QStringLiteral("keep-before-nul");
// Their lines in --help.
QString keepOptionsUsage();

// A command about to write a description file made from `input`: false, with the message, when
// that file would lose descriptions the reading left out and the matching option is not given.
bool mayRewriteDescriptions(const DescriptionTable::FileSummary &summary, const QString &input, bool keepFirst1001,
                            bool keepBeforeNul, const char *command, QTextStream &err);

// True when both names lead to one existing file, links and other spellings resolved.
bool sameFile(const QString &a, const QString &b);
// False, with the message, when `output` is one of `inputs`: writing it would replace the input
// with something else. Empty names are skipped.
bool outputIsNoInput(const QString &output, const QStringList &inputs, const char *command, QTextStream &err);

// Standard output after a command: flushed and checked. A write that failed (a full disk, a
// closed pipe) turns `code` 0 into 1, with the message on stderr.
int finishOutput(int code, QTextStream &out, QTextStream &err);

// A field of a tab-separated listing: tabs, line breaks and backslashes inside it (the year item
// of a date ends with a tab) are escaped so that every row stays one line of the same number of
// fields.
QString tsvField(const QString &s);

} // namespace verdanta::cli
