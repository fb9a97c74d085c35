#pragma once

#include <QString>
#include <QStringList>

namespace verdanta {

class DescriptionTable;

// Deterministic description files for the Open and Save figures.
namespace storebenchdata {

// 1001 descriptions, every one of the 1159 cells filled, species names with blanks, commas and
// quotes: the largest file Verdanta keeps (18.8 MB).
void fillMaximal(DescriptionTable &gbo);

// Descriptions in rows 1..count with site data, 150 species and, when `photos` is given, the
// four photo paths of row r from photos(r, n).
void fillBrowsable(DescriptionTable &gbo, int count, QString (*photo)(int row, int n));

} // namespace storebenchdata
} // namespace verdanta
