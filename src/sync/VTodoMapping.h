#pragma once

#include "sync/ICalendarObject.h"
#include "sync/TaskValues.h"

#include <QDateTime>

// A task's synced fields as the VTODO of a calendar object.
//
// Writing puts our fields onto the server's copy: only the lines of fields
// that read differently change, everything else of the object stays as the
// other programs wrote it. A value another program wrote that still reads
// as ours is kept as it was (PRIORITY:3 stays while the task is High, a
// timed DUE while the task's due day is its day). A due day is written as a
// DATE, except on a recurring task whose start has a time of day: its
// occurrences are named in that type, so its due keeps a time too. A
// repeating task is the series of a recurring VTODO (VTodoRecurrence.h).
namespace VTodoMapping {

// Whether a VTODO, a task or one occurrence, reads as finished: STATUS
// COMPLETED, a COMPLETED time or PERCENT-COMPLETE 100, the last unless
// STATUS says NEEDS-ACTION or IN-PROCESS.
bool IsFinished(const TICalendarComponent& todo);

// Raises TError when the object holds no VTODO.
TTaskValues Read(const TICalendarObject& object);

// Makes the object's VTODO read as `values`, and stamps LAST-MODIFIED and
// DTSTAMP with `now` when anything changed. Gives the fields written: none
// means the object need not be stored again. Raises TError when the object
// holds no VTODO.
TTaskFields Write(TICalendarObject& object, const TTaskValues& values, const QDateTime& now);

// A new object for a task the server has not seen, with a VTODO of that UID.
TICalendarObject NewObject(const QString& uid, const TTaskValues& values, const QDateTime& now);

// A fresh UID for a new task.
QString NewUid();

} // namespace VTodoMapping
