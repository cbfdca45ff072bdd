#include "ui/dialogs/IconListDelegate.h"

#include "ui/common/Pictures.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int IconSize = 16;
constexpr QPoint IconOffset(2, 1);
constexpr QPoint TextOffset(22, 2);

} // namespace

void TIconListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Paired with restore below, so this entry's font and pen do not carry over to the next one.
    painter->save();
    painter->fillRect(r,
                      option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    // An entry without an icon yields a null one, which paints nothing; the text keeps its place.
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(r.topLeft() + IconOffset, QSize(IconSize, IconSize)));

    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(r.topLeft() + TextOffset, r.bottomRight());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TIconListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    // A font 15 pixels high gives 2 + 15 + 1 = 18, just the usual row; one 20 high makes it 23.
    // The 4 pixels leave room after the text.
    return {TextOffset.x() + metrics.horizontalAdvance(text) + 4,
            std::max(RowHeight, TextOffset.y() + metrics.height() + 1)};
}

QIcon ListIcon(int index) {
    const QIcon& picture = Pictures::TaskIcon(index);
    if (!picture.isNull())
        return picture;
    // Made afresh: a pixmap must not outlive the application object.
    QPixmap blank(IconSize, IconSize);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}
