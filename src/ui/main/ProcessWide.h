#pragma once

class THotKeys;
class TReminderHold;
class TLiveUpdater;
class TScheduler;
class TTaskFinisher;
class TYellowList;

// The program's process-wide objects: made before its first window, gone
// after its last.
struct TProcessWide {
    TScheduler& scheduler;
    THotKeys& hotKeys;
    TLiveUpdater& updater;
    TYellowList& notes;
    // Finishing tasks, the same from every window.
    TTaskFinisher& finisher;
    // At start and at a wake from sleep, the reminders of synced tabs wait
    // for a sync.
    TReminderHold& reminderHold;
};
