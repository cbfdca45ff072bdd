#include "ui/main/TaskCommands.h"

#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "system/Shell.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/TaskFinisher.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListView.h"

TTaskCommands::TTaskCommands(TDataFiles& files, TTaskList& list, TShell& shell,
                             TTaskFinisher& finisher, QObject* parent)
    : QObject(parent), files_(files), list_(list), shell_(shell), finisher_(finisher) {}

void TTaskCommands::NewTask() {
    if (list_.HasCurrentTab())
        emit newTaskRequested(list_.CurrentTabNumber());
}

void TTaskCommands::EditCurrentTask() {
    const TXMLToDoType task = list_.CurrentTask();
    if (!task)
        return;
    emit editTaskRequested(task);
    // OK or Cancel: the list is sorted afresh either way.
    list_.SelectSort(list_.SortCaption());
    list_.UpdateCommandStates();
}

void TTaskCommands::ViewDetails() {
    const TXMLToDoType task = list_.CurrentTask();
    if (task)
        emit viewDetailsRequested(task);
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
    emit removingTask(task);
    ::RemoveTask(files_.Tasks().ToDoData().TaskData(), task);
}

void TTaskCommands::PurgeFinishedTasks() {
    if (!Confirm(QStringLiteral("Are you sure you want to purge all completed task?")))
        return;
    ::PurgeFinishedTasks(files_.Tasks().ToDoData().TaskData(),
                         [this](const TXMLToDoType& task) { emit removingTask(task); });
    list_.RefreshTaskList();
    files_.SaveTasks();
}

void TTaskCommands::MarkSelectedTasks(bool finished) {
    for (int row : list_.View()->SelectedRows()) {
        finisher_.SetFinished(list_.Model()->TaskAt(row), finished);
        list_.Model()->RepaintRow(row);
    }
}

void TTaskCommands::OpenAttachment() {
    const TXMLToDoType task = list_.CurrentTask();
    if (!task)
        return;
    const QString attachment = task.Attachment();
    if (!attachment.isEmpty())
        shell_.OpenDocument(attachment, QString());
}

void TTaskCommands::ListDoubleClicked() {
    if (list_.View()->SelectedRows().isEmpty())
        NewTask();
    else
        EditCurrentTask();
}
