#pragma once

#include <QList>
#include <QString>

#include <memory>

class QSettings;
class QSplitter;
class QWidget;

namespace verdanta {

// The window's size and place and the splitters' positions, kept between runs: in the user's
// settings of Verdanta, unless another file is given. What is restored always lies within the
// screen's available area, whatever screen the window was on last time.
class WindowLayout
{
public:
    // `window` and the splitters are not owned; each splitter is kept under its key. A splitter
    // added after restore() (a page built later) is restored as it is added.
    explicit WindowLayout(QWidget *window);

    void setSettingsFile(const QString &path) { m_settingsFile = path; }
    void addSplitter(const QString &key, QSplitter *splitter);

    void save() const;
    // False when nothing was kept: the caller places the window itself.
    bool restore();

    // Moves and shrinks the window, its frame included, into the available area of the screen
    // that holds most of it.
    static void fitIntoScreen(QWidget *window);

    // The settings file that the layout is kept in; other choices of the window go there too.
    std::unique_ptr<QSettings> settings() const;

private:

    QWidget *m_window;
    QString m_settingsFile;
    struct Kept
    {
        QString key;
        QSplitter *splitter;
    };
    QList<Kept> m_splitters;
    bool m_restored = false;
};

} // namespace verdanta
