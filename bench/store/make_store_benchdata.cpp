// The data of the Open, Save and photo figures (bench/speed.py), written at run time:
//
//   make_store_benchdata files FOLDER
//       maximal.gbo       1001 descriptions, every cell filled (18.8 MB)
//       browse.gbo        49 descriptions naming four photos each, FOLDER/photos/R-N.jpg
//       browse-plain.gbo  the same 49 descriptions without photos
//       plain.gbo         browse.gbo, but description 30 names FOLDER/photos/plain-N.jpg,
//                         photos without a thumbnail of their own
//       library.vlb       a scale library of 100000 lines
//   make_store_benchdata camera PICTURE.jpg THUMBNAIL.jpg ORIENTATION OUT.jpg
//       PICTURE.jpg with an EXIF block that holds THUMBNAIL.jpg and the orientation (1 to 8),
//       as a camera writes it
//   make_store_benchdata photos FOLDER PICTURE.jpg THUMBNAIL.jpg
//       the photos that browse.gbo and plain.gbo name, one copy per path so that no cache
//       serves one for another
#include "storebenchdata.h"

#include "store/datafiles.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QDir>
#include <QFile>

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace verdanta;

namespace {

QString g_folder;

QString browsePhoto(int row, int n)
{
    return QDir(g_folder).filePath(QStringLiteral("photos/%1-%2.jpg").arg(row).arg(n));
}

QString plainPhoto(int row, int n)
{
    return row == 30 ? QDir(g_folder).filePath(QStringLiteral("photos/plain-%1.jpg").arg(n)) : browsePhoto(row, n);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The JPEG with an APP1 segment right after its start marker: an EXIF block holding the
// orientation in IFD0 and the thumbnail in IFD1.
QByteArray withExif(const QByteArray &jpeg, const QByteArray &thumbnail, int orientation)
{
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifEntry *entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(orientation));
    exif_entry_unref(entry);
    data->data = static_cast<unsigned char *>(std::malloc(size_t(thumbnail.size())));
    std::memcpy(data->data, thumbnail.constData(), size_t(thumbnail.size()));
    data->size = unsigned(thumbnail.size());

    unsigned char *block = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &block, &length);
    exif_data_unref(data);
    if (!block || length + 2 > 0xFFFF)
        return {};
    QByteArray out = jpeg.left(2);
    out += char(0xFF);
    out += char(0xE1);
    out += char((length + 2) >> 8);
    out += char((length + 2) & 0xFF);
    out += QByteArray(reinterpret_cast<const char *>(block), qsizetype(length));
    out += jpeg.mid(2);
    std::free(block);
    return out;
}

int files(const QString &folder)
{
    g_folder = folder;
    const QDir dir(folder);
    QString error;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        return writeTextBytes(dir.filePath(name), bytes, &error);
    };
    {
        DescriptionTable gbo;
        storebenchdata::fillMaximal(gbo);
        if (!write(QStringLiteral("maximal.gbo"), gbo.fileBytes()))
            return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
    }
    const struct { const char *name; int count; QString (*photo)(int, int); } browsable[] = {
        {"browse.gbo", 49, browsePhoto}, {"browse-plain.gbo", 49, nullptr}, {"plain.gbo", 49, plainPhoto}};
    for (const auto &b : browsable) {
        DescriptionTable gbo;
        storebenchdata::fillBrowsable(gbo, b.count, b.photo);
        if (!write(QLatin1String(b.name), gbo.fileBytes()))
            return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
    }
    StringTable library(scalelibrary::ColumnCount, 100000);
    library.setRowItems(0, scalelibrary::headerItems());
    const char *keys[] = {"РамУвл", "РамБЗ", "РамПер", "РамДиг", "РамАлл"};
    for (int r = 1; r < 100000; ++r)
        library.setRowItems(r, {QString::fromUtf8(keys[r % 5]), QStringLiteral("0"), QStringLiteral("лесная"),
                                QStringLiteral("Taxon number %1").arg(r / 5), QString::number(1 + r % 5),
                                QString::number(r % 60), QString::number(60 + r % 60)});
    if (!write(QStringLiteral("library.vlb"), scalelibrary::fileBytes(library)))
        return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
    return 0;
}

int camera(const QString &picture, const QString &thumbnail, int orientation, const QString &out)
{
    const QByteArray bytes = withExif(readAll(picture), readAll(thumbnail), orientation);
    if (bytes.isEmpty() || !writeAll(out, bytes))
        return std::fprintf(stderr, "can't write %s\n", qPrintable(out)), 1;
    return 0;
}

int photos(const QString &folder, const QString &picture, const QString &thumbnail)
{
    g_folder = folder;
    if (!QDir(folder).mkpath(QStringLiteral("photos")))
        return std::fprintf(stderr, "can't make %s/photos\n", qPrintable(folder)), 1;
    const QByteArray plain = readAll(picture);
    const QByteArray fromCamera = withExif(plain, readAll(thumbnail), 1);
    if (plain.isEmpty() || fromCamera.isEmpty())
        return std::fprintf(stderr, "can't read %s or %s\n", qPrintable(picture), qPrintable(thumbnail)), 1;
    for (int n = 1; n <= 4; ++n) {
        for (int r = 1; r <= 49; ++r)
            if (!writeAll(browsePhoto(r, n), fromCamera))
                return std::fprintf(stderr, "can't write %s\n", qPrintable(browsePhoto(r, n))), 1;
        if (!writeAll(plainPhoto(30, n), plain))
            return std::fprintf(stderr, "can't write %s\n", qPrintable(plainPhoto(30, n))), 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 2 && args[0] == u"files")
        return files(args[1]);
    if (args.size() == 5 && args[0] == u"camera")
        return camera(args[1], args[2], args[3].toInt(), args[4]);
    if (args.size() == 4 && args[0] == u"photos")
        return photos(args[1], args[2], args[3]);
    std::fprintf(stderr, "usage: make_store_benchdata files FOLDER\n"
                         "       make_store_benchdata camera PICTURE.jpg THUMBNAIL.jpg ORIENTATION OUT.jpg\n"
                         "       make_store_benchdata photos FOLDER PICTURE.jpg THUMBNAIL.jpg\n");
    return 2;
}
