#include "app/ProgramWindows.h"

#include "data/DataFiles.h"
#include "reminders/ReminderHold.h"
#include "reminders/YellowF.h"
#include "system/PlatformServices.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/TaskFinisher.h"
#include "ui/main/MainActions.h"
#include "ui/main/ReminderBalloon.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"

TProgramWindows::TProgramWindows(TDataFiles& files, const TClock& clock,
                                 TPlatformServices& services, const TProcessWide& processWide,
                                 const QStringList& arguments)
    : main_(files, clock, services, processWide, arguments),
      categoryForm_(files, newCategoryForm_, *main_.TaskList(), &main_),
      taskForm_(files, clock, services.Shell(), processWide.finisher, &main_),
      newCategoryForm_(&main_), findForm_(files, main_, &main_),
      reminderForm_(services.Sound(), clock, processWide.finisher, &main_),
      missedRemindersForm_(services.Sound(), clock, &main_),
      optionsForm_(files, main_, processWide.hotKeys, services.Placement(), services.Tray(),
                   services.Secrets(), &main_),
      welcomeForm_(files, services.Shell(), services.Tray(), &main_),
      aboutForm_(files, services.Shell(), &main_),
      helpWindow_(files.Paths().Folder + QStringLiteral("/help")) {
    TBaseForm::SetMainForm(&main_);
    ConnectTaskEditor();
    ConnectCategories();
    ConnectFind();
    ConnectReminders();
    ConnectOptions();
    ConnectHelp(services.Shell());
    ConnectNotes(processWide.notes);
    ConnectFinishing(processWide.notes, processWide.finisher);
    main_.FormCreate();
    // A start in the tray shows no window that would fill the editor's
    // list, and the tray menu can open the editor at once.
    taskForm_.RebuildCategoryList();
    sync_ = std::make_unique<TProgramSync>(files, clock, services, *this, processWide.notes,
                                           processWide.reminderHold);
    ConnectSleep(services.SleepWatch(), processWide.reminderHold);
}

void TProgramWindows::ConnectTaskEditor() {
    TTaskCommands* commands = main_.TaskCommands();
    QObject::connect(commands, &TTaskCommands::newTaskRequested, &taskForm_, &TTaskForm::NewTask);
    QObject::connect(commands, &TTaskCommands::editTaskRequested, &taskForm_, &TTaskForm::EditTask);
    QObject::connect(commands, &TTaskCommands::viewDetailsRequested, &taskForm_,
                     &TTaskForm::ViewTaskDetails);
    QObject::connect(&taskForm_, &TTaskForm::taskAdded, main_.TaskList(),
                     &TTaskList::RefreshTaskList);
    QObject::connect(&main_, &TMainForm::categoryMenusRebuilt, &taskForm_,
                     &TTaskForm::RebuildCategoryList);

    const TMainActions& a = *main_.Actions();
    TMainActions::BindAll({a.AddTaskTBX, a.AddTaskTBX2, a.AddTaskTBX3, a.AddTask},
                          [commands] { commands->NewTask(); });
    TMainActions::BindAll({a.EditTaskTBX, a.EditTaskTBX2, a.EditTaskTBX3},
                          [commands] { commands->EditCurrentTask(); });
    TMainActions::BindAll({a.ViewDetailsTBX, a.ViewDetailsTBX2},
                          [commands] { commands->ViewDetails(); });
    // The selection decides whether editing is possible right now.
    main_.TaskList()->UpdateCommandStates();
}

void TProgramWindows::ConnectCategories() {
    QObject::connect(&categoryForm_, &TCategoryForm::committed, &main_,
                     &TMainForm::RebuildCategoryMenus);
    QObject::connect(&categoryForm_, &TCategoryForm::committed, main_.TaskList(),
                     &TTaskList::RefreshTaskList);
    QObject::connect(&taskForm_, &TTaskForm::categoriesRequested, &categoryForm_,
                     [this] { RunGuarded([this] { categoryForm_.EditCategories(); }); });
    TMainActions::Bind(main_.Actions()->CategoriesTBX, [this] { categoryForm_.EditCategories(); });
}

void TProgramWindows::ConnectFind() {
    QObject::connect(&findForm_, &TFindForm::editTaskRequested, &taskForm_, &TTaskForm::EditTask);
    TMainActions::BindAll({main_.Actions()->FindTBX, main_.Actions()->FindTBX3},
                          [this] { findForm_.ShowFind(); });
}

void TProgramWindows::ConnectReminders() {
    QObject::connect(&main_, &TMainForm::reminderSoundRequested, &reminderForm_,
                     &TReminderForm::PlayReminderSound);
    QObject::connect(&main_, &TMainForm::reminderWindowRequested, &reminderForm_,
                     &TReminderForm::ShowReminder);
    QObject::connect(&reminderForm_, &TReminderForm::editTaskRequested, &taskForm_,
                     &TTaskForm::EditTask);
    QObject::connect(main_.Balloon(), &TReminderBalloon::clicked, &taskForm_, &TTaskForm::EditTask);
    // Many at once: one list, or one notification that opens it.
    QObject::connect(&main_, &TMainForm::missedSoundRequested, &missedRemindersForm_,
                     &TMissedRemindersForm::PlayReminderSound);
    QObject::connect(&main_, &TMainForm::missedListRequested, &missedRemindersForm_,
                     &TMissedRemindersForm::ShowMissed);
    QObject::connect(main_.Balloon(), &TReminderBalloon::togetherClicked, &missedRemindersForm_,
                     &TMissedRemindersForm::ShowMissed);
    QObject::connect(&missedRemindersForm_, &TMissedRemindersForm::editTaskRequested, &taskForm_,
                     &TTaskForm::EditTask);
    TTaskCommands* commands = main_.TaskCommands();
    QObject::connect(commands, &TTaskCommands::removingTask, &reminderForm_,
                     &TReminderForm::ForgetTask);
    QObject::connect(commands, &TTaskCommands::removingTask, &missedRemindersForm_,
                     &TMissedRemindersForm::ForgetTask);
    QObject::connect(commands, &TTaskCommands::removingTask, main_.Balloon(),
                     &TReminderBalloon::ForgetTask);
}

void TProgramWindows::ConnectOptions() {
    TMainActions::BindAll({main_.Actions()->OptionsTBX, main_.Actions()->OptionsTBX3},
                          [this] { optionsForm_.EditOptions(); });
}

void TProgramWindows::ConnectHelp(TShell& shell) {
    QObject::connect(&main_, &TMainForm::helpRequested, &helpWindow_, &THelpWindow::ShowTopic);
    QObject::connect(&welcomeForm_, &TWelcomeForm::helpTopicRequested, &helpWindow_,
                     &THelpWindow::ShowTopic);
    QObject::connect(&helpWindow_, &THelpWindow::webLinkClicked, &helpWindow_,
                     [&shell](const QUrl& address) { shell.OpenUrl(address.toString()); });
    QObject::connect(&welcomeForm_, &TWelcomeForm::optionsRequested, &optionsForm_,
                     &TOptionsForm::EditOptions);
    // Once the main window is on screen, not while it is being shown: the
    // welcome window is modal and would keep it from appearing.
    QObject::connect(&main_, &TMainForm::welcomeRequested, &welcomeForm_,
                     &TWelcomeForm::ShowWelcomeOnce, Qt::QueuedConnection);
    const TMainActions& a = *main_.Actions();
    TMainActions::Bind(a.WelcomeTBX, [this] { welcomeForm_.ShowWelcomeWindow(); });
    TMainActions::BindAll({a.AboutTBX, a.AboutItem}, [this] { aboutForm_.ShowAbout(); });
}

void TProgramWindows::ConnectNotes(TYellowList& notes) {
    QObject::connect(&main_, &TMainForm::yellowNoteRequested, &notes, &TYellowList::CreateNote);
    QObject::connect(main_.TaskCommands(), &TTaskCommands::removingTask, &notes,
                     &TYellowList::CloseNotesOfTask);
    // Text typed into a note that is still open is kept by the save that
    // follows.
    QObject::connect(&main_, &TMainForm::closing, &notes, &TYellowList::StoreOpenNoteTexts);
}

// A note finishes its task as the list does; every open note then shows
// where its task went.
void TProgramWindows::ConnectFinishing(TYellowList& notes, TTaskFinisher& finisher) {
    QObject::connect(
        &notes, &TYellowList::finishRequested, &finisher,
        [&finisher](const TXMLToDoType& task) { RunGuarded([&] { finisher.Finish(task); }); });
    QObject::connect(&finisher, &TTaskFinisher::changed, &notes, &TYellowList::RefreshOpenNotes);
}

// Waking from sleep counts as a start: the reminders of synced tabs that
// came due meanwhile wait for a sync that starts at the wake (the hold is
// released by the end of that run, TProgramSync), and the rest go out in
// one check at once, together when they are many. Without an account
// nothing waits.
void TProgramWindows::ConnectSleep(TSleepWatch& sleep, TReminderHold& hold) {
    TSyncService& service = sync_->Service();
    QObject::connect(&sleep, &TSleepWatch::sleeping, &main_, [&service, &hold] {
        if (service.Status().configured)
            hold.Sleep();
    });
    QObject::connect(&sleep, &TSleepWatch::woke, &main_, [this, &service, &hold] {
        if (service.Status().configured) {
            hold.Wake();
            // The network may still be coming up: a run that fails for it
            // is tried again when it is back.
            service.SyncNow();
        } else {
            hold.Release();
        }
        RunGuarded([this] { main_.CheckReminders(); });
    });
}
