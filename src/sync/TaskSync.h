#pragma once

#include "sync/FieldMerge.h"
#include "sync/ICalendarObject.h"

#include <QDateTime>
#include <optional>

// What one task's sync asks of its caller.
struct TTaskSyncStep {
    // The object was changed: store it on the server (with the ETag it came
    // with, so that a change made there meanwhile is not overwritten).
    bool upload = false;
    // The fields to write into the task (TaskElement::Write with `agreed`).
    TTaskFields toLocal;
    // What both sides hold once that is done: the base of the next sync.
    TTaskValues agreed;
};

namespace TaskSync {

// Merges the task's values with its object from the server against the base
// (none on a first sync) and writes the outcome onto the object. What the
// object then reads is what both sides agree on: a value the object cannot
// hold as given (a category cleared while it names others) comes back to
// the task as the object reads it. A repeating task's reminder moves with an
// occurrence finished on the server, keeping its distance to the due day.
// Raises TError when the object holds no task.
TTaskSyncStep Sync(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   TICalendarObject& object, const QDateTime& now);

} // namespace TaskSync
