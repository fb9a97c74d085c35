#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace verdanta {

// One column of the description record and the control of the entry panel that holds it: the
// commit reads the control's text into the column, editing writes the column into the control.
struct EntryField
{
    int column;
    std::function<QString()> read;
    std::function<void(const QString &)> write;
};

using EntryFields = QList<EntryField>;

} // namespace verdanta
