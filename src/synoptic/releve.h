#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta {
class DescriptionTable;
}

namespace verdanta::synoptic {

// The field that sorts descriptions into groups: the association (the default), the formation,
// another site field by its name, or an extra field by the name the descriptions give it.
struct GroupField
{
    enum class Kind { SiteColumn, Extra };
    Kind kind = Kind::SiteColumn;
    int column = 2; // the association
    QString extraName;

    // "association", "formation" (or their Russian names), a site field's name ("Тип почвы"), any
    // other name an extra field's. Case does not matter. False for an empty name.
    static bool fromName(const QString &name, GroupField *field);
    // The field's name as the tables' headings give it.
    QString caption() const;
    bool operator==(const GroupField &other) const = default;
};

// A species record of a description: the name, its layer ("1".."5" or empty) and its cover
// as written.
struct Occurrence
{
    QString name;
    QString layer;
    QString cover;
};

// A description as the tables see it.
struct Releve
{
    QString file;
    int row = 0;
    QString group; // the group field's value, trimmed; empty when the description has none
    bool hasField = true; // false when an extra field of that name is not in the description
    QString officeNumber, date, plotArea;
    QList<Occurrence> species;
};

// The descriptions of a table (rows 1..1001 with the record marker), in row order. The species
// come from the species slots, as the community matrix reads them.
QList<Releve> relevesOf(const DescriptionTable &gbo, const GroupField &field, const QString &file = QString());

// The names of the extra fields that the descriptions of a table give, in order of first
// appearance: what else the person may group by.
QStringList extraFieldNames(const DescriptionTable &gbo);

} // namespace verdanta::synoptic
