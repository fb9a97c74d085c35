// The collection dialog as a person uses it, with a scripted host: nothing modal, no window.
#include "app/collectiondialog.h"
#include "app/collectionmatchmodel.h"
#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
#include "ui/scripteddialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>

#include "silentserver.h"

using namespace verdanta;

namespace {

// Choose and Create open the collection in a worker; the test goes on once it is open.
bool clickAndWaitOpened(CollectionDialog &dialog, QPushButton *button)
{
    QSignalSpy opened(&dialog, &CollectionDialog::collectionOpened);
    QTest::mouseClick(button, Qt::LeftButton);
    return opened.wait(10000);
}

} // namespace

class TestCollectionDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createImportFindOpenAndGather();
    void errorsAreShownAndNothingIsOpened();
    void searchWhileImporting();
    void duplicatesListedAndShownSideBySide();
    void theListFillsAPageAtATime();
    void closingNeverWaitsForASilentServer();
    void aSilentServerIsToldWithinFifteenSeconds();

private:
    std::unique_ptr<CollectionDialog> makeDialog();

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    QList<QPair<QString, int>> m_opened;
    bool m_openAnswer = true;
    QString m_folder;
    QString m_openFile;
};

void TestCollectionDialog::init()
{
    // The dialog keeps its address and folders in the user's settings: here in the test's own.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = ScriptedDialogs();
    m_opened.clear();
    m_folder = m_dir->filePath(QStringLiteral("files"));
    QDir().mkpath(m_folder);
    QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), m_folder + QStringLiteral("/sample.gbo"));
    QFile::copy(QStringLiteral(COLLECTION_DATA_DIR "/extra.gbo"), m_folder + QStringLiteral("/extra.gbo"));
}

std::unique_ptr<CollectionDialog> TestCollectionDialog::makeDialog()
{
    CollectionHost host;
    host.dialogs = &m_dialogs;
    host.openDescription = [this](const QString &path, int row) {
        m_opened.append({path, row});
        return m_openAnswer;
    };
    host.chooseFolder = [this] { return m_folder; };
    host.openFile = [this] { return m_openFile; };
    const QString settings = m_dir->filePath(QStringLiteral("settings.ini"));
    host.settings = [settings] { return std::make_unique<QSettings>(settings, QSettings::IniFormat); };
    return std::make_unique<CollectionDialog>(std::move(host));
}

void TestCollectionDialog::createImportFindOpenAndGather()
{
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QString collection = m_dir->filePath(QStringLiteral("mine.sqlite"));
    m_dialogs.saveNames.enqueue(collection);
    // The file is made in a worker: the click returns at once, the status says what goes on.
    QSignalSpy opened(dialog.get(), &CollectionDialog::collectionOpened);
    QTest::mouseClick(dialog->ButtonCreate, Qt::LeftButton);
    QVERIFY(dialog->isOpening());
    QVERIFY2(dialog->LabelStatus->text().startsWith(QStringLiteral("Открытие коллекции")),
             qPrintable(dialog->LabelStatus->text()));
    QVERIFY(opened.wait(10000));
    QVERIFY(!dialog->isOpening());
    QVERIFY(QFile::exists(collection));
    QCOMPARE(dialog->address(), collection);
    QVERIFY2(dialog->LabelStatus->text().endsWith(QStringLiteral("готова: добавьте файлы описаний")),
             qPrintable(dialog->LabelStatus->text()));

    // The folder is imported in a worker: the window keeps answering, the progress shows.
    QSignalSpy finished(dialog.get(), &CollectionDialog::importFinished);
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(dialog->isImporting());
    QVERIFY(dialog->ProgressImport->isVisible());
    QVERIFY(!dialog->ButtonAddFiles->isEnabled());
    QVERIFY(dialog->ButtonFind->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY(!dialog->isImporting());
    QVERIFY(!dialog->ProgressImport->isVisible());
    QVERIFY2(dialog->LabelStatus->text().startsWith(QStringLiteral("файлов: добавлено 2")),
             qPrintable(dialog->LabelStatus->text()));

    // Typed filters and Enter search; a double click opens the match through the host.
    dialog->EditGenus->setFocus();
    QTest::keyClicks(dialog->EditGenus, QStringLiteral("jurinea"));
    QTest::keyClick(dialog->EditGenus, Qt::Key_Return);
    QVERIFY(dialog->isSearching());
    QVERIFY(searched.wait(10000));
    // Enter searched and pressed no button: no file dialog came over the matches.
    QCOMPARE(m_dialogs.count(QStringLiteral("open")), 0);
    QCOMPARE(dialog->ListMatches->model()->rowCount(), 1);
    const QModelIndex item = dialog->ListMatches->model()->index(0, 1);
    QCOMPARE(item.data().toString(), QStringLiteral("1"));
    // The file's name in the list, its folder in the tip.
    const QModelIndex file = dialog->ListMatches->model()->index(0, 0);
    QCOMPARE(file.data().toString(), QStringLiteral("extra.gbo"));
    QCOMPARE(file.data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(m_folder));
    const QRect rect = dialog->ListMatches->visualRect(item);
    // A double click reaches the view as a press and release, then the double click.
    QTest::mouseClick(dialog->ListMatches->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(dialog->ListMatches->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_opened, (QList<QPair<QString, int>>{{m_folder + QStringLiteral("/extra.gbo"), 1}}));

    // "В новый файл": the matches, byte for byte, in a new file that the host opens.
    dialog->EditGenus->clear();
    dialog->EditFormation->setText(QStringLiteral("КОВЫЛ"));
    dialog->EditYearFrom->setText(QStringLiteral("2009"));
    const QString gathered = m_dir->filePath(QStringLiteral("gathered.gbo"));
    m_dialogs.saveNames.enqueue(gathered);
    searched.clear();
    QTest::mouseClick(dialog->ButtonNewFile, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, 10000);
    QCOMPARE(m_opened.last(), (QPair<QString, int>{gathered, 1}));
    QFile sample(m_folder + QStringLiteral("/sample.gbo"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = sample.readAll().split('\n');
    QCOMPARE(QFile(gathered).size(), 0 + lines[0].size() + 1 + lines[3].size() + 1 + lines[4].size() + 1);
    QFile out(gathered);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), lines[0] + '\n' + lines[3] + '\n' + lines[4] + '\n');

    // The collection is remembered for the next time.
    auto again = makeDialog();
    QCOMPARE(again->address(), collection);
}

void TestCollectionDialog::errorsAreShownAndNothingIsOpened()
{
    auto dialog = makeDialog();
    // A description file is no collection: told in a message, nothing listed, nothing opened.
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    dialog->setAddress(m_folder + QStringLiteral("/sample.gbo"));
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 1);
    QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("не является коллекцией")));
    QCOMPARE(dialog->ListMatches->model()->rowCount(), 0);
    // Chosen through "Выбрать...", the same file is refused with the same message, from the worker.
    m_dialogs.openNames.enqueue(m_folder + QStringLiteral("/sample.gbo"));
    QVERIFY(clickAndWaitOpened(*dialog, dialog->ButtonChoose));
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 2);
    QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("не является коллекцией")));
    QVERIFY(dialog->LabelStatus->text().contains(QStringLiteral("не является коллекцией")));
    // Gathering nothing writes nothing.
    const QString collection = m_dir->filePath(QStringLiteral("c.sqlite"));
    m_dialogs.saveNames.enqueue(collection);
    QVERIFY(clickAndWaitOpened(*dialog, dialog->ButtonCreate));
    dialog->EditSpecies->setText(QStringLiteral("Nemo nemo"));
    QTest::mouseClick(dialog->ButtonNewFile, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QVERIFY2(m_dialogs.shown.last().text.contains(QStringLiteral("Ни одно описание не подходит")),
             qPrintable(m_dialogs.shown.last().text));
    QCOMPARE(m_dialogs.count(QStringLiteral("save")), 1);
    QVERIFY(m_opened.isEmpty());
    // With a description file open in the window, the file dialogs start beside it.
    m_openFile = m_folder + QStringLiteral("/sample.gbo");
    QTest::mouseClick(dialog->ButtonAddFiles, Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(QDir(m_dialogs.shown.last().fileOptions.directory), QDir(m_folder));
    QVERIFY(!dialog->isImporting());
    // Adding before a collection is chosen.
    dialog->setAddress(QString());
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(!dialog->isImporting());
    QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("выберите или создайте")));
}

// A copy of a file with one formation retyped: every description pairs with its copy, and the
// two side by side mark the retyped cell alone.
void TestCollectionDialog::duplicatesListedAndShownSideBySide()
{
    QFile sample(m_folder + QStringLiteral("/sample.gbo"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    QList<QByteArray> lines = bytes.split('\n');
    // Row 3's formation "Ковыль..." becomes "Типчаь..." in the copy, byte for byte
    // in Windows-1251 ("Ковыл" and "Типча" have five letters each).
    const QByteArray kovyl("\xCA\xEE\xE2\xFB\xEB"), tipcha("\xD2\xE8\xEF\xF7\xE0");
    const qsizetype at = lines[3].indexOf(kovyl); // in the formation, the first text cell
    QVERIFY(at > 0);
    lines[3].replace(at, kovyl.size(), tipcha);
    QFile copy(m_folder + QStringLiteral("/again.gbo"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(lines.join('\n'));
    copy.close();

    auto dialog = makeDialog();
    m_dialogs.saveNames.enqueue(m_dir->filePath(QStringLiteral("dup.sqlite")));
    QVERIFY(clickAndWaitOpened(*dialog, dialog->ButtonCreate));
    QSignalSpy finished(dialog.get(), &CollectionDialog::importFinished);
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QTest::mouseClick(dialog->ButtonDuplicates, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 0);
    QCOMPARE(dialog->TabsResults->currentWidget(), dialog->ListDuplicates);
    QTreeWidgetItem *pair = nullptr;
    int copies = 0;
    for (int i = 0; i < dialog->ListDuplicates->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = dialog->ListDuplicates->topLevelItem(i);
        const bool sameRow = item->text(1) == item->text(3);
        const bool twoFiles = item->text(0) != item->text(2);
        copies += sameRow && twoFiles;
        if (sameRow && twoFiles && item->text(1) == QLatin1String("3"))
            pair = item;
    }
    QCOMPARE(copies, 7);
    QVERIFY(pair);
    const QRect rect = dialog->ListDuplicates->visualItemRect(pair);
    searched.clear();
    dialog->show();
    QTest::mouseClick(dialog->ListDuplicates->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(dialog->ListDuplicates->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(searched.wait(10000));
    auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("GridDuplicate"));
    QVERIFY(grid);
    QVERIFY(grid->rowCount() > 10);
    QStringList marked;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->data(Qt::UserRole).toBool())
            marked << grid->item(r, 0)->text();
    QCOMPARE(marked.join(u","), QStringLiteral("1"));
}

// A search started while an import writes is answered, with what the import has committed.
void TestCollectionDialog::searchWhileImporting()
{
    // Enough files that the import is still going when the search ends.
    QFile sample(m_folder + QStringLiteral("/sample.gbo"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    for (int i = 0; i < 300; ++i) {
        QFile copy(m_folder + QStringLiteral("/copy-%1.gbo").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
    }
    auto dialog = makeDialog();
    const QString collection = m_dir->filePath(QStringLiteral("shared.sqlite"));
    m_dialogs.saveNames.enqueue(collection);
    QVERIFY(clickAndWaitOpened(*dialog, dialog->ButtonCreate));
    QSignalSpy finished(dialog.get(), &CollectionDialog::importFinished);
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(dialog->isImporting());
    // Once a few files are in, search: the search ends while the import goes on.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->ProgressImport->value() >= 3, 30000);
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QVERIFY(dialog->isImporting());
    QVERIFY2(dialog->LabelStatus->text().startsWith(QStringLiteral("Найдено описаний:"))
                 || dialog->LabelStatus->text().startsWith(QStringLiteral("Импорт")),
             qPrintable(dialog->LabelStatus->text()));
    QVERIFY(dialog->ListMatches->model()->rowCount() >= 7);
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 0);
    QVERIFY(finished.wait(120000));
    QVERIFY2(dialog->LabelStatus->text().startsWith(QStringLiteral("файлов: добавлено 302")),
             qPrintable(dialog->LabelStatus->text()));
}

// 5500 matches: the list holds the first page at once and the count beside it; the next pages
// come as the person goes to the end of the list, in the order the search gives them.
void TestCollectionDialog::theListFillsAPageAtATime()
{
    QFile sample(m_folder + QStringLiteral("/sample.gbo"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = sample.readAll().split('\n');
    const QString folder = m_dir->filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    for (int f = 0; f < 6; ++f) {
        QFile out(folder + QStringLiteral("/m%1.gbo").arg(f));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(lines[0] + '\n');
        for (int r = 0; r < (f == 5 ? 500 : 1000); ++r)
            out.write(lines[1 + r % 7] + '\n');
    }
    const QString collection = m_dir->filePath(QStringLiteral("many.sqlite"));
    {
        collection::CollectionDatabase db;
        QString error;
        QVERIFY2(db.open(collection, collection::CollectionDatabase::Access::Write, &error), qPrintable(error));
        collection::CollectionImporter importer(db);
        collection::ImportSummary summary;
        QVERIFY(importer.run({folder}, &summary));
    }
    QList<collection::CollectionMatch> all;
    {
        collection::CollectionDatabase db;
        QString error;
        QVERIFY(db.open(collection, collection::CollectionDatabase::Access::Read, &error));
        QVERIFY(collection::CollectionQuery(db).find({}, [&](const collection::CollectionMatch &m) {
            return all << m, true;
        }, &error));
    }
    QCOMPARE(all.size(), 5500);

    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->setAddress(collection);
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QCOMPARE(dialog->LabelStatus->text(), QStringLiteral("Найдено описаний: 5500"));
    QAbstractItemModel *model = dialog->ListMatches->model();
    QCOMPARE(model->rowCount(), CollectionMatchModel::PageSize);

    // Nothing more is read until the person goes on.
    QTest::qWait(300);
    QCOMPARE(model->rowCount(), CollectionMatchModel::PageSize);

    // Ctrl+End in the list, as a person goes to its end: a page more each time.
    dialog->ListMatches->setFocus();
    dialog->ListMatches->setCurrentIndex(model->index(0, 0));
    for (int expected : {2000, 3000, 4000, 5000, 5500}) {
        QTest::keyClick(dialog->ListMatches, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), expected, 10000);
        QTest::qWait(100);
        QCOMPARE(model->rowCount(), expected);
    }
    QVERIFY(!model->canFetchMore({}));
    for (int row = 0; row < 5500; ++row) {
        QCOMPARE(model->index(row, 0).data().toString(), QFileInfo(all[row].file).fileName());
        QCOMPARE(model->index(row, 1).data().toString(), QString::number(all[row].row));
    }
    // A new search starts the list again from its first page.
    dialog->EditText->setText(QStringLiteral("россия"));
    searched.clear();
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QVERIFY(searched.wait(10000));
    QCOMPARE(model->rowCount(), CollectionMatchModel::PageSize);
}

// A search and an import that wait on a server that never answers: the clicks return at once,
// and so do closing and destroying the dialog.
void TestCollectionDialog::closingNeverWaitsForASilentServer()
{
    SilentServer server;
    QVERIFY(server.isListening());
    auto dialog = makeDialog();
    dialog->show();
    dialog->setAddress(server.address());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(dialog->isSearching());
    QVERIFY(dialog->isImporting());
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Both workers are inside the connection now.
    QTest::qWait(200);
    clock.restart();
    dialog->close();
    dialog.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 0);
}

void TestCollectionDialog::aSilentServerIsToldWithinFifteenSeconds()
{
    SilentServer server;
    QVERIFY(server.isListening());
    auto dialog = makeDialog();
    dialog->setAddress(server.address());
    QSignalSpy searched(dialog.get(), &CollectionDialog::searchFinished);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QVERIFY(searched.wait(20000));
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 1);
    QVERIFY2(m_dialogs.shown.last().text.contains(QStringLiteral("сервер не отвечает")),
             qPrintable(m_dialogs.shown.last().text));
}

QTEST_MAIN(TestCollectionDialog)
#include "tst_collectiondialog.moc"
