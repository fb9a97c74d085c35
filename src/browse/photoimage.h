#pragma once

#include <QLabel>

namespace verdanta {

// One picture of the photo panel. It reads its file at the size it is shown (a camera JPEG is
// decoded straight to a thumbnail), centred and scaled to fit with its proportions kept.
class PhotoImage : public QLabel
{
    Q_OBJECT
public:
    explicit PhotoImage(QWidget *parent = nullptr);

    // Loads the picture file at the current size. False, with the picture left as it was, when
    // the file is missing, unreadable or of no known picture format (by its extension).
    bool loadPicture(const QString &path);
    // Shows no picture.
    void clearPicture();
    // Reads the last loaded file again at the current size (after a resize); nothing when empty.
    void reloadPicture();
    bool hasPicture() const { return !m_path.isEmpty(); }
    QString picturePath() const { return m_path; }

    // The picture formats offered for photos, by file extension; empty for any other extension.
    static QByteArray formatForPath(const QString &path);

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
