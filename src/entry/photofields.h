#pragma once

#include "entry/entryfield.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

namespace verdanta {

// The photos of the entry panel: the four path fields `EditFoto1`..`EditFoto4` (record columns
// 47 to 50) and the strip `Panel14` of four thumbnails in front of the picture `Image7`.
class PhotoFields : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ThumbnailWidth = 73;
    static constexpr int ThumbnailHeight = 89;
    static constexpr int FieldHeight = 20;

    // The strip at the top, the fields below it one under the other, all `width` wide.
    PhotoFields(QWidget *parent, int width);

    // The strip and the fields become `width` wide.
    void setWidth(int width);

    void addFields(EntryFields &fields);
    // The cancel: every path field shows the prompt again; the thumbnails stay as they are.
    void reset();

    QLineEdit *field(int n) const; // n = 1..4

    QLineEdit *EditFoto1;
    QLineEdit *EditFoto2;
    QLineEdit *EditFoto3;
    QLineEdit *EditFoto4;
    QFrame *Panel14;
    QLabel *Image7;
    QLabel *Image_1VF;
    QLabel *Image_2VF;
    QLabel *Image_3VF;
    QLabel *Image_4VF;
};

} // namespace verdanta
