#include "sync/SyncEngine.h"

#include "data/DataFiles.h"
#include "data/TabOperations.h"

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

void TSyncEngine::Start(TRun run) {
    if (Running())
        return;
    running_ = true;
    run_ = run;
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
    Next();
}

void TSyncEngine::AllowRemovals(const QString& calendar, int count) {
    RunAgain(calendar, false, count);
}

void TSyncEngine::KeepRemovals(const QString& calendar) { RunAgain(calendar, true, 0); }

void TSyncEngine::RunAgain(const QString& calendar, bool keepVanished, int allowedRemovals) {
    if (Running())
        return;
    running_ = true;
    outcomes_.clear();
    queue_.clear();
    const int tab = TabOf(calendar);
    if (tab < 0)
        return Next(); // the tab went: nothing to remove or keep
    TCalendarSync::TSettings settings = SettingsOf(tab);
    settings.keepVanished = keepVanished;
    RunTab(tab, settings, allowedRemovals);
}

void TSyncEngine::Next() {
    if (queue_.isEmpty()) {
        // Deleted later: this may run inside the last run's own signal.
        if (current_)
            current_.release()->deleteLater();
        running_ = false;
        return emit finished();
    }
    // By its calendar: the user may have removed a tab since the run began,
    // and with it the places of the later ones.
    const int tab = TabOf(queue_.takeFirst());
    if (tab < 0)
        return Next();
    TCalendarSync::TSettings settings = SettingsOf(tab);
    settings.onlyIfChangedHere = run_ == TRun::IfChangedHere;
    RunTab(tab, settings, 0);
}

int TSyncEngine::TabOf(const QString& calendar) const {
    return TabOperations::TabSyncedWith(files_.Tasks().ToDoData().Tabs(), calendar);
}

TCalendarSync::TSettings TSyncEngine::SettingsOf(int tab) const {
    const QString calendar = files_.Tasks().ToDoData().Tabs().ATab(tab).Calendar();
    TCalendarSync::TSettings settings;
    settings.tab = tab;
    settings.calendar = QUrl(calendar);
    settings.syncCollection = syncCollection_.contains(calendar);
    settings.defaultSound = defaultSound_;
    return settings;
}

void TSyncEngine::RunTab(int tab, TCalendarSync::TSettings settings, int allowedRemovals) {
    const QString calendar = settings.calendar.toString();
    if (current_)
        current_.release()->deleteLater();
    current_ = std::make_unique<TCalendarSync>(transport_, files_, state_, clock_,
                                               std::move(settings));
    TCalendarSync* sync = current_.get();
    auto held = std::make_shared<int>(0);
    connect(sync, &TCalendarSync::removalsHeld, this, [this, calendar, held](int count) {
        *held = count;
        emit removalsHeld(calendar, count);
    });
    connect(sync, &TCalendarSync::removingTask, this, &TSyncEngine::removingTask);
    connect(sync, &TCalendarSync::tasksChanged, this, &TSyncEngine::tasksChanged);
    connect(sync, &TCalendarSync::finished, this, [this, sync, tab, calendar, held] {
        TTabOutcome outcome{tab, calendar, !sync->Failed(), sync->Error(), *held, sync->Counts()};
        outcomes_.append(outcome);
        Next();
    });
    sync->Start(allowedRemovals);
}
