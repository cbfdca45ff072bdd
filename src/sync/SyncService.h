#pragma once

#include "data/XmlDocument.h"
#include "sync/SyncEngine.h"
#include "sync/SyncStatus.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class TClock;
class TDataFiles;
class TDavDiscoveryJob;
class TSyncState;

// How long the sync service waits, in milliseconds.
struct TSyncTimings {
    int changeDelayMs = 4000;            // after the last change here
    int firstRetryMs = 30 * 1000;        // after a failure; doubles each time
    int longestRetryMs = 30 * 60 * 1000;
    int intervalUnitMs = 60 * 1000;      // `Interval` counts these
    int watchIntervalMs = 60 * 1000;     // between the asks of a watched calendar
};

// The sync of the account that Data.xml names, run whenever it is due: at
// start, a few seconds after a change here, every `Interval` minutes, on
// demand, and when the network comes back. A failing server is tried again
// after a pause that grows with each failure; each kind of failure is
// noticed once until a run works again. Everything happens on the thread
// of the windows without ever waiting on the network.
//
// The password is never read here: the program hands it over from the
// desktop's store of secrets.
class TSyncService final : public QObject, private TXMLChangeListener {
    Q_OBJECT

public:
    using TTimings = TSyncTimings;

    // `folder` holds the sync state file beside the task file.
    TSyncService(TDataFiles& files, const TClock& clock, QString defaultSound,
                 TTimings timings = {}, QObject* parent = nullptr);
    ~TSyncService() override;

    // The account's server and user as Data.xml holds them; empty server:
    // no account.
    QString Server() const { return server_; }
    QString User() const { return user_; }

    // Reads the account from Data.xml again (after the options changed
    // it); a run under way stops, and the next starts from the new account.
    void ReloadAccount();
    // The account's password, from the store of secrets; a run waiting for
    // it starts.
    void SetPassword(const QString& password);
    // The store has no password, or cannot be reached: runs fail with this.
    void PasswordUnavailable(const QString& reason);

    // The first run, once the password is there.
    void Begin();
    // A run at once ("Sync Now"), whatever the pause after failures.
    void SyncNow();
    // The network came back: a failed run is tried again at once.
    void NetworkBack();
    // Asks the server about `calendar` every watchIntervalMs until watched
    // no more (an empty `calendar`), so that news about a reminder on
    // screen arrives within a minute. A run of its own costs one request
    // when nothing changed there; changes here to other tabs go with it,
    // and the regular runs keep their time. Failures pause it as they
    // pause every run.
    void WatchCalendar(const QString& calendar);
    const QString& WatchedCalendar() const { return watched_; }
    // The user's answer to removalsHeld: remove the tasks here too, or keep
    // them and store them on the server anew.
    void AnswerRemovals(const QString& calendar, int count, bool remove);
    // The user's answer to deletionsHeld: remove the tasks from the server
    // too, or keep them there and bring them back here.
    void AnswerDeletions(const QString& calendar, int count, bool remove);

    const TSyncStatus& Status() const { return status_; }
    // A line for the tray's tooltip and the main window: "Synced 2 min ago"
    // (to the nearest minute), "Sync failed: The server cannot be reached";
    // empty without an account.
    static QString StatusLine(const TSyncStatus& status, const QDateTime& now);
    // Why a run failed, in a short sentence for the user and without
    // status codes: "The server refused the password".
    static QString FailureSummary(const TDavReply& error);
    // The pause before the next try after `failures` failed runs in a row:
    // our own, or the longer one the server asked for (`askedMs`, from its
    // Retry-After), never longer than the longest.
    static int RetryPauseMs(int failures, const TTimings& timings, qint64 askedMs = 0);

signals:
    void statusChanged(const TSyncStatus& status);
    // A kind of failure not noticed since the last run that worked.
    void failureNoticed(const QString& summary, const QString& message);
    // The server no longer lists `count` tasks of the tab synced with
    // `calendar`: none was removed. Answered by AnswerRemovals.
    void removalsHeld(const QString& calendar, int count);
    // `count` tasks of the tab synced with `calendar` were removed here, and
    // that is many: none was removed from the server. Answered by
    // AnswerDeletions.
    void deletionsHeld(const QString& calendar, int count);
    // The sync is about to remove a task the server no longer has.
    void removingTask(const TXMLToDoType& task);
    // The sync changed, added or removed tasks.
    void tasksChanged();
    // The sync wrote these fields of the task as another device changed them.
    void taskChangedThere(const TXMLToDoType& task, TTaskFields fields);

private:
    // Each want takes in the ones before it.
    enum class TWant { Nothing, ChangesHere, Watched, Full };

    void ElementChanged(pugi::xml_node element) override;
    void ItemAdded(pugi::xml_node collection, pugi::xml_node item) override;
    void ItemRemoving(pugi::xml_node collection, pugi::xml_node item) override;
    void TreeReplaced() override;
    void NoteChangeHere();
    void ChangeDelayEnded();

    bool Configured() const;
    void Request(TWant want);
    void StartRun();
    void Discover();
    void StartEngine();
    void RunFinished();
    void Answered(const QString& calendar, const std::function<void(TRemovalConsent&)>& answer);
    void RunAnswer();
    void Failed(const TDavReply& error);
    void Succeeded();
    void ScheduleNext(int delayMs);
    void Publish();
    void DropRun();
    void LoadState();

    TDataFiles& files_;
    const TClock& clock_;
    QString defaultSound_;
    TTimings timings_;

    QString server_, user_;
    QString password_;
    bool passwordKnown_ = false;
    QString passwordProblem_;
    bool begun_ = false;

    std::unique_ptr<TSyncState> state_;
    std::unique_ptr<TDavTransport> transport_;
    std::unique_ptr<TSyncEngine> engine_;
    TDavDiscoveryJob* discovery_ = nullptr;
    bool discovered_ = false;
    QStringList syncCollection_;

    TWant wanted_ = TWant::Nothing; // a run asked for while one ran or waited
    TWant runningWant_ = TWant::Nothing;
    bool running_ = false;
    bool changedDuringRun_ = false;
    struct THeld {
        QString calendar;
        bool here = true; // removals here; otherwise deletions on the server
        int count = 0;
    };
    QList<THeld> held_; // asked once the run ended
    // The answers, by calendar, run once every question is answered: one
    // run takes the answers about both sides of a calendar.
    QList<QPair<QString, TRemovalConsent>> answers_;
    int unanswered_ = 0;

    QTimer changeTimer_;
    QElapsedTimer sinceChange_;
    QTimer nextRun_;
    QString watched_;
    QTimer watchTimer_;
    int failures_ = 0;
    QSet<int> noticed_; // kinds of failure noticed since the last success
    TSyncStatus status_;
};
