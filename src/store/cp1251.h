#pragma once

#include <QByteArray>
#include <QString>

namespace verdanta {

// Every file of the system is Windows-1251 text. These two functions are the only place where
// bytes become text and back. All 256 byte values map to distinct characters (the unassigned
// 0x98 to U+0098), so any file survives a read and a write byte for byte.
QString fromCp1251(QByteArrayView bytes);
// Characters that the code page cannot hold become '?'.
QByteArray toCp1251(QStringView text);

} // namespace verdanta
