#include "entry/photofields.h"

#include "browse/photoimage.h"
#include "entry/entryhost.h"
#include "store/descriptionrecord.h"
#include "store/photopath.h"
#include "ui/dialogs.h"
#include "ui/singleline.h"
#include "ui/filefolders.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <limits>

namespace verdanta {
namespace {

// The strip's background: four empty frames, one behind each thumbnail.
QPixmap stripBackground(QSize size, int frames, int pitch)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(160, 180, 160));
    QPainter p(&pixmap);
    p.setPen(QColor(110, 130, 110));
    p.setBrush(QColor(225, 235, 225));
    for (int i = 0; i < frames; ++i)
        p.drawRect(2 + i * pitch, 2, PhotoFields::ThumbnailWidth - 1, PhotoFields::ThumbnailHeight - 1);
    return pixmap;
}

} // namespace

PhotoFields::PhotoFields(QWidget *parent, int width, EntryHost &host) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("PanelFoto"));
    const int pitch = ThumbnailWidth + 2;
    Panel14 = new QFrame(this);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel14->setGeometry(0, 0, width, ThumbnailHeight + 4);
    Image7 = new QLabel(Panel14);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setGeometry(Panel14->rect());
    Image7->setPixmap(stripBackground(Panel14->size(), 4, pitch));

    PhotoImage **thumbnails[] = {&Image_1VF, &Image_2VF, &Image_3VF, &Image_4VF};
    for (int i = 0; i < 4; ++i) {
        auto *image = new PhotoImage(Panel14);
        image->setObjectName(QStringLiteral("Image_%1VF").arg(i + 1));
        image->setGeometry(2 + i * pitch, 2, ThumbnailWidth, ThumbnailHeight);
        // A thumbnail only shows: it is not enlarged as the view's photos are.
        image->setToolTip(QString());
        *thumbnails[i] = image;
    }

    QLineEdit **fields[] = {&EditFoto1, &EditFoto2, &EditFoto3, &EditFoto4};
    int y = Panel14->geometry().bottom() + 3;
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(record::NoPhotoPrompt, this);
        keepSingleLine(edit);
        edit->setObjectName(QStringLiteral("EditFoto%1").arg(i + 1));
        // A path from a file is kept whole, however long.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setGeometry(0, y, width, FieldHeight);
        edit->setCursorPosition(0);
        edit->installEventFilter(this);
        y += FieldHeight + 1;
        *fields[i] = edit;
    }
    resize(width, y);
}

void PhotoFields::setWidth(int width)
{
    Panel14->resize(width, Panel14->height());
    Image7->setGeometry(Panel14->rect());
    Image7->setPixmap(stripBackground(Panel14->size(), 4, ThumbnailWidth + 2));
    for (int n = 1; n <= record::PhotoCount; ++n)
        field(n)->resize(width, FieldHeight);
    resize(width, height());
}

QLineEdit *PhotoFields::field(int n) const
{
    QLineEdit *const all[] = {EditFoto1, EditFoto2, EditFoto3, EditFoto4};
    return all[n - 1];
}

PhotoImage *PhotoFields::thumbnail(int n) const
{
    PhotoImage *const all[] = {Image_1VF, Image_2VF, Image_3VF, Image_4VF};
    return all[n - 1];
}

void PhotoFields::addFields(EntryFields &fields)
{
    for (int n = 1; n <= record::PhotoCount; ++n) {
        QLineEdit *edit = field(n);
        fields.append({record::photoColumn(n), [edit] { return edit->text(); },
                       [edit](const QString &text) {
                           edit->setText(text);
                           edit->setCursorPosition(0);
                       }});
    }
}

void PhotoFields::reset()
{
    for (int n = 1; n <= record::PhotoCount; ++n) {
        field(n)->setText(record::NoPhotoPrompt);
        field(n)->setCursorPosition(0);
    }
}

} // namespace verdanta

namespace verdanta {

bool PhotoFields::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int n = 1; n <= record::PhotoCount; ++n)
            if (watched == field(n)) {
                choosePhoto(n);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void PhotoFields::choosePhoto(int n)
{
    FileDialogOptions options;
    options.title = QStringLiteral("Фото %1").arg(n);
    // Qt separates the patterns of one entry by blanks. Windows metafiles are offered but can't
    // be shown here: such a photo shows no thumbnail, as any file that can't be read.
    options.filters = {QStringLiteral("Все файлы (*)"),
                       QStringLiteral("JPEG Image File (*.jpg)"),
                       QStringLiteral("JPEG Image File (*.jpeg)"),
                       QStringLiteral("Bitmaps (*.bmp)"),
                       QStringLiteral("Icons (*.ico)"),
                       QStringLiteral("Enhanced Metafiles (*.emf)"),
                       QStringLiteral("Metafiles (*.wmf)"),
                       QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)")};
    options.confirmOverwrite = false;
    // The dialog opens where the field's photo is, or else in the folder photos came from last,
    // or beside the open description file.
    const QFileInfo current(resolvePhotoPath(field(n)->text(), m_host.descriptionFilePath()));
    if (current.isFile())
        options.directory = current.absolutePath();

    const QString name = filefolders::openFileName(m_host.dialogs(), this, options, filefolders::Kind::Photos,
                                                   m_host.descriptionFilePath());
    if (name.isEmpty())
        return;
    field(n)->setText(name);
    field(n)->setCursorPosition(0);
    // The person sees at once the picture chosen. A refresh under way is overtaken: its request
    // for this thumbnail gives way, and the next mouse move refreshes anew.
    m_refreshing = false;
    loadThumbnail(n, resolvePhotoPath(name, m_host.descriptionFilePath()), [](bool) {});
}

void PhotoFields::refreshThumbnails()
{
    QStringList paths;
    const QString descriptionFile = m_host.descriptionFilePath();
    for (int n = 1; n <= record::PhotoCount; ++n)
        paths.append(resolvePhotoPath(field(n)->text(), descriptionFile));
    // Mouse moves come many a second: the same photos still on their way are not asked again.
    if (m_refreshing && paths == m_refreshPaths)
        return;
    m_refreshPaths = paths;
    m_refreshing = true;
    refreshFrom(1);
}

void PhotoFields::refreshFrom(int n)
{
    if (n > record::PhotoCount) {
        m_refreshing = false;
        return;
    }
    loadThumbnail(n, m_refreshPaths[n - 1], [this, n](bool shown) {
        if (shown)
            refreshFrom(n + 1);
        else
            m_refreshing = false;
    });
}

// Through the view's photo loader: decoded in the background and cached by path, size and the
// file's date and size, so moving the mouse over the panel costs nothing for a thumbnail
// already shown, and a file changed on disk is read anew. A cached picture arrives before
// load() returns; each thumbnail holds its own request, so the next one's request, made from
// inside this one's answer, is never dropped.
void PhotoFields::loadThumbnail(int n, const QString &path, const std::function<void(bool)> &then)
{
    m_tickets[size_t(n - 1)] =
        PhotoLoader::instance().load(path, thumbnail(n)->size(), this, [this, n, path, then](const QImage &image) {
            if (image.isNull()) {
                then(false);
                return;
            }
            thumbnail(n)->setPicture(image, path);
            then(true);
        });
}

} // namespace verdanta
