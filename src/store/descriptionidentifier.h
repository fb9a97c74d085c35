#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

namespace verdanta {

class StringTable;

// A description's identifier: a UUID that stays with the description under any file name, in
// any collection and through any number of saves.
//
// It lives in column 52, the first spare column of the record, which no part of the layout
// writes and every reader passes through. A description without one there (every file written
// before identifiers existed) has the name-based UUID (version 5, namespace
// DescriptionNamespace) of its line as Save writes it: the same description gives the same
// identifier in every export, before and after a save, because Save writes lines as they are.
// So that the identifier survives a change of the line, every path that changes a description
// first writes the identifier the line had into column 52 (stampIdentifier()); a new
// description gets a random one (version 4, giveNewIdentifier()).
namespace identifier {

// Our namespace for the name-based identifiers. Never change it: every identifier of every
// file that has none stored depends on it.
inline const QUuid DescriptionNamespace{QStringLiteral("1616210f-d3bf-487d-9a56-390e729a5d0c")};

// The UUID stored in column 52 of `row` (with or without braces, any letter case, blanks
// around), null when the cell holds none or holds something else.
QUuid stored(const StringTable &table, int row);

// The identifier of the description in `row`: the stored one, else the name-based one of its
// line.
QUuid of(const StringTable &table, int row);

// The name-based identifier of the line as Save writes it (1159 cells and the trailing comma,
// Windows-1251, no line end).
QUuid nameBased(const StringTable &table, int row);

// Before any cell of a description's line changes: writes its identifier into column 52 when
// the column holds none, so that the description keeps it. Nothing changes when it holds one.
void stamp(StringTable &table, int row);

// A new description (entry of a new one, an import): a random identifier into column 52.
void giveNew(StringTable &table, int row);

// The text form the exports and the files use: 36 lower-case characters, no braces.
QString text(const QUuid &id);

} // namespace identifier

// The convenience names other parts call.
inline QUuid descriptionIdentifier(const StringTable &table, int row) { return identifier::of(table, row); }
inline void stampIdentifier(StringTable &table, int row) { identifier::stamp(table, row); }

// The identifiers of the descriptions one export writes, made unique: two descriptions with one
// identifier (a copied line) are never written under one. The second and later get their row
// number appended ("…-12"), and a further number where that is taken too ("…-12-2"); each such
// case is told in the report.
class ExportIdentifiers
{
public:
    // The identifier to write for the description in `row` of `table`; `where` names the file
    // and row in the report line (Russian), which goes to *report when the identifier was taken.
    QString take(const StringTable &table, int row, const QString &where, QString *report);
    // The same for an identifier already known.
    QString take(const QUuid &id, int row, const QString &where, QString *report);

private:
    QHash<QString, QString> m_first; // identifier text -> where it was first written
};

} // namespace verdanta
