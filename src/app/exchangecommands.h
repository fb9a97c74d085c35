#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSettings;
class QToolButton;
class QWidget;

namespace verdanta {

class DescriptionTable;
class Dialogs;

// The window's exports ("Экспорт": tidy tables, GeoJSON, Cornell condensed, Darwin Core Archive)
// and "Импорт таблицы" on the tab "Данные". They reach the window only through the callbacks of
// `Host`, so the file commands can be wired in wherever they live.
class ExchangeCommands : public QObject
{
    Q_OBJECT
public:
    enum class Format { Sites, Species, Matrix, GeoJson, Cep, Dwca };

    struct Host
    {
        QWidget *window = nullptr;
        Dialogs *dialogs = nullptr;
        // The folder whose "SpeciesValid.vlb" names the accepted species.
        QString workingDirectory;
        std::function<const DescriptionTable &()> table;
        // The current description file ("" before the first Open or Save as).
        std::function<QString()> fileName;
        // The close query: true when the unsaved work is saved or may go, false to stay.
        std::function<bool()> closeQuery;
        std::function<void(const QString &path)> openFile;
        std::function<void(const QString &text)> status;
        // The window's settings, where the export's own choices are remembered.
        std::function<std::unique_ptr<QSettings>()> settings;
    };

    ExchangeCommands(Host host, QObject *parent = nullptr);

    // "Экспорт" (`SpeedButtonExport`, a menu of the formats) and "Импорт таблицы"
    // (`SpeedButtonImport`), made as children of `parent`.
    QList<QToolButton *> createButtons(QWidget *parent);

    // A menu item of "Экспорт": asks for the file and writes the open descriptions to it.
    void exportTo(Format format);
    // The status line and the warnings after an export wrote `path`.
    void finishExport(const QString &path, const QStringList &warnings);
    // "Импорт таблицы": the close query, the table (and the sites table), the layout, the new
    // file; then the new file is opened and a summary of what was read and what was not shown.
    void SpeedButtonImportClick();

    static QString formatCaption(Format format);

private:
    void report(const QString &title, const QString &text, bool warning);

    Host m_host;
};

} // namespace verdanta
