#pragma once

#include <QLabel>

namespace verdanta {

// One picture of the photo panel, centred in its place. What it shows is decoded elsewhere (the
// photo loader) at the size it is shown.
class PhotoImage : public QLabel
{
    Q_OBJECT
public:
    explicit PhotoImage(QWidget *parent = nullptr);

    // Shows `image`, the picture of the file `path`.
    void setPicture(const QImage &image, const QString &path);
    // Shows no picture.
    void clearPicture();
    bool hasPicture() const { return !m_path.isEmpty(); }
    QString picturePath() const { return m_path; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_path;
    bool m_afterDoubleClick = false;
};

} // namespace verdanta
