// The collection dialog as a person uses it, with a scripted host: nothing modal, no window.
#include "app/collectiondialog.h"
#include "ui/scripteddialogs.h"

#include <QDir>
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
#include <QTreeWidget>

using namespace verdanta;

class TestCollectionDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createImportFindOpenAndGather();
    void errorsAreShownAndNothingIsOpened();

private:
    std::unique_ptr<CollectionDialog> makeDialog();

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    QList<QPair<QString, int>> m_opened;
    bool m_openAnswer = true;
    QString m_folder;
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
    QTest::mouseClick(dialog->ButtonCreate, Qt::LeftButton);
    QVERIFY(QFile::exists(collection));
    QCOMPARE(dialog->address(), collection);

    // The folder is imported in a worker: the window keeps answering, the progress shows.
    QSignalSpy finished(dialog.get(), &CollectionDialog::importFinished);
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(dialog->isImporting());
    QVERIFY(dialog->ProgressImport->isVisible());
    QVERIFY(!dialog->ButtonFind->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY(!dialog->isImporting());
    QVERIFY(!dialog->ProgressImport->isVisible());
    QVERIFY2(dialog->LabelStatus->text().startsWith(QStringLiteral("файлов: добавлено 2")),
             qPrintable(dialog->LabelStatus->text()));

    // Typed filters and Enter search; a double click opens the match through the host.
    dialog->EditGenus->setFocus();
    QTest::keyClicks(dialog->EditGenus, QStringLiteral("jurinea"));
    QTest::keyClick(dialog->EditGenus, Qt::Key_Return);
    QCOMPARE(dialog->ListMatches->topLevelItemCount(), 1);
    QTreeWidgetItem *item = dialog->ListMatches->topLevelItem(0);
    QCOMPARE(item->text(1), QStringLiteral("1"));
    // The file's name in the list, its folder in the tip.
    QCOMPARE(item->text(0), QStringLiteral("extra.gbo"));
    QCOMPARE(item->toolTip(0), QDir::toNativeSeparators(m_folder));
    const QRect rect = dialog->ListMatches->visualItemRect(item);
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
    QTest::mouseClick(dialog->ButtonNewFile, Qt::LeftButton);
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
    dialog->setAddress(m_folder + QStringLiteral("/sample.gbo"));
    QTest::mouseClick(dialog->ButtonFind, Qt::LeftButton);
    QCOMPARE(m_dialogs.count(QStringLiteral("message")), 1);
    QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("не является коллекцией")));
    QCOMPARE(dialog->ListMatches->topLevelItemCount(), 0);
    // Gathering nothing writes nothing.
    const QString collection = m_dir->filePath(QStringLiteral("c.sqlite"));
    m_dialogs.saveNames.enqueue(collection);
    QTest::mouseClick(dialog->ButtonCreate, Qt::LeftButton);
    dialog->EditSpecies->setText(QStringLiteral("Nemo nemo"));
    QTest::mouseClick(dialog->ButtonNewFile, Qt::LeftButton);
    QCOMPARE(m_dialogs.count(QStringLiteral("save")), 1);
    QVERIFY(m_opened.isEmpty());
    // Adding before a collection is chosen.
    dialog->setAddress(QString());
    QTest::mouseClick(dialog->ButtonAddFolder, Qt::LeftButton);
    QVERIFY(!dialog->isImporting());
    QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("выберите или создайте")));
}

QTEST_MAIN(TestCollectionDialog)
#include "tst_collectiondialog.moc"
