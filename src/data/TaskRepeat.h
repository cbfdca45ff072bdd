#pragma once

#include "data/Recurrence.h"
#include "data/ToDoU.h"

#include <QDate>
#include <optional>

// Repeating tasks: a task with a repeat rule runs the rule on its due day.
// Finishing it moves it to its next occurrence instead of marking it
// finished, until the rule has no occurrence left.

// The values of RepeatFrom.
inline const QString kRepeatFromDue = QStringLiteral("Due");
inline const QString kRepeatFromFinished = QStringLiteral("Finished");

// The task's rule; none when it does not repeat or its rule cannot be read.
std::optional<TRecurrence> RepeatOf(const TXMLToDoType& task);
// Whether the next occurrence counts from the day an occurrence is finished.
bool RepeatsFromFinished(const TXMLToDoType& task);

// Makes the task repeat by `rule` (empty: no longer repeat). A task without
// a due date gets `today` as one: the rule runs on the due day.
void SetTaskRepeat(const TXMLToDoType& task, const QString& rule, const QString& from, QDate today);

// What finishing an occurrence changes, so that it can be put back.
struct TOccurrenceState {
    bool completed = false;
    bool useDueDate = false;
    int dueDate = 0;
    QString repeat;
    double reminderTime = 0;

    friend bool operator==(const TOccurrenceState&, const TOccurrenceState&) = default;
};
TOccurrenceState OccurrenceStateOf(const TXMLToDoType& task);
void RestoreOccurrenceState(const TXMLToDoType& task, const TOccurrenceState& state);

struct TFinishResult {
    // The day of the occurrence the task moved to; none when the task is
    // now finished (it does not repeat, or its rule has ended). The states
    // are read only for a task that moved.
    std::optional<QDate> nextDue;
    TOccurrenceState before;
    TOccurrenceState after;
};

// Finishes the task as the user does, on `today`: a repeating task with an
// occurrence ahead moves its due day there, counts its COUNT down and
// stays unfinished, its reminder (when on) keeping its distance from the
// due day; any other task is marked finished. Raises TError as the
// binding classes do.
TFinishResult FinishTask(const TXMLToDoType& task, QDate today);

// Whether a repeating task has an occurrence after the one it is due on:
// such a task is never purged as finished.
bool HasOccurrenceAhead(const TXMLToDoType& task);
