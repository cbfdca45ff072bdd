#pragma once

#include "app/ProgramSync.h"
#include "ui/common/HelpWindow.h"
#include "ui/dialogs/AboutF.h"
#include "ui/dialogs/CategoryF.h"
#include "ui/dialogs/FindF.h"
#include "ui/dialogs/MissedRemindersF.h"
#include "ui/dialogs/NewCategoryF.h"
#include "ui/dialogs/OptionsF.h"
#include "ui/dialogs/ReminderF.h"
#include "ui/dialogs/TaskF.h"
#include "ui/dialogs/WelcomeF.h"
#include "ui/main/MainF.h"

class TClock;
class TDataFiles;
class TPlatformServices;
class TReminderHold;
class TShell;
class TSleepWatch;
class TTaskFinisher;

// The program's windows, created once in this order and kept until the
// end, and the one place where they meet: which command of the main window
// opens which dialog, and what each dialog reports back. The main window's
// creation steps run once every window is connected.
//
// The process-wide objects (scheduler, hot keys, notes) exist before the
// windows and outlive them.
class TProgramWindows {
public:
    TProgramWindows(TDataFiles& files, const TClock& clock, TPlatformServices& services,
                    const TProcessWide& processWide, const QStringList& arguments);

    TMainForm& Main() { return main_; }
    TTaskForm& TaskForm() { return taskForm_; }
    TCategoryForm& CategoryForm() { return categoryForm_; }
    TFindForm& FindForm() { return findForm_; }
    TReminderForm& ReminderForm() { return reminderForm_; }
    TMissedRemindersForm& MissedRemindersForm() { return missedRemindersForm_; }
    TOptionsForm& OptionsForm() { return optionsForm_; }
    TWelcomeForm& WelcomeForm() { return welcomeForm_; }
    TAboutForm& AboutForm() { return aboutForm_; }
    THelpWindow& HelpWindow() { return helpWindow_; }
    TProgramSync& Sync() { return *sync_; }

private:
    void ConnectTaskEditor();
    void ConnectCategories();
    void ConnectFind();
    void ConnectReminders();
    void ConnectOptions();
    void ConnectHelp(TShell& shell);
    void ConnectNotes(TYellowList& notes);
    void ConnectFinishing(TYellowList& notes, TTaskFinisher& finisher);
    void ConnectSleep(TSleepWatch& sleep, TReminderHold& hold);

    TMainForm main_;
    // The master list keeps a reference to the new-category dialog, which
    // is created after it; it only opens that dialog later, on Add.
    TCategoryForm categoryForm_;
    TTaskForm taskForm_;
    TNewCategoryForm newCategoryForm_;
    TFindForm findForm_;
    TReminderForm reminderForm_;
    TMissedRemindersForm missedRemindersForm_;
    TOptionsForm optionsForm_;
    TWelcomeForm welcomeForm_;
    TAboutForm aboutForm_;
    // Not a dialog: it stays beside the program's windows. Its pages are
    // in the program's folder, which is the data folder.
    THelpWindow helpWindow_;
    // Goes first at the end: it reaches into the windows.
    std::unique_ptr<TProgramSync> sync_;
};
