#pragma once

#include "ui/dialogs.h"

#include <QDialog>

class QTreeWidget;

namespace verdanta {

// The dialog of Dialogs::confirmTicks: the text, then one line per item with its tick box and
// cells under the captions, and "OK" and "Отмена". Every text is shown as plain text.
class TickListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TickListDialog(const TickList &list, QWidget *parent = nullptr);

    // The list with the ticks as they stand now.
    TickList list() const;
    // The item lines (objectName "TreeTicks"); item i is top-level item i.
    QTreeWidget *tree() const { return m_tree; }

private:
    TickList m_list;
    QTreeWidget *m_tree;
};

} // namespace verdanta
