#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace verdanta {

// The confirmation panel shown by "Удалить описание": a warning picture, the question and the
// two buttons.
class DeletePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 320;
    static constexpr int PanelHeight = 55;

    explicit DeletePanel(QWidget *parent = nullptr);

    QLabel *ImageWarning;
    QLabel *LabelQuestion;
    QPushButton *ButtonUdaliat;
    QPushButton *ButtonNeUdaliat;
};

} // namespace verdanta
