/*
 * Feeds a table view with the matches read so far and asks for further pages through a callback.
 * One flag marks a page as under way and another marks the end; either keeps the view from asking.
 * A search begins with restart(), pages come in through addPage(), and stop() ends the paging
 * early.
 */
#include "app/collectionmatchmodel.h"

#include <QDir>
#include <QFileInfo>

namespace verdanta {

namespace {

// The order must match the cases in data(); the length gives columnCount().
const char16_t *const Headers[] = {u"Файл", u"Строка", u"№ полевой", u"Формация", u"Ассоциация", u"Дата", u"Область"};

} // namespace

CollectionMatchModel::CollectionMatchModel(QObject *parent) : QAbstractTableModel(parent) {}

void CollectionMatchModel::restart()
{
    beginResetModel();
    m_matches.clear();
    m_matches.squeeze();
    m_atEnd = false;
    // The first page counts as under way from here, so fetchMore() stays quiet until it comes.
    m_waiting = true;
    endResetModel();
}

void CollectionMatchModel::addPage(const QList<collection::CollectionMatch> &page, bool last)
{
    // Both flags are settled before the rows go in, because a view may ask canFetchMore() while it
    // handles the insertion.
    m_waiting = false;
    m_atEnd = last;
    if (!page.isEmpty()) {
        // The last row is inclusive: with 1000 rows held, a page of 250 is announced as rows 1000
        // to 1249.
        beginInsertRows({}, int(m_matches.size()), int(m_matches.size() + page.size() - 1));
        m_matches += page;
        endInsertRows();
    }
}

void CollectionMatchModel::stop()
{
    m_waiting = false;
    m_atEnd = true;
}

int CollectionMatchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_matches.size());
}

int CollectionMatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(Headers));
}

QVariant CollectionMatchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_matches.size())
        return {};
    const collection::CollectionMatch &m = m_matches.at(index.row());
    // The name tells the files apart at a glance; the folder, a long path, is in the tip.
    if (role == Qt::ToolTipRole && index.column() == 0)
        return QDir::toNativeSeparators(QFileInfo(m.file).absolutePath());
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return QFileInfo(m.file).fileName();
    case 1: return QString::number(m.row);
    case 2: return m.fieldNumber;
    case 3: return m.formation;
    case 4: return m.association;
    case 5: return m.date;
    case 6: return m.region;
    default: return {};
    }
}

QVariant CollectionMatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(std::size(Headers)))
        return {};
    return QString::fromUtf16(Headers[section]);
}

bool CollectionMatchModel::canFetchMore(const QModelIndex &parent) const
{
    // An empty list has no last match to continue from.
    return !parent.isValid() && !m_atEnd && !m_waiting && !m_matches.isEmpty();
}

void CollectionMatchModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || !m_fetch)
        return;
    // Raised before the callback, so that an answer given at once can lower it again.
    m_waiting = true;
    const collection::CollectionMatch &last = m_matches.constLast();
    m_fetch(collection::MatchPosition{last.file, last.row});
}

} // namespace verdanta
