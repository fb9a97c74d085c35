#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace verdanta {

class DescriptionTable;
class ImageCanvas;
class StringGrid;
class StringTable;

// The hidden maintenance mode: the tab set `PageControl2` (the description table, the work tables
// of the analysis, the interface texts and the entry history) over the tab "Данные", and the
// panel `Panel78` that sets the row count of the description table, both shown and hidden by
// codes typed into the status line.
class MaintenanceTabs : public QObject
{
    Q_OBJECT
public:
    // The tabs go into `pageControl2`, which lies over its parent (the tab "Данные") below its
    // top bar of `topBarHeight`; `Panel78` goes onto `window`. `GBO` shows `gbo`, `YGREKA` the
    // entry history `history`. Files are read from and written to `workingDirectory`;
    // `showError` reports a failure.
    MaintenanceTabs(QTabWidget *pageControl2, int topBarHeight, QWidget *window, DescriptionTable &gbo,
                    StringTable &history, const QString &workingDirectory,
                    std::function<void(const QString &)> showError);

    // "ПЖДВ", "ПЖДН", "РУЛМЕТ" and "РУЛМЕН", compared byte for byte; any other text does nothing.
    void runCode(const QString &code);
    static bool isCode(const QString &text);
    // A click in the converter memo: "Interface.txt" becomes "Interface.vlb".
    void Memo1Click();
    // A click on the maintenance picture: the first line of `Memo2` becomes the row count.
    void Image3Click();
    // The tab "Данные" changed its size.
    void arrange();
    QWidget *workTablesPage() const;

    QTabWidget *PageControl2;
    StringGrid *GBO;
    QPlainTextEdit *RchEd_IFS;
    QPlainTextEdit *RchEd_SpV;
    QLineEdit *EditNomerOpisania;
    QPushButton *ButtonZastavka;
    QPlainTextEdit *Memo1;
    QPushButton *Button_YGREKA;
    StringGrid *YGREKA;
    QFrame *Panel78;
    ImageCanvas *Image3;
    QPlainTextEdit *Memo2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect area() const;

    QWidget *m_window;
    DescriptionTable &m_gbo;
    QString m_workDir;
    std::function<void(const QString &)> m_showError;
    int m_topBarHeight;
    bool m_shown = false;
    QObject *m_memoViewport = nullptr;
};

} // namespace verdanta
