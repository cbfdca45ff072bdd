#include "reminders/SchedulerU.h"

#include "util/Clock.h"

#include <algorithm>
#include <limits>

TScheduler::TScheduler(const TClock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TScheduler::TimerTick);
}

TScheduler::~TScheduler() {
    timer_.stop();
}

void TScheduler::AddScheduledTask(quint32 interval, bool enabled, std::function<void()> callback) {
    auto entry = std::make_unique<TScheduledTask>();
    entry->callback = std::move(callback);
    entry->interval = interval;
    entry->enabled = enabled;
    entries_.push_back(std::move(entry));
    ArmTimer();
}

TScheduledTask* TScheduler::ScheduledTaskAt(int position) const {
    if (position < 0 || position >= Count())
        return nullptr;
    return entries_[size_t(position)].get();
}

void TScheduler::TimerTick() {
    currentTick_ = clock_.TickCount();
    // Entries added by a callback wait for the next pass.
    const int count = Count();
    for (int position = 0; position < count; ++position)
        RunIfDue(*ScheduledTaskAt(position));
    ArmTimer();
}

void TScheduler::RunIfDue(TScheduledTask& entry) {
    if (!entry.enabled)
        return;
    const quint32 elapsed = currentTick_ - entry.lastRun;
    if (elapsed < entry.interval)
        return;
    entry.lastRun = currentTick_;
    // The callback may run a modal window; the passes in its event loop
    // need the timer armed for what comes due meanwhile.
    ArmTimer();
    entry.callback();
}

void TScheduler::ArmTimer() {
    const quint32 now = clock_.TickCount();
    quint32 soonest = std::numeric_limits<quint32>::max();
    bool any = false;
    for (const auto& entry : entries_) {
        if (!entry->enabled)
            continue;
        any = true;
        const quint32 elapsed = now - entry->lastRun;
        soonest = std::min(soonest, elapsed >= entry->interval ? 0u : entry->interval - elapsed);
    }
    if (!any) {
        timer_.stop();
        return;
    }
    // What a 1-millisecond timer would do: never sooner than the next
    // millisecond, so an entry with interval 0 is called once a millisecond.
    const quint32 wait = std::clamp<quint32>(soonest, 1, std::numeric_limits<int>::max());
    timer_.start(int(wait));
}

int TScheduler::MillisecondsToNextWake() const {
    return timer_.isActive() ? timer_.interval() : -1;
}
