#pragma once

#include <QColor>
#include <QTreeView>
#include <optional>

// The task list control `TheToDoList`: a flat list of whole rows with a
// check box each, several rows selectable, columns that can be dragged
// into another order but not resized, and rows that can be dragged onto
// the tab strip. It reports the gestures; the task list acts on them.
class TTaskListView final : public QTreeView {
    Q_OBJECT

public:
    // Double clicks this close to the left edge hit the check boxes.
    static constexpr int kCheckBoxStrip = 20;
    // The rectangle of selecting by dragging: blended in this colour, with
    // a green border.
    static inline const QColor kSelectionRectangleFill{68, 201, 46};
    static inline const QColor kSelectionRectangleBorder{0, 128, 0};

    explicit TTaskListView(QWidget* parent = nullptr);

    // The selected rows, top to bottom.
    QList<int> SelectedRows() const;

signals:
    // Any mouse press in the list.
    void pressed();
    // A mouse button came up over the list: a click, on a check box too.
    void listClicked();
    // Space ticked or unticked the current row's check box.
    void checkBoxToggled();
    // A double click beyond the check-box strip.
    void doubleClickedBeyondCheckBoxes();
    void deletePressed();
    void enterPressed();
    void plusPressed();
    void resized();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ToggleCurrentCheckBox();
    QPoint ScrollOffset() const { return {horizontalOffset(), verticalOffset()}; }
    QRect SelectionRectangle() const;

    // While rows are selected by dragging from empty space, the rectangle
    // from where the drag began (in content coordinates, so it stays put
    // when the list scrolls) to the pointer is shown.
    std::optional<QPoint> rectangleStart_;
    QPoint rectangleEnd_;
};
