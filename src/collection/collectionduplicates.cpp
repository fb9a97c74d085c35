// Duplicate relevés: the same plot entered twice, by two people or from two copies of a file.
//
// Every pair of a large archive cannot be compared, so the pairs are found through the species
// they share (all-pairs prefix filtering). Ball's similarity of covers x and y is the Tanimoto
// coefficient S = x.y / (|x|^2 + |y|^2 - x.y); S >= t gives x.y >= 2t/(1+t) |x||y| = c |x||y|.
// Ordering every description's species one global way (rarest first) and calling the prefix of
// a description the species before the rest of its covers has a norm below c |x|: a pair that
// reaches t shares a species of each one's prefix with the other. So each description looks up
// only those descriptions whose prefix holds one of its species, and each pair found is checked
// on its years, dates and distance, then measured exactly.
#include "collection/collectiondatabase.h"
#include "collection/collectionquery.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace verdanta::collection {
namespace {

struct Entry
{
    quint32 token; // the species, by its place in the global order
    float cover;
};

struct Description
{
    CollectionMatch match;
    QString date; // whole ("YYYY-MM-DD") or empty
    std::optional<double> latitude, longitude;
    size_t first = 0, count = 0; // in the entries
    double norm2 = 0;
};

// Great-circle distance in km.
double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double R = 6371.0088, toRad = 3.14159265358979323846 / 180;
    const double dLat = (lat2 - lat1) * toRad, dLon = (lon2 - lon1) * toRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * toRad) * std::cos(lat2 * toRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * R * std::asin(std::min(1.0, std::sqrt(h)));
}

// Whether two descriptions may be one relevé by their time and place.
bool mayBeOne(const Description &a, const Description &b, double maxKm)
{
    if (a.match.year && b.match.year && *a.match.year != *b.match.year)
        return false;
    if (!a.date.isEmpty() && !b.date.isEmpty() && a.date != b.date)
        return false;
    if (a.latitude && a.longitude && b.latitude && b.longitude
        && distanceKm(*a.latitude, *a.longitude, *b.latitude, *b.longitude) > maxKm)
        return false;
    return true;
}

// The best partners of one description, best first; ties go to the earlier description.
struct Partners
{
    std::vector<std::pair<double, int>> best;

    void offer(double similarity, int other, int keep)
    {
        const auto better = [](const std::pair<double, int> &x, const std::pair<double, int> &y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        };
        const std::pair<double, int> candidate{similarity, other};
        if (int(best.size()) == keep && !better(candidate, best.back()))
            return;
        best.insert(std::upper_bound(best.begin(), best.end(), candidate, better), candidate);
        if (int(best.size()) > keep)
            best.pop_back();
    }
};

} // namespace

bool CollectionQuery::duplicates(const CollectionFilter &filter, const DuplicateOptions &options,
                                 QList<DuplicatePair> *pairs, QString *error)
{
    const CollectionDatabase::Session session(m_db);
    pairs->clear();
    std::vector<Description> descriptions;
    QHash<qint64, int> byId;
    {
        QVariantList values;
        QSqlQuery q(m_db.db());
        q.setForwardOnly(true);
        m_db.prepare(q, QStringLiteral("SELECT d.id, f.path, d.row_number, d.field_number, d.formation, d.date_text, "
                                       "d.year, d.date_iso, d.latitude, d.longitude FROM descriptions d "
                                       "JOIN files f ON f.id = d.file_id")
                            + where(filter, &values) + QStringLiteral(" ORDER BY d.id"));
        for (const QVariant &v : std::as_const(values))
            q.addBindValue(v);
        if (!m_db.exec(q, error))
            return false;
        while (m_db.next(q)) {
            Description d;
            d.match.file = q.value(1).toString();
            d.match.row = q.value(2).toInt();
            d.match.fieldNumber = q.value(3).toString().trimmed();
            d.match.formation = q.value(4).toString().trimmed();
            d.match.date = q.value(5).toString().simplified();
            if (!q.value(6).isNull())
                d.match.year = q.value(6).toInt();
            const QString iso = q.value(7).toString();
            if (iso.size() == 10)
                d.date = iso;
            if (!q.value(8).isNull())
                d.latitude = q.value(8).toDouble();
            if (!q.value(9).isNull())
                d.longitude = q.value(9).toDouble();
            byId.insert(q.value(0).toLongLong(), int(descriptions.size()));
            descriptions.push_back(std::move(d));
        }
        if (m_db.rowsFailed(q, error))
            return false;
    }

    // The covers as the matrix export counts them: a number as it is, "+" and "Ед." 0.1, a name
    // listed twice added up. A description without any number is a list of presences (each 1);
    // in one with numbers a cover that is none counts as present and low, as "+".
    std::vector<Entry> entries;
    QHash<qint64, quint32> nameToken;
    std::vector<quint32> frequency;
    {
        // In the table's own order (a walk by description would look every record up through
        // the index), gathered per description here.
        std::vector<std::vector<Entry>> own(descriptions.size()); // cover NaN: none
        std::vector<char> anyNumber(descriptions.size(), 0);
        QVariantList values;
        QSqlQuery q(m_db.db());
        q.setForwardOnly(true);
        // The chosen descriptions' files first: the records of a file are one range of the key.
        QString chosen;
        if (!filter.isEmpty()) {
            const QString w = where(filter, &values);
            values += QVariantList(values);
            chosen = QStringLiteral(" WHERE s.file_id IN (SELECT d.file_id FROM descriptions d JOIN files f ON "
                                    "f.id = d.file_id%1) AND s.description_id IN (SELECT d.id FROM descriptions d "
                                    "JOIN files f ON f.id = d.file_id%1)")
                         .arg(w);
        }
        m_db.prepare(q, QStringLiteral("SELECT s.description_id, s.name_id, s.cover, s.cover_text FROM species s")
                            + chosen);
        for (const QVariant &v : std::as_const(values))
            q.addBindValue(v);
        if (!m_db.exec(q, error))
            return false;
        qint64 lastName = -1;
        quint32 lastToken = 0;
        while (m_db.next(q)) {
            const int index = byId.value(q.value(0).toLongLong(), -1);
            if (index < 0)
                continue;
            const qint64 nameId = q.value(1).toLongLong();
            if (nameId != lastName) {
                auto token = nameToken.constFind(nameId);
                if (token == nameToken.cend()) {
                    token = nameToken.insert(nameId, quint32(frequency.size()));
                    frequency.push_back(0);
                }
                lastName = nameId;
                lastToken = token.value();
            }
            double cover = std::nan("");
            const QVariant number = q.value(2);
            if (!number.isNull()) {
                cover = number.toDouble();
                anyNumber[size_t(index)] = 1;
            } else {
                const QString text = q.value(3).toString().trimmed().toCaseFolded();
                if (text == QLatin1String("+") || text == QStringLiteral("ед.")) {
                    cover = 0.1;
                    anyNumber[size_t(index)] = 1;
                }
            }
            own[size_t(index)].push_back({lastToken, float(cover)});
        }
        if (m_db.rowsFailed(q, error))
            return false;
        for (size_t index = 0; index < descriptions.size(); ++index) {
            auto &list = own[index];
            std::sort(list.begin(), list.end(), [](const Entry &x, const Entry &y) { return x.token < y.token; });
            Description &d = descriptions[index];
            d.first = entries.size();
            for (size_t i = 0; i < list.size();) {
                double sum = 0;
                const quint32 name = list[i].token;
                for (; i < list.size() && list[i].token == name; ++i)
                    sum += std::isnan(list[i].cover) ? 0.1 : double(list[i].cover);
                if (!anyNumber[index])
                    sum = 1;
                if (sum <= 0)
                    continue;
                entries.push_back({name, float(sum)});
                ++frequency[name];
            }
            d.count = entries.size() - d.first;
            std::vector<Entry>().swap(list);
        }
    }

    // The global order: rarest species first, so that prefixes are short and their lists too.
    std::vector<quint32> order(frequency.size());
    for (quint32 i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](quint32 x, quint32 y) {
        return frequency[x] != frequency[y] ? frequency[x] < frequency[y] : x < y;
    });
    std::vector<quint32> rank(order.size());
    for (quint32 i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    const double t = options.minSimilarity;
    const double c = 2 * t / (1 + t);
    std::vector<std::vector<int>> lists(order.size());
    for (size_t i = 0; i < descriptions.size(); ++i) {
        Description &d = descriptions[i];
        Entry *begin = entries.data() + d.first, *end = begin + d.count;
        for (Entry *e = begin; e != end; ++e) {
            e->token = rank[e->token];
            d.norm2 += double(e->cover) * e->cover;
        }
        std::sort(begin, end, [](const Entry &x, const Entry &y) { return x.token < y.token; });
        double suffix = d.norm2;
        for (Entry *e = begin; e != end && suffix >= c * c * d.norm2 * (1 - 1e-12); ++e) {
            lists[e->token].push_back(int(i));
            suffix -= double(e->cover) * e->cover;
        }
    }

    std::vector<Partners> partners(descriptions.size());
    std::vector<int> seen(descriptions.size(), -1);
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const Description &x = descriptions[i];
        const Entry *xb = entries.data() + x.first, *xe = xb + x.count;
        for (const Entry *e = xb; e != xe; ++e) {
            for (int j : lists[e->token]) {
                if (size_t(j) <= i || seen[size_t(j)] == int(i))
                    continue;
                seen[size_t(j)] = int(i);
                const Description &y = descriptions[size_t(j)];
                // With r the ratio of the smaller norm to the larger, S <= r / (r^2 - r + 1).
                const double r = std::sqrt(std::min(x.norm2, y.norm2) / std::max(x.norm2, y.norm2));
                if (r / (r * r - r + 1) < t - 1e-9 || !mayBeOne(x, y, options.maxDistanceKm))
                    continue;
                double dot = 0;
                for (const Entry *p = xb, *q = entries.data() + y.first, *qe = q + y.count; p != xe && q != qe;) {
                    if (p->token < q->token) {
                        ++p;
                    } else if (q->token < p->token) {
                        ++q;
                    } else {
                        dot += double(p->cover) * q->cover;
                        ++p, ++q;
                    }
                }
                const double ball = dot / (x.norm2 + y.norm2 - dot);
                if (ball < t - 1e-9)
                    continue;
                partners[i].offer(ball, j, options.partners);
                partners[size_t(j)].offer(ball, int(i), options.partners);
            }
        }
    }

    // A pair kept by either of its descriptions, once; its Jaccard index from the species sets.
    std::vector<std::pair<int, int>> kept;
    for (size_t i = 0; i < partners.size(); ++i)
        for (const auto &[similarity, j] : partners[i].best)
            kept.push_back({std::min(int(i), j), std::max(int(i), j)});
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    for (const auto &[i, j] : kept) {
        const Description &x = descriptions[size_t(i)], &y = descriptions[size_t(j)];
        double dot = 0;
        int common = 0;
        const Entry *p = entries.data() + x.first, *pe = p + x.count;
        const Entry *q = entries.data() + y.first, *qe = q + y.count;
        while (p != pe && q != qe) {
            if (p->token < q->token) {
                ++p;
            } else if (q->token < p->token) {
                ++q;
            } else {
                dot += double(p->cover) * q->cover;
                ++common, ++p, ++q;
            }
        }
        DuplicatePair pair;
        pair.a = x.match;
        pair.b = y.match;
        pair.ball = dot / (x.norm2 + y.norm2 - dot);
        pair.jaccard = double(common) / double(x.count + y.count - size_t(common));
        pairs->append(pair);
    }
    std::stable_sort(pairs->begin(), pairs->end(),
                     [](const DuplicatePair &x, const DuplicatePair &y) { return x.ball > y.ball; });
    return true;
}

} // namespace verdanta::collection
