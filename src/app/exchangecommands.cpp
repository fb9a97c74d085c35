/*
 * Runs the export menu and the table import of the window: it builds the two buttons, asks the
 * questions through the dialogs of the host, and hands the actual conversion to the exchange and
 * store code. An export checks that there are descriptions, asks for metadata if the format needs
 * it, then for a path, and only then converts and writes; the exports that succeed end in
 * finishExport. An import goes the other way: it reads tables chosen by the user, writes them as a
 * new description file and asks the host to open that file, so the open table is never filled
 * directly. A cancelled dialog ends either command quietly, while failures go through report.
 */
#include "app/exchangecommands.h"

#include "app/artwork.h"
#include "app/dwcadialog.h"

#include "exchange/cepexport.h"
#include "exchange/dwcaexport.h"
#include "exchange/geojsonexport.h"
#include "exchange/tableimport.h"
#include "store/csvformat.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "store/tidydescriptions.h"
#include "ui/dialogs.h"
#include "ui/filefolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace verdanta {
namespace {

const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
// Longest list a message box shows before the rest is reduced to a count.
constexpr int ShownLines = 30;

// The rows of Formats are found by the numeric value of the enum, so both must keep the same
// order: a format added or moved in one place only would get the file type of another.
struct FormatFile
{
    ExchangeCommands::Format format;
    const char *objectName;
    // Holds Cyrillic text, hence read with fromUtf8; the object name and the suffix are plain
    // ASCII and go through QLatin1String.
    const char *filter;
    // Without the dot: it serves both as the dialog's default suffix and as the ending of the
    // suggested name.
    const char *suffix;
};

// One export per format, with its menu item's object name and the save dialog's file type.
const FormatFile Formats[] = {
    {ExchangeCommands::Format::Sites, "ActionExportSites", "Таблица CSV (*.csv)", "csv"},
    {ExchangeCommands::Format::Species, "ActionExportSpecies", "Таблица CSV (*.csv)", "csv"},
    {ExchangeCommands::Format::Matrix, "ActionExportMatrix", "Таблица CSV (*.csv)", "csv"},
    {ExchangeCommands::Format::GeoJson, "ActionExportGeoJson", "GeoJSON (*.geojson)", "geojson"},
    {ExchangeCommands::Format::Cep, "ActionExportCep", "Сжатый формат Корнелла (*.cep)", "cep"},
    {ExchangeCommands::Format::Dwca, "ActionExportDwca", "Darwin Core Archive (*.zip)", "zip"},
};

// Keeps a message box to a readable height. With 35 lines the first 30 are shown, followed by "...
// и ещё 5"; with exactly 30 nothing is added.
QString listed(const QStringList &lines)
{
    QStringList shown = lines.mid(0, ShownLines);
    if (lines.size() > ShownLines)
        shown << QStringLiteral("... и ещё %1").arg(lines.size() - ShownLines);
    return shown.join(u'\n');
}

QString baseName(const QString &fileName)
{
    // Only the last extension is dropped, so "plots.v2.gbo" gives "plots.v2". A table that has no
    // file yet gets a neutral name instead of an empty one.
    return fileName.isEmpty() ? QStringLiteral("описания") : QFileInfo(fileName).completeBaseName();
}

} // namespace

// The callbacks and the dialogs pointer are used later without a test, so the host must fill them
// and keep what they refer to alive as long as this object.
ExchangeCommands::ExchangeCommands(Host host, QObject *parent) : QObject(parent), m_host(std::move(host))
{
}

QString ExchangeCommands::formatCaption(Format format)
{
    // No default case, so that a compiler can warn when a new format has no caption.
    switch (format) {
    case Format::Sites: return QStringLiteral("Таблица описаний (CSV для R и таблиц)");
    case Format::Species: return QStringLiteral("Виды, длинная форма (CSV)");
    case Format::Matrix: return QStringLiteral("Матрица описания × виды (CSV)");
    case Format::GeoJson: return QStringLiteral("Точки описаний для ГИС (GeoJSON)");
    case Format::Cep: return QStringLiteral("Сжатый формат Корнелла (TWINSPAN, CANOCO)");
    case Format::Dwca: return QStringLiteral("Darwin Core Archive (GBIF)");
    }
    return QString();
}

QList<QToolButton *> ExchangeCommands::createButtons(QWidget *parent)
{
    // Both buttons are made alike here; the text doubles as the tooltip because a tool button
    // shows only its icon by default.
    const auto button = [parent](const char *name, const QString &text, Artwork::Tool icon) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        // Drawn like the other tool icons; the style's icons would look the theme up at start-up.
        b->setIcon(Artwork::toolIcon(icon));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        // Leaves a margin of 3 pixels on each side of the 20 pixel icon.
        b->setFixedSize(26, 26);
        return b;
    };
    QToolButton *exportButton = button("SpeedButtonExport", QStringLiteral("Экспорт"), Artwork::Tool::Export);
    auto *menu = new QMenu(exportButton);
    menu->setObjectName(QStringLiteral("MenuExport"));
    // The actions belong to the menu and the menu to the button, so deleting the button removes
    // them all.
    for (const FormatFile &f : Formats) {
        QAction *action = menu->addAction(formatCaption(f.format));
        action->setObjectName(QLatin1String(f.objectName));
        // The format is copied into the lambda, which runs long after the loop variable is gone.
        connect(action, &QAction::triggered, this, [this, format = f.format] { exportTo(format); });
    }
    exportButton->setMenu(menu);
    // A click opens the menu at once, as the button has no action of its own.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    QToolButton *importButton = button("SpeedButtonImport", QStringLiteral("Импорт таблицы"), Artwork::Tool::Import);
    connect(importButton, &QToolButton::clicked, this, &ExchangeCommands::SpeedButtonImportClick);
    return {exportButton, importButton};
}

void ExchangeCommands::report(const QString &title, const QString &text, bool warning)
{
    if (warning)
        m_host.dialogs->beep();
    m_host.dialogs->message(m_host.window, title, text,
                            warning ? Dialogs::Icon::Warning : Dialogs::Icon::Information);
}

void ExchangeCommands::exportTo(Format format)
{
    // The enum value is the index into Formats.
    const FormatFile &f = Formats[int(format)];
    const DescriptionTable &gbo = m_host.table();
    if (gbo.countDescriptions() == 0) {
        report(QStringLiteral("Мирвела // Экспорт"), QStringLiteral("Нет описаний для экспорта."), false);
        return;
    }
    const QString source = QFileInfo(m_host.fileName()).fileName();
    // An unsaved table still needs a source name, for the suggested title and for the exporters
    // that name their source.
    const QString sourceName = source.isEmpty() ? QStringLiteral("описания.gbo") : source;
    // What the archive says about itself is asked, never picked for the person: a portal
    // publishes it as given.
    exchange::DwcaMetadata metadata;
    if (format == Format::Dwca) {
        // The suggestion lists each non-empty author once, in row order: A, B, A becomes "A, B".
        DwcaChoice suggested;
        suggested.title = QStringLiteral("Геоботанические описания: ") + sourceName;
        QStringList authors;
        for (int row : gbo.descriptionRows())
            if (const QString a = exchange::plainText(gbo.cell(record::AuthorColumn, row)); !a.isEmpty() && !authors.contains(a))
                authors << a;
        suggested.creator = authors.join(QStringLiteral(", "));
        const std::unique_ptr<QSettings> settings = m_host.settings();
        DwcaDialog dialog(DwcaChoice::remembered(*settings), suggested, m_host.window);
        if (!m_host.dialogs->form(m_host.window, dialog))
            return;
        const DwcaChoice chosen = dialog.choice();
        // Checked again whatever the dialog allowed, so that no archive is written without a
        // title, a creator and a licence.
        if (chosen.title.isEmpty() || chosen.creator.isEmpty() || chosen.licenceKey.isEmpty())
            return;
        // Remembered before the path is asked, so the answers survive a cancelled save dialog.
        chosen.remember(*settings);
        metadata.title = chosen.title;
        metadata.contact = chosen.creator;
        metadata.licence = chosen.licenceKey;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("Экспорт: ") + formatCaption(format);
    options.filters = {QString::fromUtf8(f.filter)};
    options.defaultSuffix = QLatin1String(f.suffix);
    options.fileName = baseName(m_host.fileName()) + u'.' + QLatin1String(f.suffix);
    const QString path =
        filefolders::saveFileName(*m_host.dialogs, m_host.window, options, filefolders::Kind::Exports, m_host.fileName());
    if (path.isEmpty())
        return;

    QStringList warnings;
    QByteArray bytes;
    QString error;
    // Holds a pointer to the host's table, not a copy, so the table must stay in place until the
    // export is written.
    const QList<exchange::DescriptionSource> sources{{sourceName, &gbo}};
    const TidyDescriptions tidy(gbo, QLocale(QLocale::Russian));
    // The text formats only fill `bytes` and share the write after the switch. Cep and Dwca write
    // their own files, so they report and finish inside their cases and return.
    switch (format) {
    case Format::Sites: bytes = CsvFormat().document(tidy.sites()).toUtf8(); break;
    case Format::Species: bytes = CsvFormat().document(tidy.species()).toUtf8(); break;
    case Format::Matrix: bytes = CsvFormat().document(tidy.matrix({}, &warnings)).toUtf8(); break;
    case Format::GeoJson: bytes = exchange::geoJson(sources, &warnings); break;
    case Format::Cep: {
        TidyTable codes;
        bytes = exchange::cornellCondensed(gbo, QStringLiteral("Verdanta: ") + sources[0].fileName, {}, &warnings,
                                           &codes);
        // The CEP file and its code list are written as a pair, both or neither.
        if (!exchange::writeCepPair(path, bytes, codes, &error)) {
            report(ErrorTitle, error, true);
            return;
        }
        finishExport(path, warnings);
        return;
    }
    case Format::Dwca: {
        // The archive is written as a stream straight to its file.
        exchange::DwcaSources one;
        one.fileNames = {sources[0].fileName};
        // The index is ignored because there is exactly one source, the open table.
        one.open = [&gbo](int, QString *) { return &gbo; };
        if (!exchange::writeDarwinCoreArchive(one, metadata, nullptr, path, &warnings, &error)) {
            report(ErrorTitle, QStringLiteral("%1: %2").arg(path, error), true);
            return;
        }
        finishExport(path, warnings);
        return;
    }
    }
    if (!writeTextBytes(path, bytes, &error)) {
        report(ErrorTitle, error, true);
        return;
    }
    finishExport(path, warnings);
}

void ExchangeCommands::finishExport(const QString &path, const QStringList &warnings)
{
    // The status line is set for every successful export; a box appears only when there are
    // warnings.
    m_host.status(QStringLiteral("Экспорт: %1 описаний записано в %2").arg(m_host.table().countDescriptions()).arg(path));
    if (!warnings.isEmpty())
        report(QStringLiteral("Мирвела // Экспорт"),
               QStringLiteral("Файл %1 записан. Замечания (%2):\n\n%3").arg(path).arg(warnings.size()).arg(listed(warnings)),
               true);
}

void ExchangeCommands::SpeedButtonImportClick()
{
    // Asked before any other question, since a finished import opens another file in place of the
    // current table.
    if (!m_host.closeQuery())
        return;
    Dialogs &dialogs = *m_host.dialogs;
    FileDialogOptions open;
    open.title = QStringLiteral("Импорт таблицы покрытий");
    open.filters = {QStringLiteral("Таблица CSV (*.csv *.txt)"), QStringLiteral("Все файлы (*)")};
    open.confirmOverwrite = false;
    exchange::ImportOptions options;
    const QString coversPath = filefolders::openFileName(dialogs, m_host.window, open, filefolders::Kind::Tables);
    if (coversPath.isEmpty())
        return;
    const Dialogs::Button layout = dialogs.question(
        m_host.window, QStringLiteral("Мирвела // Импорт таблицы"),
        QStringLiteral("Площадки в строках, виды в столбцах (так пишет экспорт матрицы)?\n\n"
                       "Нет - виды в строках, площадки в столбцах (опубликованные таблицы)."),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel), Dialogs::Button::Yes);
    if (layout == Dialogs::Button::Cancel)
        return;
    // Yes means plots in rows, so only No turns the reading round.
    options.speciesInRows = layout == Dialogs::Button::No;
    const Dialogs::Button withSites = dialogs.question(
        m_host.window, QStringLiteral("Мирвела // Импорт таблицы"),
        QStringLiteral("Добавить поля описаний из таблицы площадок (так пишет экспорт таблицы описаний)?"),
        int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel), Dialogs::Button::Yes);
    if (withSites == Dialogs::Button::Cancel)
        return;
    QString sitesPath;
    if (withSites == Dialogs::Button::Yes) {
        open.title = QStringLiteral("Таблица площадок");
        sitesPath = filefolders::openFileName(dialogs, m_host.window, open, filefolders::Kind::Tables);
        // Cancelling here drops the whole import rather than going on without the sites table; No
        // to the question before is the way to do that.
        if (sitesPath.isEmpty())
            return;
    }

    QString error;
    QStringList listLines;
    // An unreadable list does not stop the import: the species list keeps its default and no
    // message is shown.
    if (readTextLines(QDir(m_host.workingDirectory).filePath(QStringLiteral("SpeciesValid.vlb")), &listLines, &error))
        options.speciesList = exchange::speciesListNames(listLines);
    // The same reading and the same refusal as `verdanta-cli import`: nothing is written then.
    exchange::TableImport import;
    // An empty sitesPath stands for an import without a sites table.
    if (!import.read(coversPath, sitesPath, options, &error)) {
        report(ErrorTitle, error, true);
        return;
    }
    const exchange::ImportSummary &summary = import.summary();

    FileDialogOptions save;
    save.title = QStringLiteral("Новый файл описаний");
    save.filters = {QStringLiteral("Геоботаническое описание (*.gbo)")};
    save.defaultSuffix = QStringLiteral("gbo");
    save.directory = QFileInfo(coversPath).absolutePath();
    save.fileName = QFileInfo(coversPath).completeBaseName() + QStringLiteral(".gbo");
    const QString target = filefolders::saveFileName(dialogs, m_host.window, save, filefolders::Kind::Descriptions);
    if (target.isEmpty())
        return;
    // Writing over an input would destroy the table being imported. Absolute paths are compared,
    // so a relative and a full spelling of one file match.
    for (const QString &input : {coversPath, sitesPath})
        if (!input.isEmpty() && QFileInfo(input).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) {
            report(ErrorTitle, QStringLiteral("%1 - это таблица, из которой идёт импорт; выберите другое имя").arg(target),
                   true);
            return;
        }
    QStringList written;
    if (!import.write(target, &written, &error)) {
        report(ErrorTitle, error, true);
        return;
    }
    // Reached only after the write succeeded, so a failed import leaves the open table as it was.
    m_host.openFile(target);

    // The three values are filled in by one call, so a percent sign in a file name or a summary
    // line is not taken for a placeholder.
    QString text = QStringLiteral("Из %1: %2\nНовый файл: %3")
                       .arg(QFileInfo(coversPath).fileName(), import.summaryLines().join(u'\n'), target);
    if (!summary.problems.isEmpty())
        text += QStringLiteral("\n\nЗамечания (%1):\n%2")
                    .arg(summary.problems.size())
                    .arg(listed(summary.problems));
    if (!summary.unknownNames.isEmpty())
        text += QStringLiteral("\n\nНазвания не из списка видов, записаны как есть (%1):\n%2")
                    .arg(summary.unknownNames.size())
                    .arg(listed(summary.unknownNames));
    text += u'\n' + summary.notes.join(u'\n');
    // Only problems make this a warning with a beep; unknown species names alone are listed as
    // information.
    report(QStringLiteral("Мирвела // Импорт таблицы"), text, !summary.problems.isEmpty());
}

} // namespace verdanta
