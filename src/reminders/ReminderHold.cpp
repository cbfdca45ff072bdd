/*
 * Decides whether a due reminder waits, from its due time, the counter's time since the last start
 * and its task's tab.
 */
#include "reminders/ReminderHold.h"

#include "data/TabOperations.h"
#include "data/ValueForms.h"
#include "util/Clock.h"

TReminderHold::TReminderHold(const TClock& clock, TToDoDocument& tasks)
    : clock_(clock), tasks_(tasks) {
    HoldFromNow();
}

void TReminderHold::HoldFromNow() {
    start_ = ValueForms::DaysFromDateTime(clock_.Now());
    startTick_ = clock_.TickCount();
    holding_ = true;
}

void TReminderHold::Sleep() {
    // Sets `holding_` again after a Release; `asleep_` alone would hold nothing.
    HoldFromNow();
    asleep_ = true;
}

void TReminderHold::Wake() {
    HoldFromNow();
    asleep_ = false;
}

// A start tick of 4294967290 and a count of 10 give 16 ms waited; at exactly 5000 the wait is
// over.
bool TReminderHold::Holding() const {
    // The counter wraps: the time waited is the unsigned difference.
    return holding_ && clock_.TickCount() - startTick_ < kLongestWaitMs;
}

bool TReminderHold::Holds(const TXMLToDoType& task, double time) const {
    return (asleep_ || time <= start_) && Holding() && InSyncedTab(task);
}

bool TReminderHold::InSyncedTab(const TXMLToDoType& task) const {
    return !TabOperations::CalendarOfTask(tasks_.ToDoData().Tabs(), task).isEmpty();
}
