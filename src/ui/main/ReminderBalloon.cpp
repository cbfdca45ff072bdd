#include "ui/main/ReminderBalloon.h"

#include "system/Notifications.h"

#include <QStringList>
#include <QSystemTrayIcon>
#include <algorithm>
#include <utility>

namespace {

// Cuts to at most `length` UTF-16 units, never between the two halves of
// a character outside the basic plane (an emoji in a subject).
QString CutTo(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    const int end = text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(end);
}

} // namespace

TReminderBalloon::TReminderBalloon(QSystemTrayIcon& tray, TNotifications& notifications,
                                   QObject* parent)
    : QObject(parent), tray_(tray), notifications_(notifications) {
    connect(&notifications_, &TNotifications::clicked, this,
            &TReminderBalloon::NotificationClicked);
    connect(&tray_, &QSystemTrayIcon::messageClicked, this, &TReminderBalloon::CoolTrayIconBalloonHintClick);
}

bool TReminderBalloon::CanShow() const {
    notificationsAvailable_ = notifications_.Available();
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

bool TReminderBalloon::NotificationsAvailable() const {
    if (!notificationsAvailable_)
        notificationsAvailable_ = notifications_.Available();
    return *notificationsAvailable_;
}

void TReminderBalloon::Show(const TXMLToDoType& task) {
    task_ = task;
    tasks_.clear();
    ShowBalloon(TitleFor(task.Subject()), TextFor(task.Description()));
}

void TReminderBalloon::ShowTogether(const std::vector<TXMLToDoType>& tasks) {
    task_ = {};
    tasks_ = tasks;
    ShowBalloon(TogetherTitle(tasks.size()), TogetherText(tasks));
}

void TReminderBalloon::ShowBalloon(const QString& title, const QString& text) {
    notificationId_ = 0;
    if (NotificationsAvailable())
        notificationId_ = notifications_.Show(title, text, kTimeoutSeconds);
    if (notificationId_ == 0)
        tray_.showMessage(title, text, QSystemTrayIcon::Information, kTimeoutSeconds * 1000);
}

void TReminderBalloon::ForgetTask(const TXMLToDoType& task) {
    if (task_ && task_ == task)
        task_ = {};
    std::erase(tasks_, task);
}

void TReminderBalloon::WithdrawReminder(const TXMLToDoType& task) {
    const bool told = (task_ && task_ == task) || std::ranges::find(tasks_, task) != tasks_.end();
    if (!told)
        return;
    ForgetTask(task);
    if (!task_ && tasks_.empty() && notificationId_ != 0)
        notifications_.Close(std::exchange(notificationId_, 0));
}

QString TReminderBalloon::TogetherTitle(std::size_t count) {
    return QStringLiteral("%1 reminders came due while you were away").arg(count);
}

QString TReminderBalloon::TogetherText(const std::vector<TXMLToDoType>& tasks) {
    QStringList subjects;
    for (const TXMLToDoType& task : tasks) {
        subjects << task.Subject();
        if (subjects.join(QLatin1Char('\n')).size() > kTextLength)
            break;
    }
    return TextFor(subjects.join(QLatin1Char('\n')));
}

QString TReminderBalloon::TitleFor(const QString& subject) {
    return CutTo(QStringLiteral("Reminder: ") + subject, kTitleLength);
}

QString TReminderBalloon::TextFor(const QString& description) {
    return CutTo(description, kTextLength);
}

void TReminderBalloon::NotificationClicked(quint32 id) {
    // Other programs' notifications, and this program's older ones, are
    // not this balloon.
    if (id != 0 && id == notificationId_)
        CoolTrayIconBalloonHintClick();
}

void TReminderBalloon::CoolTrayIconBalloonHintClick() {
    if (task_)
        emit clicked(task_);
    else if (!tasks_.empty())
        emit togetherClicked(tasks_);
}
