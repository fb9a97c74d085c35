#include "browse/deletepanel.h"

#include "ui/stringtablemodel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace verdanta {
namespace {

QPixmap warningPicture(int side)
{
    QPixmap pixmap(side, side);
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
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, StringTableModel::moneyGreen());
    setPalette(pal);
    resize(PanelWidth, PanelHeight);

    ImageWarning = new QLabel(this);
    ImageWarning->setPixmap(warningPicture(32));
    ImageWarning->setGeometry(4, 4, 34, 34);

    LabelQuestion = new QLabel(QStringLiteral("Вы уверены в необходимости удалить описание?"), this);
    LabelQuestion->setStyleSheet(QStringLiteral("color: red;"));
    LabelQuestion->setGeometry(42, 2, PanelWidth - 46, 20);
    QFont small = LabelQuestion->font();
    small.setPointSizeF(qMin(small.pointSizeF(), 8.5));
    LabelQuestion->setFont(small);

    ButtonUdaliat = new QPushButton(QStringLiteral("Да, удалить описание"), this);
    ButtonUdaliat->setObjectName(QStringLiteral("ButtonUdaliat"));
    ButtonUdaliat->setStyleSheet(QStringLiteral("color: red;"));
    ButtonUdaliat->setGeometry(42, 25, 160, 25);
    ButtonUdaliat->setFont(small);

    ButtonNeUdaliat = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonNeUdaliat->setObjectName(QStringLiteral("ButtonNeUdaliat"));
    ButtonNeUdaliat->setStyleSheet(QStringLiteral("color: green;"));
    ButtonNeUdaliat->setGeometry(208, 25, 104, 25);
    ButtonNeUdaliat->setFont(small);

    hide();
}

} // namespace verdanta
