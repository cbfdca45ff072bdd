#include "sync/TaskElement.h"

#include "data/ValueForms.h"

#include <QTimeZone>
#include <cmath>
#include <iterator>

namespace TaskElement {

namespace {

TPriority PriorityFromNumber(int number) {
    return number >= 2 ? TPriority::High : number <= 0 ? TPriority::Low : TPriority::Normal;
}

constexpr int kSecondsPerDay = 24 * 60 * 60;

// The task file keeps local wall-clock time as a day count; the calendar
// counts whole seconds.
QDateTime UtcFromLocalDays(double days) {
    const QDateTime wallClock = ValueForms::DateTimeFromDays(days);
    const int seconds = int(std::lround(wallClock.time().msecsSinceStartOfDay() / 1000.0));
    const QDate date = wallClock.date().addDays(seconds / kSecondsPerDay);
    const QTime time = QTime(0, 0).addSecs(seconds % kSecondsPerDay);
    return QDateTime(date, time, QTimeZone::systemTimeZone()).toUTC();
}

double LocalDaysFromUtc(const QDateTime& moment) {
    const QDateTime local = moment.toTimeZone(QTimeZone::systemTimeZone());
    return ValueForms::DaysFromDateTime(QDateTime(local.date(), local.time()));
}

TReminderValues ReadReminder(const TXMLReminderType& reminder) {
    TReminderValues values;
    if (reminder.Enabled())
        values.at = UtcFromLocalDays(reminder.Time());
    values.useSound = reminder.UseSound();
    values.sound = reminder.Sound();
    values.balloon = reminder.SysTrayNotify() != 0;
    return values;
}

void WriteReminder(const TXMLReminderType& reminder, const TReminderValues& values) {
    reminder.SetEnabled(values.at.has_value());
    if (!values.at)
        return;
    reminder.SetTime(LocalDaysFromUtc(*values.at));
    reminder.SetUseSound(values.useSound);
    if (values.useSound)
        reminder.SetSound(values.sound);
    reminder.SetSysTrayNotify(values.balloon ? 1 : 0);
}

void WriteDue(const TXMLToDoType& task, const std::optional<QDate>& due) {
    task.SetUseDueDate(due.has_value());
    if (due)
        task.SetDueDate(ValueForms::DayNumberFromDate(*due));
}

struct TFieldWriter {
    TTaskField field;
    void (*write)(const TXMLToDoType&, const TTaskValues&);
};

constexpr TFieldWriter kWriters[] = {
    {TTaskField::Subject,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetSubject(v.subject);
     }},
    {TTaskField::Notes,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetDescription(v.notes);
     }},
    {TTaskField::Priority,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetPriority(int(v.priority));
     }},
    {TTaskField::Category,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetCategory(v.category);
     }},
    {TTaskField::Due,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         WriteDue(t, v.due);
     }},
    {TTaskField::Repeat,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetRepeat(v.repeat);
     }},
    {TTaskField::Finished,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetCompleted(v.finished);
     }},
    {TTaskField::Attachment,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         t.SetAttachment(v.attachment);
     }},
    {TTaskField::Reminder,
     [](const TXMLToDoType& t, const TTaskValues& v) {
         WriteReminder(t.Reminder(), v.reminder);
     }},
};

} // namespace

TTaskValues Read(const TXMLToDoType& task) {
    TTaskValues values;
    values.subject = task.Subject();
    values.notes = TaskFields::WithCrLfLineBreaks(task.Description());
    values.priority = PriorityFromNumber(task.Priority());
    values.category = task.Category();
    if (task.UseDueDate())
        values.due = ValueForms::DateFromDayNumber(task.DueDate());
    values.repeat = task.Repeat();
    values.finished = task.Completed();
    values.attachment = task.Attachment();
    values.reminder = ReadReminder(task.Reminder());
    return values;
}

void Write(const TXMLToDoType& task, const TTaskValues& values, TTaskFields fields) {
    for (const TFieldWriter& writer : kWriters) {
        if (fields.testFlag(writer.field))
            writer.write(task, values);
    }
}

void WriteNew(const TXMLToDoType& task, const TTaskValues& values, const QDateTime& now,
              const QString& defaultSound) {
    const QDateTime local = now.toTimeZone(QTimeZone::systemTimeZone());
    task.SetDueDate(ValueForms::DayNumberFromDate(local.date()));
    const TXMLReminderType reminder = task.Reminder();
    reminder.SetTime(
        ValueForms::DaysFromDateTime(QDateTime(local.date().addDays(1), local.time())));
    reminder.SetUseSound(true);
    reminder.SetSound(defaultSound);
    reminder.SetSysTrayNotify(0);
    Write(task, values, TaskFields::All());
}

} // namespace TaskElement
