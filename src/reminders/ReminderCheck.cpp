#include "reminders/ReminderCheck.h"

#include "data/DataFiles.h"
#include "data/ValueForms.h"
#include "reminders/ReminderHold.h"
#include "util/Clock.h"

#include <QScopedValueRollback>
#include <optional>

TReminderCheck::TReminderCheck(TDataFiles& files, const TClock& clock,
                               const TBalloonSupport& balloons, const TReminderHold& hold,
                               QObject* parent)
    : QObject(parent), index_(files.Tasks()), clock_(clock), balloons_(balloons), hold_(hold) {}

void TReminderCheck::CheckReminders() {
    if (stopped_)
        return;
    // One reading of the clock for the whole check.
    const double now = ValueForms::DaysFromDateTime(clock_.Now());
    if (answering_)
        CallAgainWhileAnswering(now);
    else
        FireDue(now);
    ReportUnreadable();
}

bool TReminderCheck::AnythingDue(double now) {
    const std::optional<double> next = index_.NextTime();
    return next && *next <= now;
}

void TReminderCheck::FireDue(double now) {
    if (!AnythingDue(now))
        return;
    // Asked once a check, and only when a task wants a balloon.
    std::optional<bool> balloonsCanShow;
    for (const TReminderIndex::TArmed& listed : index_.DueAt(now)) {
        // A window shown for an earlier task may have let the user change
        // or remove this one meanwhile.
        if (stopped_)
            return;
        const std::optional<TReminderIndex::TArmed> armed =
            index_.DueTask(listed.task.Element(), now);
        if (!armed || hold_.Holds(armed->task, armed->time))
            continue;
        if (armed->balloon && !balloonsCanShow)
            balloonsCanShow = balloons_.CanShow();
        const bool balloon = armed->balloon && *balloonsCanShow;
        Fire(*armed, balloon ? TReminderRoute::Balloon : TReminderRoute::Window);
    }
}

// Inside the window of the task being answered: that task is called again
// while it stays due; the others bound for the window wait, and cost
// nothing while they do.
void TReminderCheck::CallAgainWhileAnswering(double now) {
    if (!AnythingDue(now))
        return;
    const TXMLToDoType answering = answering_;
    if (index_.DueTask(answering.Element(), now))
        emit due(answering, answeringRoute_);
    if (!balloons_.CanShow())
        return;
    for (const TReminderIndex::TArmed& listed :
         index_.DueAt(now, TReminderIndex::Which::BalloonsOnly)) {
        if (listed.task == answering || !index_.DueTask(listed.task.Element(), now) ||
            hold_.Holds(listed.task, listed.time))
            continue;
        emit due(listed.task, TReminderRoute::Balloon);
    }
}

void TReminderCheck::Fire(const TReminderIndex::TArmed& armed, TReminderRoute route) {
    const QScopedValueRollback answering(answering_, armed.task);
    const QScopedValueRollback answeringRoute(answeringRoute_, route);
    emit due(armed.task, route);
}

void TReminderCheck::ReportUnreadable() {
    if (unreadableReported_)
        return;
    const std::vector<TXMLToDoType> tasks = index_.Unreadable();
    if (tasks.empty())
        return;
    unreadableReported_ = true;
    QStringList subjects;
    for (const TXMLToDoType& task : tasks)
        subjects << task.Subject();
    emit unreadable(UnreadableMessage(subjects));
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
