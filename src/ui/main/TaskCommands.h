#pragma once

#include "data/ToDoU.h"

#include <QObject>
#include <functional>

class TDataFiles;
class TTaskList;

// What the user does to tasks from the main window: delete, purge, mark
// finished or unfinished, open the attachment, and the list's keys and
// double clicks that lead to the editor.
class TTaskCommands final : public QObject {
    Q_OBJECT

public:
    // The editor's three modes, once the editor exists.
    struct TEditor {
        std::function<void()> newTask;
        std::function<void(const TXMLToDoType&)> editTask;
        std::function<void(const TXMLToDoType&)> viewTaskDetails;
    };

    TTaskCommands(TDataFiles& files, TTaskList& list, QObject* parent);

    void SetEditor(TEditor editor) { editor_ = std::move(editor); }
    bool HasEditor() const { return bool(editor_.newTask); }
    // Closes the yellow notes that show a task before it is removed.
    void SetCloseNotesOfTask(std::function<void(const TXMLToDoType&)> close) {
        closeNotesOfTask_ = std::move(close);
    }

    void NewTask();
    void EditCurrentTask();
    void ViewDetails();
    void DeleteSelectedTasks();
    void PurgeFinishedTasks();
    void MarkSelectedTasks(bool finished);
    void OpenAttachment();
    // Closes the task's notes and removes that very task.
    void RemoveTask(const TXMLToDoType& task);
    // A double click in the list beyond the check boxes: edit the selected
    // task, or add one when nothing is selected.
    void ListDoubleClicked();

private:
    TDataFiles& files_;
    TTaskList& list_;
    TEditor editor_;
    std::function<void(const TXMLToDoType&)> closeNotesOfTask_ = [](const TXMLToDoType&) {
    };
};
