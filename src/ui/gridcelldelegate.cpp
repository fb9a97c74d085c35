/*
 * Paints grid cells, leaving out the style's item drawing where the result can be had with less
 * work. paint() tries the cheap ways first: an empty cell returns at once, a plain line of text
 * goes to paintPlainLine(), and the rest goes to the style. optionFromModelAlone() decides which
 * drawsNothing() is asked, the one before the style option is filled or the one after, so the two
 * must agree on what counts as empty.
 */
#include "ui/gridcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

namespace verdanta {
namespace {

constexpr QStyle::State CellMarks = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;

// An empty cell as the model's data tell it, without the whole option (most of the cells).
bool drawsNothing(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // A valid background counts even if its brush is NoBrush; such a cell is passed on to the
    // style.
    return !(option.state & CellMarks) && !(option.features & QStyleOptionViewItem::Alternate)
        && index.data(Qt::DisplayRole).toString().isEmpty() && !index.data(Qt::BackgroundRole).isValid()
        && !index.data(Qt::DecorationRole).isValid() && !index.data(Qt::CheckStateRole).isValid();
}

// Asked after initStyleOption(), so a colour or text that a subclass adds there keeps the cell
// from being skipped.
bool drawsNothing(const QStyleOptionViewItem &option)
{
    return !(option.state & CellMarks) && !(option.features & QStyleOptionViewItem::Alternate)
        && option.text.isEmpty() && option.backgroundBrush.style() == Qt::NoBrush
        && !(option.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator));
}

// Turns away what paintPlainLine() has no step for: highlight, focus frame, icon, check box,
// wrapped text and right-to-left layout.
bool isPlainLine(const QStyleOptionViewItem &option)
{
    // A cell under the pointer is left to the style, whatever it makes of that.
    return !(option.state & (CellMarks | QStyle::State_MouseOver))
        && (option.features & QStyleOptionViewItem::HasDisplay)
        && !(option.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator
                                | QStyleOptionViewItem::WrapText))
        && option.direction == Qt::LeftToRight && !option.text.isEmpty();
}

// The style whose item drawing paintPlainLine() repeats step by step: the one the window runs under.
bool drawsItemsAsFusion(const QStyle *style)
{
    // A proxy style reports its own class name, even with Fusion beneath it, and so draws its
    // cells itself.
    return style && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// What the style draws for such a cell: its background, then its text, vertically centred in
// the cell less the focus frame's margin on each side, elided where it does not fit.
void paintPlainLine(QPainter *painter, const QStyleOptionViewItem &option, const QStyle *style)
{
    const QWidget *widget = option.widget;
    painter->save();
    painter->setClipRect(option.rect);
    if (option.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        // A textured brush then starts its pattern at the cell's corner, whatever the cell's place
        // in the view.
        painter->setBrushOrigin(option.rect.topLeft());
        painter->fillRect(option.rect, option.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    QPalette::ColorGroup group = (widget ? widget->isEnabled() : bool(option.state & QStyle::State_Enabled))
        ? QPalette::Normal : QPalette::Disabled;
    // Only an enabled cell can turn Inactive; a disabled one keeps the Disabled colour in any
    // window.
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(option.palette.color(group, QPalette::Text));

    // With a metric of 2 the margin is 3, so a cell 100 px wide leaves 94 px for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    // No break is made for lack of width, so the single line created below can be wider than the
    // cell, which is how the need to elide is found.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    // Under vertical centring, text 14 px high in a cell 20 px high starts 3 px down (10 - 7).
    const QRect placed = QStyle::alignedRect(option.direction, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    const QPointF position = placed.topLeft();
    if (line.naturalTextWidth() > textRect.width()) {
        const QString elided = QFontMetrics(option.font).elidedText(option.text, option.textElideMode, textRect.width());
        painter->setFont(option.font);
        // drawText() takes the baseline, while line.draw() takes the top left corner, hence the
        // added ascent. The painter also needs the font set here, which the layout otherwise
        // brings along.
        painter->drawText(QPointF(position.x() + line.x(), position.y() + line.y() + line.ascent()), elided);
    } else {
        line.draw(painter, position);
    }
    painter->restore();
}

} // namespace

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Tested before the option is copied and filled, which is the work this saves.
    if (optionFromModelAlone() && drawsNothing(option, index))
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!optionFromModelAlone() && drawsNothing(opt))
        return;
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (isPlainLine(opt) && drawsItemsAsFusion(style)) {
        paintPlainLine(painter, opt, style);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace verdanta
