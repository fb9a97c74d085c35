// Text from files shown as it stands: markup in a description file, a scale library or the
// interface file never reaches a widget as rich text (an <img> there would make the window read
// any local file, a pipe or /dev/zero included).

#include "analysis/analysissession.h"
#include "browse/browsehost.h"
#include "browse/deletepanel.h"
#include "browse/descriptionbrowser.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"
#include "ui/dialogs.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace verdanta;

namespace {

// The fixture files must hold this same markup, character for character: the tests compare
// captions, label texts and error messages with it.
const QString Image = QStringLiteral("<img src=\"/nonexistent/verdanta-probe.png\">");

QString dataFile(const char *name)
{
    return QStringLiteral(BROWSE_DATA_DIR "/") + QLatin1String(name);
}

// A host with no window behind it. The browser reaches the table through descriptionTable(), while
// a test fills the same object directly through the public member.
class FakeHost : public BrowseHost
{
public:
    DescriptionTable table;
    ScriptedDialogs shownDialogs;
    // The delete test relies on this start value: its fixture has a description in row 1, and the
    // expected question names that row.
    int current = 1;

    DescriptionTable &descriptionTable() override { return table; }
    int currentDescription() const override { return current; }
    void setCurrentDescription(int row) override { current = row; }
    void setUnsaved() override {}
    void setStatusText(const QString &) override {}
    Dialogs &dialogs() override { return shownDialogs; }
    QString descriptionFilePath() const override { return {}; }
};

// What a person reads in a tool tip: its text as a label would render it.
QString shownText(const QString &tip)
{
    // A tip may be plain or escaped and still show the same characters, so both forms are reduced
    // to what is seen: a tip holding "&lt;img" comes back as "<img". An unescaped tag would be
    // taken as a picture and vanish from the plain text, so the comparison with the caption would
    // fail.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The message box that QtDialogs shows for `text`, inspected while it is open, then closed.
struct ShownBox
{
    // Both formats start as AutoText so that a box or label that was never found fails the
    // PlainText checks instead of passing them.
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString text;
};

ShownBox showThroughQtDialogs(const QString &text, bool asQuestion)
{
    ShownBox shown;
    // Armed before the dialog opens, because the calls below return only after the box is closed;
    // the timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.format = box->textFormat();
        shown.text = box->text();
        // This is the object name QMessageBox gives its text label; the label does the drawing, so
        // its format is read as well as the box's.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shown.labelFormat = label->textFormat();
        // Ends the modal loop; without it the test would wait for a person to press a button.
        box->done(QMessageBox::Cancel);
    });
    QtDialogs dialogs;
    if (asQuestion)
        dialogs.question(nullptr, QStringLiteral("Мирвела // Вопрос"), text,
                         int(Dialogs::Button::Yes) | int(Dialogs::Button::No) | int(Dialogs::Button::Cancel),
                         Dialogs::Button::Cancel, Dialogs::Icon::Question);
    else
        dialogs.message(nullptr, QStringLiteral("Мирвела // ОШИБКА!"), text, Dialogs::Icon::Critical);
    return shown;
}

} // namespace

// Each test feeds markup from a fixture through the real code to one place where text is shown: a
// panel label, a cell's tool tip or a message box. It then checks that the characters come out
// unchanged.
class TestHostileText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void deleteQuestionShowsTheOfficeNumberLiterally();
    void narrowCellToolTipShowsAnInterfaceCaptionLiterally();
    void messagesFromFilesShowLiterally_data();
    void messagesFromFilesShowLiterally();
};

void TestHostileText::deleteQuestionShowsTheOfficeNumberLiterally()
{
    FakeHost host;
    QWidget page;
    DescriptionBrowser browser(host, &page, &page);
    QString error;
    QVERIFY2(host.table.readFile(dataFile("hostile.gbo"), nullptr, &error), qPrintable(error));
    QVERIFY(host.table.isDescription(1));

    browser.SpeedButtonOSWEGITClick();
    browser.SpeedButtonUdalitOpisanieClick();
    QLabel *label = browser.PanelUdalitOpisanie->LabelDescription;
    // The format is checked apart from the text, since text() returns the same source string even
    // when the label renders it as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("Описание в строке 1, № камеральный %1.").arg(Image + QStringLiteral("12")));
}

void TestHostileText::narrowCellToolTipShowsAnInterfaceCaptionLiterally()
{
    FakeHost host;
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    DescriptionBrowser browser(host, &page, &page);
    layout->addWidget(browser.SplitterData);
    page.resize(1200, 800);
    // The page has to be on screen before the grid's cell has a real position to point at and a
    // tool tip can appear.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QStringList lines;
    QString error;
    QVERIFY2(readTextLines(dataFile("hostile-interface.vlb"), &lines, &error), qPrintable(error));
    browser.writeTableOfContentsHeader(lines);
    StringGrid *toc = browser.StrGr_TOC;
    // Line 4 heads column 1, far narrower than the caption: resting the pointer there shows it whole.
    const QString caption = toc->cell(1, 0);
    QCOMPARE(caption, Image + QStringLiteral("№ камеральный"));
    toc->setColumnWidth(1, 41);
    // cell() takes column then row, whereas the model index takes row then column: both name
    // column 1 of row 0.
    const QRect cell = toc->visualRect(toc->model()->index(0, 1));
    // Sent straight to the viewport, so no hover delay is involved; the event needs the point both
    // in viewport and in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, cell.center(), toc->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(toc->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(shownText(QToolTip::text()), caption);
    QToolTip::hideText();
}

void TestHostileText::messagesFromFilesShowLiterally_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("asQuestion");
    QTest::newRow("cover in a description file") << QStringLiteral("cover") << false;
    QTest::newRow("minimum in a scale library") << QStringLiteral("library") << false;
    QTest::newRow("question naming a cell") << QStringLiteral("cover") << true;
}

void TestHostileText::messagesFromFilesShowLiterally()
{
    QFETCH(QString, source);
    QFETCH(bool, asQuestion);
    // The messages as "Рассчитать!" makes them from the files.
    DescriptionTable gbo;
    QStringList library;
    QString error;
    if (source == u"cover") {
        QVERIFY2(gbo.readFile(dataFile("hostile.gbo"), nullptr, &error), qPrintable(error));
    } else {
        // This table has no markup of its own, so an error containing the tag must have taken it
        // from the library. In the "cover" case the library stays empty and the tag can only come
        // from the description file.
        gbo.setCell(record::MarkerColumn, 1, record::Marker);
        gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("Carex acuta"));
        gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("5"));
        QVERIFY2(readTextLines(dataFile("hostile-library.vlb"), &library, &error), qPrintable(error));
    }
    AnalysisSession session(gbo);
    QVERIFY(!session.calculate(-1, library, nullptr, &error));
    // Guards the checks below: a failure for some other reason, with no markup in its message,
    // would prove nothing about how the box shows it.
    QVERIFY2(error.contains(Image), qPrintable(error));

    const ShownBox shown = showThroughQtDialogs(error, asQuestion);
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.labelFormat, Qt::PlainText);
    QCOMPARE(shown.text, error);
}

QTEST_MAIN(TestHostileText)
#include "tst_hostiletext.moc"
