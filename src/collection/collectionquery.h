#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

namespace verdanta::collection {

class CollectionDatabase;


// The filters of a search. They combine with AND; an empty one matches everything. Texts are
// compared case-insensitively: the species by the whole name, the genus by the name's first
// word, the others as substrings.
struct CollectionFilter
{
    QString species, genus, formation, association, author, region, text;
    std::optional<int> yearFrom, yearTo;

    bool isEmpty() const;
};

// One matching description.
struct CollectionMatch
{
    QString file;
    int row = 0;
    QString fieldNumber, officeNumber, formation, association, author, date, region;
    std::optional<int> year;
};

// Two descriptions that may be one relevé entered twice: their similarity by Ball (on the
// covers, as the matrix export counts them) and by Jaccard (on the species sets).
struct DuplicatePair
{
    CollectionMatch a, b;
    double ball = 0, jaccard = 0;
};

struct DuplicateOptions
{
    double minSimilarity = 0.8; // Ball's similarity of a pair kept
    int partners = 4;           // the most similar partners each description keeps
    double maxDistanceKm = 1;
};

// The listing's columns, in order, as the CSV header names them.
QStringList matchColumns();
// A match's cells in the order of matchColumns().
QStringList matchCells(const CollectionMatch &m);

struct CollectionStats
{
    qint64 files = 0, descriptions = 0, speciesRecords = 0, distinctNames = 0;
    QList<QPair<QString, qint64>> topSpecies; // the 20 most frequent, most frequent first
};

// Where a listing stopped: the file and row of the last match shown. A search from there gives
// the matches after it.
struct MatchPosition
{
    QString file;
    int row = 0;
};

// Searches, exports and counts. Descriptions come in store order: by file path (code point
// order), then by row.
class CollectionQuery
{
public:
    explicit CollectionQuery(CollectionDatabase &database);

    // Calls `match` for each matching description, after `after` when given; stops early when
    // it returns false. The first matches come without the search reading all of them.
    bool find(const CollectionFilter &filter, const std::function<bool(const CollectionMatch &)> &match,
              QString *error, const MatchPosition *after = nullptr);
    bool count(const CollectionFilter &filter, qint64 *count, QString *error);

    // SQLite: how many files find() searches one by one, in path order, at most (fewer when
    // its matches come slowly) before it takes the matches from the indexes at once. Both ways
    // give the same matches; the tests take each. Unset, a species or genus with few records
    // (the kept counts say) goes to the indexes at once.
    void setFilesSearchedAlone(int files) { m_filesAlone = files; }

    // The matches as description files: each line exactly as it stands in its source file,
    // after the header line of the first match's file. At most `perFile` descriptions per file;
    // more are refused unless `split`, which writes "NAME-1.gbo", "NAME-2.gbo", ... instead.
    // *written lists the files written. Every file is written whole or not at all.
    bool exportMatches(const CollectionFilter &filter, const QString &outPath, bool split, QStringList *written,
                       qint64 *descriptions, QString *error, int perFile = 1001);

    bool stats(CollectionStats *stats, QString *error);

    // The likely duplicates among the descriptions that match `filter`. Two descriptions are
    // compared when their years (and, where both have them whole, their dates) agree and their
    // positions lie within maxDistanceKm, a description without a year or a position being
    // compared on the rest; a pair is kept when Ball's similarity reaches minSimilarity and it
    // is among the `partners` most similar of one of its two descriptions. Most similar first.
    // The lines of the descriptions (file, row) as their files hold them, in that order; an
    // empty line for one that is not in the collection.
    bool descriptionLines(const QList<QPair<QString, int>> &which, QList<QByteArray> *lines, QString *error);

    bool duplicates(const CollectionFilter &filter, const DuplicateOptions &options, QList<DuplicatePair> *pairs,
                    QString *error);

private:
    struct Term;
    // The filters as SQL over `descriptions d`: over the whole collection, or over one file
    // (its id and its description ids' range bound at each run).
    QString where(const CollectionFilter &filter, QList<Term> *terms, bool perFile) const;
    QString where(const CollectionFilter &filter, QVariantList *values) const;
    // The ids of the matches from the indexes; without the texts when `withTexts` is false.
    QString idSets(const CollectionFilter &filter, QVariantList *values, bool withTexts) const;
    bool findInFiles(const CollectionFilter &filter, const std::function<bool(const CollectionMatch &)> &match,
                     QString *error, const MatchPosition *after);
    CollectionDatabase &m_db;
    int m_filesAlone = std::numeric_limits<int>::max();
};

} // namespace verdanta::collection
