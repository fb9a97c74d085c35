/*
 * Builds test input: one function writes a whole description into a table row, the other puts the
 * column header line before library entries.
 */
#pragma once

// Small builders shared by the analysis tests.

#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <QStringList>

namespace verdanta::testdata {

struct Species
{
    QString name;
    QString cover;
};

inline void putDescription(DescriptionTable &gbo, int row, const QList<Species> &species, const QString &soil = {},
                           const QString &zone = {}, const QString &formation = {})
{
    // Grows the table but never shrinks it: row 5 in a table of 3 rows makes 6.
    if (gbo.rowCount() <= row)
        gbo.setRowCount(row + 1);
    gbo.setCell(record::MarkerColumn, row, record::Marker);
    gbo.setCell(record::FormationColumn, row, formation);
    gbo.setCell(record::SoilTextureColumn, row, soil);
    gbo.setCell(record::NaturalZoneColumn, row, zone);
    // Species slots count from 0; slots past the end of the list keep what they held.
    for (int s = 0; s < species.size(); ++s) {
        gbo.setCell(record::speciesNameColumn(s), row, species[s].name);
        gbo.setCell(record::speciesCoverColumn(s), row, species[s].cover);
    }
}

inline QStringList libraryWithHeader(const QStringList &entries)
{
    return QStringList{QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,")} + entries;
}

} // namespace verdanta::testdata
