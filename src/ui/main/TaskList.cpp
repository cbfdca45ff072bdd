#include "ui/main/TaskList.h"

#include "data/TaskOperations.h"
#include "data/TaskSort.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/Pictures.h"
#include "ui/main/MainActions.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListPanel.h"
#include "ui/main/TaskListView.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

// The category a filter menu entry stands for: a category's name, or the
// caption of "All".
QString CategoryOfEntry(const QAction* entry) {
    return entry->data().isValid() ? entry->data().toString() : entry->text();
}

constexpr int kCategoryWidth = 110;
constexpr int kPriorityWidth = 65;
constexpr int kNarrowWidth = 28;
constexpr int kDueDateWidth = 94;
constexpr int kNarrowCategoryBelow = 300;
constexpr int kNarrowPriorityBelow = 350;
// Priority texts need more room than this.
constexpr int kPriorityTextAbove = 30;

} // namespace

TTaskList::TTaskList(TToDoDocument& tasks, TTaskListPanel* panel, TMainActions* actions,
                     const TTabStrip& strip, const TClock& clock, TTaskFinisher& finisher,
                     QObject* parent)
    : QObject(parent), tasks_(tasks), panel_(panel), actions_(actions), strip_(strip) {
    model_ = new TTaskListModel(tasks_, clock, finisher, this);
    TTaskListView* list = View();
    list->setModel(model_);
    panel_->DaSortByPanel()->SetValue(kColumnCaptions[0]);
    panel_->DaCategoryPanel()->SetValue(kAllCategories);
    // The second click of a quick pair arrives as a double click: it
    // counts as a click all the same.
    for (const auto headerClick :
         {&QHeaderView::sectionClicked, &QHeaderView::sectionDoubleClicked})
        connect(list->header(), headerClick, this,
                [this](int column) { RunGuarded([&] { TheToDoListHeaderClick(column); }); });
    connect(list, &TTaskListView::resized, this, &TTaskList::AdjustColumns);
    // A click may have ticked the current task's check box without
    // changing the selection.
    for (const auto change : {&TTaskListView::listClicked, &TTaskListView::checkBoxToggled})
        connect(list, change, this, [this] { RunGuarded([this] { UpdateCommandStates(); }); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunGuarded([this] { UpdateCommandStates(); }); });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](QPoint at) {
        RunGuarded([this] { UpdateCommandStates(); });
        actions_->ToDoPopup->popup(list->viewport()->mapToGlobal(at));
    });
    BuildMenus();
    AdjustColumns();
    ShowSortMark();
    UpdateEmptyListPanel();
    UpdateCommandStates();
}

TTaskListView* TTaskList::View() const {
    return panel_->TheToDoList();
}

void TTaskList::BuildMenus() {
    for (QList<QAction*> items : {actions_->SortByItems, actions_->SortBy2Items})
        for (QAction* item : items)
            TMainActions::Bind(item, [this, item] { SortByItemClick(item->text()); });
    connect(panel_->DaSortByPanel(), &TChooserPanel::activated, this,
            [this] { panel_->DaSortByPanel()->PopupBelow(actions_->SortByMenu); });
    connect(panel_->DaCategoryPanel(), &TChooserPanel::activated, this,
            [this] { panel_->DaCategoryPanel()->PopupBelow(actions_->CategoryPopup); });
    connect(actions_->CategoryPopup, &QMenu::triggered, this, [this](QAction* item) {
        RunGuarded([&] { CategoryItemClick(CategoryOfEntry(item)); });
    });
}

bool TTaskList::HasCurrentTab() const {
    return CurrentTabNumber() >= 0;
}

int TTaskList::CurrentTabNumber() const {
    return strip_.CurrentTab();
}

void TTaskList::RefreshTaskList() {
    model_->SetVisibleTasks({});
    const int tab = CurrentTabNumber();
    if (tab >= 0)
        model_->SetVisibleTasks(
            fields_.VisibleTasks(tab, CategoryCaption(), sortKey_, descending_));
    UpdateEmptyListPanel();
    UpdateCommandStates();
}

void TTaskList::RefreshKeepingSelection() {
    // Only compared, never read: the task may have left the document.
    const TXMLToDoType current = CurrentTask();
    RefreshTaskList();
    if (!current.IsNull())
        SelectTask(current);
}

void TTaskList::SelectSort(const QString& caption) {
    const int column = int(kColumnCaptions.indexOf(caption));
    model_->SetSortColumn(column < 0 ? 0 : column);
    panel_->DaSortByPanel()->SetValue(caption);
    for (int k = 0; k < actions_->SortByItems.size(); ++k) {
        const bool chosen = actions_->SortByItems[k]->text() == caption;
        actions_->SortByItems[k]->setChecked(chosen);
        actions_->SortBy2Items[k]->setChecked(chosen);
        if (chosen)
            sortKey_ = k;
    }
    ShowSortMark();
    RefreshTaskList();
}

void TTaskList::SortByItemClick(const QString& caption) {
    descending_ = true;
    SelectSort(caption);
}

void TTaskList::TheToDoListHeaderClick(int column) {
    if (column == model_->SortColumn())
        descending_ = !descending_;
    else
        descending_ = column == TTaskListModel::PriorityColumn;
    SelectSort(kColumnCaptions.value(column));
    RefreshTaskList();
}

void TTaskList::ShowSortMark() {
    View()->header()->setSortIndicator(model_->SortColumn(),
                                       descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TTaskList::CategoryItemClick(const QString& caption) {
    panel_->DaCategoryPanel()->SetValue(caption);
    RefreshTaskList();
}

void TTaskList::AdjustColumns() {
    TTaskListView* list = View();
    const int width = list->width();
    const bool narrowPriority = width < kNarrowPriorityBelow;
    const bool narrowCategory = width < kNarrowCategoryBelow;
    const int priorityWidth = narrowPriority ? kNarrowWidth : kPriorityWidth;
    const int categoryWidth = narrowCategory ? kNarrowWidth : kCategoryWidth;
    model_->SetNarrowHeaders(narrowCategory, narrowPriority);
    model_->SetPriorityTextShown(priorityWidth > kPriorityTextAbove);
    list->setColumnWidth(TTaskListModel::PriorityColumn, priorityWidth);
    list->setColumnWidth(TTaskListModel::CategoryColumn, categoryWidth);
    list->setColumnWidth(TTaskListModel::DueDateColumn, kDueDateWidth);
    list->setColumnWidth(
        TTaskListModel::SubjectColumn,
        std::max(0, list->viewport()->width() - categoryWidth - priorityWidth - kDueDateWidth));
}

void TTaskList::UpdateEmptyListPanel() {
    QString text;
    if (tasks_.ToDoData().TaskData().Count() == 0)
        text = QStringLiteral("No tasks are entered. You can do this by clicking on 'Add Task' "
                              "from the Task menu.");
    else if (CategoryCaption() != kAllCategories)
        text = QStringLiteral("No tasks are available in this category.");
    else
        text = QStringLiteral("No tasks are available in this tab.");
    panel_->NoTasksLabel()->setText(text);
    panel_->NoTasksPanel()->setVisible(model_->VisibleTasks().empty());
}

void TTaskList::UpdateCommandStates() {
    const int selected = int(View()->SelectedRows().size());
    const TXMLToDoType current = CurrentTask();
    const bool one = selected == 1;
    const TMainActions& a = *actions_;
    for (QAction* action : {a.EditTaskTBX, a.EditTaskTBX2, a.EditTaskTBX3, a.ViewDetailsTBX,
                            a.ViewDetailsTBX2, a.YellowTBX, a.YellowTBX2})
        TMainActions::SetCommandEnabled(action, one);
    const bool attachment = one && !current.Attachment().isEmpty();
    for (QAction* action : {a.OpenAttachmentTBX, a.OpenAttachmentTBX2, a.OpenAttachmentTBX3})
        TMainActions::SetCommandEnabled(action, attachment);
    for (QAction* action : {a.RemoveTaskTBX, a.RemoveTaskTBX2, a.RemoveTaskTBX3})
        TMainActions::SetCommandEnabled(action, selected >= 1);
    // An occurrence just finished counts as finished, so that "Mark as
    // Unfinished" puts it back.
    const bool finishable = selected > 1 || (one && !model_->ShowsFinished(current));
    const bool unfinishable = selected > 1 || (one && model_->ShowsFinished(current));
    for (QAction* action : {a.FinishedTBX, a.FinishedTBX2})
        TMainActions::SetCommandEnabled(action, finishable);
    for (QAction* action : {a.UnfinishedTBX, a.UnfinishedTBX2})
        TMainActions::SetCommandEnabled(action, unfinishable);
    // A task file without tabs: no task can be added and no tab deleted or
    // renamed until a tab is created.
    for (QAction* action :
         {a.AddTaskTBX, a.AddTaskTBX2, a.AddTaskTBX3, a.AddTask, a.DeleteTabTBX, a.RenameTabTBX})
        TMainActions::SetCommandEnabled(action, HasCurrentTab());
}

void TTaskList::RebuildCategoryMenus() {
    QMenu* popup = actions_->CategoryPopup;
    const QList<QAction*> entries = popup->actions();
    for (int i = 2; i < entries.size(); ++i) {
        popup->removeAction(entries[i]);
        delete entries[i];
    }
    const TXMLCategoriesType categories = tasks_.ToDoData().Categories();
    for (const pugi::xml_node element : categories.Items()) {
        const TXMLCategoryType category(element, &tasks_);
        // The entry shows the name as it is: a single & would become a
        // shortcut mark. The name itself travels in the entry's data.
        const QString name = category.Name();
        QAction* entry = popup->addAction(Pictures::TaskIcon(category.Image()),
                                          QString(name).replace(u'&', QStringLiteral("&&")));
        entry->setData(name);
    }
}

TXMLToDoType TTaskList::CurrentTask() const {
    const QList<int> rows = View()->SelectedRows();
    return rows.isEmpty() ? TXMLToDoType() : model_->TaskAt(rows.first());
}

std::vector<TXMLToDoType> TTaskList::SelectedTasks() const {
    std::vector<TXMLToDoType> selected;
    for (int row : View()->SelectedRows())
        selected.push_back(model_->TaskAt(row));
    return selected;
}

const std::vector<TXMLToDoType>& TTaskList::VisibleTasks() const {
    return model_->VisibleTasks();
}

bool TTaskList::SelectTask(const TXMLToDoType& task) {
    const std::vector<TXMLToDoType>& visible = VisibleTasks();
    const auto found = std::find(visible.begin(), visible.end(), task);
    if (found == visible.end())
        return false;
    const QModelIndex index = model_->index(int(found - visible.begin()), 0);
    // Only the selection changes: the list keeps its scroll position.
    View()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    return true;
}

void TTaskList::RepaintTask(const TXMLToDoType& task) {
    const std::vector<TXMLToDoType>& visible = VisibleTasks();
    const auto found = std::find(visible.begin(), visible.end(), task);
    if (found == visible.end())
        return;
    model_->RepaintRow(int(found - visible.begin()));
    UpdateCommandStates();
}

QString TTaskList::SortCaption() const {
    return panel_->DaSortByPanel()->Value();
}

QString TTaskList::CategoryCaption() const {
    return panel_->DaCategoryPanel()->Value();
}

void TTaskList::SetCategoryCaption(const QString& caption) {
    panel_->DaCategoryPanel()->SetValue(caption);
}
