#include "app/ProgramSync.h"

#include "app/ProgramWindows.h"
#include "data/DataFiles.h"
#include "data/TabOperations.h"
#include "reminders/ReminderHold.h"
#include "reminders/YellowF.h"
#include "system/PlatformServices.h"
#include "ui/common/MessageBoxes.h"
#include "ui/main/MainActions.h"
#include "ui/main/ReminderBalloon.h"
#include "ui/main/TaskList.h"
#include "util/Clock.h"

#include <QNetworkInformation>
#include <QSystemTrayIcon>
#include <algorithm>

namespace {

QString DefaultSound(const TDataFiles& files) {
    return files.Paths().Folder + QStringLiteral("Beep.wav"); // as the task editor
}

} // namespace

TProgramSync::TProgramSync(TDataFiles& files, const TClock& clock, TPlatformServices& services,
                           TProgramWindows& windows, TYellowList& notes,
                           TReminderHold& reminderHold)
    : files_(files), clock_(clock), services_(services), windows_(windows),
      service_(files, clock, DefaultSound(files)), reminderHold_(reminderHold) {
    refresh_.setSingleShot(true);
    connect(&refresh_, &QTimer::timeout, this, &TProgramSync::ShowStatusLine);
    ConnectWindows(notes);
    FollowSecrets();
    FollowNetwork();
    ShowStatus();
    ReadPassword();
    connect(&service_, &TSyncService::statusChanged, this,
            &TProgramSync::ReleaseRemindersOnceSynced);
    service_.Begin();
    ReleaseRemindersOnceSynced(service_.Status());
}

void TProgramSync::ReleaseRemindersOnceSynced(const TSyncStatus& status) {
    const bool ended =
        !status.running && (status.lastSuccess.isValid() || !status.lastFailure.isEmpty());
    if (!status.configured || ended)
        reminderHold_.Release();
}

void TProgramSync::ConnectWindows(TYellowList& notes) {
    TMainForm& main = windows_.Main();
    const TMainActions& a = *main.Actions();
    TMainActions::BindAll({a.SyncNowTBX, a.SyncNowItem}, [this] {
        if (!service_.Server().isEmpty())
            ReadPassword(); // a password stored from a shell meanwhile
        service_.SyncNow();
    });
    connect(&service_, &TSyncService::statusChanged, this, &TProgramSync::ShowStatus);
    // OK in the options starts the sync over with the account; the options
    // show how it went (ShowStatus).
    connect(&windows_.OptionsForm(), &TOptionsForm::syncAccountChanged, this,
            &TProgramSync::AccountChanged);
    connect(&service_, &TSyncService::failureNoticed, this, &TProgramSync::Notice);
    // Asked once the run has ended, from the event loop: the question is
    // modal.
    connect(&service_, &TSyncService::removalsHeld, this, &TProgramSync::AskRemovals,
            Qt::QueuedConnection);
    connect(&service_, &TSyncService::deletionsHeld, this, &TProgramSync::AskDeletions,
            Qt::QueuedConnection);

    // What the sync removes goes as a task removed here goes; what it
    // changes shows at once.
    connect(&service_, &TSyncService::removingTask, &notes, &TYellowList::CloseNotesOfTask);
    connect(&service_, &TSyncService::removingTask, &windows_.ReminderForm(),
            &TReminderForm::WithdrawReminder);
    connect(&service_, &TSyncService::removingTask, &windows_.ReminderForm(),
            &TReminderForm::ForgetTask);
    connect(&service_, &TSyncService::taskChangedThere, this,
            [this](const TXMLToDoType& task, TTaskFields fields) {
                if (fields & (TTaskField::Reminder | TTaskField::Finished)) {
                    windows_.ReminderForm().WithdrawReminder(task);
                    windows_.Main().Balloon()->WithdrawReminder(task);
                }
            });
    connect(&service_, &TSyncService::removingTask, &windows_.MissedRemindersForm(),
            &TMissedRemindersForm::ForgetTask);
    connect(&service_, &TSyncService::removingTask, main.Balloon(),
            &TReminderBalloon::WithdrawReminder);
    WatchTheCalendarOfTheOpenReminder();
    connect(&service_, &TSyncService::tasksChanged, main.TaskList(),
            &TTaskList::RefreshKeepingSelection);
    connect(&service_, &TSyncService::tasksChanged, &notes, &TYellowList::RefreshOpenNotes);
}

// News about the reminder on screen comes within a minute, and closes it:
// its calendar is asked while the window is open.
void TProgramSync::WatchTheCalendarOfTheOpenReminder() {
    TReminderForm& reminder = windows_.ReminderForm();
    connect(&reminder, &TReminderForm::reminderShown, this, [this](const TXMLToDoType& task) {
        service_.WatchCalendar(
            TabOperations::CalendarOfTask(files_.Tasks().ToDoData().Tabs(), task));
    });
    connect(&reminder, &TReminderForm::reminderClosed, this,
            [this] { service_.WatchCalendar({}); });
}

void TProgramSync::AccountChanged() {
    service_.ReloadAccount();
    ReadPassword();
}

// ---- the password ----------------------------------------------------------

void TProgramSync::FollowSecrets() {
    TSecretStore& secrets = services_.Secrets();
    connect(&secrets, &TSecretStore::passwordRead, this,
            [this](const TSecretStore::TAccount& account, const QString& password,
                   const QString& error) {
                if (account != TSecretStore::TAccount{service_.Server(), service_.User()})
                    return; // an answer for an account given up meanwhile
                if (error.isEmpty())
                    service_.SetPassword(password);
                else
                    service_.PasswordUnavailable(error);
            });
    // The options store a new password after the account: read it then.
    connect(&secrets, &TSecretStore::passwordWritten, this,
            [this](const TSecretStore::TAccount& account, const QString& error) {
                if (error.isEmpty() &&
                    account == TSecretStore::TAccount{service_.Server(), service_.User()})
                    ReadPassword();
            });
}

void TProgramSync::ReadPassword() {
    if (!service_.Server().isEmpty())
        services_.Secrets().ReadPassword({service_.Server(), service_.User()});
}

// ---- the network -----------------------------------------------------------

void TProgramSync::FollowNetwork() {
    // Where the desktop reports the network (NetworkManager), a sync that
    // failed is tried again the moment it is back.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    service_.NetworkBack();
            });
}

// ---- what the user sees ----------------------------------------------------

void TProgramSync::ShowStatus() {
    const TSyncStatus& status = service_.Status();
    windows_.OptionsForm().ShowSyncStatus(status);
    windows_.Main().Actions()->ShowSyncCommands(status.configured);
    ShowStatusLine();
}

// "Synced 2 min ago" ages without news from the service: only the line is
// written again, at the moments its minutes move on.
void TProgramSync::ShowStatusLine() {
    const TSyncStatus& status = service_.Status();
    const QDateTime now = clock_.Now();
    windows_.Main().ShowSyncStatus(TSyncService::StatusLine(status, now));
    const int wait = MsUntilStatusLineMoves(status, now);
    if (wait >= 0)
        refresh_.start(wait);
    else
        refresh_.stop();
}

// The line rounds to the nearest minute: "just now" becomes "1 min ago" at
// one minute, and each later count half a minute before the whole minute,
// up to "Synced at" after 59 min 30 s. A timer that fires early only finds
// the same line and waits the rest.
int TProgramSync::MsUntilStatusLineMoves(const TSyncStatus& status, const QDateTime& now) {
    constexpr qint64 kMinute = 60 * 1000;
    constexpr qint64 kLastMove = 59 * kMinute + kMinute / 2;
    if (!status.configured || !status.lastFailure.isEmpty() || !status.lastSuccess.isValid())
        return -1;
    const qint64 elapsed = std::max<qint64>(0, status.lastSuccess.msecsTo(now));
    if (elapsed >= kLastMove)
        return -1;
    if (elapsed < kMinute)
        return int(kMinute - elapsed);
    const qint64 halves = (elapsed - kMinute / 2) / kMinute + 1;
    return int(kMinute / 2 + halves * kMinute - elapsed);
}

void TProgramSync::Notice(const QString& summary, const QString& message) {
    const QString title = QStringLiteral("Sync failed: %1").arg(summary);
    TNotifications& notifications = services_.Notifications();
    if (notifications.Available()) {
        notifications.Show(title, message, 10);
        return;
    }
    QSystemTrayIcon* tray = windows_.Main().TrayIcon();
    if (services_.Tray().Available() && tray->isVisible())
        tray->showMessage(title, message, QSystemTrayIcon::Warning);
    // Otherwise the line under the task area says it.
}

std::optional<QString> TProgramSync::TitleOfTabSyncedWith(const QString& calendar) {
    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    const int tab = TabOperations::TabSyncedWith(tabs, calendar);
    if (tab < 0)
        return std::nullopt;
    return tabs.ATab(tab).Title();
}

void TProgramSync::AskRemovals(const QString& calendar, int count) {
    Ask(calendar, count,
        QStringLiteral("The server no longer has %1 tasks of the tab \"%2\".\n\n"
                       "Remove them from this computer too? Choose No to keep them here and "
                       "store them on the server again."),
        &TSyncService::AnswerRemovals);
}

void TProgramSync::AskDeletions(const QString& calendar, int count) {
    Ask(calendar, count,
        QStringLiteral("This computer no longer has %1 tasks of the tab \"%2\".\n\n"
                       "Remove them from the server too? Choose No to keep them on the server "
                       "and bring them back here."),
        &TSyncService::AnswerDeletions);
}

void TProgramSync::Ask(const QString& calendar, int count, const QString& question,
                       TAnswer answer) {
    const std::optional<QString> title = TitleOfTabSyncedWith(calendar);
    if (!title)
        return; // unlinked since, or gone with its tasks: nothing to remove
    const bool remove = Confirm(question.arg(count).arg(*title));
    (service_.*answer)(calendar, count, remove);
}
