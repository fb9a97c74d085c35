#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace verdanta {
class DescriptionTable;
}

namespace verdanta::exchange {

// What every export needs of a description's place and time, read once by the shared readers:
// the ISO date and the position in decimal degrees where the cells allow one.
struct DescriptionSite
{
    int row = 0;
    QString isoDate;
    bool hasPosition = false;
    double latitude = 0;
    double longitude = 0;
    // The coordinate system as written (trimmed), and whether it is WGS-84 (an empty one counts).
    QString system;
    bool wgs84 = true;
    // The two coordinate cells as written, "55°24'35\", 37°40'18\"" (empty when both are).
    QString verbatimCoordinates;
};

// Reads the date and the coordinates of description `row`. Every cell that gives nothing
// though it holds something adds one line to `warnings`, naming the file, the row and the cell
// ("file.gbo, строка 3, ячейка \"Широта\" (столбец 13): \"54°61'\" - минут 60 или больше;
// положение не указано").
DescriptionSite readDescriptionSite(const DescriptionTable &gbo, int row, const QString &fileName,
                                    QStringList *warnings);

// A number cell of a description ("12,5", "12.5", blanks around): false for anything else.
bool readDecimal(QStringView text, double *value);

// A cell trimmed, with its tabs and line breaks as blanks: the form the text exports carry.
QString plainText(const QString &cell);

// A number in the exports' form: decimal point, shortest exact digits.
QString decimalText(double value);

// The cell as a number when it is one, else its plain text, invalid when empty.
QVariant numberOrText(const QString &cell);

} // namespace verdanta::exchange

namespace verdanta::exchange {

// A description file as the exports take it: its name as the exports show it (the file's name
// without folders) and its table.
struct DescriptionSource
{
    QString fileName;
    const DescriptionTable *table = nullptr;
};

// Description files an export reads one at a time when their turn comes, so that it takes the
// memory of one file, not of all of them.
struct DescriptionFiles
{
    QStringList fileNames; // as the exports show them, without folders
    // The table of file i, valid until the next call; null (with *error) when it cannot be read.
    std::function<const DescriptionTable *(int i, QString *error)> open;

    // Files already in memory.
    static DescriptionFiles of(const QList<DescriptionSource> &sources);
};

// The place as people name it: the nearest settlement and the object, joined by ", ".
QString localityText(const DescriptionTable &gbo, int row);

// The species slots of a description that hold a name.
int speciesCount(const DescriptionTable &gbo, int row);

} // namespace verdanta::exchange
