#include "app/collectiondialog.h"

#include "collection/collectiondatabase.h"
#include "collection/collectionimport.h"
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
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verdanta {
namespace {

using namespace verdanta::collection;

const QString SettingsKey = QStringLiteral("collection/address");
const QString ErrorTitle = QStringLiteral("Мирвела // ОШИБКА!");
const QStringList CollectionFilters = {QStringLiteral("Коллекция описаний (*.sqlite *.db)"),
                                       QStringLiteral("Все файлы (*)")};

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
    ProgressImport->setVisible(false);
    LabelStatus = named(new QLabel(this), "LabelStatus");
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
    for (QLineEdit *e : {EditYearFrom, EditYearTo})
        e->setValidator(new QIntValidator(0, 9999, e));

    ButtonFind = named(new QPushButton(QStringLiteral("Найти"), this), "ButtonFind");
    ButtonNewFile = named(new QPushButton(QStringLiteral("В новый файл"), this), "ButtonNewFile");
    auto *actions = new QHBoxLayout;
    actions->addWidget(ButtonFind);
    actions->addWidget(ButtonNewFile);
    actions->addStretch();

    ListMatches = named(new QTreeWidget(this), "ListMatches");
    ListMatches->setRootIsDecorated(false);
    ListMatches->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Строка"), QStringLiteral("№ полевой"),
                                  QStringLiteral("Формация"), QStringLiteral("Ассоциация"), QStringLiteral("Дата"),
                                  QStringLiteral("Область")});

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(adding);
    page->addLayout(form);
    page->addLayout(actions);
    page->addWidget(ListMatches, 1);
    page->addWidget(LabelStatus);

    connect(ButtonChoose, &QPushButton::clicked, this, &CollectionDialog::ButtonChooseClick);
    connect(ButtonCreate, &QPushButton::clicked, this, &CollectionDialog::ButtonCreateClick);
    connect(ButtonAddFiles, &QPushButton::clicked, this, &CollectionDialog::ButtonAddFilesClick);
    connect(ButtonAddFolder, &QPushButton::clicked, this, &CollectionDialog::ButtonAddFolderClick);
    connect(ButtonFind, &QPushButton::clicked, this, &CollectionDialog::ButtonFindClick);
    connect(ButtonNewFile, &QPushButton::clicked, this, &CollectionDialog::ButtonNewFileClick);
    connect(ListMatches, &QTreeWidget::itemDoubleClicked, this, &CollectionDialog::ListMatchesDoubleClick);

    if (m_host.settings)
        EditCollection->setText(m_host.settings()->value(SettingsKey).toString());
    resize(900, 640);
}

CollectionDialog::~CollectionDialog()
{
    // An import in progress stops after its current file, which is whole or not there at all.
    m_cancel = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

QString CollectionDialog::address() const { return EditCollection->text().trimmed(); }

void CollectionDialog::setAddress(const QString &address) { EditCollection->setText(address); }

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
    if (m_host.settings && CollectionAddress::parse(address(), &parsed, &error))
        m_host.settings()->setValue(SettingsKey, parsed.isPostgreSQL() ? parsed.displayText() : address());
}

void CollectionDialog::useCollection(const QString &name, bool create)
{
    if (name.isEmpty())
        return;
    setAddress(name);
    CollectionDatabase db;
    QString error;
    if (!db.open(name, create ? CollectionDatabase::Access::Write : CollectionDatabase::Access::Read, &error))
        return showError(error);
    rememberAddress();
    LabelStatus->setText(create ? QStringLiteral("Коллекция %1 готова: добавьте файлы описаний").arg(db.displayText())
                                : QStringLiteral("Коллекция %1").arg(db.displayText()));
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
    const QString name = filefolders::openFileName(*m_host.dialogs, this, o, filefolders::Kind::Descriptions);
    if (!name.isEmpty())
        startImport({name});
}

void CollectionDialog::ButtonAddFolderClick()
{
    const QString folder = m_host.chooseFolder ? m_host.chooseFolder() : QString();
    if (!folder.isEmpty())
        startImport({folder});
}

void CollectionDialog::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditCollection, ButtonChoose, ButtonCreate, ButtonAddFiles,
                                                       ButtonAddFolder, ButtonFind, ButtonNewFile})
        w->setEnabled(!busy);
    ProgressImport->setVisible(busy);
}

void CollectionDialog::startImport(const QStringList &paths)
{
    if (m_worker || address().isEmpty()) {
        if (address().isEmpty())
            showError(QStringLiteral("Сначала выберите или создайте коллекцию"));
        return;
    }
    setBusy(true);
    ProgressImport->setRange(0, 0);
    LabelStatus->setText(QStringLiteral("Импорт..."));
    m_cancel = false;
    const QString target = address();
    // The import has a connection of its own in its own thread; the window stays responsive and
    // hears of each file through queued calls.
    m_worker = QThread::create([this, target, paths] {
        auto summary = std::make_shared<ImportSummary>();
        QString error;
        {
            CollectionDatabase db;
            if (db.open(target, CollectionDatabase::Access::Write, &error)) {
                CollectionImporter importer(db);
                importer.setCancel(&m_cancel);
                importer.setProgress([this](const ImportProgress &p) {
                    QMetaObject::invokeMethod(this, [this, p] {
                        ProgressImport->setRange(0, p.fileCount);
                        ProgressImport->setValue(p.file - 1);
                        LabelStatus->setText(QStringLiteral("Импорт %1 из %2: %3")
                                                 .arg(p.file)
                                                 .arg(p.fileCount)
                                                 .arg(QDir::toNativeSeparators(p.path)));
                    });
                });
                importer.run(paths, summary.get());
            }
        }
        QMetaObject::invokeMethod(this, [this, summary, error] {
            m_worker->wait();
            delete m_worker;
            m_worker = nullptr;
            setBusy(false);
            QStringList lines{error.isEmpty() ? summary->text() : error};
            lines += summary->errors;
            lines += summary->warnings;
            for (const QString &g : std::as_const(summary->gone))
                lines << QStringLiteral("файла больше нет: %1").arg(g);
            if (!error.isEmpty() || !summary->errors.isEmpty())
                showError(lines.join(u'\n'));
            else
                rememberAddress();
            LabelStatus->setText(lines.join(u'\n'));
            emit importFinished();
        });
    });
    m_worker->start();
}

bool CollectionDialog::openForSearch(CollectionDatabase &db, CollectionFilter *f)
{
    // Searching waits for the import, which holds the collection for writing.
    if (m_worker)
        return false;
    filter(f);
    QString error;
    if (db.open(address(), CollectionDatabase::Access::Read, &error))
        return true;
    showError(error);
    return false;
}

bool CollectionDialog::filter(CollectionFilter *f)
{
    f->species = EditSpecies->text();
    f->genus = EditGenus->text();
    f->formation = EditFormation->text();
    f->association = EditAssociation->text();
    f->author = EditAuthor->text();
    f->region = EditRegion->text();
    f->text = EditText->text();
    if (!EditYearFrom->text().trimmed().isEmpty())
        f->yearFrom = EditYearFrom->text().toInt();
    if (!EditYearTo->text().trimmed().isEmpty())
        f->yearTo = EditYearTo->text().toInt();
    return true;
}

void CollectionDialog::ButtonFindClick()
{
    CollectionFilter f;
    CollectionDatabase db;
    QString error;
    if (!openForSearch(db, &f))
        return;
    ListMatches->clear();
    QList<QTreeWidgetItem *> items;
    const bool ok = CollectionQuery(db).find(f, [&](const CollectionMatch &m) {
        // The name tells the files apart at a glance; the folder, a long path, is in the tip.
        const QFileInfo file(m.file);
        auto *item = new QTreeWidgetItem(
            {file.fileName(), QString::number(m.row), m.fieldNumber, m.formation, m.association, m.date, m.region});
        item->setToolTip(0, QDir::toNativeSeparators(file.absolutePath()));
        item->setData(0, Qt::UserRole, m.file);
        item->setData(1, Qt::UserRole, m.row);
        items << item;
        return true;
    }, &error);
    if (!ok) {
        qDeleteAll(items);
        return showError(error);
    }
    ListMatches->addTopLevelItems(items);
    rememberAddress();
    LabelStatus->setText(QStringLiteral("Найдено описаний: %1").arg(items.size()));
}

void CollectionDialog::ListMatchesDoubleClick(QTreeWidgetItem *item)
{
    if (item && m_host.openDescription)
        m_host.openDescription(item->data(0, Qt::UserRole).toString(), item->data(1, Qt::UserRole).toInt());
}

void CollectionDialog::ButtonNewFileClick()
{
    CollectionFilter f;
    CollectionDatabase db;
    QString error;
    if (!openForSearch(db, &f))
        return;
    qint64 count = 0;
    if (!CollectionQuery(db).count(f, &count, &error))
        return showError(error);
    if (count == 0 || count > DescriptionFileLimit) {
        return showError(count ? QStringLiteral("Подходит описаний: %1, а в файле описаний их может быть не больше %2. "
                                                "Сузьте поиск.")
                                     .arg(count)
                                     .arg(DescriptionFileLimit)
                               : QStringLiteral("Ни одно описание не подходит: новый файл не записан."));
    }
    FileDialogOptions o;
    o.title = QStringLiteral("Не забывайте предохраняться!");
    o.filters = {QStringLiteral("Геоботаническое описание (*.gbo)")};
    o.defaultSuffix = QStringLiteral("gbo");
    const QString name = filefolders::saveFileName(*m_host.dialogs, this, o, filefolders::Kind::Descriptions);
    if (name.isEmpty())
        return;
    QStringList written;
    if (!CollectionQuery(db).exportMatches(f, name, false, &written, &count, &error))
        return showError(error);
    LabelStatus->setText(QStringLiteral("Описаний: %1 записано в %2").arg(count).arg(QDir::toNativeSeparators(name)));
    if (m_host.openDescription)
        m_host.openDescription(name, 1);
}

void CollectionDialog::closeEvent(QCloseEvent *event)
{
    m_cancel = true;
    QDialog::closeEvent(event);
}

} // namespace verdanta
