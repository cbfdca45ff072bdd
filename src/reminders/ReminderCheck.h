#pragma once

#include "data/ToDoU.h"

#include <QObject>
#include <QStringList>

class TClock;
class TDataFiles;

// Which reminders have come due. Every task of the document counts, on
// every tab, finished or not; the answer to a reminder (firing it, showing
// it, snoozing it) belongs to whoever listens to `due`.
class TReminderCheck final : public QObject {
    Q_OBJECT

public:
    TReminderCheck(TDataFiles& files, const TClock& clock, QObject* parent = nullptr);

    // Reports, in task order, each task whose reminder is armed and whose
    // time is now or past. A listener may run a modal window, inside which
    // the check runs again; it goes on with the next task afterwards, so a
    // second due task waits until the first one's window has closed.
    void CheckReminders();

    // The message for reminders that cannot be read.
    static QString UnreadableMessage(const QStringList& subjects);

signals:
    void due(const TXMLToDoType& task);
    // Tasks whose reminder cannot be read (missing, empty or not a
    // number) are skipped; they are reported by the first check that
    // meets them, and only once in a run.
    void unreadable(const QString& message);

private:
    enum class State { Off, Pending, Due, Unreadable };
    State StateOf(const TXMLToDoType& task, double now) const;

    TDataFiles& files_;
    const TClock& clock_;
    bool unreadableReported_ = false;
};
