#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

namespace verdanta {

class DescriptionTable;
class LibraryTable;
class ScoreStore;

// Candidate selection and scoring of the scale refresh: every species slot of every given
// description is looked up in the scale library and gets the minimum and maximum of its
// amplitude on each scale.
//
// A slot (taxon, class, soil, zone) takes a library line when the line has a scale key, the
// slot's taxon and class, and its soil or zone condition holds (either one matching is enough;
// "0" in both means no condition, and a blank condition is met by no description, in memory and
// after Save and Open alike). Lines apply in library order, the last applicable one wins,
// separately for the minimum and the maximum, and a "0" value sets nothing. A line that repeats
// the key, taxon and class of the line just before it is never taken, and a blank taxon never
// matches anything.
class ScaleScorer
{
public:
    enum class Selection {
        // Lines indexed by taxon: each slot looks only at the lines of its own taxon.
        Indexed,
        // The plain rule: every line against every slot of every description, then every
        // selected line against every slot. Kept as the reference that the index is checked
        // against and measured beside.
        Literal,
    };

    // Called with the gauge value (0..100) as the work goes on: i * 100 div (L + 1) for library
    // line i while selecting, then min(100, trunc(1.5 * slot + 1)) for every slot scored.
    using Progress = std::function<void(int)>;

    explicit ScaleScorer(const QLocale &locale = QLocale()) : m_locale(locale) {}

    void setSelection(Selection selection) { m_selection = selection; }
    Selection selection() const { return m_selection; }

    // Empties the store and scores the description rows, in the order given. On a conversion
    // failure (a cover that starts with a digit but is no number, a minimum or maximum of an
    // applicable line that is not an integer) it stops there, keeps the scores written so far
    // and returns false with a message naming the row and slot or the library line.
    bool score(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library, ScoreStore &store,
               const Progress &progress, QString *error) const;

private:
    bool scoreIndexed(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library,
                      ScoreStore &store, const Progress &progress, QString *error) const;
    bool scoreLiteral(const DescriptionTable &gbo, const QList<int> &rows, const LibraryTable &library,
                      ScoreStore &store, const Progress &progress, QString *error) const;

    QLocale m_locale;
    Selection m_selection = Selection::Indexed;
};

} // namespace verdanta
