#pragma once

#include "synoptic/releve.h"

#include <QHash>
#include <QLocale>
#include <QString>

namespace verdanta::synoptic {

struct SynopticOptions
{
    // Species x layer: the tree, shrub and herb layers of one species are different stands.
    bool layers = false;
    // Descriptions with an empty group field are left out instead of forming their own group.
    bool skipUngrouped = false;
    // A species is diagnostic for a group where its standardised phi reaches this and the
    // one-sided Fisher test gives p below `maxP`.
    double minPhi = 0.25;
    double maxP = 0.05;
    // How covers that are no numbers count ("+", "Ед."), as in the community matrix.
    double plus = 0.1;
    double solitary = 0.1;
    // The number format of the covers in the files.
    QLocale coverLocale = QLocale(QLocale::Russian, QLocale::Russia);
};

// The group that descriptions with an empty group field form.
inline const QString UngroupedName = QStringLiteral("без группы");

struct Group
{
    QString name;
    bool ungrouped = false;
    QList<int> releves; // indices into SynopticResult::releves, in input order
};

struct Fidelity
{
    bool known = false;
    QString reason; // why it is not known
    double phi = 0;
    double standardisedPhi = 0;
    double p = 1;
};

// One species in one group.
struct GroupCell
{
    int count = 0;
    double percent = 0;      // exact
    int shownPercent = 0;    // rounded half up, at least 1 where present
    int constancyClass = 0;  // 1..5, 0 where absent
    int coverCount = 0;      // covers that are numbers
    double coverMean = 0, coverMedian = 0, coverMin = 0, coverMax = 0;
    Fidelity fidelity;
    bool diagnostic = false;
};

struct SpeciesRow
{
    QString name;
    QString layer; // empty unless the tables go by layers
    int total = 0; // descriptions that hold it
    int block = -1; // the group it is diagnostic for, -1 for the rest
    QList<GroupCell> cells; // one per group
    QHash<int, QString> covers; // the cover as written, by description index
};

struct SynopticResult
{
    QString fieldCaption;
    QList<Releve> releves;
    QList<Group> groups;
    // Sorted: the blocks of diagnostic species in the order of the groups, each by
    // standardised phi from the highest; then the rest by total constancy.
    QList<SpeciesRow> species;
    int leftOut = 0; // descriptions without a group, left out
    // Every cover that the cover figures leave out (none, or no number) and every species named
    // twice in one description, one line each naming the file, row and species.
    QStringList reports;
    // Empty unless the tables are empty, then why.
    QString message;

    bool isEmpty() const { return species.isEmpty() || groups.isEmpty(); }
};

// The tables' numbers for the descriptions, grouped by their group values (in order of first
// appearance; descriptions without a value last, as "без группы").
SynopticResult analyse(const QList<Releve> &releves, const QString &fieldCaption, const SynopticOptions &options);

} // namespace verdanta::synoptic
