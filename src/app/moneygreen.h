#pragma once

#include "ui/stringtablemodel.h"

#include <QWidget>

namespace verdanta {

// The window's background colour on a widget that paints its own background.
inline void paintMoneyGreen(QWidget *widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, StringTableModel::moneyGreen());
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace verdanta
