#pragma once

#include "app/ProgramWindows.h"
#include "data/DataFiles.h"
#include "reminders/ReminderHold.h"
#include "reminders/SchedulerU.h"
#include "reminders/YellowF.h"
#include "support/FixedTrayHost.h"
#include "support/ManualClock.h"
#include "support/RecordingShell.h"
#include "support/RecordingSound.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestFiles.h"
#include "system/HotKeyU.h"
#include "system/LiveUpdaterU.h"
#include "system/PlatformServices.h"
#include "ui/common/TaskFinisher.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The program's real windows, created and wired as start-up does, over a
// private data folder holding the supplied files: real files, scripted
// message boxes, a clock that stands still at 15 December 2026, 09:30, a
// private settings store for the window placement, and a desktop that
// only records what it is asked to open and play.
//
// Global hot keys are real on an X server and missing offscreen; log-on
// entries go to private XDG folders (autostartHome, autostartSystem).
//
// The scheduler runs on the fixed clock: the reminder check is due at its
// first pass after the start and then whenever a test moves the clock on
// by a second and runs a pass (Tick).
class TProgramFixture : public ::testing::Test {
protected:
    TProgramFixture();
    ~TProgramFixture() override;

    // Puts a task file (or a configuration) into the data folder before
    // the program starts.
    void WriteTasks(const QByteArray& xml) const;
    void WriteConfiguration(const QByteArray& xml) const;

    // The desktop notifications, or the watch on the machine's sleep, of
    // the runs that follow; none until a test gives one. Either call makes
    // the services afresh with only the one given.
    void UseNotifications(std::unique_ptr<TNotifications> notifications);
    void UseSleepWatch(std::unique_ptr<TSleepWatch> sleepWatch);

    // Loads the data files and creates the windows; the main window is
    // shown at `size` unless the arguments start it in the tray.
    TProgramWindows& Start(const QStringList& arguments = {}, QSize size = {600, 500});
    // Ends the run the regular way: the main window closes (saving both
    // files), then every window goes. Start makes the next run.
    void Quit();

    // Moves the clock on and runs one scheduler pass, as the timer would.
    void Tick(qint64 milliseconds = 1000);

    TMainForm& Main() const { return windows->Main(); }
    QWidget* Child(const char* name) const;
    // The message boxes shown so far, as "caption: text".
    QStringList Shown() const;

    // Runs `action`, which must open a modal window, and hands that window
    // to `answer` while it shows; `answer` must close it. False when no
    // modal window opened.
    bool AnswerModal(const std::function<void()>& action,
                     const std::function<void(QWidget*)>& answer);
    // The caption of the modal window `action` opens, closed unanswered
    // (Esc); empty when none opened.
    QString CaptionOfModal(const std::function<void()>& action);
    // What `action` opened the task editor for: "new", "edit <subject>",
    // or "view <subject>" (opened on the notes); empty when it did not
    // open. The editor is left with Cancel.
    QString EditorOpenedBy(const std::function<void()>& action);

private:
    // Ends the run: the windows go first, then the process-wide objects.
    void EndRun();
    void MakeServices(std::unique_ptr<TNotifications> notifications,
                      std::unique_ptr<TSleepWatch> sleepWatch);

protected:
    TTestFolder folder;
    TTestFolder settingsFolder;
    TTestFolder autostartHome;
    TTestFolder autostartSystem;
    TScriptedMessageBoxes boxes;
    TManualClock clock;
    TRecordingShell* shell = nullptr;
    TRecordingSound* sound = nullptr;
    // There unless a test takes it away.
    TFixedTrayHost* tray = nullptr;
    std::unique_ptr<TPlatformServices> services;
    std::unique_ptr<TDataFiles> files;
    // The process-wide objects of one run, made afresh by each Start.
    std::unique_ptr<TScheduler> scheduler;
    std::unique_ptr<THotKeys> hotKeys;
    std::unique_ptr<TLiveUpdater> updater;
    std::unique_ptr<TTaskFinisher> finisher;
    std::unique_ptr<TReminderHold> reminderHold;
    std::unique_ptr<TYellowList> notes;
    std::unique_ptr<TProgramWindows> windows;
};
