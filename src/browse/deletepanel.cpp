/*
 * Builds the question asked before a description is deleted and keeps its wording and height in
 * step with the chosen row. The panel deletes nothing itself: DescriptionBrowser connects to its
 * two buttons and acts on their clicks. The browser calls setDescription() before it shows the
 * panel, and again when the selection moves while the panel is open. Each call rewrites the text
 * and then takes the new size from sizeHint(), which asks the layout built in the constructor.
 */
#include "browse/deletepanel.h"

#include "ui/stringtablemodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace verdanta {
namespace {

// Draws the sign in code, with the bar and the dot placed as shares of `side`. At 32 the bar runs
// from y 10.24 to 21.76 and the dot is centred at 24.96, above the triangle's base at 29.
QPixmap warningPicture(int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined, so the corners outside the triangle must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(side / 2.0, 2);
    triangle.lineTo(side - 2, side - 3);
    triangle.lineTo(2, side - 3);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(120, 60, 0), 1.5));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double cx = side / 2.0;
    p.drawRoundedRect(QRectF(cx - 2, side * 0.32, 4, side * 0.36), 2, 2);
    p.drawEllipse(QPointF(cx, side * 0.78), 2.2, 2.2);
    return pixmap;
}

} // namespace

DeletePanel::DeletePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelUdalitOpisanie"));
    setFrameShape(QFrame::Box);
    // A child widget paints no background by default; without this the controls beneath the panel
    // would show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, StringTableModel::moneyGreen());
    setPalette(pal);

    ImageWarning = new QLabel(this);
    ImageWarning->setPixmap(warningPicture(32));
    ImageWarning->setFixedSize(34, 34);
    ImageWarning->setAlignment(Qt::AlignTop);

    QFont small = font();
    // Caps the size at 8.5 points; a smaller application font stays as it is.
    small.setPointSizeF(qMin(small.pointSizeF(), 8.5));
    LabelQuestion = new QLabel(QStringLiteral("Вы уверены в необходимости удалить описание?"), this);
    LabelQuestion->setObjectName(QStringLiteral("LabelQuestion"));
    LabelQuestion->setStyleSheet(QStringLiteral("color: red;"));
    LabelQuestion->setWordWrap(true);
    LabelQuestion->setFont(small);
    LabelDescription = new QLabel(this);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    // It shows the office number as the file has it: never taken for markup.
    LabelDescription->setTextFormat(Qt::PlainText);
    LabelDescription->setWordWrap(true);
    LabelDescription->setFont(small);

    ButtonUdaliat = new QPushButton(QStringLiteral("Да, удалить описание"), this);
    ButtonUdaliat->setObjectName(QStringLiteral("ButtonUdaliat"));
    ButtonUdaliat->setStyleSheet(QStringLiteral("color: red;"));
    ButtonUdaliat->setFont(small);

    ButtonNeUdaliat = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonNeUdaliat->setObjectName(QStringLiteral("ButtonNeUdaliat"));
    ButtonNeUdaliat->setStyleSheet(QStringLiteral("color: green;"));
    ButtonNeUdaliat->setFont(small);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(ImageWarning, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(LabelQuestion);
    texts->addWidget(LabelDescription);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonUdaliat, 3);
    buttons->addWidget(ButtonNeUdaliat, 2);
    texts->addLayout(buttons);
    layout->addLayout(texts, 1);

    // Esc answers "Отмена" wherever the focus is in the window, while the panel shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Going through the button's click runs the same handlers as the mouse does.
    connect(escape, &QShortcut::activated, ButtonNeUdaliat, &QPushButton::click);

    // sizeHint() reads the layout, so this must come after the layout is installed.
    resize(sizeHint());
    hide();
}

void DeletePanel::setDescription(int row, bool isDescription, const QString &officeNumber)
{
    // An office number of blanks only counts as missing. The row is filled in before the number,
    // so a "%1" inside the number stays plain text.
    QString text;
    if (!isDescription)
        text = QStringLiteral("Строка %1 таблицы не содержит описания.").arg(row);
    else if (officeNumber.trimmed().isEmpty())
        text = QStringLiteral("Описание в строке %1 (без камерального номера).").arg(row);
    else
        text = QStringLiteral("Описание в строке %1, № камеральный %2.").arg(row).arg(officeNumber.trimmed());
    LabelDescription->setText(text);
    // Measured with the fonts and style the texts are shown in.
    ensurePolished();
    // Drops the cached sizes, so that the height is measured for the new text.
    layout()->invalidate();
    resize(sizeHint());
}

// Texts needing 90 pixels give 320 by 90; texts needing 40 give 320 by 55.
QSize DeletePanel::sizeHint() const
{
    // The width stays; the texts wrap to it.
    return QSize(PanelWidth, qMax(PanelHeight, layout()->totalHeightForWidth(PanelWidth)));
}

} // namespace verdanta
