#pragma once

#include "ui/photoloader.h"

#include <QFrame>
#include <QImage>
#include <QRect>
#include <QStringList>

class QLabel;
#include <array>

namespace verdanta {

class PhotoImage;

// The photo panel of the tab "Данные": the four photos of the current description in two rows of
// two. Photo 1 can be enlarged to fill the tab and restored.
class PhotoPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PhotoWidth = 121;
    static constexpr int PhotoHeight = 89;
    static constexpr int NormalWidth = 257;
    static constexpr int NormalHeight = 185;

    explicit PhotoPanel(QWidget *parent = nullptr);

    // The place the panel has when photo 1 is not enlarged.
    void setNormalGeometry(const QRect &rect);
    QRect normalGeometry() const { return m_normal; }

    // Sets the four photos to the empty picture and drops the photos still being loaded.
    void clearPhotos();
    // Loads photos 1 to 4 from the paths, in order; the first that fails ends the loading without
    // a message, leaving that photo and the later ones empty. The photos are decoded in the
    // background and appear as they arrive, each only after the ones before it.
    void loadPhotos(const QStringList &paths);
    // Some photo asked for is still on its way.
    bool isLoading() const;

    // Photo 1 over the whole of `area` (the tab), left edge at 50, on black.
    void enlarge(const QRect &area);
    void restore();
    bool isEnlarged() const { return m_enlarged; }

    PhotoImage *photo(int n) const; // n = 1..4

    PhotoImage *ImageFoto0; // holds no picture: "empty" is a copy of it
    PhotoImage *ImageFoto1;
    PhotoImage *ImageFoto2;
    PhotoImage *ImageFoto3;
    PhotoImage *ImageFoto4;
    // On the enlarged panel when photo 1 has no picture: says that a click restores the panel.
    QLabel *LabelRestoreHint;

private:
    void updateHint();
    struct Slot
    {
        enum State { Empty, Waiting, Ready, Shown, Failed };
        State state = Empty;
        QString path;
        QImage image;
        PhotoLoader::Ticket ticket;
    };

    void setBackground(const QColor &colour);
    void placePhotos();
    void request(int n, const QString &path);
    void arrived(int n, const QImage &image);
    // Shows what has arrived, in order, and ends the loading at the first failure.
    void settle();
    // Photo 1 read again at the size it now has.
    void reloadFirst();

    std::array<Slot, 4> m_slots;
    QRect m_normal;
    bool m_enlarged = false;
};

} // namespace verdanta
