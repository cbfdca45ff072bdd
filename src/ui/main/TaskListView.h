#pragma once

#include <QTreeView>

// The task list control `TheToDoList`: a flat list of whole rows with a
// check box each, several rows selectable, columns that can be dragged
// into another order but not resized, and rows that can be dragged onto
// the tab strip. It reports the gestures; the task list acts on them.
class TTaskListView final : public QTreeView {
    Q_OBJECT

public:
    // Double clicks this close to the left edge hit the check boxes.
    static constexpr int kCheckBoxStrip = 20;

    explicit TTaskListView(QWidget* parent = nullptr);

    // The selected rows, top to bottom.
    QList<int> SelectedRows() const;

signals:
    // Any mouse press in the list.
    void pressed();
    // A double click beyond the check-box strip.
    void doubleClickedBeyondCheckBoxes();
    void deletePressed();
    void enterPressed();
    void plusPressed();
    void resized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
