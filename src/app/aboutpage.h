#pragma once

#include <QObject>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace verdanta {

// The tab "О программе": the about text, its picture and the hidden button "Подсчет количества
// описаний" (`Button1`), which the window wires to the description count.
class AboutPage : public QObject
{
    Q_OBJECT
public:
    // The controls go onto `tab`.
    explicit AboutPage(QWidget *tab);

    QTextBrowser *RichEditHELP;
    QLabel *ImageKOPIA;
    QPushButton *Button1;
};

} // namespace verdanta
