#include "sync/CalendarSync.h"

#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "sync/DavItemJobs.h"
#include "sync/TaskElement.h"
#include "sync/TaskSync.h"
#include "sync/VTodoMapping.h"
#include "util/Clock.h"
#include "util/Error.h"

namespace {

// Work done between two saves of the task file and the sync state: a kill
// repeats at most this much of it.
constexpr int kCheckpointEvery = 200;
// Rounds of fetch, merge and store for objects that keep changing meanwhile.
constexpr int kUploadRounds = 3;

QUrl HrefUrl(const QUrl& calendar, const QString& href) {
    return calendar.resolved(QUrl::fromEncoded(href.toUtf8()));
}

QString HrefOf(const QUrl& url) {
    return url.path(QUrl::FullyEncoded);
}

} // namespace

TCalendarSync::TCalendarSync(TDavTransport& transport, TDataFiles& files, TSyncState& state,
                             const TClock& clock, TSettings settings, QObject* parent)
    : QObject(parent), transport_(transport), files_(files), state_(state), clock_(clock),
      settings_(std::move(settings)) {}

TCalendarSync::~TCalendarSync() = default;

template <class Work> void TCalendarSync::Safely(Work work) {
    try {
        work();
    } catch (const TError& error) {
        Abort(error.message());
    }
}

void TCalendarSync::Start(int allowedRemovals) {
    allowedRemovals_ = allowedRemovals;
    local_.clear();
    uidOfElement_.clear();
    changedTasks_ = false;
    deletions_.clear();
    creations_.clear();
    edits_.clear();
    conflicts_.clear();
    restore_.clear();
    vanished_.clear();
    toFetch_.clear();
    uploads_.clear();
    retries_.clear();
    pending_.clear();
    inFlight_ = 0;
    aborted_ = false;
    held_ = 0;
    uploadRound_ = 0;
    error_ = {};
    counts_ = {};
    completed_ = false;
    requestsAtStart_ = transport_.RequestCount();
    calendar_ = &state_.Calendar(settings_.calendar.toString());
    // Where change detection stands until the server tells more: a run
    // that stops early keeps it.
    nextSyncToken_ = calendar_->syncToken;
    nextCtag_ = calendar_->ctag;
    Safely([this] { Prepare(); });
}

TXMLTaskDataType TCalendarSync::TaskData() const {
    return files_.Tasks().ToDoData().TaskData();
}

TTaskValues TCalendarSync::LocalValues(const QString& uid) const {
    return TaskElement::Read(local_.value(uid));
}

void TCalendarSync::Hold(const QString& uid, const TXMLToDoType& task) {
    local_.insert(uid, task);
    uidOfElement_.insert(task.Element().internal_object(), uid);
}

void TCalendarSync::ForgetTask(pugi::xml_node element) {
    const QString uid = uidOfElement_.take(element.internal_object());
    if (!uid.isEmpty())
        local_.remove(uid);
}

void TCalendarSync::ForgetAllTasks() {
    local_.clear();
    uidOfElement_.clear();
    Abort(QStringLiteral("The task file was read again while Tasklume synced it; the next "
                         "sync starts over."));
}

void TCalendarSync::AnnounceChanges() {
    if (std::exchange(changedTasks_, false))
        emit tasksChanged();
}

QUrl TCalendarSync::ItemUrl(const QString& uid) const {
    QString base = settings_.calendar.toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base).resolved(QUrl(DavPathSegment(uid) + QStringLiteral(".ics")));
}

void TCalendarSync::Prepare() {
    // Every task gets its UID, and so its address, before anything is sent:
    // a run killed after a PUT finds the object again by it.
    const TXMLTaskDataType tasks = TaskData();
    bool named = false;
    tabSize_ = 0;
    for (int i = 0; i < tasks.Count(); ++i) {
        const TXMLToDoType task = tasks.ToDo(i);
        if (task.Tab() != settings_.tab)
            continue;
        ++tabSize_;
        QString uid = task.Uid();
        if (uid.isEmpty()) {
            uid = VTodoMapping::NewUid();
            task.SetUid(uid);
            named = true;
        }
        Hold(uid, task);
    }
    if (named)
        files_.SaveTasks();
    savedGeneration_ = files_.Tasks().Generation();

    for (const auto& [uid, item] : calendar_->items)
        if (!local_.contains(uid))
            deletions_.append(uid);
    for (auto task = local_.cbegin(); task != local_.cend(); ++task) {
        const auto known = calendar_->items.find(task.key());
        if (known == calendar_->items.end())
            creations_.append(task.key());
        else if (!(TaskElement::Read(task.value()) == known->second.agreed))
            edits_.append(task.key());
    }
    if (settings_.onlyIfChangedHere && deletions_.isEmpty() && creations_.isEmpty() &&
        edits_.isEmpty())
        return Complete();
    SendDeletions();
}

void TCalendarSync::SendDeletions() {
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
                calendar_->items.erase(uid);
            });
            job->Start();
            return job;
        });
    }
    RunAll(std::move(jobs), [this] { SendCreations(); });
}

void TCalendarSync::SendCreations() {
    std::deque<TJobFactory> jobs;
    for (const QString& uid : std::as_const(creations_)) {
        jobs.push_back([this, uid]() -> TDavJob* {
            if (!local_.contains(uid))
                return nullptr; // removed here meanwhile
            const TTaskValues values = LocalValues(uid);
            const TICalendarObject object =
                VTodoMapping::NewObject(uid, values, clock_.Now().toUTC());
            auto* job = new TDavPutJob(transport_, ItemUrl(uid), object.Serialize(), {}, this);
            connect(job, &TDavJob::finished, this, [this, job, uid, values, object] {
                if (job->Conflict())
                    return conflicts_.append(uid);
                if (job->Failed())
                    return Abort(job->Error());
                Safely([&] {
                    const TTaskValues agreed = VTodoMapping::Read(object);
                    if (!(agreed == values) && local_.contains(uid)) {
                        TaskElement::Write(local_.value(uid), agreed,
                                           TaskFields::Differing(agreed, values));
                        changedTasks_ = true;
                    }
                    calendar_->items[uid] = {HrefOf(job->Url()), job->ETag(), agreed};
                    ++counts_.uploaded;
                });
            });
            job->Start();
            return job;
        });
    }
    RunAll(std::move(jobs), [this] { FetchEdits(); });
}

void TCalendarSync::FetchEdits() {
    QList<QUrl> urls;
    QList<QString> uids = edits_ + conflicts_;
    for (const QString& uid : std::as_const(uids)) {
        const auto known = calendar_->items.find(uid);
        urls.append(known != calendar_->items.end()
                        ? HrefUrl(settings_.calendar, known->second.href)
                        : ItemUrl(uid));
    }
    Fetch(urls, [this, uids](const QList<TDavFetchedItem>& items) {
        for (qsizetype i = 0; i < items.size() && !aborted_; ++i)
            Merge(uids[i], items[i]);
        AnnounceChanges();
        SendUploads([this] { AskChanges(); });
    });
}

void TCalendarSync::AskChanges() {
    auto* job =
        new TDavChangesJob(transport_, settings_.calendar,
                           {settings_.syncCollection, calendar_->syncToken, calendar_->ctag}, this);
    connect(job, &TDavJob::finished, this, [this, job] {
        job->deleteLater();
        if (job->Failed())
            return Abort(job->Error());
        Safely([&] { TakeChanges(*job); });
    });
    job->Start();
}

void TCalendarSync::TakeChanges(const TDavChangesJob& changes) {
    nextSyncToken_ = changes.SyncToken();
    nextCtag_ = changes.CTag();
    QHash<QString, QString> uidOfHref;
    for (const auto& [uid, item] : calendar_->items)
        uidOfHref.insert(DavHrefKey(HrefUrl(settings_.calendar, item.href)), uid);

    QSet<QString> listed;
    for (const TDavItemVersion& version : changes.Present()) {
        const QString key = DavHrefKey(version.url);
        listed.insert(key);
        const QString uid = uidOfHref.value(key);
        if (uid.isEmpty() || calendar_->items.at(uid).etag != version.etag)
            toFetch_.append(version.url);
    }
    toFetch_ += restore_;

    QList<QString> gone;
    for (const QUrl& url : changes.Removed())
        if (const QString uid = uidOfHref.value(DavHrefKey(url)); !uid.isEmpty())
            gone.append(uid);
    if (changes.Complete())
        for (auto known = uidOfHref.cbegin(); known != uidOfHref.cend(); ++known)
            if (!listed.contains(known.key()))
                gone.append(known.value());

    for (const QString& uid : std::as_const(gone)) {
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

void TCalendarSync::RemoveVanished() {
    const int count = int(vanished_.size());
    const bool many = count > kQuietRemovals || (count > 1 && count * 5 > tabSize_);
    if (many && count > allowedRemovals_ && !settings_.keepVanished) {
        held_ = count;
        return;
    }
    for (const QString& uid : std::as_const(vanished_)) {
        calendar_->items.erase(uid);
        if (settings_.keepVanished) {
            // Kept here, as the user chose: the server gets it back.
            const TICalendarObject object =
                VTodoMapping::NewObject(uid, LocalValues(uid), clock_.Now().toUTC());
            QueueUpload(uid, object.Serialize(), {}, VTodoMapping::Read(object), ItemUrl(uid));
            continue;
        }
        const TXMLToDoType task = local_.value(uid);
        emit removingTask(task);
        uidOfElement_.remove(task.Element().internal_object());
        local_.remove(uid);
        RemoveTask(TaskData(), task);
        changedTasks_ = true;
        ++counts_.removedHere;
    }
    AnnounceChanges();
}

void TCalendarSync::FetchServerChanges() {
    Fetch(toFetch_, [this](const QList<TDavFetchedItem>& items) {
        for (const TDavFetchedItem& item : items) {
            if (aborted_ || item.status != 200)
                continue; // gone again: the next run hears of it
            Safely([&] {
                const TICalendarObject object =
                    TICalendarObject::Parse(item.data, item.url.toDisplayString());
                const TICalendarComponent* task = object.Task();
                const TICalendarProperty* uid = task ? task->FindProperty("UID") : nullptr;
                if (!uid)
                    return; // an event or a note: none of the tab's
                if (local_.contains(uid->Text()))
                    Merge(uid->Text(), item);
                else if (!calendar_->items.contains(uid->Text()))
                    TakeNew(uid->Text(), object, item);
            });
        }
        AnnounceChanges();
        SendUploads([this] { Complete(); });
    });
}

void TCalendarSync::Merge(const QString& uid, const TDavFetchedItem& fetched) {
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
        std::optional<TTaskValues> base;
        if (known != calendar_->items.end())
            base = known->second.agreed;
        const TTaskSyncStep step = TaskSync::Sync(base, LocalValues(uid), object, now);
        if (step.toLocal) {
            TaskElement::Write(local_.value(uid), step.agreed, step.toLocal);
            changedTasks_ = true;
            ++counts_.downloaded;
        }
        if (step.upload)
            QueueUpload(uid, object.Serialize(), fetched.etag, step.agreed, fetched.url);
        else
            calendar_->items[uid] = {HrefOf(fetched.url), fetched.etag, step.agreed};
    });
}

void TCalendarSync::TakeNew(const QString& uid, const TICalendarObject& object,
                            const TDavFetchedItem& fetched) {
    const TTaskValues values = VTodoMapping::Read(object);
    const TXMLToDoType task = TaskData().Add();
    TaskElement::WriteNew(task, values, clock_.Now(), settings_.defaultSound);
    task.SetTab(settings_.tab);
    task.SetUid(uid);
    Hold(uid, task);
    changedTasks_ = true;
    ++tabSize_;
    calendar_->items[uid] = {HrefOf(fetched.url), fetched.etag, TaskElement::Read(task)};
    ++counts_.downloaded;
}

void TCalendarSync::QueueUpload(const QString& uid, const QByteArray& object,
                                const QByteArray& etag, const TTaskValues& agreed,
                                const QUrl& url) {
    uploads_.push_back([=, this]() -> TDavJob* {
        auto* job = new TDavPutJob(transport_, url, object, etag, this);
        connect(job, &TDavJob::finished, this, [=, this] {
            if (job->Conflict())
                return retries_.append({uid, url});
            if (job->Failed())
                return Abort(job->Error());
            calendar_->items[uid] = {HrefOf(url), job->ETag(), agreed};
            ++counts_.uploaded;
        });
        job->Start();
        return job;
    });
}

void TCalendarSync::SendUploads(std::function<void()> then) {
    RunAll(std::exchange(uploads_, {}), [this, then] {
        if (retries_.isEmpty())
            return then();
        if (++uploadRound_ > kUploadRounds)
            return Abort(QStringLiteral("Tasks of %1 kept changing on the server while Tasklume "
                                        "stored them; the next sync tries again.")
                             .arg(settings_.calendar.host()));
        const QList<QPair<QString, QUrl>> retries = std::exchange(retries_, {});
        QList<QUrl> urls;
        for (const auto& retry : retries)
            urls.append(retry.second);
        Fetch(urls, [this, retries, then](const QList<TDavFetchedItem>& items) {
            for (qsizetype i = 0; i < items.size() && !aborted_; ++i)
                Merge(retries[i].first, items[i]);
            AnnounceChanges();
            SendUploads(then);
        });
    });
}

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

void TCalendarSync::Complete() {
    if (std::exchange(completed_, true))
        return;
    // A run that held back removals takes the same changes again next time.
    const bool moved =
        held_ == 0 && (calendar_->syncToken != nextSyncToken_ || calendar_->ctag != nextCtag_);
    if (held_ == 0) {
        calendar_->syncToken = nextSyncToken_;
        calendar_->ctag = nextCtag_;
    }
    // A run that found nothing to do writes nothing: with thousands of
    // tasks the state file is the largest cost of such a run.
    const bool idle = !moved && !aborted_ && deletions_.isEmpty() && creations_.isEmpty() &&
                      edits_.isEmpty() && toFetch_.isEmpty() && vanished_.isEmpty() &&
                      counts_.uploaded == 0 && files_.Tasks().Generation() == savedGeneration_;
    if (!idle)
        Checkpoint();
    counts_.requests = transport_.RequestCount() - requestsAtStart_;
    AnnounceChanges();
    if (aborted_)
        return emit finished();
    if (held_ > 0)
        emit removalsHeld(held_);
    emit finished();
}

void TCalendarSync::RunAll(std::deque<TJobFactory> jobs, std::function<void()> then) {
    if (aborted_)
        return Complete();
    pending_ = std::move(jobs);
    then_ = std::move(then);
    StartMore();
}

void TCalendarSync::StartMore() {
    while (!aborted_ && inFlight_ < settings_.parallelRequests && !pending_.empty()) {
        TJobFactory make = std::move(pending_.front());
        pending_.pop_front();
        TDavJob* job = nullptr;
        Safely([&] { job = make(); });
        if (!job)
            continue; // nothing left to send for it, or the run stopped
        ++inFlight_;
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
    auto then = std::exchange(then_, {});
    if (then)
        Safely(then);
}

void TCalendarSync::Abort(const TDavReply& error) {
    if (aborted_)
        return;
    aborted_ = true;
    error_ = error;
    pending_.clear();
    uploads_.clear();
    if (inFlight_ == 0 && !then_)
        Complete();
}

void TCalendarSync::Abort(const QString& message) {
    TDavReply error;
    error.failure = TDavFailure::BadAnswer;
    error.message = message;
    Abort(error);
}

void TCalendarSync::Checkpoint() {
    sinceCheckpoint_ = 0;
    // The task file first: the state never names a task the file lacks.
    try {
        if (files_.Tasks().Generation() != savedGeneration_) {
            files_.SaveTasks();
            savedGeneration_ = files_.Tasks().Generation();
        }
        state_.Save();
    } catch (const TError& error) {
        if (!aborted_) {
            aborted_ = true;
            error_.message = error.message();
        }
    }
}
