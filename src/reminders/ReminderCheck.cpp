#include "reminders/ReminderCheck.h"

#include "data/DataFiles.h"
#include "data/ValueForms.h"
#include "reminders/ReminderHold.h"
#include "util/Clock.h"

#include <QScopedValueRollback>
#include <optional>
#include <unordered_set>

TReminderCheck::TReminderCheck(TDataFiles& files, const TClock& clock,
                               const TBalloonSupport& balloons, const TReminderHold& hold,
                               QObject* parent)
    : QObject(parent), index_(files.Tasks()), clock_(clock), balloons_(balloons), hold_(hold) {}

void TReminderCheck::CheckReminders() {
    if (stopped_)
        return;
    // One reading of the clock for the whole check.
    const double now = ValueForms::DaysFromDateTime(clock_.Now());
    if (!answering_.empty())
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
    std::vector<TXMLToDoType> windows;
    std::vector<TXMLToDoType> balloons;
    // Asked once a check, and only when a task wants a balloon.
    std::optional<bool> balloonsCanShow;
    for (const TReminderIndex::TArmed& armed : index_.DueAt(now)) {
        if (hold_.Holds(armed.task, armed.time))
            continue;
        if (armed.balloon && !balloonsCanShow)
            balloonsCanShow = balloons_.CanShow();
        (armed.balloon && *balloonsCanShow ? balloons : windows).push_back(armed.task);
    }
    const bool windowsTogether = windows.size() > kOneByOneAtMost;
    // Balloons do not wait for anything, so they go out before a window
    // holds the check; one by one they keep their place in task order.
    if (balloons.size() > kOneByOneAtMost || windowsTogether)
        FireBalloons(balloons);
    if (windowsTogether) {
        FireTogether(windows);
        return;
    }
    const bool balloonsFired = balloons.size() > kOneByOneAtMost;
    for (const TReminderIndex::TArmed& listed : index_.DueAt(now)) {
        // A window shown for an earlier task may have let the user change
        // or remove this one meanwhile.
        if (stopped_)
            return;
        const std::optional<TReminderIndex::TArmed> armed =
            index_.DueTask(listed.task.Element(), now);
        if (!armed || hold_.Holds(armed->task, armed->time))
            continue;
        const bool balloon = armed->balloon && balloonsCanShow.value_or(false);
        if (balloon && balloonsFired)
            continue;
        Fire(armed->task, balloon ? TReminderRoute::Balloon : TReminderRoute::Window);
    }
}

// Inside the window of the tasks being answered: they are called again
// while they stay due; the others bound for the window wait, and cost
// nothing while they do.
void TReminderCheck::CallAgainWhileAnswering(double now) {
    if (!AnythingDue(now))
        return;
    const std::vector<TXMLToDoType> answering = answering_;
    const std::vector<TXMLToDoType> stillDue = StillDue(answering, now);
    if (answeringTogether_) {
        if (!stillDue.empty())
            emit dueTogether(stillDue, TReminderRoute::Window);
    } else if (!stillDue.empty()) {
        emit due(stillDue.front(), TReminderRoute::Window);
    }
    // A task listed in the window stays there, whatever the tray can do now.
    std::unordered_set<size_t> inWindow;
    for (const TXMLToDoType& task : answering)
        inWindow.insert(task.Element().hash_value());
    const std::vector<TReminderIndex::TArmed> dueBalloons =
        index_.DueAt(now, TReminderIndex::Which::BalloonsOnly,
                     [&](pugi::xml_node task) { return inWindow.contains(task.hash_value()); });
    std::vector<TXMLToDoType> balloons;
    for (const TReminderIndex::TArmed& listed : dueBalloons)
        if (!hold_.Holds(listed.task, listed.time))
            balloons.push_back(listed.task);
    // The desktop is asked only when a balloon could go out: the list may
    // hold balloon reminders the tray could not show at the start, and
    // every second it stays open would ask again for nothing.
    if (!balloons.empty() && balloons_.CanShow())
        FireBalloons(balloons);
}

void TReminderCheck::FireBalloons(const std::vector<TXMLToDoType>& tasks) {
    if (tasks.size() > kOneByOneAtMost) {
        emit dueTogether(tasks, TReminderRoute::Balloon);
        return;
    }
    for (const TXMLToDoType& task : tasks)
        emit due(task, TReminderRoute::Balloon);
}

void TReminderCheck::Fire(const TXMLToDoType& task, TReminderRoute route) {
    if (route == TReminderRoute::Balloon) {
        emit due(task, route);
        return;
    }
    const QScopedValueRollback answering(answering_, std::vector<TXMLToDoType>{task});
    emit due(task, route);
}

void TReminderCheck::FireTogether(const std::vector<TXMLToDoType>& tasks) {
    const QScopedValueRollback answering(answering_, tasks);
    const QScopedValueRollback together(answeringTogether_, true);
    emit dueTogether(tasks, TReminderRoute::Window);
}

// The tasks whose reminder is due still: an answer given meanwhile, or a
// removal, takes a task out.
std::vector<TXMLToDoType> TReminderCheck::StillDue(const std::vector<TXMLToDoType>& tasks,
                                                   double now) {
    std::vector<TXMLToDoType> due;
    for (const TXMLToDoType& task : tasks)
        if (index_.DueTask(task.Element(), now))
            due.push_back(task);
    return due;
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
