#pragma once

#include "collection/collectionquery.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTabWidget;
class QThread;
class QModelIndex;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace verdanta {

class Dialogs;
struct CollectionJob;
class CollectionMatchModel;

// What the collection dialog needs from the window. The window's file commands do the opening,
// so that unsaved work always meets the close query first.
struct CollectionHost
{
    Dialogs *dialogs = nullptr;
    // Opens the description file and selects the description in `row`; false when it was not
    // opened (the person cancelled the close query, or the file could not be read).
    std::function<bool(const QString &path, int row)> openDescription;
    // A folder to add; empty when cancelled.
    std::function<QString()> chooseFolder;
    // The description file open in the window (empty for none): the file dialogs start beside it.
    std::function<QString()> openFile;
    // Where the chosen collection is remembered.
    std::function<std::unique_ptr<QSettings>()> settings;
};

// The relevé collection in the window: choose or create a collection, add files or a folder
// (imported in a worker thread, with progress), search, open a match, gather the matches into
// a new description file. Nothing here waits on the database: each import, search and export
// runs in a worker of its own with its own connection, and closing the dialog gives the worker
// up at once (it is told to stop, its connection is cut, and it cleans up after itself).
class CollectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CollectionDialog(CollectionHost host, QWidget *parent = nullptr);
    ~CollectionDialog() override;

    QString address() const;
    void setAddress(const QString &address);
    bool isImporting() const { return m_import != nullptr; }
    bool isSearching() const { return m_search != nullptr; }
    bool isOpening() const { return m_open != nullptr; }

    // The buttons' handlers, as a click runs them.
    void ButtonChooseClick();
    void ButtonCreateClick();
    void ButtonAddFilesClick();
    void ButtonAddFolderClick();
    void ButtonFindClick();
    void ButtonNewFileClick();
    void ButtonDuplicatesClick();
    void ListMatchesDoubleClick(const QModelIndex &index);
    void ListDuplicatesDoubleClick(QTreeWidgetItem *item);

    QLineEdit *EditCollection, *EditSpecies, *EditGenus, *EditFormation, *EditAssociation, *EditAuthor, *EditRegion,
        *EditText, *EditYearFrom, *EditYearTo;
    QPushButton *ButtonChoose, *ButtonCreate, *ButtonAddFiles, *ButtonAddFolder, *ButtonFind, *ButtonNewFile,
        *ButtonDuplicates;
    QProgressBar *ProgressImport;
    QLabel *LabelStatus;
    QTableView *ListMatches;
    // What ListMatches shows: the matches read so far, a page more as the person scrolls.
    CollectionMatchModel *matches() const { return m_matches; }
    // The likely duplicates among the descriptions the filters name: both descriptions, Ball's
    // similarity and Jaccard's index; a double click shows the two side by side.
    QTreeWidget *ListDuplicates;
    QTabWidget *TabsResults;

signals:
    // A chosen or created collection was opened (or refused, with its message shown).
    void collectionOpened();
    void importFinished();
    // A search or an export ended (with its matches, its file or its message).
    void searchFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void filter(collection::CollectionFilter *f);
    // Runs `work` in a detached worker; it reaches the dialog only through the job's post().
    std::shared_ptr<CollectionJob> startJob(std::function<void(CollectionJob &)> work);
    // Tells a job to stop, cuts its connection and forgets it; never waits.
    static void stopJob(std::shared_ptr<CollectionJob> &job);
    // The page of matches after `after` of the search `filter`, into the list.
    void fetchPage(const collection::CollectionFilter &filter, const std::optional<collection::MatchPosition> &after);
    void exportTo(const collection::CollectionFilter &f, const QString &name);
    void showSideBySide(const QString &captionA, const QString &captionB, const QByteArray &lineA,
                        const QByteArray &lineB);
    // Opens (or creates) the collection `name`, shows it and remembers it.
    void useCollection(const QString &name, bool create);
    void startImport(const QStringList &paths);
    void showError(const QString &text);
    void rememberAddress();
    void setBusy(bool busy);

    static constexpr int DescriptionFileLimit = 1001;

    CollectionHost m_host;
    std::shared_ptr<CollectionJob> m_import, m_search, m_page, m_open;
    CollectionMatchModel *m_matches = nullptr;
};

} // namespace verdanta
