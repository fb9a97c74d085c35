#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta {

// The item lists with which the combo boxes of the entry panel start.
struct ComboStart
{
    enum class Kind { History, Fixed };
    QString name;        // the control name, e.g. "CmbBx_REG"
    QString initialText;
    QStringList items;
    Kind kind = Kind::Fixed;
    bool sorted = false;
};

namespace fixedlists {

const QStringList &regions();        // 88 items, two names stand twice
const QStringList &soilColours();    // led by ""
const QStringList &soilTextures();   // horizon "A1" field 1, led by ""
const QStringList &soilStructures(); // field 3, led by ""
const QStringList &soilAdditions();  // field 4, led by ""
const QStringList &soilDensities();  // field 5, led by ""
const QStringList &neoformations();  // field 8, led by ""
const QStringList &inclusions();     // field 9, led by ""
const QStringList &days();           // "", "1" .. "31"
const QStringList &months();         // "", names with their trailing blanks
const QStringList &years();          // the current year down to 1899, each followed by a tab

// Every combo box of the entry panel that starts with something, by control name.
const QList<ComboStart> &comboStarts();
const ComboStart *comboStart(const QString &name);

} // namespace fixedlists
} // namespace verdanta
