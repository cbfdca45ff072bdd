#include "sync/SyncEngine.h"

#include "data/DataFiles.h"
#include "data/TabOperations.h"
#include "sync/SyncLog.h"

TSyncEngine::TSyncEngine(TDavTransport& transport, TDataFiles& files, TSyncState& state,
                         const TClock& clock, QStringList syncCollection, QString defaultSound,
                         QObject* parent)
    : QObject(parent), transport_(transport), files_(files), state_(state), clock_(clock),
      syncCollection_(std::move(syncCollection)), defaultSound_(std::move(defaultSound)) {}

TSyncEngine::~TSyncEngine() = default;

bool TSyncEngine::Failed() const {
    return std::any_of(outcomes_.begin(), outcomes_.end(),
                       [](const TTabOutcome& outcome) { return !outcome.ok; });
}

void TSyncEngine::Start(TRun run, const QString& watched) {
    qCDebug(SyncTrace).noquote() << "run begins"
                                 << (run == TRun::Full            ? "(full)"
                                     : run == TRun::IfChangedHere ? "(changes here only)"
                                                                  : "(watching " + watched + ")");
    if (Running())
        return;
    running_ = true;
    run_ = run;
    watched_ = watched;
    outcomes_.clear();
    queue_.clear();
    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    // A calendar runs with the first tab that names it: the sync keeps one
    // record a calendar, and a second tab would take the first one's tasks
    // for tasks removed here. The Sync page lets no two tabs choose one.
    for (int tab = 0; tab < tabs.Count(); ++tab)
        if (const QString calendar = tabs.ATab(tab).Calendar();
            !calendar.isEmpty() && !queue_.contains(calendar))
            queue_.append(calendar);
    // A calendar no tab syncs with any more was unlinked, and unlinking
    // changes nothing on the server: its record goes, and a tab given it
    // again starts as a first sync.
    state_.ForgetAllBut(queue_);
    Next();
}

void TSyncEngine::RunAgain(const QString& calendar, const TRemovalConsent& consent) {
    qCDebug(SyncTrace).noquote() << "run again for" << calendar << "with the user's answer";
    if (Running())
        return;
    running_ = true;
    outcomes_.clear();
    queue_.clear();
    const int tab = TabOf(calendar);
    if (tab < 0)
        return Next(); // the tab went: nothing to remove or keep
    RunTab(tab, SettingsOf(tab), consent);
}

void TSyncEngine::Next() {
    qCDebug(SyncTrace) << "calendars left in this run:" << queue_.size();
    if (queue_.isEmpty()) {
        // Deleted later: this may run inside the last run's own signal.
        if (current_)
            current_.release()->deleteLater();
        running_ = false;
        return emit finished();
    }
    // By its calendar: the user may have removed a tab since the run began,
    // and with it the places of the later ones.
    const QString calendar = queue_.takeFirst();
    const int tab = TabOf(calendar);
    if (tab < 0)
        return Next();
    TCalendarSync::TSettings settings = SettingsOf(tab);
    settings.onlyIfChangedHere =
        run_ == TRun::IfChangedHere || (run_ == TRun::Watched && calendar != watched_);
    RunTab(tab, settings, {});
}

int TSyncEngine::TabOf(const QString& calendar) const {
    return TabOperations::TabSyncedWith(files_.Tasks().ToDoData().Tabs(), calendar);
}

TCalendarSync::TSettings TSyncEngine::SettingsOf(int tab) const {
    const TXMLATabType synced = files_.Tasks().ToDoData().Tabs().ATab(tab);
    const QString calendar = synced.Calendar();
    TCalendarSync::TSettings settings;
    settings.tab = tab;
    settings.calendar = QUrl(calendar);
    settings.link = PresentString(synced.Element(), "CalendarLink").value_or(QString());
    settings.syncCollection = syncCollection_.contains(calendar);
    settings.defaultSound = defaultSound_;
    return settings;
}

void TSyncEngine::RunTab(int tab, TCalendarSync::TSettings settings,
                         const TRemovalConsent& consent) {
    const QString calendar = settings.calendar.toString();
    if (current_)
        current_.release()->deleteLater();
    current_ = std::make_unique<TCalendarSync>(transport_, files_, state_, clock_,
                                               std::move(settings));
    TCalendarSync* sync = current_.get();
    auto held = std::make_shared<std::pair<int, int>>(0, 0); // removals, deletions
    connect(sync, &TCalendarSync::removalsHeld, this, [this, calendar, held](int count) {
        held->first = count;
        emit removalsHeld(calendar, count);
    });
    connect(sync, &TCalendarSync::deletionsHeld, this, [this, calendar, held](int count) {
        held->second = count;
        emit deletionsHeld(calendar, count);
    });
    connect(sync, &TCalendarSync::removingTask, this, &TSyncEngine::removingTask);
    connect(sync, &TCalendarSync::tasksChanged, this, &TSyncEngine::tasksChanged);
    connect(sync, &TCalendarSync::taskChangedThere, this, &TSyncEngine::taskChangedThere);
    connect(sync, &TCalendarSync::finished, this, [this, sync, tab, calendar, held] {
        outcomes_.append({.tab = tab,
                          .calendar = calendar,
                          .ok = !sync->Failed(),
                          .error = sync->Error(),
                          .heldRemovals = held->first,
                          .heldDeletions = held->second,
                          .counts = sync->Counts()});
        Next();
    });
    sync->Start(consent);
}
