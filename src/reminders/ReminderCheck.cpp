#include "reminders/ReminderCheck.h"

#include "data/DataFiles.h"
#include "data/ValueForms.h"
#include "util/Clock.h"
#include "util/Error.h"

TReminderCheck::TReminderCheck(TDataFiles& files, const TClock& clock, QObject* parent)
    : QObject(parent), files_(files), clock_(clock) {}

void TReminderCheck::CheckReminders() {
    const TXMLTaskDataType tasks = files_.Tasks().ToDoData().TaskData();
    const int count = tasks.Count();
    QStringList unreadableSubjects;
    for (int i = 0; i < count; ++i) {
        // A window shown for an earlier task may have let the user remove
        // tasks meanwhile.
        if (i >= tasks.Count())
            break;
        const TXMLToDoType task = tasks.ToDo(i);
        switch (StateOf(task, ValueForms::DaysFromDateTime(clock_.Now()))) {
        case State::Due:
            emit due(task);
            break;
        case State::Unreadable:
            unreadableSubjects << task.Subject();
            break;
        case State::Off:
        case State::Pending:
            break;
        }
    }
    if (!unreadableSubjects.isEmpty() && !unreadableReported_) {
        unreadableReported_ = true;
        emit unreadable(UnreadableMessage(unreadableSubjects));
    }
}

TReminderCheck::State TReminderCheck::StateOf(const TXMLToDoType& task, double now) const {
    try {
        const TXMLReminderType reminder = task.Reminder();
        if (!reminder.Enabled())
            return State::Off;
        // Firing reads these too: a reminder that would fail there is
        // unreadable as well, not an error raised once a second.
        reminder.UseSound();
        reminder.SysTrayNotify();
        return now >= reminder.Time() ? State::Due : State::Pending;
    } catch (const TError&) {
        return State::Unreadable;
    }
}

QString TReminderCheck::UnreadableMessage(const QStringList& subjects) {
    const QString list = QStringLiteral("\"") + subjects.join(QStringLiteral("\", \"")) +
                         QStringLiteral("\"");
    return subjects.size() == 1
               ? QStringLiteral("The reminder of the task %1 cannot be read, so it will not "
                                "remind you. Open the task and set its reminder again.")
                     .arg(list)
               : QStringLiteral("The reminders of the tasks %1 cannot be read, so they will "
                                "not remind you. Open each task and set its reminder again.")
                     .arg(list);
}
