// The photo loader: camera thumbnails or scaled decodes at the shown size, in the background,
// cached, and dropped with their tickets.
//
// The fixtures were written by bench/store/make_store_benchdata camera: a red picture (400 x 300,
// or 600 x 300 for camera-padded.jpg) holding a blue 160 x 120 thumbnail in its EXIF block, with
// the orientation 1 (as taken) or 6 (turned a quarter to the right, camera-turned.jpg). So the
// colour of a loaded photo tells which of the two was used.

#include "ui/photoloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace verdanta;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(UI_DATA_DIR "/") + QLatin1String(name);
}

bool isBlue(const QImage &image)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.blue() > 150 && c.red() < 80;
}

bool isRed(const QImage &image)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 150 && c.blue() < 80;
}

// One request and what became of it.
struct Request
{
    int calls = 0;
    QImage image;
    bool deliveredAtOnce = false;
    PhotoLoader::Ticket ticket;

    void load(PhotoLoader &loader, const QString &path, QSize size, QObject *context)
    {
        ticket = loader.load(path, size, context, [this](const QImage &i) {
            ++calls;
            image = i;
        });
        deliveredAtOnce = calls > 0;
    }
};

} // namespace

class TestPhotoLoader : public QObject
{
    Q_OBJECT
private slots:
    void decode_cameraThumbnailWhenItCoversTheShownSize_data();
    void decode_cameraThumbnailWhenItCoversTheShownSize();
    void load_decodesInTheBackgroundAndKeepsTheResult();
    void load_droppedRequestsAreNeitherDecodedNorDelivered();
    void load_heldRequestsWaitForTheHoldsEnd();
    void load_failuresArriveAsNullImages_data();
    void load_failuresArriveAsNullImages();
};

void TestPhotoLoader::decode_cameraThumbnailWhenItCoversTheShownSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("thumbnail");
    QTest::newRow("thumbnail covers the box") << fixture("camera.jpg") << QSize(121, 89) << QSize(118, 89) << true;
    QTest::newRow("box larger than the thumbnail") << fixture("camera.jpg") << QSize(300, 300) << QSize(300, 225) << false;
    QTest::newRow("thumbnail of another shape") << fixture("camera-padded.jpg") << QSize(121, 89) << QSize(121, 60)
                                                << false;
    // Upright the picture is 300 x 400: the thumbnail is turned with it, or its shape would not
    // match and the picture itself would be decoded.
    QTest::newRow("turned by the camera") << fixture("camera-turned.jpg") << QSize(121, 89) << QSize(66, 89) << true;
}

void TestPhotoLoader::decode_cameraThumbnailWhenItCoversTheShownSize()
{
    QFETCH(QString, file);
    QFETCH(QSize, box);
    QFETCH(QSize, size);
    QFETCH(bool, thumbnail);
    const QImage image = PhotoLoader::decode(file, box);
    QCOMPARE(image.size(), size);
    QVERIFY(thumbnail ? isBlue(image) : isRed(image));
}

void TestPhotoLoader::load_decodesInTheBackgroundAndKeepsTheResult()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("фото.jpg"));
    QVERIFY(QFile::copy(fixture("camera.jpg"), path));
    PhotoLoader loader;
    QObject context;

    Request first;
    first.load(loader, path, QSize(121, 89), &context);
    QVERIFY(!first.deliveredAtOnce);
    QVERIFY(first.ticket.isPending());
    QTRY_VERIFY(loader.isIdle());
    QCOMPARE(first.calls, 1);
    QCOMPARE(first.image.size(), QSize(118, 89));
    QCOMPARE(loader.decodeCount(), 1);

    // The same picture at the same size comes from the cache, before load() returns.
    Request again;
    again.load(loader, path, QSize(121, 89), &context);
    QVERIFY(again.deliveredAtOnce);
    QCOMPARE(again.image, first.image);
    QCOMPARE(loader.decodeCount(), 1);

    // Another size, or the file changed on disk, is read anew.
    Request larger;
    larger.load(loader, path, QSize(300, 300), &context);
    QVERIFY(!larger.deliveredAtOnce);
    QTRY_COMPARE(larger.calls, 1);
    QCOMPARE(larger.image.size(), QSize(300, 225));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(fixture("camera-padded.jpg"), path));
    Request changed;
    changed.load(loader, path, QSize(121, 89), &context);
    QVERIFY(!changed.deliveredAtOnce);
    QTRY_COMPARE(changed.calls, 1);
    QCOMPARE(changed.image.size(), QSize(121, 60));
    QCOMPARE(loader.decodeCount(), 3);
}

void TestPhotoLoader::load_droppedRequestsAreNeitherDecodedNorDelivered()
{
    QTemporaryDir dir;
    PhotoLoader loader;
    QObject context;
    // Many requests in one handler, each replaced by the next before the event loop runs: only
    // the one still held is decoded.
    std::vector<Request> dropped(10);
    for (int i = 0; i < 10; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
        QVERIFY(QFile::copy(fixture("camera.jpg"), path));
        dropped[size_t(i)].load(loader, path, QSize(121, 89), &context);
        dropped[size_t(i)].ticket = PhotoLoader::Ticket();
    }
    Request kept;
    kept.load(loader, fixture("camera.jpg"), QSize(121, 89), &context);
    // A request whose receiver is gone is not delivered either.
    Request orphan;
    {
        QObject gone;
        orphan.load(loader, fixture("camera-turned.jpg"), QSize(121, 89), &gone);
    }
    QTRY_VERIFY(loader.isIdle());
    QCOMPARE(kept.calls, 1);
    QCOMPARE(orphan.calls, 0);
    for (const Request &r : dropped)
        QCOMPARE(r.calls, 0);
    // The one kept and the orphan, whose ticket still stands: none of the dropped ones.
    QCOMPARE(loader.decodeCount(), 2);
}

void TestPhotoLoader::load_heldRequestsWaitForTheHoldsEnd()
{
    QTemporaryDir dir;
    PhotoLoader loader;
    QObject context;
    Request passed;
    Request last;
    {
        // Refreshes with the event loop running between them, as Open's walk does.
        PhotoLoader::Hold hold(loader);
        const QString path = dir.filePath(QStringLiteral("passed.jpg"));
        QVERIFY(QFile::copy(fixture("camera.jpg"), path));
        passed.load(loader, path, QSize(121, 89), &context);
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(loader.decodeCount(), 0);
        QVERIFY(!loader.isIdle());
        passed.ticket = PhotoLoader::Ticket();
        last.load(loader, fixture("camera-turned.jpg"), QSize(121, 89), &context);
        QTest::qWait(50);
        QCOMPARE(loader.decodeCount(), 0);
        QCOMPARE(last.calls, 0);
    }
    QTRY_VERIFY(loader.isIdle());
    QCOMPARE(last.calls, 1);
    QVERIFY(!last.image.isNull());
    QCOMPARE(passed.calls, 0);
    QCOMPARE(loader.decodeCount(), 1);
}

void TestPhotoLoader::load_failuresArriveAsNullImages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("missing file") << QStringLiteral("missing") << true;
    QTest::newRow("no photo format by extension") << QStringLiteral("png") << true;
    QTest::newRow("folder with a photo's name") << QStringLiteral("folder") << true;
    // A pipe would block the thread that opened it for as long as nobody writes to it.
    QTest::newRow("named pipe with a photo's name") << QStringLiteral("fifo") << true;
    QTest::newRow("a JPEG name on other bytes") << QStringLiteral("fake") << false;
}

void TestPhotoLoader::load_failuresArriveAsNullImages()
{
    QFETCH(QString, kind);
    QFETCH(bool, atOnce);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("x.jpg"));
    if (kind == u"png") {
        path = dir.filePath(QStringLiteral("x.png"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(path));
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.jpg")));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"fake") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    PhotoLoader loader;
    QObject context;
    Request r;
    r.load(loader, path, QSize(121, 89), &context);
    QCOMPARE(r.deliveredAtOnce, atOnce);
    QTRY_VERIFY(loader.isIdle());
    QCOMPARE(r.calls, 1);
    QVERIFY(r.image.isNull());
}

QTEST_MAIN(TestPhotoLoader)
#include "tst_photoloader.moc"
