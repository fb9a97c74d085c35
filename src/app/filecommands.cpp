#include "app/filecommands.h"

#include "app/filecommandshost.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/dialogs.h"
#include "ui/keepanswering.h"
#include "ui/photoloader.h"
#include "ui/filefolders.h"

#include <QWidget>

namespace verdanta {
namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const QString WarningTitle = QStringLiteral("Мирвела // Внимание");
const QString TitlePrefix = QStringLiteral("Verdanta // Мирвела          ");

QString savedText(int n)
{
    return QStringLiteral("Введено и сохранено %1 описаний растительности").arg(n);
}

} // namespace

FileCommands::FileCommands(FileCommandsHost &host, QObject *parent) : QObject(parent), m_host(host)
{
}

FileCommands::~FileCommands() = default;

void FileCommands::showError(const QString &text)
{
    m_host.dialogs().beep();
    m_host.dialogs().message(m_host.commandWindow(), ErrorTitle, text, Dialogs::Icon::Critical);
}

QString FileCommands::sharingNote() const
{
    if (m_fileName.isEmpty() || m_guard.holdsLock())
        return {};
    return QStringLiteral(" Внимание: этот файл открыт и в другом окне Verdanta.");
}

void FileCommands::becomeCurrent(const QString &path)
{
    m_fileName = path;
    m_openElsewhere = !m_guard.take(path);
    m_host.commandWindow()->setWindowTitle(TitlePrefix + path);
}

void FileCommands::forgetCurrent()
{
    // A later Save asks for a name instead of overwriting a file the table no longer is.
    m_fileName.clear();
    m_guard.release();
    m_openElsewhere = false;
    m_host.commandWindow()->setWindowTitle(m_host.interfaceLines().value(0));
}

bool FileCommands::confirmDiscard()
{
    // The entry on the panel first: committed, it belongs to the table the file's question is
    // about.
    const FileCommandsHost::EntryOutcome entry = m_host.settleEntry();
    if (entry == FileCommandsHost::EntryOutcome::Stop)
        return false;
    if (!confirmDiscardTable())
        return false;
    if (entry == FileCommandsHost::EntryOutcome::Drop)
        m_host.dropEntry();
    return true;
}

bool FileCommands::confirmDiscardTable()
{
    if (!m_unsaved)
        return true;
    Dialogs &dialogs = m_host.dialogs();
    dialogs.beep();
    const Dialogs::Button answer = dialogs.question(
        m_host.commandWindow(), QStringLiteral("МИРВЕЛА"),
        QStringLiteral("Документ не сохранён! \n\nСохранить докумет? \n\n(Отмена - продолжение работы)  \n\n"),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel), Dialogs::Button::Cancel,
        Dialogs::Icon::Question);
    switch (answer) {
    case Dialogs::Button::Yes:
        // Go on only when the work is really on disk.
        return saveAs();
    case Dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void FileCommands::newFile()
{
    if (!confirmDiscard())
        return;
    DescriptionTable &table = m_host.descriptionTable();
    // The descriptions are counted, not the header row; the store is cleared over every row used.
    const int descriptions = table.countDescriptions();
    m_host.clearScoreStore(table.countNonEmptyRows());
    table.clearAll();
    m_host.resetTableOfContents(true);
    m_host.setStatusText(QStringLiteral("Удалено %1 описаний растительности").arg(descriptions));
    m_unsaved = true;
    forgetCurrent();
}

void FileCommands::openWithDialog()
{
    if (!confirmDiscard())
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Открыть");
    // "*" rather than "*.*": on Linux "*.*" would hide files without an extension.
    options.filters = {QStringLiteral("Геоботаническое описание (*.gbo)"), QStringLiteral("Текстовый файл (*.txt)"),
                       QStringLiteral("Все файлы (*)"), QStringLiteral("Библиотеки Verdanta (*.vlb)")};
    options.confirmOverwrite = false;
    const QString name = filefolders::openFileName(m_host.dialogs(), m_host.commandWindow(), options,
                                                   filefolders::Kind::Descriptions, m_fileName);
    if (!name.isEmpty())
        load(name);
}

bool FileCommands::open(const QString &path)
{
    return confirmDiscard() && load(path);
}

bool FileCommands::load(const QString &name)
{
    // Taken before the read: a write by someone else during the read shows as a change at Save.
    const FileStamp stamp = FileStamp::of(name);
    DescriptionTable &table = m_host.descriptionTable();
    DescriptionTable::FileSummary file;
    DescriptionTable::ReadRows read;
    QString error;
    bool readable = false;
    // The table becomes the file as a whole, so that nothing of the previous file is listed or
    // saved with this one. A file that can't be read, or holds no description at all (a
    // library, an exported analysis, a picture), leaves the table, the view, the title, the
    // current file and the unsaved flag as they were. The window goes on painting the table it
    // has while a large file is read.
    runWhileAnswering([&] {
        readable = DescriptionTable::readRows(name, &read, &file, &error, DescriptionTable::Accept::WithDescriptionsOnly);
    });
    if (!readable) {
        showError(error);
        return false;
    }
    Heartbeat heartbeat;
    // The walk below lets the window paint between its refreshes: the photos of the descriptions
    // it only passes through must not be decoded meanwhile.
    PhotoLoader::Hold photos(PhotoLoader::instance());
    table.takeRows(std::move(read));

    m_host.resetTableOfContents(false);
    // A NUL ended the text early: Save must not replace the whole file by the part that was read.
    const bool whole = file.nulLine == 0;
    if (whole) {
        becomeCurrent(name);
        m_guard.noteDiskState(stamp);
    } else {
        forgetCurrent();
    }
    // A file Save wrote for an empty table opens as one, and the status line says so.
    if (table.countDescriptions() == 0)
        m_host.setStatusText(QStringLiteral("Файл ") + name
                             + QStringLiteral(" загружен: в нём нет описаний растительности, таблица пуста")
                             + sharingNote());
    else
        m_host.setStatusText(QStringLiteral("Файл ") + name + QStringLiteral(" (содержит ")
                             + QString::number(file.lineCount - 1) + QStringLiteral(" записи (записей)) загружен !")
                             + sharingNote());
    m_host.clearScoreStore(table.countNonEmptyRows());
    m_unsaved = false;

    Dialogs &dialogs = m_host.dialogs();
    // The status line is soon replaced and easy to miss: two windows on one file is worth a box.
    if (whole && m_openElsewhere) {
        dialogs.beep();
        dialogs.message(m_host.commandWindow(), WarningTitle,
                        QStringLiteral("Файл \"%1\" уже открыт в другом окне Verdanta.\n\nОписания, внесённые в одном "
                                       "окне, другое не видит. Если файл изменится на диске, \"Сохранить\" спросит, "
                                       "перезаписать ли его.")
                            .arg(name),
                        Dialogs::Icon::Warning);
    }
    if (!whole) {
        dialogs.beep();
        dialogs.message(m_host.commandWindow(), WarningTitle,
                        QStringLiteral("Текст файла \"%1\" обрывается на строке %2: в ней стоит нулевой символ. Остальная "
                                       "часть файла не прочитана.\n\nФайл не стал текущим: \"Сохранить\" спросит имя "
                                       "нового файла, чтобы не затереть непрочитанную часть.")
                            .arg(name)
                            .arg(file.nulLine),
                        Dialogs::Icon::Warning);
    }
    const qint64 beyond = file.descriptionsBeyondLastRow;
    if (beyond > 0) {
        dialogs.beep();
        dialogs.message(m_host.commandWindow(), WarningTitle,
                        QStringLiteral("Файл \"%1\" содержит %2 описаний после строки %3. Программа хранит "
                                       "описания только в строках 1–%3: эти описания не показываются и не будут "
                                       "сохранены.")
                            .arg(name)
                            .arg(beyond)
                            .arg(DescriptionTable::LastDescriptionRow),
                        Dialogs::Icon::Warning);
    }

    heartbeat.beat();
    m_host.showProgress();
    for (int i = 1; i <= 49; ++i) {
        m_host.setProgress(2 * i);
        m_host.setCurrentDescription(i);
        m_host.refreshView();
        heartbeat.beat();
    }
    m_host.hideProgress();
    m_host.setCurrentDescription(1);
    m_host.refreshView();
    return true;
}

bool FileCommands::write(const QString &path, bool reportFailure)
{
    const DescriptionTable &table = m_host.descriptionTable();
    const int n = table.countDescriptions();
    QString error;
    if (!table.writeFile(path, &error)) {
        if (reportFailure)
            showError(error);
        return false;
    }
    m_unsaved = false;
    becomeCurrent(path);
    m_guard.noteDiskState();
    m_host.setStatusText(savedText(n) + sharingNote());
    return true;
}

bool FileCommands::saveAs()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Не забывайте предохраняться!");
    options.filters = {QStringLiteral("Геоботаническое описание (*.gbo)"), QStringLiteral("Библиотеки Verdanta (*.vlb)"),
                       QStringLiteral("Изображения Verdanta (*.vli)")};
    options.defaultSuffix = QStringLiteral("gbo");
    options.confirmOverwrite = true;
    const QString name = filefolders::saveFileName(m_host.dialogs(), m_host.commandWindow(), options,
                                                   filefolders::Kind::Descriptions, m_fileName);
    // The written file is the one the user now works on: a later Save writes it.
    return !name.isEmpty() && write(name, true);
}

bool FileCommands::save()
{
    if (!m_fileName.isEmpty()) {
        // Another window or program wrote the file after this window read or wrote it: writing
        // now would silently throw its work away.
        if (m_guard.changedOnDisk()) {
            Dialogs &dialogs = m_host.dialogs();
            dialogs.beep();
            const Dialogs::Button answer = dialogs.question(
                m_host.commandWindow(), QStringLiteral("Мирвела // Файл изменён"),
                QStringLiteral("Файл \"%1\" изменён на диске после того, как это окно его прочитало или сохранило "
                               "(возможно, другим окном Verdanta).\n\nДа - перезаписать его описаниями этого окна;\n"
                               "Нет - сохранить под другим именем;\nОтмена - ничего не сохранять.")
                    .arg(m_fileName),
                int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel),
                Dialogs::Button::Cancel, Dialogs::Icon::Warning);
            if (answer == Dialogs::Button::No)
                return saveAs();
            if (answer != Dialogs::Button::Yes)
                return false;
        }
        // No file yet, or it can't be written: Save as, without a message.
        if (write(m_fileName, false))
            return true;
    }
    return saveAs();
}

} // namespace verdanta
