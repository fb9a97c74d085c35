#pragma once

#include "app/companionprograms.h"
#include "app/filecommands.h"
#include "app/filecommandshost.h"
#include "app/maintenancetabs.h"
#include "app/ondemand.h"
#include "app/panelswitch.h"
#include "app/progressgauge.h"
#include "app/windowlayout.h"
#include "browse/descriptionbrowser.h"
#include "app/referencedata.h"
#include "browse/browsehost.h"
#include "entry/entryhost.h"
#include "scales/scaleshost.h"
#include "tables/tableshost.h"
#include "store/descriptiontable.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTabWidget;
class QTimer;
class QToolButton;

namespace verdanta {

class DescriptionBrowser;
class ExchangeCommands;
class DataToolBars;
class Dialogs;
class EntryPanel;
class FileCommands;
class ImageCanvas;
class ScalesPage;
class TablesPage;
class AboutPage;
class MaintenanceTabs;
class PanelSwitch;
class ProgressGauge;
class StringGrid;
class WindowLayout;

// Verdanta's one window. It starts as the splash panel; 800 ms later the start-up step reads the
// reference files of the working directory and opens the window over the screen with the tabs
// "Данные", "Шкалы", "Таблицы" and "О программе". The controls keep the program's own names, and the
// handlers are public so that one operation can run another as a click would (and so can tests).
class TForm1 : public QWidget, private BrowseHost, private ScalesHost, private EntryHost, private FileCommandsHost,
               private TablesHost
{
    Q_OBJECT
public:
    static constexpr int SplashWidth = 562;
    static constexpr int SplashHeight = 296;
    static constexpr int SplashInterval = 800;

    static QString greetingText();

    // `dialogs` is not owned. The reference files are read from, and only from,
    // `workingDirectory`.
    TForm1(Dialogs *dialogs, const QString &workingDirectory, QWidget *parent = nullptr);
    ~TForm1() override;

    // --- Start-up ---
    // Enables the one-shot splash timer.
    void startSplashTimer();
    void Timer1ZastavkaTimer();
    // The start-up step; false when it stopped on "Interface.vlb" or "YGREKA.Vrd" (after its
    // message).
    bool ButtonZastavkaClick();
    bool isStarted() const { return m_started; }

    // --- Description file commands (FileCommands does the work) ---
    FileCommands &fileCommands() const { return *m_files; }
    void Button1Click() { m_descriptionCount = m_gbo.countDescriptions(); }
    void SpeedButton1Click() { m_files->newFile(); }
    void SpeedButton2Click() { m_files->openWithDialog(); }
    // Open without the dialog: after the close query, reads `path` as Open does.
    void openFile(const QString &path) { m_files->open(path); }
    // The file to open once the start-up step has run (the program's file argument).
    void setStartupFile(const QString &path) { m_startupFile = path; }
    // Save as; true when the file was written.
    bool SpeedButton3Click() { return m_files->saveAs(); }
    void SpeedButtonSaveClick() { m_files->save(); }
    // True when the window may close.
    bool FormCloseQuery() { return m_files->confirmDiscard(); }

    // --- Browsing ---
    void SpeedButtonOSWEGITClick() { m_browser->SpeedButtonOSWEGITClick(); }
    void StrGr_TOCSelectCell(int column, int row) { m_browser->StrGr_TOCSelectCell(column, row); }
    void SpeedButtonUdalitOpisanieClick();
    void ButtonUdaliatClick() { m_browser->ButtonUdaliatClick(); }
    void ButtonNeUdaliatClick() { m_browser->ButtonNeUdaliatClick(); }
    // "Валидизация": the species names of the current description against "SpeciesValid.vlb".
    void SpeedButtonRederirodClick();

    // --- Entry: "Новое описание" and "Редактировать" show the entry panel ---
    void InSavClick();
    void SpeedButtonRedaktirClick();

    // --- Status line, panel switch, maintenance, companion programs ---
    void EditProsmotrClick();
    void Memo1Click() { m_maintenance->Memo1Click(); }
    void Image3Click() { m_maintenance->Image3Click(); }
    void SpeedButtonRedTaxonClick()
    {
        CompanionPrograms::start(*m_dialogs, this, QStringLiteral("Rederirod.exe"),
                                 QStringLiteral("Программа редактирования списков таксонов"));
    }
    void SpeedButtonAmbitorClick()
    {
        CompanionPrograms::start(*m_dialogs, this, QStringLiteral("Ambitor.exe"),
                                 QStringLiteral("Программа редактирования экологических шкал Ambitor"));
    }
    // The relevé collection dialog (collectionwiring.cpp).
    void SpeedButtonCollectionClick();
    void CheckListBoxDannueMouseMove(int x, int y) { m_switch->mouseMovedTo(x, y); }
    void StrGr_TOCMouseMove() { m_switch->followVisible(); }
    // Panel1, EditProsmotr, TabSheet1, PanelfurFoto and ImageFoto1..4 all collapse the switch.
    void collapsePanelSwitch() { m_switch->collapse(); }
    void CheckListBoxDannueClick() { m_switch->applyChecks(); }

    // --- The tab "Шкалы" ---
    // Open and New clear the score store of the analysis for rows 0..lastRow.
    void clearScoreStore(int lastRow) override;
    // The start-up step presses the ordination button once: with no results it draws the empty
    // graph.
    void SpeedButtonORDINAZIAClick();
    // Built when the tab is first shown, or here.
    ScalesPage *scalesPage() const { return m_scales.get(); }
    // The tab "Таблицы", built when first shown, or here.
    TablesPage *tablesPage() const { return m_tables.get(); }
    // The tab "О программе", built when first shown.
    AboutPage *aboutPage() const { return m_about.get(); }
    // The tab "Справочники" of the maintenance tab set, for the analysis work tables.
    QWidget *workTablesPage() const { return m_maintenance->workTablesPage(); }
    const QStringList &scaleLibraryList() const { return m_reference.scaleLibrary; }
    QStringList scaleLibrary() const override { return m_reference.scaleLibrary; }
    QStringList reloadReference() override;
    int descriptionCount() const { return m_descriptionCount; }
    int countDescriptions() override { Button1Click(); return m_descriptionCount; }
    QStringList interfaceLines() const override { return m_reference.interfaceLines; }
    void showProgress() override { m_gauge->start(); }
    void setProgress(int percent) override { m_gauge->setProgress(percent); }
    int progress() const override { return m_gauge->progress(); }
    void hideProgress() override { m_gauge->finish(); }
    void flashWindow() override;

    // --- Shared state ---
    DescriptionTable &descriptionTable() override { return m_gbo; }
    int currentDescription() const override { return m_current; }
    // Also highlights the row in the table of contents.
    void setCurrentDescription(int row) override;
    Dialogs &dialogs() override { return *m_dialogs; }
    void setUnsaved() override { m_files->setUnsaved(); }
    bool isUnsaved() const { return m_files->isUnsaved(); }
    // Replaces the whole text of the status line.
    void setStatusText(const QString &text) override;
    QString currentFileName() const { return m_files->currentFile(); }
    QString descriptionFilePath() const override { return currentFileName(); }
    QString statusText() const;
    QString workingDirectory() const { return m_workDir; }
    // Where the window's size and state and the splitters' positions are kept between runs: the
    // user's settings of Verdanta, unless another file is given.
    void setSettingsFile(const QString &path);
    DescriptionBrowser *browser() const { return m_browser; }
    void refreshView() override { SpeedButtonOSWEGITClick(); }
    StringTable &entryHistory() override;
    QString historyFilePath() const override;

    // The window's controls.
    QLabel *Panel4;
    QLabel *Image2;
    QTimer *Timer1Zastavka;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QWidget *TabSheetTables;
    QFrame *Panel1;
    QLineEdit *EditProsmotr;
    QListWidget *CheckListBoxDannue;
    QToolButton *SpeedButtonRederirod;
    QToolButton *SpeedButtonRedTaxon;
    QToolButton *SpeedButtonAmbitor;
    QToolButton *SpeedButtonCollection;
    QFrame *Panel5;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButtonSave;
    QToolButton *InSav;
    QToolButton *SpeedButtonRedaktir;
    QToolButton *SpeedButtonUdalitOpisanie;
    QToolButton *SpeedButtonOSWEGIT;
    // The hidden maintenance mode (its tab set and the row count panel), built when a code typed
    // into the status line first reaches for it, or here.
    OnDemand<QTabWidget> PageControl2{[this] { return m_maintenance->PageControl2; }};
    OnDemand<StringGrid> GBO{[this] { return m_maintenance->GBO; }};
    OnDemand<QPlainTextEdit> RchEd_IFS{[this] { return m_maintenance->RchEd_IFS; }};
    OnDemand<QPlainTextEdit> RchEd_SpV{[this] { return m_maintenance->RchEd_SpV; }};
    OnDemand<QLineEdit> EditNomerOpisania{[this] { return m_maintenance->EditNomerOpisania; }};
    OnDemand<QPushButton> ButtonZastavka{[this] { return m_maintenance->ButtonZastavka; }};
    OnDemand<QPlainTextEdit> Memo1{[this] { return m_maintenance->Memo1; }};
    OnDemand<QPushButton> Button_YGREKA{[this] { return m_maintenance->Button_YGREKA; }};
    OnDemand<StringGrid> YGREKA{[this] { return m_maintenance->YGREKA; }};
    QFrame *PanelStatus;
    QProgressBar *CGaugeStatus;
    OnDemand<QFrame> Panel78{[this] { return m_maintenance->Panel78; }};
    OnDemand<ImageCanvas> Image3{[this] { return m_maintenance->Image3; }};
    OnDemand<QPlainTextEdit> Memo2{[this] { return m_maintenance->Memo2; }};

    // The entry panel (hidden until New or Edit, and built then); it fills the window while shown.
    OnDemand<EntryPanel> Panel_Vv1{[this] { return buildEntryPanel(); }};

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *commandWindow() override { return this; }
    void resetTableOfContents(bool photos) override;
    EntryOutcome settleEntry() override;
    void dropEntry() override;
    void buildDataTab();
    MaintenanceTabs *buildMaintenanceTabs();
    // The reference controls of the maintenance tabs, null while they are not built.
    ReferenceData::Stores referenceStores();
    EntryPanel *buildEntryPanel();
    ScalesPage *buildScalesPage();
    AboutPage *buildAboutPage();
    TablesPage *buildTablesPage();
    void prepareScalesPage(ScalesPage &page);
    bool entryShown() const;
    void arrangeDataTab();
    void settleLayouts();
    void showError(const QString &text);

    // Deeper than the window's widget tree, from a grid up to the window.
    static constexpr int MaxLayoutDepth = 12;

    Dialogs *m_dialogs;
    QPixmap m_splashPicture;
    QString m_workDir;
    ReferenceData m_reference;
    DescriptionTable m_gbo;
    DescriptionBrowser *m_browser = nullptr;
    ExchangeCommands *m_exchange = nullptr;
    OnDemand<ScalesPage> m_scales{[this] { return buildScalesPage(); }, [this](ScalesPage &page) { prepareScalesPage(page); }};
    OnDemand<AboutPage> m_about{[this] { return buildAboutPage(); }};
    OnDemand<TablesPage> m_tables{[this] { return buildTablesPage(); }};
    FileCommands *m_files = nullptr;
    std::unique_ptr<WindowLayout> m_layout;
    int m_current = 1;
    int m_descriptionCount = 0;
    ProgressGauge *m_gauge = nullptr;
    // The entry history (the grid YGREKA of the maintenance tabs shows it).
    StringTable *m_history = nullptr;
    OnDemand<MaintenanceTabs> m_maintenance{[this] { return buildMaintenanceTabs(); }};
    PanelSwitch *m_switch = nullptr;
    DataToolBars *m_bars = nullptr;
    QString m_startupFile;
    bool m_started = false;
    bool m_destroying = false;
};

} // namespace verdanta
