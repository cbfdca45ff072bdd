#pragma once

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QString>
#include <optional>

// The task's priority with the numbers the task file stores.
enum class TPriority { Low = 0, Normal = 1, High = 2 };

// A task's reminder as far as it is synced.
struct TReminderValues {
    // The moment (UTC, whole seconds) at which the reminder is due; none
    // while it is off. A reminder that is off has no time worth syncing: the
    // task keeps whatever time it had.
    std::optional<QDateTime> at;
    bool useSound = false;
    QString sound; // a full path; counts only while useSound
    bool balloon = false;

    // Two reminders that are off are equal whatever else they hold; the
    // sound's path counts only while it is used.
    friend bool operator==(const TReminderValues& a, const TReminderValues& b);
};

// The fields of one task that are synced with its calendar object, in one
// form for both sides. The task's tab is not one of them: the tab chooses
// the calendar.
struct TTaskValues {
    QString subject;
    QString notes; // line breaks as CR LF
    TPriority priority = TPriority::Normal;
    QString category; // empty for none
    std::optional<QDate> due;
    // The repeat rule (RFC 5545, "FREQ=WEEKLY;BYDAY=MO"), run from the due
    // day, which is always its first occurrence: a COUNT counts from there.
    // Empty for a task that does not repeat. Where the next occurrence
    // counts from (RepeatFrom) stays on each computer: no calendar property
    // says it.
    QString repeat;
    bool finished = false;
    QString attachment; // a path; empty for none
    TReminderValues reminder;

    friend bool operator==(const TTaskValues&, const TTaskValues&) = default;
};

// The fields that are synced and merged one by one.
enum class TTaskField : unsigned {
    Subject = 1u << 0,
    Notes = 1u << 1,
    Priority = 1u << 2,
    Category = 1u << 3,
    Due = 1u << 4,
    Finished = 1u << 5,
    Attachment = 1u << 6,
    Reminder = 1u << 7,
    Repeat = 1u << 8,
};
Q_DECLARE_FLAGS(TTaskFields, TTaskField)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTaskFields)

namespace TaskFields {

TTaskFields All();
// The fields in which the two differ.
TTaskFields Differing(const TTaskValues& a, const TTaskValues& b);
// Copies the chosen fields.
void Copy(TTaskValues& to, const TTaskValues& from, TTaskFields fields);
// The field's name for messages and test output ("Subject", "Due", ...).
const char* Name(TTaskField field);
// The names of the chosen fields, "Subject, Due"; "none" for none.
QString Names(TTaskFields fields);

// The notes' form of line breaks: every CR LF, lone LF and lone CR becomes
// CR LF, as the task editor stores them.
QString WithCrLfLineBreaks(QString text);

} // namespace TaskFields
