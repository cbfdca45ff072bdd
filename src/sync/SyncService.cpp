#include "sync/SyncService.h"

#include "data/DataFiles.h"
#include "data/DataU.h"
#include "sync/DavDiscoveryJob.h"
#include "sync/SyncLog.h"
#include "sync/SyncState.h"
#include "util/Clock.h"
#include "util/Error.h"

#include <QFile>
#include <QLocale>

namespace {

// A failure's kind, for noticing each kind once: the way it failed and
// the server's status.
int KindOf(const TDavReply& error) {
    return int(error.failure) * 1000 + error.status;
}

QUrl ServerUrl(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.contains(QLatin1String("://")))
        return QUrl(text);
    return QUrl(QStringLiteral("https://") + text);
}

} // namespace

TSyncService::TSyncService(TDataFiles& files, const TClock& clock, QString defaultSound,
                           TTimings timings, QObject* parent)
    : QObject(parent), files_(files), clock_(clock), defaultSound_(std::move(defaultSound)),
      timings_(timings) {
    changeTimer_.setSingleShot(true);
    connect(&changeTimer_, &QTimer::timeout, this, &TSyncService::ChangeDelayEnded);
    nextRun_.setSingleShot(true);
    connect(&nextRun_, &QTimer::timeout, this, [this] { Request(TWant::Full); });
    connect(&watchTimer_, &QTimer::timeout, this, [this] {
        // After a failure the retry, with its growing pause, asks instead.
        if (begun_ && failures_ == 0)
            Request(TWant::Watched);
    });
    files_.Tasks().AddListener(this);
    ReloadAccount();
}

TSyncService::~TSyncService() {
    files_.Tasks().RemoveListener(this);
}

// ---- the account ----------------------------------------------------------

void TSyncService::ReloadAccount() {
    const TXMLConfigurationType settings = files_.Settings();
    QString server, user;
    if (settings.HasSync()) {
        server = settings.Sync().Server().trimmed();
        user = settings.Sync().User();
    }
    if (server != server_ || user != user_) {
        passwordKnown_ = false;
        password_.clear();
        passwordProblem_.clear();
    }
    server_ = server;
    user_ = user;
    DropRun();
    failures_ = 0;
    noticed_.clear();
    status_ = {};
    status_.configured = Configured();
    if (!status_.configured)
        nextRun_.stop();
    else if (begun_)
        Request(TWant::Full);
    Publish();
}

void TSyncService::SetPassword(const QString& password) {
    const bool changed = !passwordKnown_ || password != password_;
    password_ = password;
    passwordKnown_ = true;
    passwordProblem_.clear();
    if (!changed)
        return;
    DropRun();
    if (begun_ && Configured())
        Request(TWant::Full);
}

void TSyncService::PasswordUnavailable(const QString& reason) {
    passwordKnown_ = false;
    password_.clear();
    passwordProblem_ = reason;
    if (begun_ && Configured()) {
        TDavReply error;
        error.message = reason;
        Failed(error);
        Publish();
    }
}

bool TSyncService::Configured() const {
    if (server_.isEmpty())
        return false;
    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    for (int tab = 0; tab < tabs.Count(); ++tab)
        if (!tabs.ATab(tab).Calendar().isEmpty())
            return true;
    return false;
}

// ---- when a run is due ----------------------------------------------------

void TSyncService::Begin() {
    begun_ = true;
    Request(TWant::Full);
}

void TSyncService::SyncNow() {
    begun_ = true;
    status_.configured = Configured();
    Request(TWant::Full);
}

void TSyncService::NetworkBack() {
    if (begun_ && failures_ > 0)
        Request(TWant::Full);
}

void TSyncService::WatchCalendar(const QString& calendar) {
    if (calendar == watched_)
        return;
    qCDebug(SyncTrace).noquote() << (calendar.isEmpty() ? "watching no calendar"
                                                        : "watching " + calendar);
    watched_ = calendar;
    if (calendar.isEmpty())
        watchTimer_.stop();
    else
        watchTimer_.start(timings_.watchIntervalMs);
}

void TSyncService::AnswerRemovals(const QString& calendar, int count, bool remove) {
    Answered(calendar, [&](TRemovalConsent& consent) {
        consent.removalsHere = remove ? count : 0;
        consent.keepVanished = !remove;
    });
}

void TSyncService::AnswerDeletions(const QString& calendar, int count, bool remove) {
    Answered(calendar, [&](TRemovalConsent& consent) {
        consent.deletionsThere = remove ? count : 0;
        consent.restoreDeleted = !remove;
    });
}

void TSyncService::Answered(const QString& calendar,
                            const std::function<void(TRemovalConsent&)>& answer) {
    auto known = std::find_if(answers_.begin(), answers_.end(),
                              [&](const auto& given) { return given.first == calendar; });
    if (known == answers_.end())
        known = answers_.insert(answers_.end(), {calendar, TRemovalConsent{}});
    answer(known->second);
    unanswered_ = std::max(0, unanswered_ - 1);
    if (!running_ && unanswered_ == 0)
        RunAnswer();
}

void TSyncService::RunAnswer() {
    if (!engine_) {
        answers_.clear(); // the account changed: the next run asks again
        return;
    }
    const auto [calendar, consent] = answers_.takeFirst();
    running_ = true;
    runningWant_ = TWant::Full;
    changedDuringRun_ = false;
    status_.running = true;
    Publish();
    engine_->RunAgain(calendar, consent);
}

// A run itself drops what leaves the document while it goes on (see
// TCalendarSync); here a change only brings the next run.
void TSyncService::ElementChanged(pugi::xml_node) { NoteChangeHere(); }
void TSyncService::ItemAdded(pugi::xml_node, pugi::xml_node) { NoteChangeHere(); }
void TSyncService::ItemRemoving(pugi::xml_node, pugi::xml_node) { NoteChangeHere(); }
void TSyncService::TreeReplaced() { NoteChangeHere(); }

void TSyncService::NoteChangeHere() {
    // Called for every element written: a bulk change of thousands of
    // tasks must cost no more than a clock reading each.
    if (running_) {
        changedDuringRun_ = true;
        return;
    }
    sinceChange_.start();
    if (!changeTimer_.isActive())
        changeTimer_.start(timings_.changeDelayMs);
}

void TSyncService::ChangeDelayEnded() {
    const qint64 quiet = sinceChange_.elapsed();
    if (quiet < timings_.changeDelayMs)
        return changeTimer_.start(int(timings_.changeDelayMs - quiet));
    // While the server fails, changes wait for the next try.
    if (begun_ && failures_ == 0)
        Request(TWant::ChangesHere);
}

void TSyncService::Request(TWant want) {
    if (!Configured())
        return;
    wanted_ = std::max(wanted_, want);
    if (running_)
        return;
    if (!passwordKnown_) {
        if (!passwordProblem_.isEmpty())
            PasswordUnavailable(passwordProblem_);
        return; // starts once the password comes
    }
    StartRun();
}

// ---- a run -----------------------------------------------------------------

void TSyncService::StartRun() {
    qCDebug(SyncTrace) << "sync run starts:"
                       << (wanted_ == TWant::Full      ? "full"
                           : wanted_ == TWant::Watched ? "watched calendar"
                                                       : "changes here");
    running_ = true;
    changedDuringRun_ = false;
    changeTimer_.stop();
    // A watched calendar's run leaves the other calendars' next run where
    // it was.
    if (wanted_ != TWant::Watched)
        nextRun_.stop();
    status_.running = true;
    status_.configured = true;
    Publish();
    try {
        LoadState();
    } catch (const TError& error) {
        TDavReply failure;
        failure.message = error.message();
        running_ = false;
        return Failed(failure);
    }
    if (!transport_) {
        TDavAccount account;
        const TXMLSyncType stored = files_.Settings().Sync();
        account.server = ServerUrl(server_);
        account.user = user_;
        account.password = password_;
        account.pinnedCertificate = stored.Certificate().toLatin1();
        account.plainHttpAccepted = stored.PlainHttpAccepted();
        transport_ = std::make_unique<TDavTransport>(account);
    }
    if (!discovered_)
        return Discover();
    StartEngine();
}

void TSyncService::LoadState() {
    if (state_)
        return;
    const QString path = files_.Paths().Folder + TSyncState::FileName();
    auto state = std::make_unique<TSyncState>(path);
    try {
        state->Load();
    } catch (const TError& error) {
        // The state never holds the only copy of anything: a file that
        // cannot be read is kept aside and rebuilt from the server and
        // the tasks.
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            throw;
        qWarning("%s Kept as %s; the sync state is built anew.", qPrintable(error.message()),
                 qPrintable(aside));
        state = std::make_unique<TSyncState>(path);
    }
    state_ = std::move(state);
}

void TSyncService::Discover() {
    discovery_ = new TDavDiscoveryJob(*transport_, this);
    connect(discovery_, &TDavJob::finished, this, [this, job = discovery_] {
        job->deleteLater();
        if (job != discovery_)
            return; // a run dropped meanwhile
        discovery_ = nullptr;
        if (job->Failed()) {
            running_ = false;
            return Failed(job->Error());
        }
        syncCollection_.clear();
        for (const TDavCalendarInfo& calendar : job->Calendars())
            if (calendar.syncCollection)
                syncCollection_.append(calendar.url.toString());
        discovered_ = true;
        StartEngine();
    });
    discovery_->Start();
}

void TSyncService::StartEngine() {
    if (!engine_) {
        engine_ = std::make_unique<TSyncEngine>(*transport_, files_, *state_, clock_,
                                                syncCollection_, defaultSound_);
        connect(engine_.get(), &TSyncEngine::removalsHeld, this,
                [this](const QString& calendar, int count) {
                    held_.append({calendar, true, count});
                });
        connect(engine_.get(), &TSyncEngine::deletionsHeld, this,
                [this](const QString& calendar, int count) {
                    held_.append({calendar, false, count});
                });
        connect(engine_.get(), &TSyncEngine::removingTask, this, &TSyncService::removingTask);
        connect(engine_.get(), &TSyncEngine::tasksChanged, this, &TSyncService::tasksChanged);
        connect(engine_.get(), &TSyncEngine::taskChangedThere, this,
                &TSyncService::taskChangedThere);
        // Queued: the engine may still be inside its last run's signal.
        connect(
            engine_.get(), &TSyncEngine::finished, this,
            [this, engine = engine_.get()] {
                if (engine == engine_.get())
                    RunFinished();
            },
            Qt::QueuedConnection);
    }
    runningWant_ = std::exchange(wanted_, TWant::Nothing);
    switch (runningWant_) {
    case TWant::ChangesHere:
        return engine_->Start(TSyncEngine::TRun::IfChangedHere);
    case TWant::Watched:
        return engine_->Start(TSyncEngine::TRun::Watched, watched_);
    case TWant::Nothing:
    case TWant::Full:
        break;
    }
    engine_->Start(TSyncEngine::TRun::Full);
}

void TSyncService::RunFinished() {
    if (!running_ || engine_->Running())
        return;
    running_ = false;
    const auto& outcomes = engine_->Outcomes();
    for (const TSyncEngine::TTabOutcome& outcome : outcomes)
        qCDebug(SyncTrace).noquote()
            << "tab" << outcome.tab << (outcome.ok ? "synced:" : "failed:")
            << outcome.counts.uploaded << "up," << outcome.counts.downloaded << "down,"
            << outcome.counts.requests << "requests" << outcome.error.message;
    const auto failed = std::find_if(outcomes.begin(), outcomes.end(),
                                     [](const TSyncEngine::TTabOutcome& o) { return !o.ok; });
    if (failed != outcomes.end())
        Failed(failed->error);
    else
        Succeeded();
    const QList<THeld> held = std::exchange(held_, {});
    unanswered_ += int(held.size());
    for (const THeld& question : held) {
        if (question.here)
            emit removalsHeld(question.calendar, question.count);
        else
            emit deletionsHeld(question.calendar, question.count);
    }
    if (!answers_.isEmpty() && unanswered_ == 0 && !running_)
        return RunAnswer();
    if (wanted_ != TWant::Nothing && failures_ == 0)
        return Request(wanted_);
    if (changedDuringRun_ && failures_ == 0)
        NoteChangeHere();
}

void TSyncService::Failed(const TDavReply& error) {
    ++failures_;
    status_.running = false;
    status_.lastFailure = error.message;
    status_.failureSummary = FailureSummary(error);
    status_.untrustedCertificate =
        error.failure == TDavFailure::UntrustedCertificate ? error.fingerprint : QByteArray();
    // A new address or a new discovery may mend it: found again next time.
    if (error.status == 404 || error.status == 301 || error.status == 308)
        discovered_ = false;
    const int pause = RetryPauseMs(failures_, timings_, error.retryAfterMs);
    qCDebug(SyncTrace).noquote() << "sync failed:" << error.message << "- next try in" << pause
                                 << "ms; the server asked for" << error.retryAfterMs << "ms";
    ScheduleNext(pause);
    Publish();
    if (!noticed_.contains(KindOf(error))) {
        noticed_.insert(KindOf(error));
        emit failureNoticed(status_.failureSummary, status_.lastFailure);
    }
}

void TSyncService::Succeeded() {
    failures_ = 0;
    noticed_.clear();
    status_.running = false;
    status_.lastSuccess = clock_.Now();
    status_.lastFailure.clear();
    status_.failureSummary.clear();
    status_.untrustedCertificate.clear();
    if (runningWant_ != TWant::Watched || !nextRun_.isActive()) {
        const int minutes = files_.Settings().Sync().Interval();
        ScheduleNext(minutes * timings_.intervalUnitMs);
    }
    Publish();
}

void TSyncService::ScheduleNext(int delayMs) {
    if (Configured())
        nextRun_.start(delayMs);
}

void TSyncService::Publish() {
    emit statusChanged(status_);
}

void TSyncService::DropRun() {
    // Jobs and runs belong to the transport they were started on: they go
    // with it. The kill-safe order of a run makes stopping at any moment
    // harmless.
    if (discovery_) {
        discovery_->deleteLater();
        discovery_ = nullptr;
    }
    if (engine_)
        engine_.release()->deleteLater();
    if (transport_)
        transport_.release()->deleteLater();
    discovered_ = false;
    held_.clear();
    answers_.clear();
    unanswered_ = 0;
    if (std::exchange(running_, false)) {
        status_.running = false;
        if (wanted_ == TWant::Nothing)
            wanted_ = TWant::Full;
    }
}

// ---- words ----------------------------------------------------------------

int TSyncService::RetryPauseMs(int failures, const TTimings& timings, qint64 askedMs) {
    qint64 pause = timings.firstRetryMs;
    for (int i = 1; i < failures && pause < timings.longestRetryMs; ++i)
        pause *= 2;
    // A busy server that asks for less still gets our pause: each failure
    // in a row waits longer, whatever it asks.
    return int(std::min<qint64>(std::max(pause, askedMs), timings.longestRetryMs));
}

QString TSyncService::FailureSummary(const TDavReply& error) {
    // Sentences for the user, after "Sync failed: " in the status line and
    // the notice; the status code stays in the options' full reason.
    switch (error.failure) {
    case TDavFailure::Network:
        return QStringLiteral("The server cannot be reached");
    case TDavFailure::Timeout:
        return QStringLiteral("The server did not answer in time");
    case TDavFailure::TooLarge:
        return QStringLiteral("The server sent an answer too large to read");
    case TDavFailure::UntrustedCertificate:
        return QStringLiteral("This computer does not trust the server's certificate");
    case TDavFailure::InsecureAddress:
        return QStringLiteral("The password would travel readable over plain HTTP");
    case TDavFailure::BadAnswer:
    case TDavFailure::None:
        break;
    }
    switch (error.status) {
    case 0:
        return error.message; // a failure on this computer, such as a full disk
    case 401:
        return QStringLiteral("The server refused the password");
    case 403:
        return QStringLiteral("The server refused access to the calendar");
    case 404:
    case 410:
        return QStringLiteral("The calendar is no longer on the server");
    default:
        if (error.failure == TDavFailure::BadAnswer)
            return QStringLiteral("The server's answer could not be read");
        if (error.status >= 500)
            return QStringLiteral("The server reported a problem of its own");
        return QStringLiteral("The server reported a problem");
    }
}

QString TSyncService::StatusLine(const TSyncStatus& status, const QDateTime& now) {
    if (!status.configured)
        return {};
    if (!status.lastFailure.isEmpty())
        return QStringLiteral("Sync failed: %1").arg(status.failureSummary);
    if (!status.lastSuccess.isValid())
        return status.running ? QStringLiteral("Syncing...") : QStringLiteral("Not synced yet");
    // Minutes as a person reads them off a clock: 2 min 51 s is 3 min.
    const qint64 seconds = status.lastSuccess.secsTo(now);
    const qint64 minutes = (seconds + 30) / 60;
    if (seconds < 60)
        return QStringLiteral("Synced just now");
    if (minutes < 60)
        return QStringLiteral("Synced %1 min ago").arg(minutes);
    const QLocale locale;
    if (status.lastSuccess.date() == now.date())
        return QStringLiteral("Synced at %1")
            .arg(locale.toString(status.lastSuccess.time(), QLocale::ShortFormat));
    return QStringLiteral("Synced on %1")
        .arg(locale.toString(status.lastSuccess, QLocale::ShortFormat));
}
