#pragma once

#include "collection/collectionquery.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

namespace verdanta {

// The matches of a collection search as the list shows them: a page at a time, the next asked
// for when the person scrolls to the end of what the list holds (canFetchMore/fetchMore), so
// that the list holds what was shown and never the whole result.
class CollectionMatchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 1000;

    explicit CollectionMatchModel(QObject *parent = nullptr);

    // Asked for the page after `after` (none for the first); the answer comes through
    // addPage(). The model asks again only after that.
    void setFetch(std::function<void(const std::optional<collection::MatchPosition> &after)> fetch)
    {
        m_fetch = std::move(fetch);
    }

    // Forgets the matches: a new search begins, its first page asked for by the caller.
    void restart();
    // A page of matches in store order; `last` when there are no more after it.
    void addPage(const QList<collection::CollectionMatch> &page, bool last);
    // A page could not be read: nothing more is asked for.
    void stop();

    const collection::CollectionMatch &match(int row) const { return m_matches.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<collection::CollectionMatch> m_matches;
    bool m_atEnd = true;
    bool m_waiting = false;
    std::function<void(const std::optional<collection::MatchPosition> &)> m_fetch;
};

} // namespace verdanta
