#include "sync/SyncEngine.h"

#include "data/DataFiles.h"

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

void TSyncEngine::Start() {
    if (Running())
        return;
    outcomes_.clear();
    queue_.clear();
    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    for (int tab = 0; tab < tabs.Count(); ++tab)
        if (!tabs.ATab(tab).Calendar().isEmpty())
            queue_.append(tab);
    Next();
}

void TSyncEngine::AllowRemovals(int tab, int count) {
    if (Running())
        return;
    outcomes_.clear();
    queue_.clear();
    RunTab(tab, count);
}

void TSyncEngine::Next() {
    if (queue_.isEmpty()) {
        // Deleted later: this may run inside the last run's own signal.
        if (current_)
            current_.release()->deleteLater();
        return emit finished();
    }
    RunTab(queue_.takeFirst(), 0);
}

void TSyncEngine::RunTab(int tab, int allowedRemovals) {
    const QString calendar = files_.Tasks().ToDoData().Tabs().ATab(tab).Calendar();
    if (current_)
        current_.release()->deleteLater();
    current_ = std::make_unique<TCalendarSync>(
        transport_, files_, state_, clock_,
        TCalendarSync::TSettings{tab, QUrl(calendar), syncCollection_.contains(calendar),
                                 defaultSound_});
    TCalendarSync* sync = current_.get();
    auto held = std::make_shared<int>(0);
    connect(sync, &TCalendarSync::removalsHeld, this, [this, tab, held](int count) {
        *held = count;
        emit removalsHeld(tab, count);
    });
    connect(sync, &TCalendarSync::finished, this, [this, sync, tab, calendar, held] {
        TTabOutcome outcome{tab, calendar, !sync->Failed(), sync->Error(), *held, sync->Counts()};
        outcomes_.append(outcome);
        Next();
    });
    sync->Start(allowedRemovals);
}
