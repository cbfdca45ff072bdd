#pragma once

#include "data/ToDoU.h"
#include "sync/DavChangesJob.h"
#include "sync/DavMultigetJob.h"
#include "sync/DavTransport.h"
#include "sync/ICalendarObject.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

class TClock;
class TDataFiles;
class TDavJob;

// What the user answered after a run held back many removals: on either
// side, remove them as the other side did, or keep them and give them back
// to the other side.
struct TRemovalConsent {
    int removalsHere = 0;        // tasks the server no longer lists: removed here
    bool keepVanished = false;   // ... or kept here and stored on the server anew
    int deletionsThere = 0;      // tasks removed here: removed from the server
    bool restoreDeleted = false; // ... or kept there and brought back here
};

// One run of the sync of one tab with its calendar, asynchronous: it sends
// the local deletions (DELETE, If-Match), then the local creations (PUT,
// If-None-Match: *), then the local edits (PUT, If-Match, over the server's
// copy merged field by field), then takes the server's changes. An edit on
// either side wins over a deletion on the other.
//
// What changed here is read from the tasks themselves against the copies
// both sides agreed on (TSyncState), so edits made while the server could
// not be reached are sent by any later run, across restarts. A new task's
// UID, and with it its address, is stored in the task file before its first
// PUT; the task file is saved before the sync state that refers to it. A
// run killed at any moment therefore finds its work again and never stores
// a task twice.
//
// Nothing of a run holds up the window's thread for long: the files are
// written on a worker thread, and loops over many tasks run a few
// milliseconds at a time. The user may change tasks between those slices;
// a task removed meanwhile is left alone until the next run.
class TCalendarSync final : public QObject, private TXMLChangeListener {
    Q_OBJECT

public:
    struct TSettings {
        int tab = 0;
        QUrl calendar;
        bool syncCollection = false; // the calendar lists sync-collection
        QString defaultSound;        // for reminders of tasks new to this computer
        int parallelRequests = 4;
        // The tab's `CalendarLink`: the record of the calendar made under
        // another link is not this tab's, and the run starts as a first sync.
        QString link = {};
        // Runs only when a task of the tab changed here since the last run;
        // otherwise ends without asking the server anything.
        bool onlyIfChangedHere = false;
    };
    struct TCounts {
        int uploaded = 0;
        int downloaded = 0;
        int removedHere = 0;
        int removedThere = 0;
        int requests = 0;
    };

    // Removals beyond which a run holds them back and asks: more than this
    // many, or (for more than one) more than a fifth of the tab here or of
    // the calendar on the server.
    static constexpr int kQuietRemovals = 10;
    static bool ManyRemovals(qsizetype count, qsizetype of) {
        return count > kQuietRemovals || (count > 1 && count * 5 > of);
    }

    TCalendarSync(TDavTransport& transport, TDataFiles& files, TSyncState& state,
                  const TClock& clock, TSettings settings, QObject* parent = nullptr);
    ~TCalendarSync() override;

    // Starts a run, with what the user answered to the removals an earlier
    // run held back.
    void Start(TRemovalConsent consent = {});

    bool Failed() const { return !error_.message.isEmpty(); }
    // Why the run stopped; a certificate that failed carries its fingerprint.
    const TDavReply& Error() const { return error_; }
    const TCounts& Counts() const { return counts_; }

signals:
    void finished();
    // The server no longer lists `count` tasks of the tab: the run removed
    // none of them and finished. Start({.removalsHere = count}) removes them.
    void removalsHeld(int count);
    // `count` tasks the server holds were removed here: the run removed none
    // of them from the server. Start({.deletionsThere = count}) does.
    void deletionsHeld(int count);
    // The run is about to remove the task from the document, because the
    // server no longer has it.
    void removingTask(const TXMLToDoType& task);
    // The run changed, added or removed tasks of the document.
    void tasksChanged();
    // The run wrote these fields of the task as another device changed
    // them: a reminder answered there, a task finished there.
    void taskChangedThere(const TXMLToDoType& task, TTaskFields fields);

private:
    using TJobFactory = std::function<TDavJob*()>;

    void Prepare();
    void ReadTask(pugi::xml_node element);
    void FindChanges();
    // Holds back many deletions for the user's answer, or brings the tasks
    // back as the user chose.
    void HoldOrRestoreDeletions();
    void SendDeletions();
    // Takes the version of a task removed here whose object was stored
    // without an ETag: the one agreed on is removed, one changed there
    // comes back.
    void LearnVersion(const QString& uid, const TDavFetchedItem& fetched);
    void DeleteAgreed();
    void SendCreations();
    void FetchEdits();
    // Looks for the objects with these UIDs wherever the calendar holds
    // them; `then` gets the ones found.
    void FindByUid(const QList<QString>& uids,
                   std::function<void(const QHash<QString, TDavFetchedItem>&)> then);
    void AskChanges();
    void TakeChanges(const TDavChangesJob& changes);
    struct TListingSeen;
    void TakeGone(const TListingSeen& seen);
    void RemoveVanished();
    void FetchServerChanges();
    void TakeFetched(const TDavFetchedItem& item);
    void Complete();
    void Finish();

    // Merges a fetched object into its task; queues its upload when needed.
    void Merge(const QString& uid, const TDavFetchedItem& fetched);
    void TakeNew(const QString& uid, const TICalendarObject& object,
                 const TDavFetchedItem& fetched);
    // `agreed` is what both sides hold once the object is stored at `url`.
    void QueueUpload(const QString& uid, const QByteArray& object, const QByteArray& etag,
                     const TTaskValues& agreed, const QUrl& url);
    // Stores the queued objects; those changed there meanwhile are fetched,
    // merged and stored again.
    void SendUploads(std::function<void()> then);
    void Fetch(const QList<QUrl>& urls, std::function<void(const QList<TDavFetchedItem>&)> then);

    // Runs step(0) to step(count - 1) a few milliseconds at a time, back in
    // the event loop between slices, then `then`. A step must not keep task
    // handles across slices: local_ is what stays true.
    void Sliced(qsizetype count, std::function<void(qsizetype)> step, std::function<void()> then,
                qsizetype from = 0);
    // Runs the jobs, several at a time; `then` once all ended (not after a
    // failure).
    void RunAll(std::deque<TJobFactory> jobs, std::function<void()> then);
    void StartMore();
    void Abort(const TDavReply& error);
    void Abort(const QString& message);
    // Saves the task file, then the sync state, as they are now, on a
    // worker thread; `then` runs once both are written or the save failed.
    void Checkpoint(std::function<void()> then = {});
    // Runs `then` once no save is under way.
    void AfterSaves(std::function<void()> then);
    void StartSave();
    void SaveEnded(const QString& failure);
    // Runs `work`; a TError it raises ends the run.
    template <class Work> void Safely(Work work);

    QUrl ItemUrl(const QString& uid) const;
    TTaskValues LocalValues(const QString& uid) const;
    // Tells the windows of the run's changes to the document, once a step
    // of them is complete, before the thread returns to its event loop.
    void AnnounceChanges();
    TXMLTaskDataType TaskData() const;

    // What the user removes during a run leaves local_ at once: its handle
    // would dangle.
    void ElementChanged(pugi::xml_node) override {}
    void ItemAdded(pugi::xml_node, pugi::xml_node) override {}
    void ItemRemoving(pugi::xml_node collection, pugi::xml_node item) override;
    void TreeReplaced() override;
    void TabRemoving(pugi::xml_node tab);
    void Listen(bool on);

    TDavTransport& transport_;
    TDataFiles& files_;
    TSyncState& state_;
    const TClock& clock_;
    TSettings settings_;
    TCalendarState* calendar_ = nullptr;

    TRemovalConsent consent_;
    // A first sync takes what the calendar holds before it sends anything,
    // and merges it by UID with the tab's tasks: a task is never stored
    // twice, whoever made its object.
    bool firstSync_ = false;
    QHash<QString, TXMLToDoType> local_; // the tab's tasks by UID
    pugi::xml_node taskData_;
    pugi::xml_node tabs_;
    bool listening_ = false;
    std::unordered_set<pugi::xml_node_struct*> unread_; // tasks Prepare has still to read
    bool named_ = false;
    int tabSize_ = 0;
    QList<QString> deletions_, creations_, edits_;
    QList<QString> conflicts_; // stored as new, but the server had them
    QHash<QString, TDavReply> refusals_; // why, by UID
    QList<QUrl> restore_;      // removed here, changed there
    QList<QString> vanished_;  // removed there, unchanged here
    QList<QUrl> toFetch_;
    std::deque<TJobFactory> uploads_;
    QList<QPair<QString, QUrl>> retries_; // UID and address of uploads refused with 412
    int uploadRound_ = 0;
    int held_ = 0;
    int heldDeletions_ = 0;
    bool completed_ = false;
    QString nextSyncToken_, nextCtag_;
    // Objects this run stored anew after it read the server's listing: a
    // sync token from before they existed need not report their removal
    // (Xandikos does not), so the next run lists the whole calendar.
    bool listed_ = false;
    bool createdAfterListing_ = false;
    bool changedTasks_ = false; // since the last AnnounceChanges

    std::deque<TJobFactory> pending_;
    int inFlight_ = 0;
    std::function<void()> then_;
    bool aborted_ = false;
    int sinceCheckpoint_ = 0;
    quint64 savedGeneration_ = 0;
    bool saving_ = false;
    bool saveAgain_ = false;
    std::vector<std::function<void()>> afterSave_, afterNextSave_;
    int requestsAtStart_ = 0;
    TDavReply error_;
    TCounts counts_;
};
