/*
 * Moves a repeating task from one occurrence to the next by rewriting its due day, rule and
 * reminder in place. FinishTask reads the rule, asks NextOccurrence for the day and the lowered
 * rule, and writes both to the task between two snapshots, either of which RestoreOccurrenceState
 * can put back.
 */
#include "data/TaskRepeat.h"

#include "data/ValueForms.h"

std::optional<TRecurrence> RepeatOf(const TXMLToDoType& task) {
    if (!task.Repeats())
        return std::nullopt;
    return TRecurrence::Parse(task.Repeat());
}

bool RepeatsFromFinished(const TXMLToDoType& task) {
    return task.RepeatFrom().compare(kRepeatFromFinished, Qt::CaseInsensitive) == 0;
}

void SetTaskRepeat(const TXMLToDoType& task, const QString& rule, const QString& from,
                   QDate today) {
    if (rule.isEmpty()) {
        // Only the rule is cleared; the due date and RepeatFrom keep their values.
        task.SetRepeat({});
        return;
    }
    if (!task.UseDueDate()) {
        task.SetUseDueDate(true);
        task.SetDueDate(ValueForms::DayNumberFromDate(today));
    }
    task.SetRepeat(rule);
    // Any text other than exactly kRepeatFromFinished is stored as kRepeatFromDue.
    task.SetRepeatFrom(from == kRepeatFromFinished ? kRepeatFromFinished : kRepeatFromDue);
}

TOccurrenceState OccurrenceStateOf(const TXMLToDoType& task) {
    TOccurrenceState state;
    state.completed = task.Completed();
    state.useDueDate = task.UseDueDate();
    state.dueDate = task.DueDate();
    state.repeat = task.Repeat();
    state.reminderTime = task.Reminder().Time();
    return state;
}

void RestoreOccurrenceState(const TXMLToDoType& task, const TOccurrenceState& state) {
    task.SetCompleted(state.completed);
    task.SetUseDueDate(state.useDueDate);
    task.SetDueDate(state.dueDate);
    if (task.Repeat() != state.repeat)
        task.SetRepeat(state.repeat);
    task.Reminder().SetTime(state.reminderTime);
}

namespace {

struct TNextOccurrence {
    QDate day;
    QString rule; // the rule with its COUNT lowered by what was used
};

// From the due day, the next occurrence is the first one after it; from
// the finished day, the series starts again on the day it was finished.
std::optional<TNextOccurrence> NextOccurrence(const TRecurrence& rule, QDate due, bool fromFinished,
                                              QDate today) {
    // With a daily rule, due on the 1st and finished on the 4th, counting from the due day gives
    // the 2nd and from the finished day the 5th.
    const QDate start = fromFinished ? today : due;
    const std::optional<TRecurrence::TNext> next = rule.NextAfter(start, start);
    if (!next)
        return std::nullopt;
    // Restarting from the finished day uses up one occurrence, however late it is; otherwise the
    // rule reports how many were passed. No rule left here ends the series, even though a next day
    // was found.
    const std::optional<QString> counted = rule.WithCountUsed(fromFinished ? 1 : next->passed);
    if (!counted)
        return std::nullopt;
    return TNextOccurrence{next->day, *counted};
}

QDate DueDayOf(const TXMLToDoType& task, QDate today) {
    return task.UseDueDate() ? ValueForms::DateFromDayNumber(task.DueDate()) : today;
}

} // namespace

TFinishResult FinishTask(const TXMLToDoType& task, QDate today) {
    TFinishResult result;
    const std::optional<TRecurrence> rule = RepeatOf(task);
    const QDate due = DueDayOf(task, today);
    const std::optional<TNextOccurrence> next =
        rule ? NextOccurrence(*rule, due, RepeatsFromFinished(task), today) : std::nullopt;
    if (!next) {
        // Also reached when the rule cannot be read, since RepeatOf then gives none.
        task.SetCompleted(true);
        return result;
    }
    // Must come before the first setter, or the old state would be lost.
    result.before = OccurrenceStateOf(task);
    const TXMLReminderType reminder = task.Reminder();
    // Shifted by whole days: from a due day on the 10th to the 17th adds 7 and leaves any fraction
    // of a day alone. Without a due date the distance is measured from today.
    if (reminder.Enabled())
        reminder.SetTime(reminder.Time() + due.daysTo(next->day));
    task.SetUseDueDate(true);
    task.SetDueDate(ValueForms::DayNumberFromDate(next->day));
    if (next->rule != task.Repeat())
        task.SetRepeat(next->rule);
    task.SetCompleted(false);
    result.nextDue = next->day;
    result.after = OccurrenceStateOf(task);
    return result;
}

bool HasOccurrenceAhead(const TXMLToDoType& task) {
    const std::optional<TRecurrence> rule = RepeatOf(task);
    // Without a due date there is no day to count from, so a readable rule alone counts as having
    // occurrences ahead.
    if (!rule || !task.UseDueDate())
        return bool(rule);
    const QDate due = ValueForms::DateFromDayNumber(task.DueDate());
    return rule->NextAfter(due, due).has_value();
}
