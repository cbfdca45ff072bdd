#pragma once

#include "sync/ICalendarObject.h"
#include "sync/TaskValues.h"

#include <QDateTime>

// A task's reminder as a VALARM of its VTODO.
//
// Tasklume owns one alarm, marked X-TASKLUME-ALARM, with an absolute UTC
// trigger; other programs' alarms are never touched. An alarm that snoozes
// ours (RELATED-TO;RELTYPE=SNOOZE with our alarm's UID) belongs to our
// reminder, whoever made it. An answered reminder carries ACKNOWLEDGED and
// Thunderbird's X-MOZ-LASTACK; a snoozed one a snooze alarm and
// X-MOZ-SNOOZE-TIME, so that every program that reads either shows the
// answer given on another computer.
namespace VTodoReminder {

TReminderValues Read(const TICalendarComponent& todo, const TICalendarComponent& calendar);

// Makes the VTODO read as `wanted`; `current` is what it reads as now. A
// reminder that had come due (at or before `now`) and moves to a later time
// is snoozed, unless it is the reminder of the task's next occurrence
// (`nextOccurrence`), which is set anew; one that had come due and goes off
// is acknowledged; any other change moves or removes our alarm.
void Write(TICalendarComponent& todo, const TICalendarComponent& calendar,
           const TReminderValues& wanted, const TReminderValues& current, const QDateTime& now,
           bool nextOccurrence = false);

} // namespace VTodoReminder
