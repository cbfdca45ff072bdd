#pragma once

#include "data/ToDoU.h"

#include <QtGlobal>

class TClock;

// At start, the reminders of synced tabs that came due while the program
// was not running wait for the first sync: another device may have
// answered, snoozed, moved or finished them meanwhile, and a reminder the
// user already dealt with must not pop up again. They wait at most
// kLongestWaitMs, and no longer than until the first sync has ended,
// whether it worked or not. Reminders of tabs that are not synced, and
// those that come due after the start, never wait.
class TReminderHold final {
public:
    static constexpr quint32 kLongestWaitMs = 5000;

    // Starts holding: the start is the clock's now.
    TReminderHold(const TClock& clock, TToDoDocument& tasks);

    // Whether the reminder of `task`, due at `time` (days), waits.
    bool Holds(const TXMLToDoType& task, double time) const;
    // The first sync has ended, or there is none: nothing waits any more.
    void Release() { holding_ = false; }
    bool Holding() const;

private:
    bool InSyncedTab(const TXMLToDoType& task) const;

    const TClock& clock_;
    TToDoDocument& tasks_;
    const double start_;
    const quint32 startTick_;
    bool holding_ = true;
};
