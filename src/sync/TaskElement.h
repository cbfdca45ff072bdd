#pragma once

#include "data/ToDoU.h"
#include "sync/TaskValues.h"

// The synced fields of a task of the task document. Reads and writes go
// through the binding classes and fail as they do (TError).
namespace TaskElement {

// Reminder times become UTC through the system's zone at the time of the
// call, rounded to whole seconds; line breaks of the notes become CR LF.
TTaskValues Read(const TXMLToDoType& task);

// Writes the chosen fields. A reminder that is off turns the task's reminder
// off and keeps its time; a sound that is not used keeps the task's path.
void Write(const TXMLToDoType& task, const TTaskValues& values, TTaskFields fields);

// Writes a task that is new to this computer with every field the task
// editor writes, so that every later read finds its field. What the values
// leave open takes the editor's defaults: the due date field holds the day of
// `now`, a reminder that is off is set for a day after `now` and would play
// `defaultSound`, shown in the reminder window. The tab is the caller's.
void WriteNew(const TXMLToDoType& task, const TTaskValues& values, const QDateTime& now,
              const QString& defaultSound);

} // namespace TaskElement
