#include "ui/main/TaskListView.h"

#include "widgets/AccessibleNames.h"
#include "widgets/DaColors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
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
    NameControl(this, QStringLiteral("Tasks"),
                QStringLiteral("The tasks of the current tab. Space marks the current task as "
                               "finished or unfinished, Enter edits it, Delete deletes the "
                               "selected tasks, + adds a task"));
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
    // Subject too: any column can be dragged to any place.
    head->setFirstSectionMovable(true);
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

// The focused row is not outlined, so a current row without a selection
// would be where Space and the arrow keys act unseen. Coming in by the
// keyboard, that row is chosen, so that it shows; coming back with the
// window, no row is current until the arrow keys choose one.
void TTaskListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    QItemSelectionModel* selection = selectionModel();
    if (!selection || selection->hasSelection() || event->reason() == Qt::MouseFocusReason)
        return;
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        const QModelIndex row = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
        if (row.isValid())
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        break;
    }
    default:
        selection->clearCurrentIndex();
        break;
    }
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
    case Qt::Key_Space:
        // The check box of the current row, whichever cell is current.
        if (event->modifiers() == Qt::NoModifier && ToggleCurrentCheckBox()) {
            emit checkBoxToggled();
            return;
        }
        [[fallthrough]];
    default:
        QTreeView::keyPressEvent(event);
    }
}

bool TTaskListView::ToggleCurrentCheckBox() {
    const QModelIndex box = currentIndex().siblingAtColumn(0);
    if (!box.isValid() || !(box.flags() & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model()->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TTaskListView::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    const QPoint at = event->position().toPoint();
    // A press on a row may start dragging rows to a tab; one on empty space
    // selects the rows the pointer is then dragged over.
    if (event->button() == Qt::LeftButton && !indexAt(at).isValid()) {
        rectangleStart_ = at + ScrollOffset();
        rectangleEnd_ = at;
    }
    QTreeView::mousePressEvent(event);
}

void TTaskListView::mouseMoveEvent(QMouseEvent* event) {
    if (rectangleStart_) {
        if (event->buttons() & Qt::LeftButton) {
            rectangleEnd_ = event->position().toPoint();
        } else {
            rectangleStart_.reset();
        }
        viewport()->update();
    }
    QTreeView::mouseMoveEvent(event);
}

void TTaskListView::mouseReleaseEvent(QMouseEvent* event) {
    if (rectangleStart_) {
        rectangleStart_.reset();
        viewport()->update();
    }
    QTreeView::mouseReleaseEvent(event);
    emit listClicked();
}

QRect TTaskListView::SelectionRectangle() const {
    // From corner to corner, both included, whichever way it was dragged.
    const QPoint start = *rectangleStart_ - ScrollOffset();
    return QRect(
        QPoint(std::min(start.x(), rectangleEnd_.x()), std::min(start.y(), rectangleEnd_.y())),
        QPoint(std::max(start.x(), rectangleEnd_.x()), std::max(start.y(), rectangleEnd_.y())));
}

void TTaskListView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!rectangleStart_)
        return;
    QPainter painter(viewport());
    QColor fill = kSelectionRectangleFill;
    fill.setAlpha(80);
    const QRect rectangle = SelectionRectangle();
    painter.fillRect(rectangle, fill);
    painter.setPen(kSelectionRectangleBorder);
    painter.drawRect(rectangle.adjusted(0, 0, -1, -1));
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
