#pragma once
// The description files the collection's benchmarks make at run time: `descriptions` rows of 40
// species each, out of 4000 names in 400 genera, five formations, four regions, fifty
// associations, ten authors and thirty years.
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QString>

namespace verdanta::bench {

inline QString speciesName(quint32 n) { return QStringLiteral("Genus%1 species%2").arg(n % 400).arg(n); }

// With `edit` not 0, the same file but for the first cover of every hundredth description (a
// user's edit of 10 descriptions in 1000); another `edit`, another cover.
inline void makeFile(const QString &path, int file, int descriptions, int edit = 0)
{
    DescriptionTable gbo;
    gbo.setRowCount(descriptions + 1);
    quint32 seed = 12345u + quint32(file) * 7919u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    static const char16_t *const Formations[] = {u"Ковыльники", u"Ельники", u"Дубравы", u"Сосняки", u"Луга"};
    static const char16_t *const Regions[] = {u"Ростовская", u"Тверская", u"Московская", u"Рязанская"};
    for (int r = 1; r <= descriptions; ++r) {
        gbo.setCell(record::MarkerColumn, r, record::Marker);
        gbo.setCell(record::FormationColumn, r, QString::fromUtf16(Formations[next() % 5]));
        gbo.setCell(record::AssociationColumn, r, QStringLiteral("Ассоциация %1").arg(next() % 50));
        gbo.setCell(record::FieldNumberColumn, r, QString::number(r));
        gbo.setCell(record::AuthorColumn, r, QStringLiteral("Автор %1").arg(file % 10));
        gbo.setCell(record::DateColumn, r, QStringLiteral("%1 Июнь        %2\t").arg(1 + next() % 28).arg(1990 + next() % 30));
        gbo.setCell(10, r, QString::fromUtf16(Regions[next() % 4]));
        gbo.setCell(13, r, QStringLiteral("4%1,%2").arg(next() % 10).arg(next() % 10000));
        gbo.setCell(14, r, QStringLiteral("3%1,%2").arg(next() % 10).arg(next() % 10000));
        for (int s = 0; s < 40; ++s) {
            gbo.setCell(record::speciesNameColumn(s), r, speciesName(next() % 4000));
            gbo.setCell(record::speciesCoverColumn(s), r, QString::number(1 + next() % 60));
            gbo.setCell(record::speciesLayerColumn(s), r, QString::number(1 + next() % 3));
        }
        if (edit && r % 100 == 1)
            gbo.setCell(record::speciesCoverColumn(0), r, QString::number(60 + edit));
    }
    QString error;
    if (!writeTextBytes(path, gbo.fileBytes(), &error))
        qFatal("%s", qPrintable(error));
}

} // namespace verdanta::bench
