#include "reminders/ReminderHold.h"

#include "data/ValueForms.h"
#include "util/Clock.h"

TReminderHold::TReminderHold(const TClock& clock, TToDoDocument& tasks)
    : clock_(clock), tasks_(tasks), start_(ValueForms::DaysFromDateTime(clock.Now())),
      startTick_(clock.TickCount()) {}

bool TReminderHold::Holding() const {
    // The counter wraps: the time waited is the unsigned difference.
    return holding_ && clock_.TickCount() - startTick_ < kLongestWaitMs;
}

bool TReminderHold::Holds(const TXMLToDoType& task, double time) const {
    return time <= start_ && Holding() && InSyncedTab(task);
}

// Read without adding elements: a task or tab that lacks one is not synced.
bool TReminderHold::InSyncedTab(const TXMLToDoType& task) const {
    const std::optional<QString> tab = PresentString(task.Element(), "Tab");
    bool number = false;
    const int index = tab ? tab->toInt(&number) : -1;
    const TXMLTabsType tabs = tasks_.ToDoData().Tabs();
    if (!number || index < 0 || index >= tabs.Count())
        return false;
    const std::optional<QString> calendar = PresentString(tabs.ATab(index).Element(), "Calendar");
    return calendar && !calendar->trimmed().isEmpty();
}
