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
    const bool shown = m_enlarged && !ImageFoto1->hasPicture();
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
    ImageFoto1->setGeometry(0, 0, PhotoWidth, PhotoHeight);
    ImageFoto2->setGeometry(NormalWidth - PhotoWidth, 0, PhotoWidth, PhotoHeight);
    ImageFoto3->setGeometry(0, NormalHeight - PhotoHeight, PhotoWidth, PhotoHeight);
    ImageFoto4->setGeometry(NormalWidth - PhotoWidth, NormalHeight - PhotoHeight, PhotoWidth, PhotoHeight);
}

void PhotoPanel::clearPhotos()
{
    for (int n = 1; n <= 4; ++n) {
        photo(n)->setPixmap(ImageFoto0->pixmap());
        photo(n)->clearPicture();
    }
    updateHint();
}

int PhotoPanel::loadPhotos(const QStringList &paths)
{
    int loaded = 0;
    for (int n = 1; n <= 4 && n <= paths.size(); ++n) {
        if (!photo(n)->loadPicture(paths[n - 1]))
            break;
        ++loaded;
    }
    updateHint();
    return loaded;
}

void PhotoPanel::enlarge(const QRect &area)
{
    m_enlarged = true;
    // The panel takes the tab's height and its width less the 50 pixels by which it moves right,
    // so that the enlarged photo stays whole.
    setGeometry(area.left() + 50, area.top(), qMax(0, area.width() - 50), area.height());
    setBackground(Qt::black);
    raise();
    ImageFoto1->setGeometry(rect());
    ImageFoto1->raise();
    ImageFoto1->reloadPicture();
    updateHint();
}

void PhotoPanel::restore()
{
    if (!m_enlarged)
        return;
    m_enlarged = false;
    setGeometry(m_normal);
    setBackground(StringTableModel::moneyGreen());
    placePhotos();
    ImageFoto1->reloadPicture();
    updateHint();
}

} // namespace verdanta
