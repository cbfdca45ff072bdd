#pragma once

#include "data/ToDoU.h"
#include "reminders/ReminderCheck.h"

#include <QObject>

class QSystemTrayIcon;
class TNotifications;

// Reminders shown as a balloon from the tray icon: as a desktop
// notification where the session runs a notification service, as Qt's
// own balloon beside the icon otherwise. It remembers the task of the
// latest balloon, so that a click on it can open that task.
class TReminderBalloon final : public QObject, public TBalloonSupport {
    Q_OBJECT

public:
    static constexpr int kTimeoutSeconds = 50;
    static constexpr int kTitleLength = 63;
    static constexpr int kTextLength = 255;

    TReminderBalloon(QSystemTrayIcon& tray, TNotifications& notifications, QObject* parent);

    // Whether the tray is there and can show balloons in this session.
    bool CanShow() const override;
    // Shows the task's balloon; it replaces the task of any earlier one.
    void Show(const TXMLToDoType& task);
    // The task is about to leave the document: a click on its balloon
    // does nothing from now on.
    void ForgetTask(const TXMLToDoType& task);
    TXMLToDoType Task() const { return task_; }

    // "Reminder: " and the subject, cut as the tray cuts it.
    static QString TitleFor(const QString& subject);
    static QString TextFor(const QString& description);

signals:
    // The balloon of a task still in the document was clicked.
    void clicked(const TXMLToDoType& task);

private:
    void NotificationClicked(quint32 id);
    void CoolTrayIconBalloonHintClick();

    QSystemTrayIcon& tray_;
    TNotifications& notifications_;
    TXMLToDoType task_;
    // The desktop notification on screen, 0 when the last balloon was Qt's.
    quint32 notificationId_ = 0;
};
