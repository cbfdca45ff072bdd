#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TClock;

// One callback the scheduler runs, at most once every `interval`
// milliseconds.
struct TScheduledTask {
    std::function<void()> callback;
    quint32 interval = 0;
    // The tick count at the last call; 0 when added, so a new entry is due
    // in the first pass after it.
    quint32 lastRun = 0;
    bool enabled = true;
};

// Runs callbacks periodically on the user-interface thread, measured on
// the clock's 32-bit millisecond counter with wrap-around arithmetic.
//
// A pass visits the entries in the order they were added and calls each
// one whose interval has passed since its last call. A callback that runs
// a modal window runs a nested event loop, in which passes go on: the
// reminder check relies on being called again while its window is open.
//
// The timer wakes only when an entry comes due (every millisecond only
// while an enabled entry has interval 0), so an idle program is not woken
// a thousand times a second; the calls come when a 1-millisecond timer
// would make them.
class TScheduler final : public QObject {
    Q_OBJECT

public:
    explicit TScheduler(const TClock& clock, QObject* parent = nullptr);
    ~TScheduler() override;
    TScheduler(const TScheduler&) = delete;
    TScheduler& operator=(const TScheduler&) = delete;

    // Entries cannot be looked up by callback, changed or removed later.
    void AddScheduledTask(quint32 interval, bool enabled, std::function<void()> callback);
    template <class Object>
    void AddScheduledTask(quint32 interval, bool enabled, Object* object, void (Object::*method)()) {
        AddScheduledTask(interval, enabled, [object, method] { (object->*method)(); });
    }

    // The entry at `position`, or null outside 0 .. count - 1.
    TScheduledTask* ScheduledTaskAt(int position) const;
    int Count() const { return int(entries_.size()); }

    // One pass over the entries present when it starts.
    void TimerTick();
    void RunIfDue(TScheduledTask& entry);

    // Milliseconds until the timer wakes next; -1 when it sleeps until an
    // entry is added.
    int MillisecondsToNextWake() const;

private:
    void ArmTimer();

    const TClock& clock_;
    QTimer timer_;
    // Held by pointer: a callback may add entries while it is being run.
    std::vector<std::unique_ptr<TScheduledTask>> entries_;
    quint32 currentTick_ = 0;
};
