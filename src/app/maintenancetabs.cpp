/*
 * Builds the hidden maintenance tabs in a tab widget it is given, plus a small separate panel on
 * the main window. Typed codes reach runCode(), which shows or hides either one; area() supplies
 * the geometry, and arrange() reapplies it when the parent changes size. A mouse release in the
 * converter memo comes through the event filter to Memo1Click(), and a click on the panel's
 * picture comes by signal to Image3Click(). Both handlers check their input before changing
 * anything and report failures through m_showError.
 */
#include "app/maintenancetabs.h"

#include "app/artwork.h"
#include "app/moneygreen.h"
#include "store/descriptiontable.h"
#include "store/numbertext.h"
#include "store/textfile.h"
#include "ui/imagecanvas.h"
#include "ui/stringgrid.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace verdanta {

MaintenanceTabs::MaintenanceTabs(QTabWidget *pageControl2, int topBarHeight, QWidget *window, DescriptionTable &gbo,
                                 StringTable &history, const QString &workingDirectory,
                                 std::function<void(const QString &)> showError)
    : QObject(window), PageControl2(pageControl2), m_window(window), m_gbo(gbo), m_workDir(workingDirectory),
      m_showError(std::move(showError)), m_topBarHeight(topBarHeight)
{
    auto *gboTab = new QWidget;
    GBO = new StringGrid(&m_gbo, gboTab);
    GBO->setObjectName(QStringLiteral("GBO"));
    auto *gboLayout = new QVBoxLayout(gboTab);
    gboLayout->setContentsMargins(0, 0, 0, 0);
    gboLayout->addWidget(GBO);
    PageControl2->addTab(gboTab, QStringLiteral("GBO"));

    // This must stay the second tab added, because workTablesPage() finds it by index 1. Its
    // layout starts empty and belongs to the page.
    auto *workTab = new QWidget;
    workTab->setObjectName(QStringLiteral("TabSheetSpravochniki"));
    new QVBoxLayout(workTab);
    PageControl2->addTab(workTab, QStringLiteral("Справочники"));

    auto *interfaceTab = new QWidget;
    RchEd_IFS = new QPlainTextEdit(interfaceTab);
    RchEd_IFS->setObjectName(QStringLiteral("RchEd_IFS"));
    RchEd_IFS->setReadOnly(true);
    RchEd_SpV = new QPlainTextEdit(interfaceTab);
    RchEd_SpV->setObjectName(QStringLiteral("RchEd_SpV"));
    RchEd_SpV->setReadOnly(true);
    EditNomerOpisania = new QLineEdit(interfaceTab);
    EditNomerOpisania->setObjectName(QStringLiteral("EditNomerOpisania"));
    ButtonZastavka = new QPushButton(QStringLiteral("Скрыть панель-заставку"), interfaceTab);
    ButtonZastavka->setObjectName(QStringLiteral("ButtonZastavka"));
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), interfaceTab);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setToolTip(QStringLiteral("Клик: \"Interface.txt\" -> \"Interface.vlb\""));
    // Clicks in the text are delivered to the viewport, not to Memo1, so the filter is installed
    // there. The address is kept because eventFilter() compares against it.
    m_memoViewport = Memo1->viewport();
    m_memoViewport->installEventFilter(this);
    Button_YGREKA = new QPushButton(QStringLiteral("Button_YGREKA"), interfaceTab);
    Button_YGREKA->setObjectName(QStringLiteral("Button_YGREKA"));
    auto *interfaceLayout = new QGridLayout(interfaceTab);
    interfaceLayout->addWidget(RchEd_IFS, 0, 0, 4, 1);
    interfaceLayout->addWidget(RchEd_SpV, 0, 1, 4, 1);
    interfaceLayout->addWidget(EditNomerOpisania, 0, 2);
    interfaceLayout->addWidget(ButtonZastavka, 1, 2);
    interfaceLayout->addWidget(Button_YGREKA, 2, 2);
    interfaceLayout->addWidget(Memo1, 3, 2);
    PageControl2->addTab(interfaceTab, QStringLiteral("Интерфейс"));

    auto *historyTab = new QWidget;
    YGREKA = new StringGrid(&history, historyTab);
    YGREKA->setObjectName(QStringLiteral("YGREKA"));
    auto *historyLayout = new QVBoxLayout(historyTab);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(YGREKA);
    PageControl2->addTab(historyTab, QStringLiteral("YGREKA"));
    // A child of the window rather than of the tab set, so the panel can be shown while the tabs
    // are hidden.
    Panel78 = new QFrame(window);
    Panel78->setObjectName(QStringLiteral("Panel78"));
    Panel78->setFrameShape(QFrame::Box);
    paintMoneyGreen(Panel78);
    Image3 = new ImageCanvas(QSize(40, 40), Panel78);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setImage(Artwork::rowCountPicture(QSize(40, 40)).toImage());
    Image3->setToolTip(QStringLiteral("Число строк таблицы описаний"));
    Image3->move(4, 4);
    connect(Image3, &ImageCanvas::clicked, this, &MaintenanceTabs::Image3Click);
    // Until this text is edited, a click on Image3 asks for 5 rows.
    Memo2 = new QPlainTextEdit(QStringLiteral("5"), Panel78);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(48, 4, 80, 40);
    Panel78->resize(132, 48);
    Panel78->hide();

}

// The comparison is exact: case counts and nothing is trimmed. The four codes are repeated in
// runCode(), so a new one has to be added in both places.
bool MaintenanceTabs::isCode(const QString &text)
{
    return text == u"ПЖДВ" || text == u"ПЖДН" || text == u"РУЛМЕТ" || text == u"РУЛМЕН";
}

void MaintenanceTabs::runCode(const QString &code)
{
    if (code == u"ПЖДВ") {
        // Stays true after "ПЖДН", so arrange() goes on fitting the tabs while they are hidden.
        m_shown = true;
        PageControl2->setGeometry(area());
        PageControl2->show();
        PageControl2->raise();
    } else if (code == u"ПЖДН") {
        PageControl2->hide();
    } else if (code == u"РУЛМЕТ") {
        // Leaves 8 pixels at the right edge: in a window 1000 wide, the panel of 132 goes to x =
        // 860. arrange() does not move it, so after a resize it keeps this place until the code is
        // run again.
        Panel78->move(m_window->width() - Panel78->width() - 8, 60);
        Panel78->show();
        Panel78->raise();
    } else if (code == u"РУЛМЕН") {
        Panel78->hide();
    }
}

// Converts the file, not the memo: the lines just read are what gets written, so text typed into
// Memo1 is overwritten and never saved. If the read fails, both the memo and "Interface.vlb" stay
// as they were; if the write fails, the memo already shows the new text.
void MaintenanceTabs::Memo1Click()
{
    QStringList lines;
    QString error;
    if (!readTextLines(QDir(m_workDir).filePath(QStringLiteral("Interface.txt")), &lines, &error)) {
        m_showError(error);
        return;
    }
    Memo1->setPlainText(lines.join(u'\n'));
    if (!writeTextLines(QDir(m_workDir).filePath(QStringLiteral("Interface.vlb")), lines, &error))
        m_showError(error);
}

void MaintenanceTabs::Image3Click()
{
    // Only the first line counts, so "12" followed by other lines gives 12.
    const QString first = Memo2->toPlainText().section(u'\n', 0, 0);
    int rows = 0;
    if (!parseInteger(first, &rows)) {
        m_showError(QStringLiteral("\"%1\" не является целым числом: число строк таблицы описаний не изменено.").arg(first));
        return;
    }
    // A negative number is accepted and becomes 0 rows.
    m_gbo.setRowCount(qMax(0, rows));
}

QWidget *MaintenanceTabs::workTablesPage() const
{
    return PageControl2->widget(1);
}

// In the parent's coordinates, as setGeometry() expects. Only the top edge moves: a parent of 800
// x 600 with a bar of 30 gives a rectangle at y = 30, 570 high.
QRect MaintenanceTabs::area() const
{
    // The tab below its top bar: the status line stays usable, so that "ПЖДН" can be typed to
    // hide the tab set again.
    return PageControl2->parentWidget()->rect().adjusted(0, m_topBarHeight, 0, 0);
}

void MaintenanceTabs::arrange()
{
    if (m_shown)
        PageControl2->setGeometry(area());
    // Changes only the stacking order; hidden tabs stay hidden.
    PageControl2->raise();
}

bool MaintenanceTabs::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the filter also sees the viewport's last events while the
    // editor is already being destroyed, when no member of it may be called.
    if (watched == m_memoViewport && event->type() == QEvent::MouseButtonRelease)
        Memo1Click();
    // The event is passed on, not consumed, so the memo still handles the release itself.
    return QObject::eventFilter(watched, event);
}

} // namespace verdanta
