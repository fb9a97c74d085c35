#include "entry/photofields.h"

#include "store/descriptionrecord.h"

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

PhotoFields::PhotoFields(QWidget *parent, int width) : QWidget(parent)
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

    QLabel **thumbnails[] = {&Image_1VF, &Image_2VF, &Image_3VF, &Image_4VF};
    for (int i = 0; i < 4; ++i) {
        auto *image = new QLabel(Panel14);
        image->setObjectName(QStringLiteral("Image_%1VF").arg(i + 1));
        image->setGeometry(2 + i * pitch, 2, ThumbnailWidth, ThumbnailHeight);
        image->setAlignment(Qt::AlignCenter);
        *thumbnails[i] = image;
    }

    QLineEdit **fields[] = {&EditFoto1, &EditFoto2, &EditFoto3, &EditFoto4};
    int y = Panel14->geometry().bottom() + 3;
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(record::NoPhotoPrompt, this);
        edit->setObjectName(QStringLiteral("EditFoto%1").arg(i + 1));
        // A path from a file is kept whole, however long.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setGeometry(0, y, width, FieldHeight);
        edit->setCursorPosition(0);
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
