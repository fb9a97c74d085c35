// The tab "Таблицы" in the window: the page is made the first time the tab is shown.
#include "app/tform1.h"

#include "tables/tablespage.h"

#include <QVBoxLayout>

namespace verdanta {

TablesPage *TForm1::buildTablesPage()
{
    auto *page = new TablesPage(*this, TabSheetTables);
    auto *layout = new QVBoxLayout(TabSheetTables);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    page->show();
    return page;
}

} // namespace verdanta
