#pragma once

#include <QString>
#include <QStringList>

namespace verdanta::record {

// One description is one row of the description table: 1159 text cells. These numbers are the
// contract between the entry panel, the files, the view and the analysis.

inline constexpr int ColumnCount = 1159;
inline const QString Marker = QStringLiteral("Мирвела//Verdanta 1.1");

// A row is a description exactly when column 0 equals the marker.
inline constexpr int MarkerColumn = 0;

// Site fields: column c is row c - 1 of the site table.
inline constexpr int FirstSiteColumn = 1;
inline constexpr int LastSiteColumn = 26;
inline constexpr int FormationColumn = 1;
inline constexpr int AssociationColumn = 2;
inline constexpr int FieldNumberColumn = 3;
inline constexpr int OfficeNumberColumn = 4;
inline constexpr int KeywordsColumn = 5;
inline constexpr int AuthorColumn = 6;
inline constexpr int DateColumn = 7;
inline constexpr int SourceColumn = 8;
inline constexpr int NaturalZoneColumn = 18;
inline constexpr int SoilMoistureColumn = 24;

// Site fields that hold measurements ("Широта", "Долгота", "Высота", "Площадь описания, кв.м",
// "Уклон", "Глубина ГВ, см"): the tables for R carry them as numbers where they are numbers, and
// the table import writes numbers back into them in the files' number format.
constexpr bool isMeasuredSiteColumn(int column)
{
    return column == 13 || column == 14 || column == 15 || column == 17 || column == 20 || column == 25;
}

// The program's own names of the site fields, columns 1 to 26 (index 0 is column 1).
const QStringList &siteFieldNames();

// Extra fields k = 1..10.
inline constexpr int ExtraFieldCount = 10;
constexpr int extraValueColumn(int k) { return 26 + k; }
constexpr int extraNameColumn(int k) { return 36 + k; }

// Photos n = 1..4, the note.
inline constexpr int PhotoCount = 4;
constexpr int photoColumn(int n) { return 46 + n; }
inline constexpr int NoteColumn = 51;
inline const QString NoPhotoPrompt = QStringLiteral("Кликните дважды для загрузки фото");
inline const QString EmptyNote = QStringLiteral("Прим.");

// The description's identifier, a UUID, in the first spare column (see descriptionidentifier.h).
inline constexpr int IdentifierColumn = 52;

// Layer summary, layer n = 1..5: the name and grid columns j = 1..3.
inline constexpr int LayerCount = 5;
constexpr int layerNameColumn(int n) { return 60 + 4 * (n - 1); }
constexpr int layerSummaryColumn(int n, int j) { return 60 + 4 * (n - 1) + j; }

// Phenology rows n = 1..4: phase name and value.
inline constexpr int PhenologyRowCount = 4;
constexpr int phaseNameColumn(int n) { return 78 + 2 * n; }
constexpr int phaseValueColumn(int n) { return 79 + 2 * n; }

// Species slots s = 0..150 (slot 150 is never shown on the entry panel).
inline constexpr int LastSpeciesSlot = 150;
inline constexpr int SpeciesSlotCount = 151;
constexpr int speciesNameColumn(int s) { return 91 + 5 * s; }
constexpr int speciesCoverColumn(int s) { return 92 + 5 * s; }
constexpr int speciesHeightColumn(int s) { return 93 + 5 * s; }
constexpr int speciesLayerColumn(int s) { return 94 + 5 * s; }
constexpr int speciesPhaseColumn(int s) { return 95 + 5 * s; }
// Species grid column g = 1..4 of slot s.
constexpr int speciesGridColumn(int s, int g) { return 90 + 5 * s + g; }

// Soil cover (soil-table row 2).
inline constexpr int LitterColumn = 850;
inline constexpr int SoilCoverColumn1 = 851;
inline constexpr int SoilCoverColumn2 = 852;
inline constexpr int SoilColourColumn = 853;
inline constexpr int SoilCoverColumn4 = 854;

// Soil horizons h = 0..8 ("A1" .. "C", soil-table rows 4..12), field k = 0..9.
inline constexpr int HorizonCount = 9;
inline constexpr int HorizonFieldCount = 10;
constexpr int horizonColumn(int h, int k) { return 860 + 10 * h + k; }
// Soil texture of horizon "A1": compared with the soil column of the scale library.
inline constexpr int SoilTextureColumn = 861;
inline constexpr int HorizonDRColumn1 = 950;
inline constexpr int HorizonDRTextColumn = 951;

// Layer grids: tree layers 1..3 (5 rows) and the shrub layer (10 rows), 8 columns each.
enum class LayerGrid { Tree1, Tree2, Tree3, Shrub };
inline constexpr int LayerGridColumnCount = 8;
constexpr int layerGridBase(LayerGrid g)
{
    return g == LayerGrid::Tree1 ? 960 : g == LayerGrid::Tree2 ? 1000 : g == LayerGrid::Tree3 ? 1040 : 1080;
}
constexpr int layerGridRowCount(LayerGrid g) { return g == LayerGrid::Shrub ? 10 : 5; }
// Grid row n (from 1), grid column c (0..7). The last cell of the shrub grid (row 10, column 7)
// would lie one past the record: it has no column, and the entry panel never writes it.
constexpr int layerGridColumn(LayerGrid g, int n, int c) { return layerGridBase(g) + 8 * (n - 1) + c; }

} // namespace verdanta::record
