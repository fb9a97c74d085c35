#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QFrame;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace verdanta {

// The two bars of the tab "Данные": the top bar `Panel1` with the status line `EditProsmotr` and
// the buttons "Валидизация" and those that start the companion programs, and the left tool bar
// `Panel5` with the file, entry, deletion and refresh buttons. The window wires their clicks.
class DataToolBars : public QObject
{
    Q_OBJECT
public:
    static constexpr int TopBarHeight = 26;
    static constexpr int ToolBarWidth = 28;

    // The bars go onto `tab`; the status line starts with `greeting`; the top bar leaves
    // `switchWidth` at its right end for the panel switch that lies over it.
    DataToolBars(QWidget *tab, const QString &greeting, int switchWidth);
    // Ctrl+O, Ctrl+S, Ctrl+Shift+S and F5 on `window` press their buttons when `reachable` says
    // the buttons can be reached (F5 asks with dataTabOnly); each hint names its key.
    void addKeys(QWidget *window, const std::function<bool(bool dataTabOnly)> &reachable);
    // More buttons at the end of the left tool bar.
    void addTools(const QList<QToolButton *> &buttons);

    QFrame *Panel1;
    QLineEdit *EditProsmotr;
    QToolButton *SpeedButtonRederirod;
    QToolButton *SpeedButtonRedTaxon;
    QToolButton *SpeedButtonAmbitor;
    QToolButton *SpeedButtonCollection;
    QFrame *Panel5;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButtonSave;
    QToolButton *InSav;
    QToolButton *SpeedButtonRedaktir;
    QToolButton *SpeedButtonUdalitOpisanie;
    QToolButton *SpeedButtonOSWEGIT;

private:
    QVBoxLayout *m_tools;
};

} // namespace verdanta
