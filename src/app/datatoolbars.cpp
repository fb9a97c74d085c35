/*
 * Builds the top bar and the left tool column of a tab and ties window-wide keys to some of their
 * buttons. The constructor creates the widgets and lays out the inside of each bar; addTools()
 * then extends the column, and addKeys() adds the keys and writes them into the hints. A key
 * presses its button through click(), so whatever is connected to the button runs the same way for
 * key and mouse.
 */
#include "app/datatoolbars.h"

#include "app/artwork.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace verdanta {
namespace {

// Gives the buttons their common look. The size is fixed here, so a button that needs more room
// must set its own size afterwards.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, Artwork::Tool icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(Artwork::toolIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    return button;
}

} // namespace

// This object and both bars are children of the tab and are deleted with it.
DataToolBars::DataToolBars(QWidget *tab, const QString &greeting, int switchWidth) : QObject(tab)
{
    Panel1 = new QFrame(tab);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMouseTracking(true);
    // Made empty, then given its text: a line edit made with its text lays the text out three
    // times over, and the greeting is long.
    EditProsmotr = new QLineEdit(Panel1);
    EditProsmotr->setObjectName(QStringLiteral("EditProsmotr"));
    EditProsmotr->setMouseTracking(true);
    EditProsmotr->setText(greeting);
    // Setting the text leaves the cursor at its end, which would scroll a long greeting to its
    // tail; this shows the beginning.
    EditProsmotr->setCursorPosition(0);

    SpeedButtonRederirod = toolButton(Panel1, "SpeedButtonRederirod", QStringLiteral("Валидизация"),
                                      Artwork::Tool::Validate);
    SpeedButtonRederirod->setText(QStringLiteral("Валидизация"));
    SpeedButtonRederirod->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Replaces the 26 by 26 square from toolButton(), which has no room for a caption beside the
    // icon.
    SpeedButtonRederirod->setFixedSize(112, 26);
    SpeedButtonRedTaxon = toolButton(Panel1, "SpeedButtonRedTaxon",
                                     QStringLiteral("Запустить программу редактирования списков таксонов"),
                                     Artwork::Tool::TaxonEditor);
    SpeedButtonAmbitor = toolButton(Panel1, "SpeedButtonAmbitor",
                                    QStringLiteral("Запустить программу редактирования экологических шкал"),
                                    Artwork::Tool::ScaleEditor);
    // Made without toolButton(), since it shows a caption and no icon and takes its size from the
    // layout.
    SpeedButtonCollection = new QToolButton(Panel1);
    SpeedButtonCollection->setObjectName(QStringLiteral("SpeedButtonCollection"));
    SpeedButtonCollection->setText(QStringLiteral("Коллекция"));

    Panel5 = new QFrame(tab);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *tools = m_tools = new QVBoxLayout(Panel5);
    tools->setContentsMargins(1, 1, 1, 1);
    tools->setSpacing(0);
    SpeedButton1 = toolButton(Panel5, "SpeedButton1", QStringLiteral("Создать новый файл"), Artwork::Tool::NewFile);
    SpeedButton2 = toolButton(Panel5, "SpeedButton2", QStringLiteral("Открыть"), Artwork::Tool::Open);
    SpeedButton3 = toolButton(Panel5, "SpeedButton3", QStringLiteral("Сохранить как ..."), Artwork::Tool::SaveAs);
    SpeedButtonSave = toolButton(Panel5, "SpeedButtonSave", QStringLiteral("Сохранить"), Artwork::Tool::Save);
    InSav = toolButton(Panel5, "InSav", QStringLiteral("Новое описание (Ctrl+N)"), Artwork::Tool::NewDescription);
    // This key belongs to the button itself, so Qt ignores it while the button is hidden or
    // disabled. The keys from addKeys() belong to the window and ask `reachable` instead.
    InSav->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    SpeedButtonRedaktir = toolButton(Panel5, "SpeedButtonRedaktir", QStringLiteral("Редактировать (Ctrl+E)"),
                                     Artwork::Tool::Edit);
    SpeedButtonRedaktir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    SpeedButtonUdalitOpisanie = toolButton(Panel5, "SpeedButtonUdalitOpisanie", QStringLiteral("Удалить описание"),
                                           Artwork::Tool::Delete);
    SpeedButtonOSWEGIT = toolButton(Panel5, "SpeedButtonOSWEGIT", QStringLiteral("Обновить данные"),
                                    Artwork::Tool::Refresh);
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButtonSave, InSav, SpeedButtonRedaktir,
                           SpeedButtonUdalitOpisanie, SpeedButtonOSWEGIT})
        tools->addWidget(b);
    // Must stay the last item of the column: addTools() finds its place by counting back from it.
    tools->addStretch();

    // The top bar over the whole tab: the status line takes the width that the buttons and the
    // panel switch (which lies over the bar's right end, so that it can open downwards) leave.
    Panel1->setFixedHeight(TopBarHeight);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    // The only item with a stretch factor, so it takes the spare width of the bar.
    bar->addWidget(EditProsmotr, 1);
    EditProsmotr->setMinimumWidth(200);
    EditProsmotr->setFixedHeight(TopBarHeight - 4);
    bar->addSpacing(4);
    bar->addWidget(SpeedButtonRederirod);
    bar->addWidget(SpeedButtonRedTaxon);
    bar->addWidget(SpeedButtonAmbitor);
    bar->addWidget(SpeedButtonCollection);
    // Keeps the buttons clear of the switch, with 6 pixels to spare: a switch 100 wide reserves
    // 106.
    bar->addSpacing(switchWidth + 6);

    Panel5->setFixedWidth(ToolBarWidth);
}

// The buttons keep their given order. With eight buttons and the stretch the count is 9, so the
// first new one goes in at 8 and pushes the stretch to 9, where the second goes in.
void DataToolBars::addTools(const QList<QToolButton *> &buttons)
{
    // Before the stretch that keeps the column at the top.
    for (QToolButton *b : buttons)
        m_tools->insertWidget(m_tools->count() - 1, b);
}

// Meant to be called once: a second call would append the keys to the hints again and make
// duplicate shortcuts, which Qt treats as ambiguous and does not activate. `reachable` is copied
// into each connection, so whatever it refers to must live as long as the shortcuts can fire.
void DataToolBars::addKeys(QWidget *window, const std::function<bool(bool dataTabOnly)> &reachable)
{
    // The file commands work from every tab; F5 refreshes the view that the data tab shows.
    const struct { QToolButton *button; QKeySequence key; bool dataTabOnly; } keys[] = {
        {SpeedButton2, QKeySequence(Qt::CTRL | Qt::Key_O), false},
        {SpeedButtonSave, QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {SpeedButton3, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false},
        {SpeedButtonOSWEGIT, QKeySequence(Qt::Key_F5), true},
    };
    for (const auto &k : keys) {
        QToolButton *button = k.button;
        const bool dataTabOnly = k.dataTabOnly;
        // Extends the hint set by the constructor, for example "Открыть" to "Открыть (Ctrl+O)",
        // with the key spelled as the platform does.
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->toolTip(), k.key.toString(QKeySequence::NativeText)));
        auto *shortcut = new QShortcut(k.key, window);
        shortcut->setObjectName(button->objectName() + QStringLiteral("Key"));
        // The button and the flag are captured by value, because the table of keys is gone once
        // this method returns. The question is put at each key press, so the answer follows the
        // current state of the window; click() itself does nothing on a disabled button.
        connect(shortcut, &QShortcut::activated, this, [reachable, button, dataTabOnly] {
            if (reachable(dataTabOnly))
                button->click();
        });
    }
}

} // namespace verdanta
