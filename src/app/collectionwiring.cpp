// The window's side of the collection dialog: opening a match goes through the file commands,
// so that unsaved work meets the close query first.
#include "app/collectiondialog.h"
#include "app/filecommands.h"
#include "app/windowlayout.h"
#include "app/tform1.h"
#include "browse/descriptionbrowser.h"
#include "ui/filefolders.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>

namespace verdanta {

void TForm1::SpeedButtonCollectionClick()
{
    static QPointer<CollectionDialog> open;
    if (open && open->parent() == this) {
        open->raise();
        open->activateWindow();
        return;
    }
    CollectionHost host;
    host.dialogs = m_dialogs;
    host.openDescription = [this](const QString &path, int row) {
        // The close query first, then Open as the button does; false when nothing was opened.
        if (!m_files->open(path))
            return false;
        m_browser->StrGr_TOCSelectCell(0, row);
        return true;
    };
    host.openFile = [this] { return m_files->currentFile(); };
    host.chooseFolder = [this] {
        // Where the other dialogs for description files start, and kept for them.
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Папка с файлами описаний"),
            filefolders::startFolder(filefolders::Kind::Descriptions, m_files->currentFile()));
        if (!folder.isEmpty())
            filefolders::remember(filefolders::Kind::Descriptions, QDir(folder).filePath(QStringLiteral(".")));
        return folder;
    };
    host.settings = [this] { return m_layout->settings(); };
    open = new CollectionDialog(std::move(host), this);
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->show();
}

} // namespace verdanta
