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
//
// Waking from sleep counts as a start: the wake is the new start, and the
// wait ends with the first sync that ends after it, or kLongestWaitMs
// after it. From the moment the machine is about to sleep until the wake
// is known, every reminder of a synced tab waits (kLongestWaitMs at most,
// as counted by the clock's counter, which stands still while the machine
// sleeps), so that a check that runs before the news of the wake holds
// what came due while asleep.
class TReminderHold final {
public:
    static constexpr quint32 kLongestWaitMs = 5000;

    // Starts holding: the start is the clock's now.
    TReminderHold(const TClock& clock, TToDoDocument& tasks);

    // Whether the reminder of `task`, due at `time` (days), waits.
    bool Holds(const TXMLToDoType& task, double time) const;
    // The machine is about to sleep: until the wake, every reminder of a
    // synced tab waits, whenever it comes due.
    void Sleep();
    // The machine has woken: holding starts again, the start being now.
    void Wake();
    // The sync that began at the start or the wake has ended, or there is
    // none: nothing waits any more.
    void Release() { holding_ = false; }
    bool Holding() const;

private:
    void HoldFromNow();
    bool InSyncedTab(const TXMLToDoType& task) const;

    const TClock& clock_;
    TToDoDocument& tasks_;
    double start_ = 0;
    quint32 startTick_ = 0;
    bool holding_ = true;
    bool asleep_ = false;
};
