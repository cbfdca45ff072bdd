#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The date rules of the task editor, kept apart from its window.

// The plain-language due text of the editor: "No due date." without a due
// date, otherwise "Due " followed by how many calendar days lie between
// today and the due day ("date passed", "today", "tomorrow", "in 5 days.").
QString DueText(bool useDueDate, QDate dueDate, QDate today);

// A date-time (days since 30 December 1899 with the time of day as the
// fraction) on the day of `date` at the time of day of `time`; the time
// part of `date` and the day of `time` play no part.
double CombineDateAndTime(double date, double time);

// The calendar day and the time of day of a date-time, taken apart without
// a time zone: a time that a change to summer time skips stays as stored.
struct TDayAndTime {
    QDate day;
    QTime time;
};
TDayAndTime SplitDateTime(double value);

// The time of day as a date-time on the zero day: the fraction after midnight.
double DaysOfTime(QTime time);
