#pragma once

#include <QString>

namespace verdanta {

// The program's name with its version, as every caption, title and saved graph shows it. The
// record marker of the description files ("Мирвела//Verdanta 1.1") is a file format and stays
// what the files hold.
inline QString programVersion()
{
    return QStringLiteral("Verdanta 1.1");
}

} // namespace verdanta
