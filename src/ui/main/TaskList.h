#pragma once

#include "data/TaskFieldCache.h"
#include "data/ToDoU.h"
#include "ui/common/CategoryFilter.h"

#include <QObject>
#include <QString>
#include <vector>

class TClock;
class TMainActions;
class TTabStrip;
class TTaskFinisher;
class TTaskListModel;
class TTaskListPanel;
class TTaskListView;

// What the task list shows and how: the visible tasks of the current tab
// that pass the category filter, their order, the sort and filter choices
// with their menus and labels, the empty-list panel and which task
// commands the selection allows.
class TTaskList final : public QObject, public TCategoryFilter {
    Q_OBJECT

public:
    static inline const QStringList kColumnCaptions = {
        QStringLiteral("Subject"), QStringLiteral("Category"), QStringLiteral("Priority"),
        QStringLiteral("Due Date")};

    // The list shows the tasks of the strip's current tab.
    TTaskList(TToDoDocument& tasks, TTaskListPanel* panel, TMainActions* actions,
              const TTabStrip& strip, const TClock& clock, TTaskFinisher& finisher,
              QObject* parent);

    // Rebuilds the visible tasks from the document; no row stays selected.
    void RefreshTaskList();
    // Rebuilds the visible tasks after a change from elsewhere (the sync);
    // the current task stays selected while it is still shown.
    void RefreshKeepingSelection();
    void SelectSort(const QString& caption);
    // A sort menu entry: always descending.
    void SortByItemClick(const QString& caption);
    void TheToDoListHeaderClick(int column);
    void CategoryItemClick(const QString& caption);
    void AdjustColumns();
    void UpdateEmptyListPanel();
    void UpdateCommandStates();
    // Refills the category filter menu from the master category list.
    void RebuildCategoryMenus();

    // False while the task file holds no tab: there is then nowhere to put
    // a new task.
    bool HasCurrentTab() const;
    // The tab the list shows, -1 while there is none.
    int CurrentTabNumber() const;
    TXMLToDoType CurrentTask() const;
    std::vector<TXMLToDoType> SelectedTasks() const;
    const std::vector<TXMLToDoType>& VisibleTasks() const;
    // Selects the row showing `task`, when it is shown.
    bool SelectTask(const TXMLToDoType& task);
    // Repaints the row showing `task` after it changed in place, when it is
    // shown, and the commands its change allows.
    void RepaintTask(const TXMLToDoType& task);

    QString SortCaption() const;
    QString CategoryCaption() const override;
    void SetCategoryCaption(const QString& caption) override;
    int SortKey() const { return sortKey_; }
    bool Descending() const { return descending_; }

    TTaskListModel* Model() const { return model_; }
    TTaskListView* View() const;

private:
    void BuildMenus();
    void ShowSortMark();

    TToDoDocument& tasks_;
    TTaskListPanel* panel_;
    TMainActions* actions_;
    const TTabStrip& strip_;
    TTaskFieldCache fields_{tasks_};
    TTaskListModel* model_ = nullptr;
    int sortKey_ = 0;
    bool descending_ = false;
};
