/*
 * Shows up to four photos that are decoded in the background, and lets the first one grow over a
 * given area and shrink back. loadPhotos() asks for the files, arrived() puts each result into its
 * slot, and settle() shows the slots strictly in order. enlarge() and restore() ask for photo 1
 * again at its new size through reloadFirst(), so a change of size feeds the same path as a first
 * load. m_slots holds how far each load has come, m_enlarged decides which geometry counts, and
 * updateHint() has to follow a change of either.
 */
#include "browse/photopanel.h"

#include "browse/photoimage.h"
#include "ui/stringtablemodel.h"

#include <QLabel>

namespace verdanta {

PhotoPanel::PhotoPanel(QWidget *parent)
    : QFrame(parent), m_normal(0, 0, NormalWidth, NormalHeight)
{
    setObjectName(QStringLiteral("PanelfurFoto"));
    setFrameShape(QFrame::StyledPanel);
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackground(StringTableModel::moneyGreen());

    ImageFoto0 = new PhotoImage(this);
    ImageFoto0->setObjectName(QStringLiteral("ImageFoto0"));
    ImageFoto0->setGeometry(0, 0, 0, 0);
    ImageFoto0->hide();
    // Filled through the addresses of the members, in the order that photo(n) and m_slots[n - 1]
    // rely on.
    PhotoImage **photos[] = {&ImageFoto1, &ImageFoto2, &ImageFoto3, &ImageFoto4};
    for (int n = 0; n < 4; ++n) {
        *photos[n] = new PhotoImage(this);
        (*photos[n])->setObjectName(QStringLiteral("ImageFoto%1").arg(n + 1));
    }
    LabelRestoreHint = new QLabel(QStringLiteral("У этого описания нет фотографии.\n"
                                                 "Щёлкните, чтобы вернуть панель фотографий на место."),
                                  this);
    LabelRestoreHint->setObjectName(QStringLiteral("LabelRestoreHint"));
    LabelRestoreHint->setAlignment(Qt::AlignCenter);
    LabelRestoreHint->setWordWrap(true);
    LabelRestoreHint->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    // The click goes to photo 1 below, which restores the panel.
    LabelRestoreHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelRestoreHint->hide();
    placePhotos();
    setGeometry(m_normal);
}

void PhotoPanel::updateHint()
{
    // Not while photo 1 is on its way: only when there is none to come.
    const Slot::State first = m_slots[0].state;
    // settle() turns a failed photo 1 back into Empty at once, so Empty covers both a photo never
    // asked for and one that could not be read.
    const bool shown = m_enlarged && (first == Slot::Empty || first == Slot::Failed);
    if (shown) {
        LabelRestoreHint->setGeometry(rect());
        LabelRestoreHint->raise();
    }
    LabelRestoreHint->setVisible(shown);
}

PhotoImage *PhotoPanel::photo(int n) const
{
    switch (n) {
    case 1: return ImageFoto1;
    case 2: return ImageFoto2;
    case 3: return ImageFoto3;
    case 4: return ImageFoto4;
    default: return nullptr;
    }
}

void PhotoPanel::setNormalGeometry(const QRect &rect)
{
    // On the enlarged panel only the place to return to changes; restore() applies it.
    m_normal = rect;
    if (!m_enlarged)
        setGeometry(rect);
}

void PhotoPanel::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void PhotoPanel::placePhotos()
{
    // The photos sit in the corners: photo 2 starts at 257 - 121 = 136 and photo 3 at 185 - 89 =
    // 96, which leaves gaps of 15 pixels across and 7 down.
    ImageFoto1->setGeometry(0, 0, PhotoWidth, PhotoHeight);
    ImageFoto2->setGeometry(NormalWidth - PhotoWidth, 0, PhotoWidth, PhotoHeight);
    ImageFoto3->setGeometry(0, NormalHeight - PhotoHeight, PhotoWidth, PhotoHeight);
    ImageFoto4->setGeometry(NormalWidth - PhotoWidth, NormalHeight - PhotoHeight, PhotoWidth, PhotoHeight);
}

void PhotoPanel::clearPhotos()
{
    for (int n = 1; n <= 4; ++n) {
        Slot &slot = m_slots[size_t(n - 1)];
        // Cancelled while the slot still holds its ticket; the reset on the next line forgets it
        // together with the path, the image and the state.
        slot.ticket.cancel();
        slot = Slot();
        photo(n)->clearPicture();
    }
    updateHint();
}

void PhotoPanel::loadPhotos(const QStringList &paths)
{
    for (int n = 1; n <= 4 && n <= paths.size(); ++n) {
        request(n, paths[n - 1]);
        // A file that can't be a photo is known at once: nothing after it is asked for.
        const Slot::State state = m_slots[size_t(n - 1)].state;
        if (state == Slot::Empty || state == Slot::Failed)
            break;
    }
    updateHint();
}

bool PhotoPanel::isLoading() const
{
    for (const Slot &slot : m_slots)
        if (slot.state == Slot::Waiting)
            return true;
    return false;
}

void PhotoPanel::request(int n, const QString &path)
{
    Slot &slot = m_slots[size_t(n - 1)];
    slot.path = path;
    // Has to be set before load(), because arrived() may run inside that call; set afterwards, it
    // would overwrite the result.
    slot.state = Slot::Waiting;
    // A picture known at once arrives before load() returns, and may already have settled.
    PhotoLoader::Ticket ticket = PhotoLoader::instance().load(path, photo(n)->size(), this,
                                                              [this, n](const QImage &image) { arrived(n, image); });
    // Still Waiting means that the picture is to come, so the ticket is kept for clearPhotos() or
    // settle() to cancel.
    if (slot.state == Slot::Waiting)
        slot.ticket = std::move(ticket);
}

void PhotoPanel::arrived(int n, const QImage &image)
{
    Slot &slot = m_slots[size_t(n - 1)];
    slot.ticket = PhotoLoader::Ticket();
    slot.image = image;
    slot.state = image.isNull() ? Slot::Failed : Slot::Ready;
    settle();
    updateHint();
}

void PhotoPanel::settle()
{
    // If photo 2 arrives first, it becomes Ready but the walk stops at slot 1, which is Waiting.
    // When photo 1 arrives, a single walk shows both.
    for (int n = 1; n <= 4; ++n) {
        Slot &slot = m_slots[size_t(n - 1)];
        switch (slot.state) {
        case Slot::Ready:
            photo(n)->setPicture(slot.image, slot.path);
            // The label has its own pixmap now, so the decoded image is not kept a second time.
            slot.image = QImage();
            slot.state = Slot::Shown;
            break;
        case Slot::Shown:
            break;
        case Slot::Failed:
            for (int k = n; k <= 4; ++k) {
                m_slots[size_t(k - 1)].ticket.cancel();
                m_slots[size_t(k - 1)] = Slot();
                photo(k)->clearPicture();
            }
            return;
        case Slot::Waiting:
        case Slot::Empty:
            return;
        }
    }
}

void PhotoPanel::reloadFirst()
{
    // The smaller picture stays in place until the one of the new size arrives.
    if (m_slots[0].state != Slot::Empty)
        request(1, m_slots[0].path);
}

void PhotoPanel::enlarge(const QRect &area)
{
    m_enlarged = true;
    // The panel takes the tab's height and its width less the 50 pixels by which it moves right,
    // so that the enlarged photo stays whole.
    setGeometry(area.left() + 50, area.top(), qMax(0, area.width() - 50), area.height());
    setBackground(Qt::black);
    raise();
    // The new size must be in place before reloadFirst(), since request() decodes for the size the
    // label has at that moment.
    ImageFoto1->setGeometry(rect());
    ImageFoto1->raise();
    reloadFirst();
    updateHint();
}

void PhotoPanel::restore()
{
    // Without this check a call on the normal panel would decode photo 1 again for nothing.
    if (!m_enlarged)
        return;
    m_enlarged = false;
    setGeometry(m_normal);
    setBackground(StringTableModel::moneyGreen());
    placePhotos();
    reloadFirst();
    updateHint();
}

} // namespace verdanta
