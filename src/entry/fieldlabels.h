#pragma once

#include "entry/entryfield.h"

#include <QString>
#include <QStringList>

namespace verdanta {

// What a person calls record column `column` on the entry panel ("Автор", "Вид 3: покрытие",
// "Горизонт A1: столбец 2"), for messages that name fields.
QString entryFieldLabel(int column);

// The text of record column `column` as the commit stores it: a taxon name takes the usual
// stand-ins ("×" as "x"), and what the code page still lacks becomes '?'.
QString storedFieldText(int column, const QString &text);

// The fields whose texts hold characters that Windows-1251 lacks, each as "label: «what the
// file would hold»", in the order of `fields`.
QStringList fieldsOutsideCp1251(const EntryFields &fields);

} // namespace verdanta
