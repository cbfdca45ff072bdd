#pragma once

#include "data/ToDoU.h"

#include <QObject>

class TDataFiles;
class TShell;
class TTaskFinisher;
class TTaskList;

// What the user does to tasks from the main window: delete, purge, mark
// finished or unfinished, open the attachment, and the list's keys and
// double clicks that lead to the editor.
//
// The editor is another window: the commands ask for it by signal. It is
// modal, so it has closed again when the signal returns.
class TTaskCommands final : public QObject {
    Q_OBJECT

public:
    TTaskCommands(TDataFiles& files, TTaskList& list, TShell& shell, TTaskFinisher& finisher,
                  QObject* parent);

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

signals:
    // The editor in add mode, for a task on tab `tab`.
    void newTaskRequested(int tab);
    void editTaskRequested(const TXMLToDoType& task);
    void viewDetailsRequested(const TXMLToDoType& task);
    // `task` is about to leave the document: the notes showing it close
    // now, while it is still there to take their text.
    void removingTask(const TXMLToDoType& task);

private:
    TDataFiles& files_;
    TTaskList& list_;
    TShell& shell_;
    TTaskFinisher& finisher_;
};
