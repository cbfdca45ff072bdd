#include "ui/main/TaskListView.h"

#include "widgets/DaColors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// Paints cells without the focus outline around the current row.
class TNoFocusDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

TTaskListView::TTaskListView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("TheToDoList"));
    setFrameShape(QFrame::NoFrame);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new TNoFocusDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::Highlight, SystemInactiveCaption());
    colours.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    QHeaderView* head = header();
    head->setSectionsMovable(true);
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setStretchLastSection(false);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    head->setHighlightSections(false);
    head->setStyleSheet(QStringLiteral("QHeaderView::section { background: white; }"));
}

QList<int> TTaskListView::SelectedRows() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TTaskListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
        emit deletePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        return;
    case Qt::Key_Plus:
        emit plusPressed();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void TTaskListView::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    QTreeView::mousePressEvent(event);
}

void TTaskListView::mouseDoubleClickEvent(QMouseEvent* event) {
    emit pressed();
    QTreeView::mouseDoubleClickEvent(event);
    if (event->position().x() >= kCheckBoxStrip)
        emit doubleClickedBeyondCheckBoxes();
}

void TTaskListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    emit resized();
}
