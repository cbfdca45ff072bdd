#include "ui/main/TaskCommands.h"

#include "app/DataFiles.h"
#include "data/TaskOperations.h"
#include "ui/dialogs/MessageBoxes.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListView.h"
#include "util/ShellOpen.h"

TTaskCommands::TTaskCommands(TDataFiles& files, TTaskList& list, QObject* parent)
    : QObject(parent), files_(files), list_(list) {}

void TTaskCommands::NewTask() {
    if (editor_.newTask && list_.HasCurrentTab())
        editor_.newTask();
}

void TTaskCommands::EditCurrentTask() {
    const TXMLToDoType task = list_.CurrentTask();
    if (!task || !editor_.editTask)
        return;
    editor_.editTask(task);
    // OK or Cancel: the list is sorted afresh either way.
    list_.SelectSort(list_.SortCaption());
    list_.UpdateCommandStates();
}

void TTaskCommands::ViewDetails() {
    const TXMLToDoType task = list_.CurrentTask();
    if (task && editor_.viewTaskDetails)
        editor_.viewTaskDetails(task);
}

void TTaskCommands::DeleteSelectedTasks() {
    const std::vector<TXMLToDoType> selected = list_.SelectedTasks();
    if (selected.empty())
        return;
    const QString question =
        selected.size() == 1
            ? QStringLiteral("Are you sure you want to delete the selected task?")
            : QStringLiteral("Are you sure you want to delete the selected tasks?");
    if (!Confirm(question))
        return;
    for (const TXMLToDoType& task : selected)
        RemoveTask(task);
    list_.RefreshTaskList();
    files_.SaveTasks();
}

void TTaskCommands::RemoveTask(const TXMLToDoType& task) {
    closeNotesOfTask_(task);
    ::RemoveTask(files_.Tasks().ToDoData().TaskData(), task);
}

void TTaskCommands::PurgeFinishedTasks() {
    if (!Confirm(QStringLiteral("Are you sure you want to purge all completed task?")))
        return;
    ::PurgeFinishedTasks(files_.Tasks().ToDoData().TaskData(), closeNotesOfTask_);
    list_.RefreshTaskList();
    files_.SaveTasks();
}

void TTaskCommands::MarkSelectedTasks(bool finished) {
    for (int row : list_.View()->SelectedRows()) {
        list_.Model()->TaskAt(row).SetCompleted(finished);
        list_.Model()->RepaintRow(row);
    }
}

void TTaskCommands::OpenAttachment() {
    const TXMLToDoType task = list_.CurrentTask();
    if (!task)
        return;
    const QString attachment = task.Attachment();
    if (!attachment.isEmpty())
        OpenDocument(attachment, QString());
}

void TTaskCommands::ListDoubleClicked() {
    if (list_.View()->SelectedRows().isEmpty())
        NewTask();
    else
        EditCurrentTask();
}
