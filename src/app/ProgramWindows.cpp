#include "app/ProgramWindows.h"

#include "app/DataFiles.h"
#include "ui/main/ExportPrint.h"
#include "ui/main/MainActions.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"

#include <QAction>
#include <QTabBar>

TProgramWindows::TProgramWindows(TDataFiles& files, const QStringList& arguments)
    : main_(files, arguments), categoryForm_(files, newCategoryForm_, &main_),
      taskForm_(files, &main_), newCategoryForm_(&main_), findForm_(files, &main_) {
    TBaseForm::SetMainForm(&main_);
    WireTaskEditor();
    WireCategories();
    WireFind();
    WireExportAndPrint(files);
}

void TProgramWindows::WireTaskEditor() {
    TMainForm& main = main_;
    TTaskForm& editor = taskForm_;
    editor.SetHooks({[&main] { return main.TabStrip()->CurrentTab(); },
                     [&main] { main.TaskList()->RefreshTaskList(); },
                     [this] {
                         categoryForm_.EditCategories();
                     }});
    main.SetRebuildEditorCategories([&editor] { editor.RebuildCategoryList(); });
    editor.RebuildCategoryList();

    TTaskCommands* commands = main.TaskCommands();
    commands->SetEditor({[&editor] { editor.NewTask(); },
                         [&editor](const TXMLToDoType& task) { editor.EditTask(task); },
                         [&editor](const TXMLToDoType& task) {
                             editor.ViewTaskDetails(task);
                         }});
    const TMainActions& a = *main.Actions();
    TMainActions::BindAll({a.AddTaskTBX, a.AddTaskTBX2, a.AddTaskTBX3, a.AddTask},
                          [commands] { commands->NewTask(); });
    TMainActions::BindAll({a.EditTaskTBX, a.EditTaskTBX2, a.EditTaskTBX3},
                          [commands] { commands->EditCurrentTask(); });
    TMainActions::BindAll({a.ViewDetailsTBX, a.ViewDetailsTBX2},
                          [commands] { commands->ViewDetails(); });
    // The selection decides whether editing is possible right now.
    main.TaskList()->UpdateCommandStates();
}

void TProgramWindows::WireCategories() {
    TMainForm& main = main_;
    categoryForm_.SetCommitted([&main] {
        main.RebuildCategoryMenus();
        main.TaskList()->RefreshTaskList();
    });
    categoryForm_.SetFilterCaption(
        [&main] { return main.TaskList()->CategoryCaption(); },
        [&main](const QString& caption) { main.TaskList()->SetCategoryCaption(caption); });
    TMainActions::Bind(main.Actions()->CategoriesTBX, [this] { categoryForm_.EditCategories(); });
}

void TProgramWindows::WireFind() {
    TMainForm& main = main_;
    findForm_.SetHooks(
        {[&main] { return main.TabStrip()->TheTabSet()->count(); },
         [&main](int tab) { main.TabStrip()->SelectTab(tab); },
         [&main](const TXMLToDoType& task) { return main.TaskList()->SelectTask(task); },
         [this](const TXMLToDoType& task) {
             taskForm_.EditTask(task);
         }});
    TMainActions::BindAll({main.Actions()->FindTBX, main.Actions()->FindTBX3},
                          [this] { findForm_.ShowFind(); });
}

void TProgramWindows::WireExportAndPrint(TDataFiles& files) {
    TToDoDocument& tasks = files.Tasks();
    TMainActions::Bind(main_.Actions()->ExportTBX,
                       [this, &tasks] { ExportTBXClick(&main_, tasks); });
    TMainActions::Bind(main_.Actions()->PrintTBX, [&tasks] { PrintTBXClick(tasks); });
}
