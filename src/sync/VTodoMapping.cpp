#include "sync/VTodoMapping.h"

#include "sync/ICalendarTime.h"
#include "sync/VTodoRecurrence.h"
#include "sync/VTodoReminder.h"
#include "util/Error.h"

#include <QUuid>

namespace VTodoMapping {

namespace {

const std::vector<TICalendarParameter> kDateValue = {{"VALUE", {QStringLiteral("DATE")}}};

const TICalendarComponent& TaskOf(const TICalendarObject& object) {
    const TICalendarComponent* task = object.Task();
    if (!task)
        throw TError(QStringLiteral("The calendar object %1 holds no task (no VTODO). Tasklume "
                                    "syncs tasks only; keep events in a calendar of their own.")
                         .arg(object.Source()));
    return *task;
}

// A text the task file could not keep (only white space) reads as empty.
QString ReadText(const TICalendarComponent& todo, const char* name) {
    const TICalendarProperty* property = todo.FindProperty(name);
    const QString text = property ? property->Text() : QString();
    return text.trimmed().isEmpty() ? QString() : text;
}

void WriteText(TICalendarComponent& todo, const char* name, const QString& text) {
    if (text.isEmpty())
        todo.RemoveProperties(name);
    else
        todo.SetProperty(TICalendarProperty::Text(name, text));
}

TPriority ReadPriority(const TICalendarComponent& todo) {
    const TICalendarProperty* property = todo.FindProperty("PRIORITY");
    const int number = property ? property->Value().trimmed().toInt() : 0;
    if (number >= 1 && number <= 4)
        return TPriority::High;
    return number >= 6 && number <= 9 ? TPriority::Low : TPriority::Normal;
}

QByteArray PriorityNumber(TPriority priority) {
    switch (priority) {
    case TPriority::High:
        return "1";
    case TPriority::Low:
        return "9";
    case TPriority::Normal:
        break;
    }
    return "5";
}

QString ReadCategory(const TICalendarComponent& todo) {
    const TICalendarProperty* property = todo.FindProperty("CATEGORIES");
    return property ? property->TextList().value(0).trimmed() : QString();
}

std::optional<ICalendarTime::TWhen>
ReadWhen(const TICalendarComponent& todo, const TICalendarComponent& calendar, const char* name) {
    const TICalendarProperty* property = todo.FindProperty(name);
    return property ? ICalendarTime::Read(*property, calendar) : std::nullopt;
}

std::optional<QDate> ReadDue(const TICalendarComponent& todo, const TICalendarComponent& calendar) {
    const std::optional<ICalendarTime::TWhen> due = ReadWhen(todo, calendar, "DUE");
    return due ? std::optional(due->LocalDay()) : std::nullopt;
}

// The first ATTACH that names a file by URI; others (web links, inline
// data) belong to other programs.
const TICalendarProperty* FindFileAttachment(const TICalendarComponent& todo) {
    return todo.FindProperty("ATTACH", [](const TICalendarProperty& attach) {
        return !attach.Parameter("VALUE") && ICalendarText::PathOfFileUri(attach.Value());
    });
}

QString ReadAttachment(const TICalendarComponent& todo) {
    const TICalendarProperty* attach = FindFileAttachment(todo);
    return attach ? ICalendarText::PathOfFileUri(attach->Value()).value_or(QString()) : QString();
}

// What a field's writer needs besides the wanted values.
struct TEdit {
    TICalendarComponent& todo;
    TICalendarComponent& calendar;
    const TTaskValues& current;
    const QDateTime& now;
    TTaskFields fields; // those written
};

void WriteCategory(TEdit& edit, const QString& category) {
    const TICalendarProperty* line = edit.todo.FindProperty("CATEGORIES");
    QStringList categories = line ? line->TextList() : QStringList();
    if (!categories.isEmpty())
        categories.removeFirst(); // the task's category, now replaced
    categories.removeAll(category);
    categories.removeAll(QString());
    if (!category.isEmpty())
        categories.prepend(category);
    if (categories.isEmpty()) {
        edit.todo.RemoveProperty(line);
        return;
    }
    QByteArrayList escaped;
    for (const QString& each : categories)
        escaped << ICalendarText::EscapeText(each);
    TICalendarProperty property("CATEGORIES", escaped.join(','),
                                line ? line->Parameters() : std::vector<TICalendarParameter>());
    edit.todo.ReplaceProperty(line, std::move(property));
}

// A DTSTART after the due day, or of another value type, is refused by some
// servers. The start keeps its day when it can, as a DATE, and otherwise
// moves to the due day.
void KeepStartNotAfterDue(TEdit& edit, QDate due) {
    const TICalendarProperty* start = edit.todo.FindProperty("DTSTART");
    const std::optional<ICalendarTime::TWhen> when =
        start ? ICalendarTime::Read(*start, edit.calendar) : std::nullopt;
    if (!when || (when->IsDate() && when->date <= due))
        return;
    const QDate day = std::min(when->LocalDay(), due);
    edit.todo.ReplaceProperty(
        start, TICalendarProperty("DTSTART", ICalendarTime::FormatDate(day), kDateValue));
}

bool Recurs(const TICalendarComponent& todo) {
    return todo.FindProperty("RRULE") || todo.FindProperty("RDATE");
}

void WriteDue(TEdit& edit, const std::optional<QDate>& due) {
    if (!due) {
        edit.todo.RemoveProperties("DUE");
        return;
    }
    edit.todo.RemoveProperties("DURATION"); // DUE and DURATION exclude each other
    if (Recurs(edit.todo) && VTodoRecurrence::WriteTimedDue(edit.todo, edit.calendar, *due))
        return;
    edit.todo.SetProperty(TICalendarProperty("DUE", ICalendarTime::FormatDate(*due), kDateValue));
    KeepStartNotAfterDue(edit, *due);
}

// The due day and the repeat rule of a repeating task are one: the rule
// runs from the due day.
void WriteDueAndRepeat(TEdit& edit, const TTaskValues& values) {
    if (!values.repeat.isEmpty()) {
        VTodoRecurrence::WriteSeries(edit.calendar, edit.todo, values.repeat, values.due, edit.now);
        return;
    }
    if (VTodoRecurrence::HasRule(edit.todo))
        VTodoRecurrence::StopRepeating(edit.calendar, edit.todo);
    if (ReadDue(edit.todo, edit.calendar) != values.due)
        WriteDue(edit, values.due);
}

void WriteFinished(TEdit& edit, bool finished) {
    TICalendarComponent& todo = edit.todo;
    if (finished) {
        todo.SetProperty(TICalendarProperty("STATUS", "COMPLETED"));
        todo.SetProperty(TICalendarProperty("COMPLETED", ICalendarTime::FormatUtc(edit.now)));
        todo.SetProperty(TICalendarProperty("PERCENT-COMPLETE", "100"));
        return;
    }
    todo.SetProperty(TICalendarProperty("STATUS", "NEEDS-ACTION"));
    todo.RemoveProperties("COMPLETED");
    if (todo.FindProperty("PERCENT-COMPLETE"))
        todo.SetProperty(TICalendarProperty("PERCENT-COMPLETE", "0"));
}

void WriteAttachment(TEdit& edit, const QString& path) {
    const TICalendarProperty* attach = FindFileAttachment(edit.todo);
    if (path.isEmpty())
        edit.todo.RemoveProperty(attach);
    else
        edit.todo.ReplaceProperty(attach,
                                  TICalendarProperty("ATTACH", ICalendarText::FileUri(path)));
}

struct TFieldWriter {
    TTaskFields fields; // it writes when any of them changes
    void (*write)(TEdit&, const TTaskValues&);
};

constexpr TFieldWriter kWriters[] = {
    {TTaskField::Subject,
     [](TEdit& e, const TTaskValues& v) {
         WriteText(e.todo, "SUMMARY", v.subject);
     }},
    {TTaskField::Notes,
     [](TEdit& e, const TTaskValues& v) {
         WriteText(e.todo, "DESCRIPTION", v.notes);
     }},
    {TTaskField::Priority,
     [](TEdit& e, const TTaskValues& v) {
         e.todo.SetProperty(TICalendarProperty("PRIORITY", PriorityNumber(v.priority)));
     }},
    {TTaskField::Category,
     [](TEdit& e, const TTaskValues& v) {
         WriteCategory(e, v.category);
     }},
    {TTaskField::Due | TTaskField::Repeat, WriteDueAndRepeat},
    {TTaskField::Finished,
     [](TEdit& e, const TTaskValues& v) {
         WriteFinished(e, v.finished);
     }},
    {TTaskField::Attachment,
     [](TEdit& e, const TTaskValues& v) {
         WriteAttachment(e, v.attachment);
     }},
    {TTaskField::Reminder,
     [](TEdit& e, const TTaskValues& v) {
         // A repeating task's reminder that moves with its due day is one
         // for the next occurrence, never a snooze.
         const bool nextOccurrence = !v.repeat.isEmpty() && e.fields.testFlag(TTaskField::Due);
         VTodoReminder::Write(e.todo, e.calendar, v.reminder, e.current.reminder, e.now,
                              nextOccurrence);
     }},
};

} // namespace

bool IsFinished(const TICalendarComponent& todo) {
    const TICalendarProperty* status = todo.FindProperty("STATUS");
    const QByteArray state = status ? status->Value().trimmed().toUpper() : QByteArray();
    if (state == "COMPLETED" || todo.FindProperty("COMPLETED"))
        return true;
    // A program that takes a task up again may set its status back and
    // leave the percentage at 100 (python3-caldav does): the status wins.
    if (state == "NEEDS-ACTION" || state == "IN-PROCESS")
        return false;
    const TICalendarProperty* percent = todo.FindProperty("PERCENT-COMPLETE");
    return percent && percent->Value().trimmed() == "100";
}

TTaskValues Read(const TICalendarObject& object) {
    const TICalendarComponent& todo = TaskOf(object);
    const TICalendarComponent& calendar = object.Calendar();
    TTaskValues values;
    values.subject = ReadText(todo, "SUMMARY");
    values.notes = TaskFields::WithCrLfLineBreaks(ReadText(todo, "DESCRIPTION"));
    values.priority = ReadPriority(todo);
    values.category = ReadCategory(todo);
    values.due = ReadDue(todo, calendar);
    values.finished = IsFinished(todo);
    values.attachment = ReadAttachment(todo);
    values.reminder = VTodoReminder::Read(todo, calendar);
    VTodoRecurrence::Read(object, values);
    return values;
}

TTaskFields Write(TICalendarObject& object, const TTaskValues& values, const QDateTime& now) {
    const TTaskValues current = Read(object);
    const TTaskFields fields = TaskFields::Differing(current, values);
    if (!fields)
        return fields;
    TICalendarComponent& todo = *object.Task();
    TEdit edit{todo, object.Calendar(), current, now, fields};
    for (const TFieldWriter& writer : kWriters) {
        if (fields & writer.fields)
            writer.write(edit, values);
    }
    todo.SetProperty(TICalendarProperty("LAST-MODIFIED", ICalendarTime::FormatUtc(now)));
    todo.SetProperty(TICalendarProperty("DTSTAMP", ICalendarTime::FormatUtc(now)));
    return fields;
}

TICalendarObject NewObject(const QString& uid, const TTaskValues& values, const QDateTime& now) {
    const QByteArray stamp = ICalendarTime::FormatUtc(now);
    const QByteArray text = "BEGIN:VCALENDAR\r\n"
                            "VERSION:2.0\r\n"
                            "PRODID:-//Korvane//Tasklume//EN\r\n"
                            "BEGIN:VTODO\r\n" +
                            TICalendarProperty::Text("UID", uid).Serialized() + "DTSTAMP:" + stamp +
                            "\r\nCREATED:" + stamp + "\r\nLAST-MODIFIED:" + stamp +
                            "\r\nSTATUS:NEEDS-ACTION\r\n"
                            "END:VTODO\r\n"
                            "END:VCALENDAR\r\n";
    TICalendarObject object = TICalendarObject::Parse(text, uid);
    Write(object, values, now);
    return object;
}

QString NewUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace VTodoMapping
