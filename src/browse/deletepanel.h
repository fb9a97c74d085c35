#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace verdanta {

// The confirmation panel shown by "Удалить описание": a warning picture, the question, which
// description it is about, and the two buttons. The texts wrap; the panel is 320 pixels wide
// and as high as they need, 55 pixels at the least.
class DeletePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 320;
    static constexpr int PanelHeight = 55;

    explicit DeletePanel(QWidget *parent = nullptr);

    // Names the description that "Да, удалить описание" deletes: its row of the description
    // table and its office number.
    void setDescription(int row, bool isDescription, const QString &officeNumber);
    QSize sizeHint() const override;

    QLabel *ImageWarning;
    QLabel *LabelQuestion;
    QLabel *LabelDescription;
    QPushButton *ButtonUdaliat;
    QPushButton *ButtonNeUdaliat;
};

} // namespace verdanta
