// The wheel over boxes and spin boxes, and line breaks in single-line controls, driven as the
// window system delivers them.

#include "ui/singleline.h"
#include "ui/stringgrid.h"
#include "ui/stringtablemodel.h"
#include "ui/wheelguard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QtTest>

using namespace verdanta;

namespace {

// A window that scrolls a tall column holding a box, a spin box and a line edit.
struct Window
{
    // Held by value, with everything else below it as children: Qt deletes them along with the
    // window, so the pointers must not be deleted or outlive it.
    QWidget window;
    QScrollArea *area;
    QComboBox *box;
    QSpinBox *spin;
    QLineEdit *edit;

    Window()
    {
        window.resize(300, 200);
        auto *layout = new QVBoxLayout(&window);
        area = new QScrollArea;
        layout->addWidget(area);
        auto *column = new QWidget;
        // Ten times the window's height, so there is always room to scroll, with the controls near
        // the top where they are visible.
        column->setFixedSize(250, 2000);
        box = new QComboBox(column);
        box->setEditable(true);
        box->addItems({QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")});
        box->setGeometry(10, 20, 150, 24);
        spin = new QSpinBox(column);
        spin->setGeometry(10, 60, 100, 24);
        spin->setValue(5);
        edit = new QLineEdit(column);
        edit->setGeometry(10, 100, 150, 24);
        area->setWidget(column);
        // Called again for each Window in the same process, so repeating the call must do no harm.
        WheelGuard::installApplicationWide();
        window.show();
        // Focus needs an active window. QVERIFY would only return from the constructor and let the
        // test go on without one.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    }
};

// A notch of the wheel as the window system delivers it.
void turnWheel(QWidget *over)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    // A vertical angle of -120 is one notch downwards.
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The flag marks the event as coming from the window system. sendEvent() would clear it, hence
    // the direct call of notify().
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(over, &wheel);
}

} // namespace

// The wheel tests compare a control's value with the scroll bar's, as one notch should move one or
// the other. The paste tests go through the clipboard and real key presses, so the text takes the
// same way as a user's.
class TestInputGuards : public QObject
{
    Q_OBJECT
private slots:
    void wheelScrollsAroundAControlWithoutFocus_data();
    void wheelScrollsAroundAControlWithoutFocus();
    void wheelTurnsAControlClickedInto();
    void pastedLineBreaksBecomeBlanks_data();
    void pastedLineBreaksBecomeBlanks();
    void gridCellEditorKeepsOneLine();
};

void TestInputGuards::wheelScrollsAroundAControlWithoutFocus_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("editable box, over its line edit") << "box";
    QTest::newRow("spin box") << "spin";
}

void TestInputGuards::wheelScrollsAroundAControlWithoutFocus()
{
    QFETCH(QString, control);
    Window w;
    // Gives the focus to a third control, so neither target has it.
    w.edit->setFocus();
    // Over an editable box the pointer is really over its inner line edit, so that is where the
    // wheel event arrives.
    QWidget *target = control == u"box" ? static_cast<QWidget *>(w.box->lineEdit()) : w.spin;
    turnWheel(target);
    QCOMPARE(w.box->currentText(), QStringLiteral("один"));
    QCOMPARE(w.spin->value(), 5);
    // Nor does the wheel give the control the focus.
    QVERIFY(w.edit->hasFocus());
    QVERIFY(w.area->verticalScrollBar()->value() > 0);
}

void TestInputGuards::wheelTurnsAControlClickedInto()
{
    Window w;
    // Near the left edge, on the number: a click on the arrows would itself change the value.
    QTest::mouseClick(w.spin, Qt::LeftButton, {}, QPoint(5, w.spin->height() / 2));
    QVERIFY(w.spin->hasFocus());
    turnWheel(w.spin);
    // One notch down takes 5 to 4, and the scroll bar at 0 shows that the area did not move as
    // well.
    QCOMPARE(w.spin->value(), 4);
    QCOMPARE(w.area->verticalScrollBar()->value(), 0);

    QTest::mouseClick(w.box->lineEdit(), Qt::LeftButton);
    // The inner line edit passes its focus on to the box, so the box is the one to ask.
    QVERIFY(w.box->hasFocus());
    turnWheel(w.box->lineEdit());
    QCOMPARE(w.box->currentText(), QStringLiteral("два"));
}

void TestInputGuards::pastedLineBreaksBecomeBlanks_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("CR LF") << "Иванов\r\nПетров" << "Иванов Петров";
    QTest::newRow("LF, CR") << "a\nb\rc" << "a b c";
    QTest::newRow("trailing line break") << "Poa\n" << "Poa ";
}

void TestInputGuards::pastedLineBreaksBecomeBlanks()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    Window w;
    keepSingleLine(w.edit);
    keepSingleLine(w.box);
    QGuiApplication::clipboard()->setText(pasted);
    for (QWidget *target : {static_cast<QWidget *>(w.edit), static_cast<QWidget *>(w.box)}) {
        target->setFocus();
        // The key goes to the control with the focus, but for the box the text is held by its line
        // edit.
        QLineEdit *line = target == w.edit ? w.edit : w.box->lineEdit();
        line->clear();
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), kept);
        // The cursor belongs after the kept text, not the pasted one: the first row pastes 14
        // characters and keeps 13, so the cursor stands at 13.
        QCOMPARE(line->cursorPosition(), int(kept.size()));
    }
    // Text typed after the paste goes where the cursor is.
    QTest::keyClicks(w.edit, QStringLiteral("x"));
    QCOMPARE(w.edit->text(), kept + u'x');
}

void TestInputGuards::gridCellEditorKeepsOneLine()
{
    StringGrid grid(2, 3);
    grid.gridModel()->setEditable(true);
    // Typing is then the only way to open the editor, and the key that opens it also goes into it.
    grid.setEditTriggers(QAbstractItemView::AnyKeyPressed);
    // setItemDelegate() takes no ownership, so the grid is made the parent to delete it.
    grid.setItemDelegate(new SingleLineDelegate(&grid));
    grid.resize(200, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QTest::keyClick(&grid, Qt::Key_A);
    // The open editor has taken the focus, which is how it is found.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QGuiApplication::clipboard()->setText(QStringLiteral("b\r\nc"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return hands the text to the model only once the event loop runs, so the check waits. The
    // typed a and the pasted text, its CR LF now one blank, make up the cell.
    QTRY_COMPARE(grid.cell(1, 1), QStringLiteral("ab c"));
}

QTEST_MAIN(TestInputGuards)
#include "tst_inputguards.moc"
