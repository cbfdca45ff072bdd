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

} // namespace TaskElement
