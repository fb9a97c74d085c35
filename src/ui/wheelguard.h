#pragma once

#include <QObject>

class QWidget;

namespace verdanta {

// The wheel over a drop-down box or a spin box changes its value only once the person has
// clicked into that control. Otherwise the wheel goes to what lies around it (the panel that
// scrolls, a list that turns), as over any other part of the window: a person scrolling a long
// panel must not change the values the pointer passes over. The wheel no longer gives these
// controls the focus either.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every box and spin box of the application, those made later too. Once is enough;
    // later calls do nothing.
    static void installApplicationWide();
    // The box or spin box that `widget` is or lies in (its line edit, say); null when none.
    static QWidget *guardedControl(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace verdanta
