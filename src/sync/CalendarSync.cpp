/*
 * Syncs one tab of the task file with one CalDAV calendar, as a chain of steps that each start the
 * next from a callback. A later run first finds what changed here, sends deletions, creations and
 * merged edits, and only then asks the server for its changes; a first run takes the server's
 * objects before it sends its own. Each UID's last agreed values and ETag decide which side
 * changed. Loops over tasks run in short slices and requests a few at a time, so tasks can vanish
 * between steps and are looked up again by UID. Once the run is aborted, the step functions lead
 * to the common end, which saves and reports.
 */
#include "sync/CalendarSync.h"

#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "sync/DavItemJobs.h"
#include "sync/DavUidQueryJob.h"
#include "sync/SyncLog.h"
#include "sync/TaskElement.h"
#include "sync/TaskSync.h"
#include "sync/VTodoMapping.h"
#include "util/Clock.h"
#include "util/Error.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Work done between two saves of the task file and the sync state: a kill
// repeats at most this much of it.
constexpr int kCheckpointEvery = 200;
// Rounds of fetch, merge and store for objects that keep changing meanwhile.
constexpr int kUploadRounds = 3;
// How long a loop over tasks keeps the window's thread before it lets the
// window's events through.
constexpr qint64 kSliceMilliseconds = 5;

// The href is taken as already percent-encoded, so its escapes are kept and not encoded twice. An
// href that is an absolute path replaces the calendar's whole path and keeps its scheme and host.
QUrl HrefUrl(const QUrl& calendar, const QString& href) {
    return calendar.resolved(QUrl::fromEncoded(href.toUtf8()));
}

// Counterpart of HrefUrl: the sync state keeps just the encoded path, and the calendar's URL
// supplies scheme and host again when the address is needed.
QString HrefOf(const QUrl& url) {
    return url.path(QUrl::FullyEncoded);
}

} // namespace

// The server's listing, matched step by step to the objects known here.
struct TCalendarSync::TListingSeen {
    QList<TDavItemVersion> present;
    QList<QUrl> removed;
    bool complete = false;
    // Keys here and in listed both come from DavHrefKey, so that a stored href and one the server
    // lists can be compared.
    QHash<QString, QString> uidOfHref;
    QSet<QString> listed;
};

// The transport, files, state and clock are held by reference and must outlive this object. The
// settings are its own copy, because TabRemoving changes the tab number in it during a run.
TCalendarSync::TCalendarSync(TDavTransport& transport, TDataFiles& files, TSyncState& state,
                             const TClock& clock, TSettings settings, QObject* parent)
    : QObject(parent), transport_(transport), files_(files), state_(state), clock_(clock),
      settings_(std::move(settings)) {}

// The task document holds a plain pointer to this listener, which must be withdrawn before the
// object goes.
TCalendarSync::~TCalendarSync() {
    Listen(false);
}

// Runs a step and turns a TError into the end of the run. Steps are called from Qt slots and
// timers, which an exception must not leave; exceptions of another type are not caught here.
template <class Work> void TCalendarSync::Safely(Work work) {
    try {
        work();
    } catch (const TError& error) {
        Abort(error.message());
    }
}

// Resets what an earlier run left and begins a new one; the rest happens later from the event
// loop. The consent carries the user's answers to removals that a run held back.
void TCalendarSync::Start(TRemovalConsent consent) {
    qCDebug(SyncTrace).noquote() << "calendar"
                                 << settings_.calendar.toDisplayString(QUrl::RemoveUserInfo)
                                 << "of tab" << settings_.tab << "begins";
    consent_ = consent;
    local_.clear();
    deletions_.clear();
    creations_.clear();
    edits_.clear();
    conflicts_.clear();
    refusals_.clear();
    restore_.clear();
    vanished_.clear();
    toFetch_.clear();
    uploads_.clear();
    retries_.clear();
    pending_.clear();
    inFlight_ = 0;
    aborted_ = false;
    held_ = 0;
    heldDeletions_ = 0;
    uploadRound_ = 0;
    error_ = {};
    counts_ = {};
    completed_ = false;
    listed_ = false;
    createdAfterListing_ = false;
    requestsAtStart_ = transport_.RequestCount();
    changedTasks_ = false;
    calendar_ = &state_.Calendar(settings_.calendar.toString(), settings_.link);
    // With no record, token or CTag there is nothing to compare the tasks with. Such a run takes
    // the server's objects first, so that tasks that are on both sides are merged by UID instead
    // of being sent as new.
    firstSync_ =
        calendar_->items.empty() && calendar_->syncToken.isEmpty() && calendar_->ctag.isEmpty();
    // Where change detection stands until the server tells more: a run
    // that stops early keeps it.
    nextSyncToken_ = calendar_->syncToken;
    nextCtag_ = calendar_->ctag;
    Safely([this] {
        taskData_ = TaskData().Element();
        tabs_ = files_.Tasks().ToDoData().Tabs().Element();
        Listen(true);
        Prepare();
    });
}

TXMLTaskDataType TCalendarSync::TaskData() const {
    return files_.Tasks().ToDoData().TaskData();
}

// The UID must be in local_: value() gives an empty handle for one that is missing. Callers check
// this first, since a task can be removed between two slices.
TTaskValues TCalendarSync::LocalValues(const QString& uid) const {
    return TaskElement::Read(local_.value(uid));
}

// Clears the flag before it emits, so that many changed tasks make one signal and a slot that
// leads back here does not emit it again.
void TCalendarSync::AnnounceChanges() {
    if (std::exchange(changedTasks_, false))
        emit tasksChanged();
}

// The slash matters because resolving replaces the last path segment: "x.ics" against "/cal/work"
// would give "/cal/x.ics", but against "/cal/work/" it gives "/cal/work/x.ics".
QUrl TCalendarSync::ItemUrl(const QString& uid) const {
    QString base = settings_.calendar.toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base).resolved(QUrl(DavPathSegment(uid) + QStringLiteral(".ics")));
}

void TCalendarSync::Prepare() {
    // Every task gets its UID, and so its address, before anything is sent:
    // a run killed after a PUT finds the object again by it.
    auto tasks = std::make_shared<const std::vector<pugi::xml_node>>(TaskData().Items());
    // Holds the nodes still to be read. The list of tasks was taken once and is read over several
    // slices, so a node in it may be gone by its turn; ItemRemoving takes such a node out of this
    // set.
    unread_.clear();
    for (const pugi::xml_node task : *tasks)
        unread_.insert(task.internal_object());
    tabSize_ = 0;
    named_ = false;
    Sliced(
        qsizetype(tasks->size()), [this, tasks](qsizetype i) { ReadTask((*tasks)[size_t(i)]); },
        [this] {
            unread_.clear();
            const auto firstStep = [this] {
                firstSync_ ? AskChanges() : FindChanges();
            };
            // New UIDs must be in the file before the first request goes out, so the first step
            // waits for this save.
            if (named_)
                return Checkpoint(firstStep);
            // The run has changed no task so far. StartSave writes the task file only once the
            // document's generation differs from this one.
            savedGeneration_ = files_.Tasks().Generation();
            firstStep();
        });
}

// The node may already be freed, so only its address is looked up, and nothing is read from it
// until unread_ confirms that it is still there.
void TCalendarSync::ReadTask(pugi::xml_node element) {
    if (unread_.erase(element.internal_object()) == 0)
        return; // removed since the run began
    const TXMLToDoType task(element, &files_.Tasks());
    // The tab is compared at each read, not once for the whole loop, because settings_.tab moves
    // when an earlier tab is removed between slices.
    if (task.Tab() != settings_.tab)
        return;
    ++tabSize_;
    QString uid = task.Uid();
    if (uid.isEmpty()) {
        uid = VTodoMapping::NewUid();
        task.SetUid(uid);
        named_ = true;
    }
    local_.insert(uid, task);
}

// Sorts the differences since the last agreement: a record without a task is a deletion, a task
// without a record is a creation, and a task whose values differ from the agreed ones is an edit.
// In a first run this comes after the server's objects were taken, so what is left as a creation
// is what the calendar lacked.
void TCalendarSync::FindChanges() {
    for (const auto& [uid, item] : calendar_->items)
        if (!local_.contains(uid))
            deletions_.append(uid);
    const QList<QString> uids = local_.keys();
    Sliced(
        uids.size(),
        [this, uids](qsizetype i) {
            const auto task = local_.constFind(uids[i]);
            if (task == local_.cend())
                return; // removed meanwhile: the next run sends the deletion
            const auto known = calendar_->items.find(task.key());
            if (known == calendar_->items.end())
                creations_.append(task.key());
            else if (!(TaskElement::Read(task.value()) == known->second.agreed))
                edits_.append(task.key());
        },
        [this] {
            HoldOrRestoreDeletions();
            // toFetch_ counts as well, because deletions the user chose to restore were moved
            // there and still need the server.
            if (settings_.onlyIfChangedHere && deletions_.isEmpty() && creations_.isEmpty() &&
                edits_.isEmpty() && toFetch_.isEmpty())
                return Complete();
            SendDeletions();
        });
}

// Deletions found here are either turned back into tasks, held for the user's consent, or left in
// deletions_ to be sent.
void TCalendarSync::HoldOrRestoreDeletions() {
    if (consent_.restoreDeleted) {
        // Kept on the server, as the user chose: the tasks come back here.
        for (const QString& uid : std::as_const(deletions_)) {
            toFetch_.append(HrefUrl(settings_.calendar, calendar_->items.at(uid).href));
            // Without its record the object counts as new when it is fetched, so TakeFetched makes
            // a task of it again.
            calendar_->items.erase(uid);
        }
        deletions_.clear();
        return;
    }
    const qsizetype count = deletions_.size();
    // Consent covers a number of deletions, not particular tasks. If ManyRemovals finds the count
    // large and the user agreed to 40, then 40 are sent, but 41 are held and asked about again.
    if (ManyRemovals(count, qsizetype(calendar_->items.size())) &&
        count > consent_.deletionsThere) {
        // Their records stay: the next run finds them again.
        heldDeletions_ = int(count);
        deletions_.clear();
    }
}

void TCalendarSync::SendDeletions() {
    // An object stored without an ETag has no version to be removed by: it
    // is fetched first, and removed only while it is the one agreed on.
    QList<QString> unknown;
    // Runs parallel to unknown: the fetched items are matched to their UIDs by position, so both
    // lists must grow together.
    QList<QUrl> urls;
    for (const QString& uid : std::as_const(deletions_)) {
        const TSyncedItem& item = calendar_->items.at(uid);
        if (item.etag.isEmpty()) {
            unknown.append(uid);
            urls.append(HrefUrl(settings_.calendar, item.href));
        }
    }
    Fetch(urls, [this, unknown](const QList<TDavFetchedItem>& items) {
        for (qsizetype i = 0; i < items.size(); ++i)
            LearnVersion(unknown[i], items[i]);
        DeleteAgreed();
    });
}

// Decides a deletion whose record has no ETag. If the object still holds the agreed values, its
// ETag is stored and the deletion stays queued. If it was changed or could not be fetched, the
// deletion and the record are dropped, and a changed object is also put down to be fetched again.
void TCalendarSync::LearnVersion(const QString& uid, const TDavFetchedItem& fetched) {
    if (fetched.status == 200) {
        const TICalendarObject object =
            TICalendarObject::Parse(fetched.data, fetched.url.toDisplayString());
        TSyncedItem& item = calendar_->items.at(uid);
        if (VTodoMapping::Read(object) == item.agreed) {
            item.etag = fetched.etag;
            return;
        }
        // Changed there: the edit wins, the task comes back.
        qCDebug(SyncTrace).noquote() << "removed here, changed there:" << uid << "comes back";
        restore_.append(fetched.url);
    }
    deletions_.removeOne(uid);
    calendar_->items.erase(uid);
}

// Sends each deletion with the ETag agreed on, so that an object changed since then is reported as
// a conflict and not removed.
void TCalendarSync::DeleteAgreed() {
    qCDebug(SyncTrace) << "deletions:" << deletions_.size();
    std::deque<TJobFactory> jobs;
    for (const QString& uid : std::as_const(deletions_)) {
        jobs.push_back([this, uid]() -> TDavJob* {
            const TSyncedItem& item = calendar_->items.at(uid);
            auto* job = new TDavDeleteJob(transport_, HrefUrl(settings_.calendar, item.href),
                                          item.etag, this);
            connect(job, &TDavJob::finished, this, [this, job, uid] {
                if (job->Failed() && !job->Conflict())
                    return Abort(job->Error());
                // Changed there meanwhile: the edit wins, the task comes back.
                if (job->Conflict())
                    restore_.append(job->Url());
                else
                    ++counts_.removedThere;
                // The record goes after a conflict too: the object in restore_ must look unknown
                // when it is fetched, or TakeFetched would pass over it as a task removed here.
                calendar_->items.erase(uid);
            });
            job->Start();
            return job;
        });
    }
    RunAll(std::move(jobs), [this] { SendCreations(); });
}

// Stores each new task at the address made from its UID. The values are read when the job is made,
// not when it is queued, so an edit made while the job waited is still sent.
void TCalendarSync::SendCreations() {
    qCDebug(SyncTrace) << "creations:" << creations_.size();
    std::deque<TJobFactory> jobs;
    for (const QString& uid : std::as_const(creations_)) {
        jobs.push_back([this, uid]() -> TDavJob* {
            if (!local_.contains(uid))
                return nullptr; // removed meanwhile, never sent
            const TTaskValues values = LocalValues(uid);
            const TICalendarObject object =
                VTodoMapping::NewObject(uid, values, clock_.Now().toUTC());
            auto* job = new TDavPutJob(transport_, ItemUrl(uid), object.Serialize(), {}, this);
            connect(job, &TDavJob::finished, this, [this, job, uid, values, object] {
                // The UID may already be in the calendar. This is no reason to stop: the refusal
                // is kept, and FetchEdits looks for the object that holds the UID.
                if (job->UidMaybeTaken()) {
                    refusals_.insert(uid, job->Error());
                    return conflicts_.append(uid);
                }
                if (job->Failed())
                    return Abort(job->Error());
                Safely([&] {
                    // The object may not carry each value just as the task has it. What it does
                    // carry becomes the agreed state and is written back to the task where it
                    // differs; otherwise the next run would take the difference for an edit.
                    const TTaskValues agreed = VTodoMapping::Read(object);
                    if (!(agreed == values) && local_.contains(uid)) {
                        TaskElement::Write(local_.value(uid), agreed,
                                           TaskFields::Differing(agreed, values));
                        changedTasks_ = true;
                    }
                    calendar_->items[uid] = {HrefOf(job->Url()), job->ETag(), agreed};
                    ++counts_.uploaded;
                    // Happens in a first run, where creations follow the listing. Complete then
                    // drops the sync token.
                    createdAfterListing_ = createdAfterListing_ || listed_;
                });
            });
            job->Start();
            return job;
        });
    }
    RunAll(std::move(jobs), [this] { FetchEdits(); });
}

// Edits are not sent as they are: the server's present object is fetched and merged first, so that
// changes made there since the last run survive. New tasks refused for their UID go the same way.
void TCalendarSync::FetchEdits() {
    qCDebug(SyncTrace) << "edits:" << edits_.size()
                       << "- new here but refused there:" << conflicts_.size();
    FindByUid(conflicts_, [this](const QHash<QString, TDavFetchedItem>& found) {
        // urls and uids must stay in step, since fetched items are matched by position. Adopted
        // objects are already at hand and need no fetch, so they and their UIDs are added at the
        // end of both lists.
        QList<QUrl> urls;
        QList<QString> uids = edits_;
        for (const QString& uid : std::as_const(edits_)) {
            const auto known = calendar_->items.find(uid);
            urls.append(known != calendar_->items.end()
                            ? HrefUrl(settings_.calendar, known->second.href)
                            : ItemUrl(uid));
        }
        // A refused new task takes the object that holds its UID: the two
        // merge, and the server never holds a second copy.
        QList<TDavFetchedItem> adopted;
        QList<QString> adoptedUids;
        for (const QString& uid : std::as_const(conflicts_)) {
            if (const auto object = found.constFind(uid); object != found.cend()) {
                qCDebug(SyncTrace).noquote() << "new here," << uid << "is there at"
                                             << object->url.path() << "- merged with it";
                adopted.append(*object);
                adoptedUids.append(uid);
            } else if (refusals_.value(uid).status == 412) {
                uids.append(uid); // changed at its own address meanwhile
                urls.append(ItemUrl(uid));
            } else {
                // No object with this UID was found and the refusal was not a 412, so a merge
                // would have nothing to work with. The server's own error ends the run.
                return Abort(refusals_.value(uid));
            }
        }
        Fetch(urls,
              [this, uids = uids + adoptedUids, adopted](const QList<TDavFetchedItem>& items) {
                  const QList<TDavFetchedItem> all = items + adopted;
                  Sliced(
                      all.size(), [this, uids, all](qsizetype i) { Merge(uids[i], all[i]); },
                      [this] {
                          AnnounceChanges();
                          // A first sync has taken the server's changes already.
                          SendUploads([this] { firstSync_ ? Complete() : AskChanges(); });
                      });
              });
    });
}

// Asks for each UID in a request of its own. The answers come in any order and are gathered in a
// shared hash; a UID that was not found is simply missing from it. An empty list goes straight on
// without a request.
void TCalendarSync::FindByUid(const QList<QString>& uids,
                              std::function<void(const QHash<QString, TDavFetchedItem>&)> then) {
    auto found = std::make_shared<QHash<QString, TDavFetchedItem>>();
    std::deque<TJobFactory> jobs;
    for (const QString& uid : uids) {
        jobs.push_back([this, uid, found]() -> TDavJob* {
            auto* job = new TDavUidQueryJob(transport_, settings_.calendar, uid, this);
            connect(job, &TDavJob::finished, this, [this, job, uid, found] {
                if (job->Failed())
                    return Abort(job->Error());
                if (job->Found())
                    found->insert(uid, *job->Found());
            });
            job->Start();
            return job;
        });
    }
    RunAll(std::move(jobs), [found, then] { then(*found); });
}

void TCalendarSync::AskChanges() {
    qCDebug(SyncTrace) << "listing the server's changes by"
                       << (settings_.syncCollection ? "sync-collection" : "CTag");
    auto* job =
        new TDavChangesJob(transport_, settings_.calendar,
                           {settings_.syncCollection, calendar_->syncToken, calendar_->ctag}, this);
    connect(job, &TDavJob::finished, this, [this, job] {
        // This job does not run through StartMore, which deletes its jobs itself.
        job->deleteLater();
        if (job->Failed())
            return Abort(job->Error());
        Safely([&] { TakeChanges(*job); });
    });
    job->Start();
}

void TCalendarSync::TakeChanges(const TDavChangesJob& changes) {
    qCDebug(SyncTrace) << "listing:" << changes.Present().size() << "present,"
                       << changes.Removed().size() << "removed, complete:" << changes.Complete();
    // The new token and CTag are only remembered here. Stored at once, they would make a run that
    // stops early skip the changes it had not taken yet.
    nextSyncToken_ = changes.SyncToken();
    nextCtag_ = changes.CTag();
    listed_ = true;
    // A listing may name thousands of objects: it is matched to the known
    // ones a slice at a time.
    auto seen = std::make_shared<TListingSeen>();
    seen->present = changes.Present();
    seen->removed = changes.Removed();
    seen->complete = changes.Complete();
    QList<QString> known;
    known.reserve(qsizetype(calendar_->items.size()));
    for (const auto& [uid, item] : calendar_->items)
        known.append(uid);
    // Two passes: the map from href to UID must be whole before the listing is matched, and the
    // listing must be matched in full before TakeGone can tell what is missing from it.
    Sliced(
        known.size(),
        [this, seen, known](qsizetype i) {
            const TSyncedItem& item = calendar_->items.at(known[i]);
            seen->uidOfHref.insert(DavHrefKey(HrefUrl(settings_.calendar, item.href)), known[i]);
        },
        [this, seen] {
            Sliced(
                seen->present.size(),
                [this, seen](qsizetype i) {
                    const TDavItemVersion& version = seen->present[i];
                    const QString key = DavHrefKey(version.url);
                    seen->listed.insert(key);
                    const QString uid = seen->uidOfHref.value(key);
                    // Fetches objects that are unknown or whose ETag differs. An object stored
                    // earlier in this run has the ETag of its PUT in its record and is fetched
                    // again only if the listing shows another one.
                    if (uid.isEmpty() || calendar_->items.at(uid).etag != version.etag)
                        toFetch_.append(version.url);
                },
                [this, seen] { TakeGone(*seen); });
        });
}

// Finds the known objects that left the server: those named as removed and, with a complete
// listing, those not listed. If three are known and a complete listing names two, the third is
// gone. A partial listing proves nothing about objects it leaves out.
void TCalendarSync::TakeGone(const TListingSeen& seen) {
    toFetch_ += restore_;
    QList<QString> gone;
    QSet<QString> goneKeys;
    for (const QUrl& url : seen.removed) {
        const QString key = DavHrefKey(url);
        if (const QString uid = seen.uidOfHref.value(key);
            !uid.isEmpty() && !goneKeys.contains(key)) {
            goneKeys.insert(key);
            gone.append(uid);
        }
    }
    // A whole listing may name removed objects too (Radicale's does): each
    // is gone once.
    if (seen.complete)
        for (auto known = seen.uidOfHref.cbegin(); known != seen.uidOfHref.cend(); ++known)
            if (!seen.listed.contains(known.key()) && !goneKeys.contains(known.key()))
                gone.append(known.value());
    for (const QString& uid : std::as_const(gone)) {
        // Gone on both sides, so only the record is left to drop.
        if (!local_.contains(uid)) {
            calendar_->items.erase(uid);
        } else if (!(LocalValues(uid) == calendar_->items.at(uid).agreed)) {
            // Changed here, removed there: the edit wins and is stored anew.
            calendar_->items.erase(uid);
            const TICalendarObject object =
                VTodoMapping::NewObject(uid, LocalValues(uid), clock_.Now().toUTC());
            QueueUpload(uid, object.Serialize(), {}, VTodoMapping::Read(object), ItemUrl(uid));
        } else {
            vanished_.append(uid);
        }
    }
    RemoveVanished();
    FetchServerChanges();
}

// Removes the tasks that vanished from the server unchanged, or stores them there anew if the user
// wants to keep them. When too many would go without consent, nothing is touched: the records
// stay, and Complete keeps the old token so that the next run meets the same removals.
void TCalendarSync::RemoveVanished() {
    qCDebug(SyncTrace) << "gone from the server, unchanged here:" << vanished_.size();
    const int count = int(vanished_.size());
    if (ManyRemovals(count, tabSize_) && count > consent_.removalsHere && !consent_.keepVanished) {
        held_ = count;
        return;
    }
    for (const QString& uid : std::as_const(vanished_)) {
        calendar_->items.erase(uid);
        if (consent_.keepVanished) {
            // Kept here, as the user chose: the server gets it back.
            const TICalendarObject object =
                VTodoMapping::NewObject(uid, LocalValues(uid), clock_.Now().toUTC());
            QueueUpload(uid, object.Serialize(), {}, VTodoMapping::Read(object), ItemUrl(uid));
            continue;
        }
        // Taken out of local_ first, so that no later step finds the task. The signal comes before
        // the removal because its receivers may still need the task, for instance to close its
        // notes.
        const TXMLToDoType task = local_.take(uid);
        emit removingTask(task);
        RemoveTask(TaskData(), task);
        changedTasks_ = true;
        ++counts_.removedHere;
    }
    AnnounceChanges();
}

void TCalendarSync::FetchServerChanges() {
    qCDebug(SyncTrace) << "fetch of the objects changed there:" << toFetch_.size();
    Fetch(toFetch_, [this](const QList<TDavFetchedItem>& items) {
        Sliced(
            items.size(), [this, items](qsizetype i) { TakeFetched(items[i]); },
            [this] {
                AnnounceChanges();
                // A first sync sends this side's tasks once the calendar's
                // are merged with them.
                SendUploads([this] { firstSync_ ? FindChanges() : Complete(); });
            });
    });
}

// Sorts a fetched object by its own UID, not by its address. One with a task here is merged, and
// one that is wholly unknown becomes a new task. One with a record but no task was removed here,
// so it must not come back: its deletion is held or left to the next run.
void TCalendarSync::TakeFetched(const TDavFetchedItem& item) {
    if (item.status != 200)
        return; // gone again: the next run hears of it
    const TICalendarObject object = TICalendarObject::Parse(item.data, item.url.toDisplayString());
    const TICalendarComponent* task = object.Task();
    const TICalendarProperty* uid = task ? task->FindProperty("UID") : nullptr;
    if (!uid)
        return; // an event or a note: none of the tab's
    if (local_.contains(uid->Text()))
        Merge(uid->Text(), item);
    else if (!calendar_->items.contains(uid->Text()))
        TakeNew(uid->Text(), object, item);
}

// Brings one task and its fetched object together, and either records the result as agreed or
// queues an upload. A TError from a single object, such as one that cannot be parsed, ends the
// whole run.
void TCalendarSync::Merge(const QString& uid, const TDavFetchedItem& fetched) {
    qCDebug(SyncTrace).noquote() << "merging" << uid << "with" << fetched.url.path() << "status"
                                 << fetched.status;
    if (!local_.contains(uid))
        return; // removed here meanwhile: the next run sends the deletion
    Safely([&] {
        const QDateTime now = clock_.Now().toUTC();
        if (fetched.status != 200) {
            // Removed there, changed here: the edit wins.
            calendar_->items.erase(uid);
            const TICalendarObject object = VTodoMapping::NewObject(uid, LocalValues(uid), now);
            return QueueUpload(uid, object.Serialize(), {}, VTodoMapping::Read(object),
                               ItemUrl(uid));
        }
        TICalendarObject object =
            TICalendarObject::Parse(fetched.data, fetched.url.toDisplayString());
        const auto known = calendar_->items.find(uid);
        // Stays empty when there is no record, as in a first run or for a new task whose UID was
        // already there: the two sides then have no common state to compare with.
        std::optional<TTaskValues> base;
        if (known != calendar_->items.end())
            base = known->second.agreed;
        const TTaskSyncStep step = TaskSync::Sync(base, LocalValues(uid), object, now);
        if (step.toLocal) {
            TaskElement::Write(local_.value(uid), step.agreed, step.toLocal);
            changedTasks_ = true;
            ++counts_.downloaded;
            emit taskChangedThere(local_.value(uid), step.toLocal);
        }
        // With an upload due, the record is left alone until the PUT has succeeded. If the run
        // stops before that, the old agreed values still show the next run that the task has
        // changes to send.
        if (step.upload)
            QueueUpload(uid, object.Serialize(), fetched.etag, step.agreed, fetched.url);
        else
            calendar_->items[uid] = {HrefOf(fetched.url), fetched.etag, step.agreed};
    });
}

// Makes a task of an object that neither side's records know.
void TCalendarSync::TakeNew(const QString& uid, const TICalendarObject& object,
                            const TDavFetchedItem& fetched) {
    qCDebug(SyncTrace).noquote() << "new from the server:" << uid << "at" << fetched.url.path();
    const TTaskValues values = VTodoMapping::Read(object);
    const TXMLToDoType task = TaskData().Add();
    TaskElement::WriteNew(task, values, clock_.Now(), settings_.defaultSound);
    task.SetTab(settings_.tab);
    task.SetUid(uid);
    local_.insert(uid, task);
    changedTasks_ = true;
    ++tabSize_;
    // The agreed values are read back from the task, not taken from the object. If the task stores
    // a value in another form, this keeps FindChanges from seeing an edit nobody made.
    calendar_->items[uid] = {HrefOf(fetched.url), fetched.etag, TaskElement::Read(task)};
    ++counts_.downloaded;
}

// Only queues the PUT; SendUploads starts it. Everything is captured by value because the job is
// made after the caller has returned. An empty ETag stands for an object to be stored anew.
void TCalendarSync::QueueUpload(const QString& uid, const QByteArray& object,
                                const QByteArray& etag, const TTaskValues& agreed,
                                const QUrl& url) {
    uploads_.push_back([=, this]() -> TDavJob* {
        auto* job = new TDavPutJob(transport_, url, object, etag, this);
        connect(job, &TDavJob::finished, this, [=, this] {
            // The object changed after it was fetched. It is merged again with its newer version,
            // not overwritten.
            if (job->Conflict())
                return retries_.append({uid, url});
            if (job->Failed())
                return Abort(job->Error());
            // Records what was sent, not what the task holds now, so an edit made during the
            // request is found as a change by the next run.
            calendar_->items[uid] = {HrefOf(url), job->ETag(), agreed};
            ++counts_.uploaded;
            createdAfterListing_ = createdAfterListing_ || (listed_ && etag.isEmpty());
        });
        job->Start();
        return job;
    });
}

// Sends the queued uploads, then fetches, merges and sends again those that met a conflict, until
// none is left. The queue is emptied before the round starts, since the merges fill it again for
// the next one.
void TCalendarSync::SendUploads(std::function<void()> then) {
    qCDebug(SyncTrace) << "uploads:" << uploads_.size() << "in round" << uploadRound_;
    RunAll(std::exchange(uploads_, {}), [this, then] {
        if (retries_.isEmpty())
            return then();
        // The first sending is round 0. Conflicts raise the count to 1, 2 and 3, each followed by
        // another try; a conflict in the fourth sending makes it 4 and stops the run. Only Start
        // resets the count.
        if (++uploadRound_ > kUploadRounds)
            return Abort(QStringLiteral("Tasks of %1 kept changing on the server while Tasklume "
                                        "stored them; the next sync tries again.")
                             .arg(settings_.calendar.host()));
        const QList<QPair<QString, QUrl>> retries = std::exchange(retries_, {});
        QList<QUrl> urls;
        for (const auto& retry : retries)
            urls.append(retry.second);
        Fetch(urls, [this, retries, then](const QList<TDavFetchedItem>& items) {
            Sliced(
                items.size(),
                [this, retries, items](qsizetype i) { Merge(retries[i].first, items[i]); },
                [this, then] {
                    AnnounceChanges();
                    SendUploads(then);
                });
        });
    });
}

// Fetches all the objects in one request. Callers match the items to their URLs by position. With
// no URLs, the continuation runs at once, before this call returns.
void TCalendarSync::Fetch(const QList<QUrl>& urls,
                          std::function<void(const QList<TDavFetchedItem>&)> then) {
    if (urls.isEmpty())
        return Safely([&] { then({}); });
    auto* job = new TDavMultigetJob(transport_, settings_.calendar, urls, this);
    connect(job, &TDavJob::finished, this, [this, job, then] {
        job->deleteLater();
        if (job->Failed())
            return Abort(job->Error());
        Safely([&] { then(job->Items()); });
    });
    job->Start();
}

// Common end of finished and stopped runs: settles what the next run starts from, saves if there
// is something to save, and then lets Finish report.
void TCalendarSync::Complete() {
    // An aborted run can get here more than once: a step that throws in Sliced may reach it
    // through Abort, and the loop's next check of aborted_ calls it again.
    if (std::exchange(completed_, true))
        return;
    // Objects stored anew after the listing may be left out of the changes
    // a token from before them lists: the next run lists the whole calendar.
    if (createdAfterListing_) {
        // Both copies are cleared, because a run that does not advance keeps the calendar's own
        // token, which would leave out the new objects just the same.
        nextSyncToken_.clear();
        calendar_->syncToken.clear();
    }
    // A run that held back removals, or stopped before it took every
    // change listed, takes the same changes again next time.
    const bool advance = held_ == 0 && !aborted_;
    const bool moved =
        advance && (calendar_->syncToken != nextSyncToken_ || calendar_->ctag != nextCtag_);
    if (advance) {
        calendar_->syncToken = nextSyncToken_;
        calendar_->ctag = nextCtag_;
    }
    // A run that found nothing to do writes nothing: with thousands of
    // tasks the state file is the largest cost of such a run.
    const bool idle = !moved && !aborted_ && deletions_.isEmpty() && creations_.isEmpty() &&
                      edits_.isEmpty() && toFetch_.isEmpty() && vanished_.isEmpty() &&
                      counts_.uploaded == 0 && files_.Tasks().Generation() == savedGeneration_;
    if (!idle)
        return Checkpoint([this] { Finish(); });
    // A checkpoint may still be writing. Waiting for it lets its failure be reported with this
    // run.
    AfterSaves([this] { Finish(); });
}

// Reports the run. Held removals are announced before finished, and not at all by a stopped run,
// which may not have seen every change.
void TCalendarSync::Finish() {
    Listen(false);
    AnnounceChanges();
    counts_.requests = transport_.RequestCount() - requestsAtStart_;
    qCDebug(SyncTrace) << "calendar ends: uploaded" << counts_.uploaded << "downloaded"
                       << counts_.downloaded << "removed here" << counts_.removedHere
                       << "removed there" << counts_.removedThere << "held removals" << held_
                       << "held deletions" << heldDeletions_ << "requests" << counts_.requests
                       << (aborted_ ? "- stopped" : "");
    if (aborted_)
        return emit finished();
    if (held_ > 0)
        emit removalsHeld(held_);
    if (heldDeletions_ > 0)
        emit deletionsHeld(heldDeletions_);
    emit finished();
}

// Runs step for each index, then the continuation, and gives way to the event loop when the time
// is up. If 5 ms have passed before index 120 of 3000, a timer resumes at 120, so no index is
// skipped or repeated. The count is fixed at the start, so steps must work on captured copies of
// their lists. The timer is bound to this object and does not fire after its destruction.
void TCalendarSync::Sliced(qsizetype count, std::function<void(qsizetype)> step,
                           std::function<void()> then, qsizetype from) {
    QElapsedTimer slice;
    slice.start();
    for (qsizetype i = from; i < count; ++i) {
        // Checked before each step, as events handled between slices may have removed the tab or
        // replaced the document.
        if (aborted_)
            return Complete();
        if (slice.elapsed() >= kSliceMilliseconds) {
            QTimer::singleShot(0, this, [=, this] { Sliced(count, step, then, i); });
            return;
        }
        Safely([&] { step(i); });
    }
    if (aborted_)
        return Complete();
    Safely(then);
}

// Runs one phase of requests and then its continuation. pending_ and then_ hold a single phase, so
// the next may start only when the last one is through; StartMore sees to that.
void TCalendarSync::RunAll(std::deque<TJobFactory> jobs, std::function<void()> then) {
    if (aborted_)
        return Complete();
    pending_ = std::move(jobs);
    then_ = std::move(then);
    StartMore();
}

// Fills the free request places from the queue. It is called again as each job ends, and the call
// that finds nothing queued or under way goes on to the next phase.
void TCalendarSync::StartMore() {
    while (!aborted_ && inFlight_ < settings_.parallelRequests && !pending_.empty()) {
        TJobFactory make = std::move(pending_.front());
        pending_.pop_front();
        TDavJob* job = nullptr;
        Safely([&] { job = make(); });
        // A factory gives no job when its task was removed meanwhile or when it raised an error.
        // Neither takes up a request place.
        if (!job)
            continue;
        ++inFlight_;
        // Connected after the factory's own slot, so a job's result is recorded before this
        // bookkeeping runs. It also means that a job must not emit finished from within Start, or
        // its place would never be freed.
        connect(job, &TDavJob::finished, this, [this, job] {
            --inFlight_;
            job->deleteLater();
            AnnounceChanges();
            if (++sinceCheckpoint_ >= kCheckpointEvery)
                Checkpoint();
            StartMore();
        });
    }
    if (inFlight_ > 0 || (!pending_.empty() && !aborted_))
        return;
    if (aborted_)
        return Complete();
    // then_ is emptied before the call because the continuation usually starts the next phase,
    // which sets it anew.
    auto then = std::exchange(then_, {});
    if (then)
        Safely(then);
}

// Keeps the first error and drops what was not yet sent. Requests under way are not cancelled:
// their results are still recorded, and StartMore ends the run after the last one.
void TCalendarSync::Abort(const TDavReply& error) {
    qCDebug(SyncTrace).noquote() << "calendar run stops:" << error.message;
    if (aborted_)
        return;
    aborted_ = true;
    error_ = error;
    pending_.clear();
    uploads_.clear();
    // With no request under way and no phase waiting, no later call is sure to end the run, so it
    // is ended here.
    if (inFlight_ == 0 && !then_)
        Complete();
}

void TCalendarSync::Abort(const QString& message) {
    TDavReply error;
    error.failure = TDavFailure::BadAnswer;
    error.message = message;
    Abort(error);
}

// Starts a save, or asks for one more if one is running, so two saves never write at once. The
// continuation runs only after a save that began after this call.
void TCalendarSync::Checkpoint(std::function<void()> then) {
    sinceCheckpoint_ = 0;
    // A save under way may have taken its copies before the changes this
    // one is for: another follows it.
    if (saving_) {
        saveAgain_ = true;
        if (then)
            afterNextSave_.push_back(std::move(then));
        return;
    }
    if (then)
        afterSave_.push_back(std::move(then));
    StartSave();
}

// Waits for saves already under way or asked for, but starts none. If another save is to follow,
// it waits for that one too.
void TCalendarSync::AfterSaves(std::function<void()> then) {
    if (!saving_)
        return Safely(then);
    (saveAgain_ ? afterNextSave_ : afterSave_).push_back(std::move(then));
}

void TCalendarSync::StartSave() {
    // Both copies are taken here, at one moment, on the documents' thread;
    // the worker writes the task file first: the state never names a task
    // the file lacks.
    std::optional<TTasksSnapshot> tasks;
    std::optional<TSyncState::TSnapshot> state;
    QString failure;
    try {
        // The task file is copied and written only if the document changed since the last copy;
        // the sync state is written each time.
        if (files_.Tasks().Generation() != savedGeneration_) {
            tasks = files_.TakeTasksSnapshot();
            savedGeneration_ = files_.Tasks().Generation();
        }
        state = state_.TakeSnapshot();
    } catch (const TError& error) {
        // A failed copy is passed through the worker like a failed write, so that SaveEnded runs
        // in both cases and those waiting for the save are not forgotten.
        failure = error.message();
    }
    saving_ = true;
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before the future is set, so that even a very quick save is not missed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        SaveEnded(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [tasks = std::move(tasks), state = std::move(state), failure]() -> QString {
            if (!failure.isEmpty())
                return failure;
            try {
                if (tasks)
                    tasks->Write();
                state->Write();
                return {};
            } catch (const TError& error) {
                return error.message();
            }
        }));
}

// Ends one save, starts the next if one was asked for, and then calls those who waited for this
// one. A failed save stops the run, but does not replace the error of a run that had already
// stopped.
void TCalendarSync::SaveEnded(const QString& failure) {
    saving_ = false;
    if (!failure.isEmpty() && !aborted_) {
        aborted_ = true;
        error_.message = failure;
    }
    // Moved to a local list first, since the functions called below may queue new ones. They run
    // after the next save has begun, so a checkpoint they ask for is joined to the queue in the
    // normal way.
    std::vector<std::function<void()>> waiting = std::exchange(afterSave_, {});
    if (std::exchange(saveAgain_, false)) {
        afterSave_ = std::exchange(afterNextSave_, {});
        StartSave();
    }
    for (const std::function<void()>& then : waiting)
        Safely(then);
}

// Repeated calls with the same value do nothing, so the destructor may call it after Finish has
// already done so.
void TCalendarSync::Listen(bool on) {
    if (on == listening_)
        return;
    listening_ = on;
    if (on)
        files_.Tasks().AddListener(this);
    else
        files_.Tasks().RemoveListener(this);
}

// Called while the item can still be read. Dropping the task from unread_ and local_ is enough,
// because later steps look it up there before they use it.
void TCalendarSync::ItemRemoving(pugi::xml_node collection, pugi::xml_node item) {
    if (collection == tabs_)
        return TabRemoving(item);
    if (collection != taskData_)
        return;
    unread_.erase(item.internal_object());
    const std::optional<std::string_view> uid = PresentText(item, "UID");
    if (!uid || uid->empty())
        return;
    const auto task = local_.find(QString::fromUtf8(uid->data(), qsizetype(uid->size())));
    // Compares the element as well, because another task may carry the same UID, and removing that
    // one must not drop the task being synced.
    if (task != local_.end() && task->Element() == item)
        local_.erase(task);
}

// Tasks name their tab by its place, and a removed tab moves the later
// ones up: the run follows its tab there. When its own tab goes, with its
// tasks, there is nothing left to sync; the calendar keeps what it has.
void TCalendarSync::TabRemoving(pugi::xml_node tab) {
    // The tab's place is the number of its siblings before it. If the run is at tab 3, removing
    // tab 1 moves it to 2, removing tab 3 itself stops the run without an error message, and
    // removing tab 4 changes nothing.
    int index = 0;
    for (pugi::xml_node before = tab.previous_sibling(tab.name()); before;
         before = before.previous_sibling(tab.name()))
        ++index;
    if (index < settings_.tab)
        --settings_.tab;
    else if (index == settings_.tab)
        aborted_ = true;
}

// The old nodes are no longer valid, so each handle to them is dropped at once. The run is only
// marked as stopped here and ends when a step next checks for it.
void TCalendarSync::TreeReplaced() {
    local_.clear();
    unread_.clear();
    taskData_ = {};
    tabs_ = {};
    if (!aborted_) {
        aborted_ = true;
        error_.message = QStringLiteral(
            "The task file was loaded again during the sync; the next sync takes it up.");
    }
}
