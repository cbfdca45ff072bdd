#pragma once

#include "data/ToDoU.h"
#include "reminders/ReminderCheck.h"

#include <QObject>
#include <optional>
#include <vector>

class QSystemTrayIcon;
class TNotifications;

// Reminders shown as a balloon from the tray icon: as a desktop
// notification where the session runs a notification service, as Qt's
// own balloon beside the icon otherwise. It remembers the task of the
// latest balloon, so that a click on it can open that task, or the tasks
// of the one balloon that told of many.
class TReminderBalloon final : public QObject, public TBalloonSupport {
    Q_OBJECT

public:
    static constexpr int kTimeoutSeconds = 50;
    static constexpr int kTitleLength = 63;
    static constexpr int kTextLength = 255;

    TReminderBalloon(QSystemTrayIcon& tray, TNotifications& notifications, QObject* parent);

    // Whether the tray is there and can show balloons in this session.
    // Asked once by each reminder check before its balloons go out; whether
    // the desktop runs a notification service is looked up here as well,
    // so that the balloons of one check ask the desktop once.
    bool CanShow() const override;
    // Shows the task's balloon; it replaces the task of any earlier one.
    void Show(const TXMLToDoType& task);
    // One balloon for many tasks ("12 reminders came due while you were
    // away"), whose click asks for the list of them.
    void ShowTogether(const std::vector<TXMLToDoType>& tasks);
    // The task is about to leave the document: a click on its balloon
    // does nothing from now on.
    void ForgetTask(const TXMLToDoType& task);
    // Another device dealt with the task, or removed it: its notification
    // leaves the screen, and the one for many once none of its tasks is
    // left. Qt's own balloon cannot be taken back; a click on it does
    // nothing from now on.
    void WithdrawReminder(const TXMLToDoType& task);
    TXMLToDoType Task() const { return task_; }
    const std::vector<TXMLToDoType>& Tasks() const { return tasks_; }

    // "Reminder: " and the subject, cut as the tray cuts it.
    static QString TitleFor(const QString& subject);
    static QString TextFor(const QString& description);
    // The title of the balloon for many: "12 reminders came due while you
    // were away"; its text names the first of them, one to a line.
    static QString TogetherTitle(std::size_t count);
    static QString TogetherText(const std::vector<TXMLToDoType>& tasks);

signals:
    // The balloon of a task still in the document was clicked.
    void clicked(const TXMLToDoType& task);
    // The balloon for many was clicked: the ones still in the document.
    void togetherClicked(const std::vector<TXMLToDoType>& tasks);

private:
    void NotificationClicked(quint32 id);
    void CoolTrayIconBalloonHintClick();
    void ShowBalloon(const QString& title, const QString& text);
    bool NotificationsAvailable() const;

    QSystemTrayIcon& tray_;
    TNotifications& notifications_;
    // What the last CanShow found; asked afresh when a balloon goes out
    // without one.
    mutable std::optional<bool> notificationsAvailable_;
    TXMLToDoType task_;
    // The tasks of the balloon for many, when that was the latest one.
    std::vector<TXMLToDoType> tasks_;
    // The desktop notification on screen, 0 when the last balloon was Qt's.
    quint32 notificationId_ = 0;
};
