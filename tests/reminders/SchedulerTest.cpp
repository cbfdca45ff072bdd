/*
 * Checks when the scheduler calls its entries and how long it tells the timer to sleep. The table
 * cases add entries on a hand-set clock, then set one tick count after another and run a pass at
 * each, logging every call. Further tests add an entry from inside a callback, look entries up by
 * position and ask for the time to the next wake. The last test uses the system clock and lets the
 * real timer fire inside a callback's own event loop.
 */
#include "reminders/SchedulerU.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

// Passes are driven by hand on a clock that stands still, except where the
// timer itself is under test.

namespace {

struct Entry {
    quint32 interval;
    bool enabled = true;
};

// Entries and passes are both numbered from 0, so 1@2 is the second entry called in the third
// pass.
struct PassCase {
    const char* name;
    std::vector<Entry> entries;
    quint32 addedAt;
    // The tick count of each pass.
    std::vector<quint32> passes;
    // "<entry>@<pass>" for each call, in call order.
    std::vector<std::string> calls;
};

class SchedulerPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(SchedulerPasses, CallsEachDueEntryOncePerPassInTheOrderAdded) {
    const PassCase& c = GetParam();
    TManualClock clock({}, c.addedAt);
    TScheduler scheduler(clock);
    std::vector<std::string> calls;
    int pass = 0;
    // The index is captured by value because the callbacks run after this loop has ended. The pass
    // number is captured by reference, so a call logs the pass that is running.
    for (size_t i = 0; i < c.entries.size(); ++i)
        scheduler.AddScheduledTask(c.entries[i].interval, c.entries[i].enabled, [&, i] {
            calls.push_back(std::to_string(i) + "@" + std::to_string(pass));
        });
    for (quint32 tick : c.passes) {
        clock.SetTickCount(tick);
        scheduler.TimerTick();
        ++pass;
    }
    EXPECT_EQ(calls, c.calls);
}

constexpr quint32 kNearWrap = 0xFFFFFF00u; // 256 ms before the counter wraps

// At tick 6000 the 250 ms entry has waited 500 ms, yet it is called once: missed intervals are not
// made up. In the wrap case the waits are 256 + 500 = 756, 256 + 743 = 999 and 256 + 744 = 1000
// ms, so of these only tick 744 is due.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerPasses,
    ::testing::Values(
        PassCase{"DisabledIsNeverCalled", {{0, false}, {1000, false}}, 5000, {5000, 9000, 20000}, {}},
        PassCase{"IntervalZeroEveryPass", {{0}}, 5000, {5000, 5000, 5001}, {"0@0", "0@1", "0@2"}},
        PassCase{"NewEntryIsDueInTheFirstPass", {{1000}}, 5000, {5000}, {"0@0"}},
        PassCase{"CadenceCountsFromThePassThatCalled",
                 {{1000}},
                 5000,
                 {5000, 5999, 6000, 6500, 7000},
                 {"0@0", "0@2", "0@4"}},
        PassCase{"BothDueInOnePassGoInTheOrderAdded",
                 {{1000}, {250}},
                 5000,
                 {5000, 5250, 5500, 6000},
                 {"0@0", "1@0", "1@1", "1@2", "0@3", "1@3"}},
        PassCase{"AcrossTheWrapOnceTheTrueIntervalHasPassed",
                 {{1000}},
                 kNearWrap,
                 {kNearWrap, 500, 743, 744},
                 {"0@0", "0@3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, AnEntryAddedByACallbackWaitsForTheNextPass) {
    TManualClock clock;
    TScheduler scheduler(clock);
    int added = 0;
    scheduler.AddScheduledTask(1000, true, [&] {
        scheduler.AddScheduledTask(0, true, [&] { ++added; });
    });
    // The first pass calls the outer entry, which adds a second one. The pass must end without
    // calling it, even though interval 0 would make it due.
    scheduler.TimerTick();
    EXPECT_EQ(scheduler.Count(), 2);
    EXPECT_EQ(added, 0);
    scheduler.TimerTick();
    EXPECT_EQ(added, 1);
}

TEST(Scheduler, EntriesAreReachedByPositionOnly) {
    TManualClock clock;
    TScheduler scheduler(clock);
    scheduler.AddScheduledTask(1000, true, [] {});
    scheduler.AddScheduledTask(250, false, [] {});
    ASSERT_NE(scheduler.ScheduledTaskAt(1), nullptr);
    EXPECT_EQ(scheduler.ScheduledTaskAt(1)->interval, 250u);
    EXPECT_FALSE(scheduler.ScheduledTaskAt(1)->enabled);
    EXPECT_EQ(scheduler.ScheduledTaskAt(0)->lastRun, 0u);
    EXPECT_EQ(scheduler.ScheduledTaskAt(2), nullptr);
    EXPECT_EQ(scheduler.ScheduledTaskAt(-1), nullptr);
}

TEST(Scheduler, TheTimerWakesWhenTheNextEntryComesDue) {
    TManualClock clock({}, 5000);
    TScheduler scheduler(clock);
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), -1) << "nothing to run";
    scheduler.AddScheduledTask(1000, false, [] {});
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), -1) << "a disabled entry never wakes it";

    scheduler.AddScheduledTask(1000, true, [] {});
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), 1) << "a new entry is due at once";
    scheduler.TimerTick();
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), 1000);

    clock.SetTickCount(5400);
    scheduler.AddScheduledTask(250, true, [] {});
    scheduler.TimerTick();
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), 250);
    // The 250 ms entry last ran at 5400 and is due at 5650, so 50 ms remain. The 1000 ms entry is
    // still 400 ms away, and the nearer one sets the wake.
    clock.SetTickCount(5600);
    scheduler.TimerTick();
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), 50) << "the first entry is due at 6000";

    scheduler.AddScheduledTask(0, true, [] {});
    EXPECT_EQ(scheduler.MillisecondsToNextWake(), 1) << "interval 0 ticks every millisecond";
}

TEST(Scheduler, ACallbackRunningAModalLoopIsCalledAgainInsideIt) {
    // The real clock and the real timer: the nested passes come from the
    // timer firing inside the callback's own event loop.
    TScheduler scheduler(TClock::System());
    QEventLoop modal;
    int depth = 0;
    int deepest = 0;
    int nestedCalls = 0;
    bool modalEnded = false;
    scheduler.AddScheduledTask(20, true, [&] {
        deepest = std::max(deepest, ++depth);
        // Only the outermost call opens the loop. Nested calls return without opening another, and
        // the third one ends the loop so that the outer call can finish.
        if (depth == 1) {
            modal.exec();
            modalEnded = true;
        } else if (++nestedCalls == 3) {
            modal.quit();
        }
        --depth;
    });
    bool gaveUp = false;
    QTimer::singleShot(30'000, [&] {
        gaveUp = true;
        modal.quit();
    });
    while (!modalEnded && !gaveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(nestedCalls, 3) << "the entry was called again while its loop ran";
    EXPECT_EQ(deepest, 2) << "each nested call returned before the next";
}

} // namespace
