#include "entry/entryhistory.h"

#include "store/datafiles.h"
#include "store/stringtable.h"
#include "store/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <array>

namespace verdanta {
namespace {

struct HistoryField
{
    int recordColumn;
    const char *box;
};

// History column k is entry k - 1.
constexpr std::array<HistoryField, EntryHistory::FieldCount> Fields = {{
    {1, "CmbBx_FRM"},   {2, "CmbBx_ASS"},   {6, "CmbBx_AVT"},   {8, "CmbBx_IST"},   {9, "CmbBx_STR"},
    {10, "CmbBx_REG"},  {11, "CmbBx_NSP"},  {12, "CmbBx_OBJ"},  {16, "CmbBx_SKD"},  {19, "CmbBx_LAN"},
    {21, "CmbBx_TPO"},  {22, "CmbBx_VZD"},  {23, "CmbBx_TPV"},  {37, "CmbBx_KR1"},  {60, "CmbBx_ya1"},
    {64, "CmbBx_ya2"},  {68, "CmbBx_ya3"},  {72, "CmbBx_ya4"},  {76, "CmbBx_ya5"},  {80, "CmbBx_fe1"},
    {82, "CmbBx_fe2"},  {84, "CmbBx_fe3"},  {86, "CmbBx_fe4"},  {850, "CmbBx_PDS"}, {951, "CmbBx_DR_"},
}};

static_assert(historyfile::ColumnCount == EntryHistory::FieldCount + 1);

} // namespace

const QString &EntryHistory::marker()
{
    static const QString m = QStringLiteral("YGREKA");
    return m;
}

int EntryHistory::recordColumn(int k)
{
    return Fields.at(size_t(k - 1)).recordColumn;
}

QString EntryHistory::boxName(int k)
{
    return QString::fromLatin1(Fields.at(size_t(k - 1)).box);
}

EntryHistory::EntryHistory(StringTable &table) : m_table(table)
{
}

bool EntryHistory::isUsed(int row) const
{
    return m_table.cell(0, row) == marker();
}

void EntryHistory::thin()
{
    m_table.setCell(0, WritableRows - 1, QString());
    for (int r = 0; r < WritableRows; r += 3)
        m_table.setCell(0, r, QString());
}

QStringList EntryHistory::entryOf(const StringTable &descriptions, int row)
{
    QStringList entry;
    entry.reserve(FieldCount);
    for (int k = 1; k <= FieldCount; ++k)
        entry.append(descriptions.cell(recordColumn(k), row));
    return entry;
}

int EntryHistory::append(const StringTable &descriptions, int row)
{
    return append(entryOf(descriptions, row));
}

int EntryHistory::append(const QStringList &entry)
{
    // The first free row, not the count of rows in use: once the history has been thinned, the
    // count would point at the same row for every later commit, and the history would stop
    // learning.
    const auto firstFree = [this] {
        for (int r = 0; r < WritableRows; ++r)
            if (!isUsed(r))
                return r;
        return -1;
    };
    int target = firstFree();
    if (target < 0) {
        thin();
        target = firstFree();
    }
    m_table.setCell(0, target, marker());
    for (int k = 1; k <= FieldCount; ++k)
        m_table.setCell(k, target, entry.value(k - 1));
    return target;
}

QList<QStringList> EntryHistory::listItems() const
{
    QList<QStringList> lists(FieldCount);
    for (int i = 0; i < RowCount; ++i) {
        if (!isUsed(i))
            continue;
        for (int k = 1; k <= FieldCount; ++k) {
            const QString text = m_table.cell(k, i);
            if (!text.isEmpty() && (i == 0 || text != m_table.cell(k, i - 1)))
                lists[k - 1].append(text);
        }
    }
    return lists;
}

bool EntryHistory::save(const QString &path, QString *error) const
{
    return writeTextLines(path, historyfile::fileLines(m_table), error);
}

bool EntryHistory::saveShared(const QString &path, QList<QStringList> *pending, QString *error, int lockTimeoutMs)
{
    // A lock left by a window that ended without removing it is taken over.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) {
        if (error)
            *error = QStringLiteral("Файл истории ввода \"%1\" занят другим окном программы (или нет доступа к "
                                    "файлу блокировки \"%2\"): история ввода не сохранена.")
                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(path + QStringLiteral(".lock")));
        return false;
    }
    // Another window may have added its entries since this one read the file: what the file
    // holds now is the history, and this window's new entries go on top of it. A file that can't
    // be read as a history is replaced by the one in memory.
    QStringList lines;
    if (QFileInfo(path).isFile() && readTextLines(path, &lines, nullptr) && lines.size() >= historyfile::LineCount) {
        historyfile::fillFromLines(m_table, lines, path, nullptr);
        for (const QStringList &entry : std::as_const(*pending))
            append(entry);
    }
    if (!save(path, error))
        return false;
    pending->clear();
    return true;
}

} // namespace verdanta
