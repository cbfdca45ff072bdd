#pragma once

#include "data/ReminderIndex.h"

#include <QObject>
#include <QStringList>
#include <vector>

class TClock;
class TDataFiles;
class TReminderHold;

// Whether reminders can go out as tray balloons at this moment.
class TBalloonSupport {
public:
    virtual bool CanShow() const = 0;

protected:
    ~TBalloonSupport() = default;
};

enum class TReminderRoute { Window, Balloon };

// Which reminders have come due. Every task of the document counts, on
// every tab, finished or not; the answer to a reminder (firing it, showing
// it, snoozing it) belongs to whoever listens to `due`.
//
// The armed reminders are kept in time order (TReminderIndex), so a check
// while nothing is due is one comparison whatever the size of the file.
class TReminderCheck final : public QObject {
    Q_OBJECT

public:
    // Reminders that `hold` holds wait, and fire in the first check after.
    TReminderCheck(TDataFiles& files, const TClock& clock, const TBalloonSupport& balloons,
                   const TReminderHold& hold, QObject* parent = nullptr);

    // More due reminders than this on one way, found by one check (after a
    // start, a wake from sleep, a holiday), go out together: the window's
    // in one list, the balloons' in one notification.
    static constexpr std::size_t kOneByOneAtMost = 3;

    // Reports, in task order, each task whose reminder is armed and whose
    // time is now or past, with the way it goes out: as a balloon when the
    // task asks for one and the tray can show it, in the window otherwise.
    // Where one way has more than kOneByOneAtMost of them, they are
    // reported together instead (`dueTogether`): the balloons' first, the
    // window's last.
    //
    // A listener may run a modal window, inside which the check runs
    // again. That nested check reports the tasks whose window is open once
    // more (one task, or the list of them), and every due task bound for a
    // balloon; the other due tasks wait their turn: the outer check goes
    // on with them once the window has closed, so a second window comes
    // after the first one.
    void CheckReminders();
    // No reminder fires from now on, not even the due ones a check in
    // progress still has to go through: the program is ending.
    void Stop() { stopped_ = true; }

    // The message for reminders that cannot be read.
    static QString UnreadableMessage(const QStringList& subjects);

signals:
    void due(const TXMLToDoType& task, TReminderRoute route);
    // More than kOneByOneAtMost tasks due on one way in one check, in task
    // order; each task once, however many of its occurrences went by.
    void dueTogether(const std::vector<TXMLToDoType>& tasks, TReminderRoute route);
    // Tasks whose reminder cannot be read (missing, empty or not a
    // number) are skipped; they are reported by the first check that
    // meets them, and only once in a run.
    void unreadable(const QString& message);

private:
    void FireDue(double now);
    void CallAgainWhileAnswering(double now);
    void FireBalloons(const std::vector<TXMLToDoType>& tasks);
    void Fire(const TXMLToDoType& task, TReminderRoute route);
    void FireTogether(const std::vector<TXMLToDoType>& tasks);
    bool AnythingDue(double now);
    std::vector<TXMLToDoType> StillDue(const std::vector<TXMLToDoType>& tasks, double now);
    void ReportUnreadable();

    TReminderIndex index_;
    const TClock& clock_;
    const TBalloonSupport& balloons_;
    const TReminderHold& hold_;
    // The tasks being reported by the outer check to the window, while its
    // listener runs: one, or the list of them when `answeringTogether_`.
    std::vector<TXMLToDoType> answering_;
    bool answeringTogether_ = false;
    bool unreadableReported_ = false;
    bool stopped_ = false;
};
