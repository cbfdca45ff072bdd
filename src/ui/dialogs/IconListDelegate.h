#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Paints the entries of the task editor's priority and category lists: the
// background of the entry's state, its 16-pixel icon 2 pixels right of and
// 1 below the entry's corner, its text 22 right of and 2 below it, on rows
// 18 pixels high (higher only when the font needs it).
class TIconListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int RowHeight = 18;
};

// The task picture at `index`, or a transparent one of the same size when
// the index has none, so that every entry's text starts at the same place.
QIcon ListIcon(int index);
