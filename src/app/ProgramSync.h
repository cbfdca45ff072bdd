#pragma once

#include "sync/SyncService.h"
#include "system/SecretStore.h"

#include <QObject>
#include <QTimer>
#include <optional>

class TClock;
class TDataFiles;
class TPlatformServices;
class TProgramWindows;
class TReminderHold;
class TYellowList;

// The sync of the tabs with the account's calendars, wired to the windows:
// "Sync Now" in the Tools and tray menus, where it stands under the task
// area and in the tray's tooltip, a notice per kind of failure, the
// question before removing many tasks, and the windows following what the
// sync changed. The password goes from the desktop's store of secrets to
// the sync, and nowhere else.
class TProgramSync final : public QObject {
    Q_OBJECT

public:
    TProgramSync(TDataFiles& files, const TClock& clock, TPlatformServices& services,
                 TProgramWindows& windows, TYellowList& notes, TReminderHold& reminderHold);

    TSyncService& Service() { return service_; }
    // The account changed in the options: the sync starts over with it.
    void AccountChanged();
    // How long the status line stays as it is at `now`; -1: until the
    // status changes.
    static int MsUntilStatusLineMoves(const TSyncStatus& status, const QDateTime& now);

private:
    void ConnectWindows(TYellowList& notes);
    void WatchTheCalendarOfTheOpenReminder();
    void FollowSecrets();
    void FollowNetwork();
    void ReadPassword();
    void ShowStatus();
    // The reminders held at start, or at a wake from sleep, go out once
    // the next run has ended, worked or not, or when there is nothing to
    // sync. Only a status the service reports after the wake counts.
    void ReleaseRemindersOnceSynced(const TSyncStatus& status);
    void ShowStatusLine();
    void Notice(const QString& summary, const QString& message);
    // The title of the tab synced with `calendar`, if one is.
    std::optional<QString> TitleOfTabSyncedWith(const QString& calendar);
    void AskRemovals(const QString& calendar, int count);
    void AskDeletions(const QString& calendar, int count);
    using TAnswer = void (TSyncService::*)(const QString& calendar, int count, bool remove);
    // Asks whether to remove the `count` tasks held back for the tab synced
    // with `calendar`, and hands the answer to the sync.
    void Ask(const QString& calendar, int count, const QString& question, TAnswer answer);

    TDataFiles& files_;
    const TClock& clock_;
    TPlatformServices& services_;
    TProgramWindows& windows_;
    TSyncService service_;
    TReminderHold& reminderHold_;
    // Keeps "Synced 2 min ago" true while the line shows minutes: fires
    // when the count moves on.
    QTimer refresh_;
};
