/*
 * Reads relevés out of a description table and resolves the field that groups them. A GroupField
 * points either to a fixed site column or to an extra field, which is found by its name in each
 * description separately. Texts are trimmed on reading, and field names are compared without
 * regard to case.
 */
#include "synoptic/releve.h"

#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <QSet>

namespace verdanta::synoptic {
namespace {

// "Площадь описания, кв.м", the site field of the plot's area.
constexpr int PlotAreaColumn = 17;

} // namespace

// The two English words are tried first, then the site field names, and whatever is left is taken
// as an extra field. A site field therefore wins over an extra field of the same name, and an
// unknown name is still accepted; only a blank one fails, leaving *field untouched.
bool GroupField::fromName(const QString &name, GroupField *field)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    *field = GroupField();
    if (n.compare(QLatin1String("association"), Qt::CaseInsensitive) == 0) {
        field->column = record::AssociationColumn;
        return true;
    }
    if (n.compare(QLatin1String("formation"), Qt::CaseInsensitive) == 0) {
        field->column = record::FormationColumn;
        return true;
    }
    const QStringList &sites = record::siteFieldNames();
    for (qsizetype i = 0; i < sites.size(); ++i) {
        if (sites[i].compare(n, Qt::CaseInsensitive) == 0) {
            field->column = record::FirstSiteColumn + int(i);
            return true;
        }
    }
    field->kind = Kind::Extra;
    field->column = -1;
    field->extraName = n;
    return true;
}

QString GroupField::caption() const
{
    if (kind == Kind::Extra)
        return extraName;
    // value() gives an empty text when the column lies outside the site fields.
    return record::siteFieldNames().value(column - record::FirstSiteColumn);
}

QList<Releve> relevesOf(const DescriptionTable &gbo, const GroupField &field, const QString &file)
{
    QList<Releve> releves;
    for (int d : gbo.descriptionRows()) {
        Releve r;
        r.file = file;
        r.row = d;
        if (field.kind == GroupField::Kind::SiteColumn) {
            r.group = gbo.cell(field.column, d).trimmed();
        } else {
            // Stays false unless one of the extra fields bears the name. The first such field
            // decides, and a blank value there still counts as having the field, with an empty
            // group.
            r.hasField = false;
            for (int k = 1; k <= record::ExtraFieldCount; ++k) {
                if (gbo.cell(record::extraNameColumn(k), d).trimmed().compare(field.extraName, Qt::CaseInsensitive) == 0) {
                    r.group = gbo.cell(record::extraValueColumn(k), d).trimmed();
                    r.hasField = true;
                    break;
                }
            }
        }
        r.officeNumber = gbo.cell(record::OfficeNumberColumn, d).trimmed();
        // Day, month and year as the entry panel joins them, without their padding.
        r.date = gbo.cell(record::DateColumn, d).simplified();
        r.plotArea = gbo.cell(PlotAreaColumn, d).trimmed();
        for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
            const QString name = gbo.cell(record::speciesNameColumn(s), d).trimmed();
            // A slot without a name is skipped even if it holds a layer or a cover.
            if (name.isEmpty())
                continue;
            r.species.append({name, gbo.cell(record::speciesLayerColumn(s), d).trimmed(),
                              gbo.cell(record::speciesCoverColumn(s), d).trimmed()});
        }
        releves.append(r);
    }
    return releves;
}

// Names come in order of first appearance, in the spelling met first: "Moss" followed by "moss"
// yields only "Moss".
QStringList extraFieldNames(const DescriptionTable &gbo)
{
    QStringList names;
    QSet<QString> seen;
    for (int d : gbo.descriptionRows()) {
        for (int k = 1; k <= record::ExtraFieldCount; ++k) {
            const QString name = gbo.cell(record::extraNameColumn(k), d).trimmed();
            if (!name.isEmpty() && !seen.contains(name.toCaseFolded())) {
                seen.insert(name.toCaseFolded());
                names.append(name);
            }
        }
    }
    return names;
}

} // namespace verdanta::synoptic
