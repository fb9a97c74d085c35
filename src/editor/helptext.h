#pragma once

#include <QStringList>

namespace verdanta::ambitor {

// The lines of the help text shown beside the table, blocks separated by empty lines.
const QStringList &helpLines();

} // namespace verdanta::ambitor
