#pragma once

#include "ui/photoloader.h"

#include "entry/entryfield.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;

namespace verdanta {

class EntryHost;
class PhotoImage;

// The photos of the entry panel: the four path fields `EditFoto1`..`EditFoto4` (record columns
// 47 to 50) and the strip `Panel14` of four thumbnails in front of the picture `Image7`.
//
// A double click on a path field asks for a picture file, puts its path into the field and shows
// its thumbnail. The thumbnails follow the fields when the mouse moves over the bare
// entry panel: photo 1 to 4 in order, each through the view's photo loader, until the first that
// can't be shown; that one and the later ones keep the pictures they had, without a word.
class PhotoFields : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ThumbnailWidth = 73;
    static constexpr int ThumbnailHeight = 89;
    static constexpr int FieldHeight = 20;

    // The strip at the top, the fields below it one under the other, all `width` wide. The host
    // gives the dialogs and the open description file.
    PhotoFields(QWidget *parent, int width, EntryHost &host);

    // The strip and the fields become `width` wide.
    void setWidth(int width);

    void addFields(EntryFields &fields);
    // The cancel: every path field shows the prompt again; the thumbnails stay as they are.
    void reset();

    // Choose photo n: the picture dialog; a cancelled dialog leaves the field as it was.
    void EditFoto1DblClick() { choosePhoto(1); }
    void EditFoto2DblClick() { choosePhoto(2); }
    void EditFoto3DblClick() { choosePhoto(3); }
    void EditFoto4DblClick() { choosePhoto(4); }
    // The last step of a mouse move over the bare entry panel.
    void refreshThumbnails();

    QLineEdit *field(int n) const;      // n = 1..4
    PhotoImage *thumbnail(int n) const; // n = 1..4

    QLineEdit *EditFoto1;
    QLineEdit *EditFoto2;
    QLineEdit *EditFoto3;
    QLineEdit *EditFoto4;
    QFrame *Panel14;
    QLabel *Image7;
    PhotoImage *Image_1VF;
    PhotoImage *Image_2VF;
    PhotoImage *Image_3VF;
    PhotoImage *Image_4VF;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choosePhoto(int n);
    // Thumbnails n..4 of the refresh under way.
    void refreshFrom(int n);
    // The one place where a thumbnail's picture is read: shows the picture of `path` in
    // thumbnail n and then calls `then` with whether it could.
    void loadThumbnail(int n, const QString &path, const std::function<void(bool)> &then);

    EntryHost &m_host;
    // The files the refresh under way reads, resolved; none while no refresh is under way.
    QStringList m_refreshPaths;
    bool m_refreshing = false;
    // The request under way for each thumbnail.
    std::array<PhotoLoader::Ticket, 4> m_tickets;
};

} // namespace verdanta
