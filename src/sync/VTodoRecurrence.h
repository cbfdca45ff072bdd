#pragma once

#include "sync/ICalendarObject.h"
#include "sync/TaskValues.h"

#include <QDate>
#include <QDateTime>
#include <optional>

// A repeating task as a recurring VTODO.
//
// The task file holds one occurrence of a series, the pending one: its day
// is the due day, and the rule runs from there (a COUNT counts from it). A
// calendar object holds the whole series: the master VTODO with its RRULE
// from DTSTART, the days EXDATE leaves out, and single occurrences of their
// own (VTODOs of the same UID with a RECURRENCE-ID), with which other
// programs tick one occurrence off or, with RANGE=THISANDFUTURE, move the
// rest of the series.
//
// Reading takes the first occurrence that is neither left out nor done.
// Writing moves the master's start, and its due, to the task's due day, so
// that every program shows that occurrence as the one to do, also those
// that read only the master; single occurrences before it are done and go,
// those after it stay. RDATE's extra days stay in the text as they are;
// the task runs on its rule alone.
namespace VTodoRecurrence {

// Whether the VTODO repeats by a rule.
bool HasRule(const TICalendarComponent& todo);

// Reads the repeat of the object's task into `values`, which hold the
// plain reading of its master (the due day of DUE, finished from STATUS,
// COMPLETED or PERCENT-COMPLETE). Of a task with a rule, the due day
// becomes the pending occurrence's day here and the rule's COUNT drops by
// the occurrences before it; with none pending, the task reads as
// finished. A master that is itself finished ends the whole series: so it
// reads for every program that ticks off a series whose last occurrence
// is done.
void Read(const TICalendarObject& object, TTaskValues& values);

// Makes the task repeat by `rule` from `due` (a day here), or from its
// start, or from the day of `now`, when it has no due day. The series
// starts at the first occurrence from there that is neither left out nor
// done, its COUNT lowered by those passed over: the task reads as due that
// day. A start of DATE type, or none, gives DTSTART and DUE as DATEs of
// that day; a series that ran on a time of day keeps it.
void WriteSeries(TICalendarComponent& calendar, TICalendarComponent& todo, const QString& rule,
                 const std::optional<QDate>& due, const QDateTime& now);

// The task no longer repeats: the rule, its extra and left-out days and the
// single occurrences go, so that no program shows occurrences the task no
// longer has.
void StopRepeating(TICalendarComponent& calendar, TICalendarComponent& todo);

// The due of a task that recurs by RDATE alone on a timed start, whose
// occurrences are named in that type: DUE keeps a time of day, on `due`,
// and a start after it moves to it. False when the start is no time of day.
bool WriteTimedDue(TICalendarComponent& todo, const TICalendarComponent& calendar, QDate due);

} // namespace VTodoRecurrence
