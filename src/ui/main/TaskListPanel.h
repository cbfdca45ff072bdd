#pragma once

#include "widgets/DaPanelU.h"

class QLabel;
class QMenu;
class QTimer;
class TTaskListView;

// A bordered cream panel "Caption: value ▾" that opens its menu below it.
// The keyboard reaches it with Tab and opens the menu with Space, Enter or
// Alt+Down; screen readers read it as a menu button named by its caption
// and value, described by `description`.
class TChooserPanel final : public TDaPanel {
    Q_OBJECT

public:
    TChooserPanel(const QString& caption, const QString& hint, const QString& description,
                  QWidget* parent);

    QLabel* ValueLabel() const { return value_; }
    QString Value() const;
    void SetValue(const QString& value);
    // Opens `menu` at the panel's bottom-left corner.
    void PopupBelow(QMenu* menu);

signals:
    // The panel or one of its parts was pressed.
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* arrow_ = nullptr;
};

// The task area of the main window: the sort and category choosers, the
// task list with its empty-list panel, and the tab strip below them.
class TTaskListPanel final : public TDaPanel {
    Q_OBJECT

public:
    explicit TTaskListPanel(QWidget* parent);

    TChooserPanel* DaSortByPanel() const { return sortBy_; }
    TChooserPanel* DaCategoryPanel() const { return category_; }
    TTaskListView* TheToDoList() const { return list_; }
    TDaPanel* NoTasksPanel() const { return noTasks_; }
    QLabel* NoTasksLabel() const { return noTasksLabel_; }
    // Places the tab strip under the list.
    void SetTabStrip(QWidget* strip);
    // A short line over the list's lower edge that goes again after a few
    // seconds: where a repeating task went ("Next: Mon 21 Dec").
    void ShowPassingLine(const QString& text);
    QLabel* PassingLine() const { return passingLine_; }

signals:
    // A double click on the empty-list panel or its text.
    void emptyListDoubleClicked();
    // A press on the choosers or the empty-list panel.
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceEmptyListPanel();
    void CreatePassingLine();
    void PlacePassingLine();

    TChooserPanel* sortBy_ = nullptr;
    TChooserPanel* category_ = nullptr;
    TTaskListView* list_ = nullptr;
    TDaPanel* noTasks_ = nullptr;
    QLabel* passingLine_ = nullptr;
    QTimer* passingLineTimer_ = nullptr;
    QLabel* noTasksLabel_ = nullptr;
};
