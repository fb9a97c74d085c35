/*
 * Drives the window in which a collection of descriptions is chosen or created, filled from files,
 * searched, checked for duplicates and exported. Every database task follows one path: the dialog
 * copies its input from the widgets, startJob runs the work in a detached thread with a connection
 * of its own, and CollectionJob::post brings the result back to the dialog's thread, where alone
 * widgets may be touched. Running jobs sit in four slots, for opening, importing, paging and
 * searching; the last also serves duplicates, the side-by-side view and export, so these replace
 * one another. stopJob empties a slot without waiting for its thread.
 */
#include "app/collectiondialog.h"

#include "app/collectionmatchmodel.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "store/commarowbuilder.h"
#include "store/descriptionrecord.h"
#include "ui/dialogs.h"
#include "ui/filefolders.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>
#include <thread>

namespace verdanta {

// One import, search or export in its worker. The worker holds the job and its own connection;
// the dialog may forget the job at any moment (a new search, the dialog closed), after which
// nothing the worker posts reaches it.
struct CollectionJob
{
    // Written on the dialog's thread and polled by the worker between files or matches, hence
    // atomic.
    std::atomic_bool cancel{false};
    // Shared with the worker's database through setCut, so that stopJob can reach a connection
    // that is blocked and cannot get round to polling `cancel`.
    std::shared_ptr<collection::ConnectionCut> cut = std::make_shared<collection::ConnectionCut>();

    // Runs `f` on the dialog's thread, unless the dialog has let the job go by then.
    void post(std::function<void(CollectionDialog &)> f)
    {
        // The lock is held until the call is queued. detach() needs the same lock, so the dialog,
        // which detaches its jobs in its destructor, cannot disappear between the check and
        // invokeMethod.
        std::lock_guard lock(m_lock);
        if (!m_dialog)
            return;
        CollectionDialog *dialog = m_dialog;
        // Queued calls run from the dialog's event loop in the order they were posted, so progress
        // arrives before the end of an import, and the worker never waits for the dialog.
        QMetaObject::invokeMethod(
            dialog,
            [job = m_self.lock(), dialog, f = std::move(f)] {
                // Checked a second time because the job may have been let go while the call was
                // waiting. attached() has released the lock by the time `f` runs, so `f` may
                // itself call stopJob without a deadlock.
                if (job && job->attached())
                    f(*dialog);
            },
            Qt::QueuedConnection);
    }

    // Has to come before the worker starts, otherwise its first post would find no dialog and be
    // dropped.
    void attach(CollectionDialog *dialog, const std::shared_ptr<CollectionJob> &self)
    {
        std::lock_guard lock(m_lock);
        m_dialog = dialog;
        m_self = self;
    }

    // Silences the job: later posts return at once, and calls already queued find attached() false
    // and do nothing.
    void detach()
    {
        std::lock_guard lock(m_lock);
        m_dialog = nullptr;
    }

    bool attached()
    {
        std::lock_guard lock(m_lock);
        return m_dialog != nullptr;
    }

private:
    std::mutex m_lock;
    CollectionDialog *m_dialog = nullptr;
    // Weak, since a job owning itself would never be freed. post() turns it into a strong
    // reference that keeps the job alive until the queued call has run.
    std::weak_ptr<CollectionJob> m_self;
};

namespace {

using namespace verdanta::collection;

// The cells of a description line as its file holds them.
QStringList recordCells(const QByteArray &line)
{
    // The number of cells is whatever the builder reports for this line, so two descriptions may
    // give lists of different length; showSideBySide allows for that.
    CommaRowBuilder row;
    row.start(record::ColumnCount);
    row.feed(line);
    row.finish();
    QStringList cells;
    for (int i = 0; i < row.items(); ++i)
        cells << row.item(i);
    return cells;
}

const QString SettingsKey = QStringLiteral("collection/address");
const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const QStringList CollectionFilters = {QStringLiteral("Коллекция описаний (*.sqlite *.db)"),
                                       QStringLiteral("Все файлы (*)")};

// Hands the widget back with its own type, so that it can be created, named and assigned in one
// expression.
template<class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

CollectionDialog::CollectionDialog(CollectionHost host, QWidget *parent) : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("CollectionDialog"));
    setWindowTitle(QStringLiteral("Коллекция"));
    EditCollection = named(new QLineEdit(this), "EditCollection");
    EditCollection->setPlaceholderText(QStringLiteral("файл коллекции или postgresql://пользователь@сервер/база"));
    ButtonChoose = named(new QPushButton(QStringLiteral("Выбрать..."), this), "ButtonChoose");
    ButtonCreate = named(new QPushButton(QStringLiteral("Создать..."), this), "ButtonCreate");
    ButtonAddFiles = named(new QPushButton(QStringLiteral("Добавить файл..."), this), "ButtonAddFiles");
    ButtonAddFolder = named(new QPushButton(QStringLiteral("Добавить папку..."), this), "ButtonAddFolder");
    ProgressImport = named(new QProgressBar(this), "ProgressImport");
    // Shown by setBusy only while an import runs.
    ProgressImport->setVisible(false);
    LabelStatus = named(new QLabel(this), "LabelStatus");
    // The label shows paths, database errors and texts from the import; with automatic format
    // detection, anything resembling markup in them would be rendered instead of shown.
    LabelStatus->setTextFormat(Qt::PlainText);
    LabelStatus->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(EditCollection, 1);
    top->addWidget(ButtonChoose);
    top->addWidget(ButtonCreate);
    auto *adding = new QHBoxLayout;
    adding->addWidget(ButtonAddFiles);
    adding->addWidget(ButtonAddFolder);
    adding->addWidget(ProgressImport, 1);

    auto *form = new QFormLayout;
    // Makes one labelled filter field in which Enter starts the search. It captures by reference
    // and is therefore for use inside this constructor only.
    const auto edit = [&](const char *name, const QString &label) {
        auto *e = named(new QLineEdit(this), name);
        form->addRow(label, e);
        connect(e, &QLineEdit::returnPressed, this, &CollectionDialog::ButtonFindClick);
        return e;
    };
    EditSpecies = edit("EditSpecies", QStringLiteral("Вид (название целиком):"));
    EditGenus = edit("EditGenus", QStringLiteral("Род:"));
    EditFormation = edit("EditFormation", QStringLiteral("Формация:"));
    EditAssociation = edit("EditAssociation", QStringLiteral("Ассоциация:"));
    EditAuthor = edit("EditAuthor", QStringLiteral("Автор:"));
    EditRegion = edit("EditRegion", QStringLiteral("Область:"));
    EditText = edit("EditText", QStringLiteral("Слово в описании:"));
    EditYearFrom = edit("EditYearFrom", QStringLiteral("Год с:"));
    EditYearTo = edit("EditYearTo", QStringLiteral("Год по:"));
    // Restricts typing to whole numbers from 0 to 9999, which filter() then reads with toInt. An
    // empty field remains possible and means no bound.
    for (QLineEdit *e : {EditYearFrom, EditYearTo})
        e->setValidator(new QIntValidator(0, 9999, e));

    ButtonFind = named(new QPushButton(QStringLiteral("Найти"), this), "ButtonFind");
    ButtonNewFile = named(new QPushButton(QStringLiteral("В новый файл"), this), "ButtonNewFile");
    ButtonDuplicates = named(new QPushButton(QStringLiteral("Дубликаты"), this), "ButtonDuplicates");
    auto *actions = new QHBoxLayout;
    actions->addWidget(ButtonFind);
    actions->addWidget(ButtonNewFile);
    actions->addWidget(ButtonDuplicates);
    actions->addStretch();

    m_matches = new CollectionMatchModel(this);
    // A table view: it asks for the next page only when the end of what it holds comes into
    // sight (a tree view lays out, and so fetches, everything there is).
    ListMatches = named(new QTableView(this), "ListMatches");
    // The model is attached directly, with no sorting proxy between, so a row of the view is also
    // the index of its match.
    ListMatches->setModel(m_matches);
    ListMatches->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListMatches->setSelectionMode(QAbstractItemView::SingleSelection);
    ListMatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListMatches->setShowGrid(false);
    ListMatches->setWordWrap(false);
    ListMatches->verticalHeader()->hide();
    ListMatches->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListMatches->horizontalHeader()->setStretchLastSection(true);

    ListDuplicates = named(new QTreeWidget(this), "ListDuplicates");
    ListDuplicates->setRootIsDecorated(false);
    ListDuplicates->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Строка"), QStringLiteral("Файл"),
                                     QStringLiteral("Строка"), QStringLiteral("Болл"), QStringLiteral("Жаккар")});
    TabsResults = named(new QTabWidget(this), "TabsResults");
    TabsResults->addTab(ListMatches, QStringLiteral("Найдено"));
    TabsResults->addTab(ListDuplicates, QStringLiteral("Дубликаты"));

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(adding);
    page->addLayout(form);
    page->addLayout(actions);
    page->addWidget(TabsResults, 1);
    page->addWidget(LabelStatus);

    connect(ButtonChoose, &QPushButton::clicked, this, &CollectionDialog::ButtonChooseClick);
    connect(ButtonCreate, &QPushButton::clicked, this, &CollectionDialog::ButtonCreateClick);
    connect(ButtonAddFiles, &QPushButton::clicked, this, &CollectionDialog::ButtonAddFilesClick);
    connect(ButtonAddFolder, &QPushButton::clicked, this, &CollectionDialog::ButtonAddFolderClick);
    connect(ButtonFind, &QPushButton::clicked, this, &CollectionDialog::ButtonFindClick);
    connect(ButtonNewFile, &QPushButton::clicked, this, &CollectionDialog::ButtonNewFileClick);
    connect(ButtonDuplicates, &QPushButton::clicked, this, &CollectionDialog::ButtonDuplicatesClick);
    connect(ListMatches, &QTableView::doubleClicked, this, &CollectionDialog::ListMatchesDoubleClick);
    connect(ListDuplicates, &QTreeWidget::itemDoubleClicked, this, &CollectionDialog::ListDuplicatesDoubleClick);

    // Enter in a filter searches, and nothing else: a dialog's buttons would otherwise take it
    // too, the first of them ("Выбрать...") opening its file dialog over the matches.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // Only the text of the last address is restored; no connection is opened until the user starts
    // something.
    if (m_host.settings)
        EditCollection->setText(m_host.settings()->value(SettingsKey).toString());
    resize(900, 640);
}

CollectionDialog::~CollectionDialog()
{
    // An import in progress stops after its current file, which is whole or not there at all;
    // one that waits on a silent server has its connection cut and the server drops its
    // transaction. Either way the window does not wait for it.
    stopJob(m_import);
    // Each slot has to be let go here, or a worker still running could post to a dialog that no
    // longer exists.
    stopJob(m_search);
    stopJob(m_page);
    stopJob(m_open);
}

// Call it on the dialog's thread and store the result in one of the slots. `work` runs in another
// thread, so it must capture copies and leave the widgets alone except through post(). An
// exception escaping from it would end the program.
std::shared_ptr<CollectionJob> CollectionDialog::startJob(std::function<void(CollectionJob &)> work)
{
    auto job = std::make_shared<CollectionJob>();
    // Attached before the thread exists, so even the quickest worker finds its dialog.
    job->attach(this, job);
    // Detached: the worker owns the job and its connection and ends by itself, so that neither
    // the dialog nor the window ever has to wait for a server to answer.
    std::thread([job, work = std::move(work)] { work(*job); }).detach();
    // The worker may have posted its result already, but that call waits for the event loop, so
    // the slot's reset() comes after the caller's assignment and not before it.
    return job;
}

// Empties the slot at once, while the worker keeps its own reference to the job and winds down in
// its own time. An empty slot is left as it is.
void CollectionDialog::stopJob(std::shared_ptr<CollectionJob> &job)
{
    if (!job)
        return;
    // Detaching comes first, so that the error a worker may report once its connection is cut
    // never reaches the user.
    job->detach();
    job->cancel = true;
    job->cut->abandon();
    job.reset();
}

QString CollectionDialog::address() const { return EditCollection->text().trimmed(); }

void CollectionDialog::setAddress(const QString &address) { EditCollection->setText(address); }

// The label is filled first, so the text is there even when the host supplies no dialogs.
void CollectionDialog::showError(const QString &text)
{
    LabelStatus->setText(text);
    if (m_host.dialogs) {
        m_host.dialogs->beep();
        m_host.dialogs->message(this, ErrorTitle, text, Dialogs::Icon::Critical);
    }
}

void CollectionDialog::rememberAddress()
{
    // The address as typed, but never a password that may stand in it.
    CollectionAddress parsed;
    QString error;
    // An address that does not parse is not stored, and the earlier setting stays. For a file the
    // typed text is kept, for PostgreSQL the display form.
    if (m_host.settings && CollectionAddress::parse(address(), &parsed, &error))
        m_host.settings()->setValue(SettingsKey, parsed.isPostgreSQL() ? parsed.displayText() : address());
}

// Common end of choosing and creating. An empty name stands for a cancelled file dialog and
// changes nothing, not even the address field.
void CollectionDialog::useCollection(const QString &name, bool create)
{
    if (name.isEmpty())
        return;
    setAddress(name);
    // The file may lie on a disk that is slow to answer (a network share, a sleeping drive):
    // it is opened, checked and, when new, given its tables in a worker.
    stopJob(m_open);
    LabelStatus->setText(QStringLiteral("Открытие коллекции %1...").arg(QDir::toNativeSeparators(name)));
    m_open = startJob([name, create](CollectionJob &job) {
        QString error, shown;
        bool ok = false;
        {
            // The inner block destroys the database before the result is posted, so this worker no
            // longer holds the collection when the dialog hears of it.
            CollectionDatabase db;
            db.setCut(job.cut);
            ok = db.open(name, create ? CollectionDatabase::Access::Write : CollectionDatabase::Access::Read, &error);
            shown = db.displayText();
        }
        job.post([ok, create, error, shown, name](CollectionDialog &d) {
            // Frees the slot. The queued call holds its own reference to the job, so the job
            // outlives this line.
            d.m_open.reset();
            if (!ok) {
                d.showError(error);
            } else if (d.address() == name) {
                // The address field stays editable during the opening. If another address stands
                // there by now, this result is neither remembered nor reported.
                d.rememberAddress();
                d.LabelStatus->setText(create ? QStringLiteral("Коллекция %1 готова: добавьте файлы описаний").arg(shown)
                                              : QStringLiteral("Коллекция %1").arg(shown));
            }
            // Sent after a failure too: it marks the end of the attempt, not its success.
            emit d.collectionOpened();
        });
    });
}

void CollectionDialog::ButtonChooseClick()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Коллекция описаний");
    o.filters = CollectionFilters;
    useCollection(filefolders::openFileName(*m_host.dialogs, this, o, filefolders::Kind::Collections), false);
}

void CollectionDialog::ButtonCreateClick()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Новая коллекция описаний");
    o.filters = CollectionFilters;
    o.defaultSuffix = QStringLiteral("sqlite");
    useCollection(filefolders::saveFileName(*m_host.dialogs, this, o, filefolders::Kind::Collections), true);
}

void CollectionDialog::ButtonAddFilesClick()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Добавить в коллекцию");
    o.filters = {QStringLiteral("Геоботаническое описание (*.gbo)")};
    const QString name = filefolders::openFileName(*m_host.dialogs, this, o, filefolders::Kind::Descriptions,
                                                   m_host.openFile ? m_host.openFile() : QString());
    // A single file and a whole folder take the same way: both are passed as a list of paths,
    // which the importer works through.
    if (!name.isEmpty())
        startImport({name});
}

void CollectionDialog::ButtonAddFolderClick()
{
    // A host without a folder chooser makes this button do nothing, just as a cancelled choice
    // does.
    const QString folder = m_host.chooseFolder ? m_host.chooseFolder() : QString();
    if (!folder.isEmpty())
        startImport({folder});
}

// Locks the address and everything that changes the collection. Searching stays possible during an
// import. The address has to be locked because the end of the import remembers whatever stands in
// that field.
void CollectionDialog::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditCollection, ButtonChoose, ButtonCreate, ButtonAddFiles,
                                                       ButtonAddFolder})
        w->setEnabled(!busy);
    ProgressImport->setVisible(busy);
}

void CollectionDialog::startImport(const QStringList &paths)
{
    // One import at a time: a second request is dropped without a message while the first runs.
    // Only a missing address is reported.
    if (m_import || address().isEmpty()) {
        if (address().isEmpty())
            showError(QStringLiteral("Сначала выберите или создайте коллекцию"));
        return;
    }
    setBusy(true);
    // Equal limits make the bar a busy indicator until the first progress report brings the real
    // number of files.
    ProgressImport->setRange(0, 0);
    LabelStatus->setText(QStringLiteral("Импорт..."));
    // Read here, on the dialog's thread, because the worker must not touch the edit field.
    const QString target = address();
    // The window hears of each file, and of the end, through queued calls.
    m_import = startJob([target, paths](CollectionJob &job) {
        // Shared, because the worker fills it and the final call reads it after the worker's
        // function may have returned. Once that call is posted the worker leaves it alone.
        auto summary = std::make_shared<ImportSummary>();
        QString error;
        {
            CollectionDatabase db;
            db.setCut(job.cut);
            if (db.open(target, CollectionDatabase::Access::Write, &error)) {
                CollectionImporter importer(db);
                importer.setCancel(&job.cancel);
                // The outer function runs in the worker, the inner one on the dialog's thread. The
                // progress is copied into the inner one, as the reference is not meant to outlive
                // the callback.
                importer.setProgress([&job](const ImportProgress &p) {
                    job.post([p](CollectionDialog &d) {
                        d.ProgressImport->setRange(0, p.fileCount);
                        // `file` counts from 1 and names the file now being read, so the bar shows
                        // those already done: during the third of five it stands at 2.
                        d.ProgressImport->setValue(p.file - 1);
                        d.LabelStatus->setText(QStringLiteral("Импорт %1 из %2: %3")
                                                   .arg(p.file)
                                                   .arg(p.fileCount)
                                                   .arg(QDir::toNativeSeparators(p.path)));
                    });
                });
                importer.run(paths, summary.get());
            }
        }
        job.post([summary, error](CollectionDialog &d) {
            // The slot is freed and the controls are unlocked before any message is shown, whether
            // the import succeeded or not.
            d.m_import.reset();
            d.setBusy(false);
            // If the collection could not be opened, the error takes the place of the summary,
            // which was never filled. Then follow the file errors, the reason for stopping, the
            // warnings and the vanished files, in that order.
            QStringList lines{error.isEmpty() ? summary->text() : error};
            lines += summary->errors;
            if (summary->stopped)
                lines << summary->stopText();
            lines += summary->warnings;
            for (const QString &g : std::as_const(summary->gone))
                lines << QStringLiteral("файла больше нет: %1").arg(g);
            // Only an opening error or errors in files raise the error box. Warnings and vanished
            // files just lengthen the text, and the address is still remembered.
            if (!error.isEmpty() || !summary->errors.isEmpty())
                d.showError(lines.join(u'\n'));
            else
                d.rememberAddress();
            d.LabelStatus->setText(lines.join(u'\n'));
            // Sent after success and failure, but not after stopJob, which keeps this whole call
            // from running.
            emit d.importFinished();
        });
    });
}

// Copies the fields into a filter, so that a worker needs no widgets and later typing does not
// affect a search under way.
void CollectionDialog::filter(CollectionFilter *f)
{
    f->species = EditSpecies->text();
    f->genus = EditGenus->text();
    f->formation = EditFormation->text();
    f->association = EditAssociation->text();
    f->author = EditAuthor->text();
    f->region = EditRegion->text();
    f->text = EditText->text();
    // A blank field leaves the filter's own default in place, which keeps "no bound" apart from a
    // typed 0.
    if (!EditYearFrom->text().trimmed().isEmpty())
        f->yearFrom = EditYearFrom->text().toInt();
    if (!EditYearTo->text().trimmed().isEmpty())
        f->yearTo = EditYearTo->text().toInt();
}

void CollectionDialog::ButtonFindClick()
{
    CollectionFilter f;
    filter(&f);
    // A new search replaces the one still running.
    stopJob(m_search);
    // A page still being read belongs to the old filter and would otherwise be added to the new
    // list.
    stopJob(m_page);
    m_matches->restart();
    // The closure keeps its own copy of the filter, so further pages match the search as it was
    // started even if the fields have changed since.
    m_matches->setFetch([this, f](const std::optional<MatchPosition> &after) { fetchPage(f, after); });
    LabelStatus->setText(QStringLiteral("Поиск..."));
    const QString target = address();
    // The first page goes to the list as soon as it is read; the count follows.
    m_search = startJob([target, f](CollectionJob &job) {
        QString error;
        // Declared outside any inner block on purpose: the same connection reads the first page
        // and then, if needed, counts.
        CollectionDatabase db;
        db.setCut(job.cut);
        auto page = std::make_shared<QList<CollectionMatch>>();
        bool more = false;
        const bool found = db.open(target, CollectionDatabase::Access::Read, &error)
                           && CollectionQuery(db).find(f, [&](const CollectionMatch &m) {
                                  // The page is already full when one more match arrives: that
                                  // match is not kept, it only sets `more`, and the false returned
                                  // ends the reading. With exactly PageSize matches this never
                                  // happens, and the page is known to be the last.
                                  if (page->size() == CollectionMatchModel::PageSize)
                                      return more = true, false;
                                  page->append(m);
                                  return !job.cancel;
                              }, &error);
        // Posted before counting, so the list fills without waiting for what may be the slower
        // query.
        if (found)
            job.post([page, more](CollectionDialog &d) { d.m_matches->addPage(*page, !more); });
        qint64 count = 0;
        // A search that fits on one page needs no second query, since the size of the page is the
        // count. After a failed search nothing is counted and `error` still holds the reason.
        const bool counted = found && (!more ? (count = page->size(), true) : CollectionQuery(db).count(f, &count, &error));
        job.post([counted, error, count](CollectionDialog &d) {
            d.m_search.reset();
            // Also reached when the first page came through and only the counting failed; the
            // error is then shown although matches are already listed.
            if (!counted) {
                d.m_matches->stop();
                d.showError(error);
            } else {
                d.rememberAddress();
                d.LabelStatus->setText(QStringLiteral("Найдено описаний: %1").arg(count));
            }
            emit d.searchFinished();
        });
    });
}

void CollectionDialog::ButtonDuplicatesClick()
{
    CollectionFilter f;
    filter(&f);
    // Finding, duplicates and export share this slot, so starting this check abandons whichever of
    // them is running.
    stopJob(m_search);
    stopJob(m_page);
    ListDuplicates->clear();
    TabsResults->setCurrentWidget(ListDuplicates);
    LabelStatus->setText(QStringLiteral("Поиск дубликатов..."));
    const QString target = address();
    m_search = startJob([target, f](CollectionJob &job) {
        auto pairs = std::make_shared<QList<DuplicatePair>>();
        QString error;
        bool ok = false;
        {
            CollectionDatabase db;
            db.setCut(job.cut);
            // The filter narrows which descriptions are compared; the empty braces leave the
            // comparison's own settings at their defaults.
            ok = db.open(target, CollectionDatabase::Access::Read, &error)
                 && CollectionQuery(db).duplicates(f, {}, pairs.get(), &error);
        }
        job.post([ok, error, pairs](CollectionDialog &d) {
            d.m_search.reset();
            if (!ok) {
                d.showError(error);
            } else {
                QList<QTreeWidgetItem *> items;
                for (const DuplicatePair &p : std::as_const(*pairs)) {
                    auto *item = new QTreeWidgetItem({QDir::toNativeSeparators(p.a.file), QString::number(p.a.row),
                                                      QDir::toNativeSeparators(p.b.file), QString::number(p.b.row),
                                                      QLocale().toString(p.ball, 'f', 3),
                                                      QLocale().toString(p.jaccard, 'f', 3)});
                    // The cells show paths with native separators, so the exact path and row are
                    // stored beside them for the double click, in columns 0 to 3: file and row of
                    // the first, then of the second.
                    item->setData(0, Qt::UserRole, p.a.file);
                    item->setData(1, Qt::UserRole, p.a.row);
                    item->setData(2, Qt::UserRole, p.b.file);
                    item->setData(3, Qt::UserRole, p.b.row);
                    items << item;
                }
                // The tree takes ownership of the items here. Adding them in one call spares it an
                // update for every pair.
                d.ListDuplicates->addTopLevelItems(items);
                d.LabelStatus->setText(QStringLiteral("Вероятных дубликатов: %1").arg(items.size()));
            }
            emit d.searchFinished();
        });
    });
}

void CollectionDialog::ListDuplicatesDoubleClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString target = address();
    const QString fileA = item->data(0, Qt::UserRole).toString(), fileB = item->data(2, Qt::UserRole).toString();
    const int rowA = item->data(1, Qt::UserRole).toInt(), rowB = item->data(3, Qt::UserRole).toInt();
    // Reading the two lines uses the search slot too, so a double click replaces a search still
    // running.
    stopJob(m_search);
    LabelStatus->setText(QStringLiteral("Чтение описаний..."));
    m_search = startJob([target, fileA, rowA, fileB, rowB](CollectionJob &job) {
        auto lines = std::make_shared<QList<QByteArray>>();
        QString error;
        bool ok = false;
        {
            CollectionDatabase db;
            db.setCut(job.cut);
            // Both descriptions are requested in one call, the left one first; the captions and
            // the two value() calls below rely on that order. value() yields an empty line if one
            // is absent.
            ok = db.open(target, CollectionDatabase::Access::Read, &error)
                 && CollectionQuery(db).descriptionLines({{fileA, rowA}, {fileB, rowB}}, lines.get(), &error);
        }
        job.post([ok, error, lines, fileA, rowA, fileB, rowB](CollectionDialog &d) {
            d.m_search.reset();
            if (!ok)
                d.showError(error);
            else
                d.showSideBySide(QStringLiteral("%1, строка %2").arg(QDir::toNativeSeparators(fileA)).arg(rowA),
                                 QStringLiteral("%1, строка %2").arg(QDir::toNativeSeparators(fileB)).arg(rowB),
                                 lines->value(0), lines->value(1));
            emit d.searchFinished();
        });
    });
}

void CollectionDialog::showSideBySide(const QString &captionA, const QString &captionB, const QByteArray &lineA,
                                      const QByteArray &lineB)
{
    // Every column either description fills, in the record's order; the cells that differ are
    // marked. Text from the files is shown as plain text.
    const QStringList a = recordCells(lineA), b = recordCells(lineB);
    // An independent window that does not block the dialog, so several comparisons can be open. It
    // deletes itself when closed, or goes with the dialog, its parent.
    auto *view = new QDialog(this);
    view->setObjectName(QStringLiteral("DuplicateView"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Дубликаты"));
    auto *table = named(new QTableWidget(view), "GridDuplicate");
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({QStringLiteral("Столбец"), captionA, captionB});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The longer description sets the range; value() returns an empty text past the end of the
    // shorter one, so the surplus cells show up as differences.
    const qsizetype columns = std::max(a.size(), b.size());
    // Column 0 is left out of the comparison.
    for (qsizetype c = 1; c < columns; ++c) {
        // Trimmed before comparing, so cells that differ only in surrounding spaces are not
        // marked, and those holding nothing but spaces count as empty.
        const QString x = a.value(c).trimmed(), y = b.value(c).trimmed();
        if (x.isEmpty() && y.isEmpty())
            continue;
        const int r = table->rowCount();
        table->insertRow(r);
        table->setItem(r, 0, new QTableWidgetItem(QString::number(c)));
        // Line breaks are replaced only in the displayed copy, to keep each row on one line; the
        // comparison below still uses the text with its breaks.
        auto *left = new QTableWidgetItem(QString(x).replace(u'\n', u' ').replace(u'\r', u' '));
        auto *right = new QTableWidgetItem(QString(y).replace(u'\n', u' ').replace(u'\r', u' '));
        if (x != y) {
            for (QTableWidgetItem *i : {left, right})
                i->setBackground(QColor(255, 220, 200));
            // Records the difference as data as well, so it can be read from the item without
            // judging by its colour.
            left->setData(Qt::UserRole, true);
        }
        table->setItem(r, 1, left);
        table->setItem(r, 2, right);
    }
    // Has to follow the filling, because the widths are measured from the cells present at this
    // moment.
    table->resizeColumnsToContents();
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(table);
    view->resize(900, 600);
    view->show();
    LabelStatus->setText(QStringLiteral("%1 и %2").arg(captionA, captionB));
}

// Reached through the function given to the model in ButtonFindClick, when the list needs its next
// page. It has a slot of its own, so scrolling does not abort a count still running in the search
// slot.
void CollectionDialog::fetchPage(const CollectionFilter &f, const std::optional<MatchPosition> &after)
{
    const QString target = address();
    m_page = startJob([target, f, after](CollectionJob &job) {
        QString error;
        CollectionDatabase db;
        db.setCut(job.cut);
        auto page = std::make_shared<QList<CollectionMatch>>();
        bool more = false;
        // Reading continues from `after`, or from the beginning if there is none. The pointer
        // passed to find() leads into this closure's own copy, which lives as long as the worker
        // does.
        const bool ok = db.open(target, CollectionDatabase::Access::Read, &error)
                        && CollectionQuery(db).find(f, [&](const CollectionMatch &m) {
                               // Same rule as for the first page: one match beyond a full page
                               // proves that another page follows, and is then read again as part
                               // of it.
                               if (page->size() == CollectionMatchModel::PageSize)
                                   return more = true, false;
                               page->append(m);
                               return !job.cancel;
                           }, &error, after ? &*after : nullptr);
        job.post([ok, error, page, more](CollectionDialog &d) {
            d.m_page.reset();
            if (!ok) {
                // The model is told to stop before the error is shown. After success the status
                // line is left alone, so it keeps the count.
                d.m_matches->stop();
                d.showError(error);
                return;
            }
            d.m_matches->addPage(*page, !more);
        });
    });
}

void CollectionDialog::ListMatchesDoubleClick(const QModelIndex &index)
{
    if (index.isValid() && m_host.openDescription) {
        // `index` can be used as it is, since the view shows the model's rows in their own order.
        const CollectionMatch &m = m_matches->match(index.row());
        m_host.openDescription(m.file, m.row);
    }
}

// Works in two stages through the same slot: a worker counts the matches, then the posted call
// asks for a name on the dialog's thread and hands over to exportTo.
void CollectionDialog::ButtonNewFileClick()
{
    CollectionFilter f;
    filter(&f);
    stopJob(m_search);
    stopJob(m_page);
    LabelStatus->setText(QStringLiteral("Поиск..."));
    const QString target = address();
    // Counted first, so that the file name is asked only for what a description file can hold.
    m_search = startJob([target, f](CollectionJob &job) {
        qint64 count = 0;
        QString error;
        bool ok = false;
        {
            CollectionDatabase db;
            db.setCut(job.cut);
            ok = db.open(target, CollectionDatabase::Access::Read, &error) && CollectionQuery(db).count(f, &count, &error);
        }
        job.post([f, ok, count, error](CollectionDialog &d) {
            d.m_search.reset();
            // Three cases share this exit: a failed query, no match at all, and more matches than
            // one file may hold. A count equal to the limit still passes.
            if (!ok || count == 0 || count > DescriptionFileLimit) {
                d.showError(!ok ? error
                            : count ? QStringLiteral("Подходит описаний: %1, а в файле описаний их может быть не больше %2. "
                                                     "Сузьте поиск.")
                                          .arg(count)
                                          .arg(DescriptionFileLimit)
                                    : QStringLiteral("Ни одно описание не подходит: новый файл не записан."));
                emit d.searchFinished();
                return;
            }
            FileDialogOptions o;
            o.title = QStringLiteral("Не забывайте предохраняться!");
            o.filters = {QStringLiteral("Геоботаническое описание (*.gbo)")};
            o.defaultSuffix = QStringLiteral("gbo");
            const QString name = filefolders::saveFileName(*d.m_host.dialogs, &d, o, filefolders::Kind::Descriptions,
                                                           d.m_host.openFile ? d.m_host.openFile() : QString());
            // A cancelled file dialog ends the task quietly; the signal is still sent, so that a
            // listener does not wait for an export that will not come.
            if (name.isEmpty()) {
                d.LabelStatus->clear();
                emit d.searchFinished();
                return;
            }
            // No searchFinished here, because exportTo sends it when the writing ends. The filter
            // is the one taken at the click, not what the fields hold now.
            d.exportTo(f, name);
        });
    });
}

// Second stage of "В новый файл". It does not stop the search slot first, as its caller has just
// emptied it.
void CollectionDialog::exportTo(const CollectionFilter &f, const QString &name)
{
    LabelStatus->setText(QStringLiteral("Запись %1...").arg(QDir::toNativeSeparators(name)));
    const QString target = address();
    m_search = startJob([target, f, name](CollectionJob &job) {
        qint64 count = 0;
        QString error;
        bool ok = false;
        {
            CollectionDatabase db;
            db.setCut(job.cut);
            // Required by exportMatches but not read afterwards; the message uses the count and
            // the chosen name.
            QStringList written;
            ok = db.open(target, CollectionDatabase::Access::Read, &error)
                 && CollectionQuery(db).exportMatches(f, name, false, &written, &count, &error);
        }
        job.post([ok, error, count, name](CollectionDialog &d) {
            d.m_search.reset();
            if (!ok) {
                d.showError(error);
            } else {
                d.LabelStatus->setText(
                    QStringLiteral("Описаний: %1 записано в %2").arg(count).arg(QDir::toNativeSeparators(name)));
                // Shows the new file in the host at its first description, provided the host can
                // open one.
                if (d.m_host.openDescription)
                    d.m_host.openDescription(name, 1);
            }
            emit d.searchFinished();
        });
    });
}

// Closing does not necessarily destroy the dialog, so the jobs are let go here as well as in the
// destructor.
void CollectionDialog::closeEvent(QCloseEvent *event)
{
    stopJob(m_import);
    stopJob(m_search);
    stopJob(m_page);
    stopJob(m_open);
    // The final call of a stopped import never runs, so the controls it would have unlocked are
    // released here; otherwise they would still be disabled when the dialog is shown again.
    setBusy(false);
    QDialog::closeEvent(event);
}

} // namespace verdanta
