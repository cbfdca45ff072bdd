#include "reminders/ReminderCheck.h"

#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "reminders/ReminderHold.h"
#include "support/ManualClock.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30));

QByteArray TimeText(const QDateTime& at) {
    return QByteArray::fromStdString(ValueForms::FormatDateTime(ValueForms::DaysFromDateTime(at)));
}

// One task; `reminder` is the inner XML of its Reminder element, or null
// for a task without one.
QByteArray Task(const char* subject, const QByteArray& reminder, bool completed = false,
                int tab = 0) {
    QByteArray xml = "<ToDo><Subject>" + QByteArray(subject) + "</Subject><Tab>" +
                     QByteArray::number(tab) + "</Tab><Completed>" + (completed ? "1" : "0") +
                     "</Completed>";
    if (!reminder.isNull())
        xml += "<Reminder>" + reminder + "</Reminder>";
    return xml + "<Description/></ToDo>";
}

QByteArray Armed(const QDateTime& at, const char* enabled = "1", bool balloon = false) {
    return "<Enabled>" + QByteArray(enabled) + "</Enabled><Time>" + TimeText(at) +
           "</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>" + (balloon ? "1" : "0") +
           "</SysTrayNotify>";
}

// A tray that can or cannot show balloons, and counts how often it was asked.
class TCountingBalloons final : public TBalloonSupport {
public:
    bool CanShow() const override {
        ++asked;
        return available;
    }
    bool available = true;
    mutable int asked = 0;
};

class ReminderCheck : public ::testing::Test {
protected:
    // With `workSynced`, the second tab ("Work") is synced with a calendar.
    void Load(const QList<QByteArray>& tasks, bool workSynced = false) {
        folder.Write("Data.xml", SuppliedFile("Backup.xml"));
        const QByteArray calendar =
            workSynced ? "<Calendar>https://dav.example/calendars/work/</Calendar>" : "";
        folder.Write("Tasks.xml", "<ToDoData><TaskData>" + tasks.join() +
                                      "</TaskData><Categories/><Tabs><ATab><Title>General</Title>"
                                      "<Color>1</Color></ATab><ATab><Title>Work</Title>"
                                      "<Color>1</Color>" +
                                      calendar + "</ATab></Tabs></ToDoData>\r\n");
        files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.Root()), clock);
        ASSERT_EQ(files->LoadDataFiles(), TDataFiles::LoadResult::Loaded);
        QObject::connect(&check(), &TReminderCheck::due,
                         [this](const TXMLToDoType& task, TReminderRoute route) {
                             fired << task.Subject();
                             routes << (route == TReminderRoute::Balloon ? "balloon" : "window");
                         });
        QObject::connect(&check(), &TReminderCheck::dueTogether,
                         [this](const std::vector<TXMLToDoType>& tasks, TReminderRoute route) {
                             for (const TXMLToDoType& task : tasks)
                                 fired << task.Subject();
                             together
                                 << (route == TReminderRoute::Balloon ? "notification" : "list");
                         });
        QObject::connect(&check(), &TReminderCheck::unreadable,
                         [this](const QString& message) { reports << message; });
    }
    TReminderCheck& check() {
        if (!check_) {
            hold = std::make_unique<TReminderHold>(clock, files->Tasks());
            check_ = std::make_unique<TReminderCheck>(*files, clock, balloons, *hold);
        }
        return *check_;
    }

    TTestFolder folder;
    TManualClock clock{kNow};
    std::unique_ptr<TDataFiles> files;
    TCountingBalloons balloons;
    std::unique_ptr<TReminderHold> hold;
    QStringList fired;
    QStringList routes;
    // "list" or "notification" for each report of many tasks together.
    QStringList together;
    QStringList reports;

private:
    std::unique_ptr<TReminderCheck> check_;
};

// A reminder of a synced tab that came due while the program was not
// running waits for the first sync: another device may have answered it.
TEST_F(ReminderCheck, RemindersOfSyncedTabsDueBeforeTheStartWaitForTheFirstSync) {
    Load({Task("synced, due before", Armed(kNow.addSecs(-60)), false, 1),
          Task("not synced, due before", Armed(kNow.addSecs(-60)), false, 0),
          Task("synced, due after", Armed(kNow.addSecs(1)), false, 1)},
         true);
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"not synced, due before"}) << "fires in the very first check";

    fired.clear();
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"not synced, due before", "synced, due after"}))
        << "a reminder that comes due after the start never waits";

    fired.clear();
    hold->Release(); // the first sync ended, and left the reminder armed
    check().CheckReminders();
    EXPECT_EQ(fired,
              (QStringList{"synced, due before", "not synced, due before", "synced, due after"}));
}

TEST_F(ReminderCheck, AReminderWaitsForTheSyncFiveSecondsAtMost) {
    Load({Task("synced", Armed(kNow.addSecs(-60)), false, 1)}, true);
    check().CheckReminders();
    clock.Advance(4000);
    check().CheckReminders();
    EXPECT_TRUE(fired.isEmpty());
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"synced"}) << "a server that does not answer holds it 5 s";
}

// Waking from sleep counts as a start. The wall clock jumps over the
// sleep while the counter stands still, as on a real machine.
class ReminderCheckAtWake : public ReminderCheck {
protected:
    static inline const QDateTime kWake = kNow.addSecs(3 * 3600);

    // Started at kNow, its first sync over; an hour on, the machine sleeps
    // and wakes at kWake. With `toldOfSleep` the program heard it go to
    // sleep; a wake can come without that news.
    void SleepUntilTheWake(bool toldOfSleep) {
        Load({Task("synced, due while asleep", Armed(kWake.addSecs(-600)), false, 1),
              Task("not synced, due while asleep", Armed(kWake.addSecs(-600)), false, 0),
              Task("synced, due after the wake", Armed(kWake.addSecs(1)), false, 1)},
             true);
        check().CheckReminders();
        hold->Release();
        clock.Advance(3600 * 1000);
        check().CheckReminders();
        ASSERT_TRUE(fired.isEmpty());
        if (toldOfSleep)
            hold->Sleep();
        clock.Set(kWake);
    }
    QStringList FiredBy(qint64 millisecondsOn) {
        fired.clear();
        clock.Advance(millisecondsOn);
        check().CheckReminders();
        return fired;
    }
};

TEST_F(ReminderCheckAtWake, RemindersOfSyncedTabsDueWhileAsleepWaitForTheSyncAfterTheWake) {
    SleepUntilTheWake(true);
    EXPECT_EQ(FiredBy(0), QStringList{"not synced, due while asleep"})
        << "a check before the news of the wake";
    hold->Wake();
    EXPECT_EQ(FiredBy(0), QStringList{"not synced, due while asleep"}) << "the check at the wake";
    EXPECT_EQ(FiredBy(1000),
              (QStringList{"not synced, due while asleep", "synced, due after the wake"}))
        << "a reminder that comes due after the wake never waits";
    hold->Release(); // the sync that began at the wake has ended
    EXPECT_EQ(FiredBy(0), (QStringList{"synced, due while asleep", "not synced, due while asleep",
                                       "synced, due after the wake"}));
}

// The five seconds count from the wake, on the counter: not from the
// start, long past, nor from the news of the sleep. Either way of hearing
// of the sleep is one case.
class ReminderWaitAtWake : public ReminderCheckAtWake,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderWaitAtWake, EndsFiveSecondsAfterTheWakeWithoutASync) {
    SleepUntilTheWake(GetParam());
    clock.Advance(3000); // the machine runs a while before the wake is reported
    hold->Wake();
    EXPECT_EQ(FiredBy(0), QStringList{"not synced, due while asleep"});
    EXPECT_FALSE(FiredBy(4999).contains("synced, due while asleep"));
    EXPECT_TRUE(FiredBy(1).contains("synced, due while asleep"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReminderWaitAtWake, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ToldOfTheSleep"
                                                           : "ToldOfTheWakeOnly");
                         });

TEST_F(ReminderCheck, FiresArmedRemindersWhoseTimeHasComeOnEveryTabFinishedOrNot) {
    Load({Task("future", Armed(kNow.addSecs(1))),
          Task("past", Armed(kNow.addDays(-3))),
          Task("off and past", Armed(kNow.addDays(-3), "0")),
          Task("exactly now", Armed(kNow)),
          Task("finished", Armed(kNow.addSecs(-60)), true),
          Task("other tab", Armed(kNow.addSecs(-60)), false, 1)});
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"past", "exactly now", "finished", "other tab"}));
    EXPECT_TRUE(reports.isEmpty());

    fired.clear();
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"future", "past", "exactly now", "finished", "other tab"}))
        << "a due reminder fires at every check until its state changes";
}

TEST_F(ReminderCheck, UnreadableRemindersAreSkippedAndReportedOnceInARun) {
    Load({Task("no reminder", QByteArray()),
          Task("empty flag", "<Enabled/><Time>0</Time>"),
          Task("before", Armed(kNow.addSecs(-1))),
          Task("empty time", "<Enabled>1</Enabled><Time/>"),
          Task("words", "<Enabled>1</Enabled><Time>soon</Time>"),
          Task("off with empty time", "<Enabled>0</Enabled><Time/>"),
          Task("no sound flag", "<Enabled>1</Enabled><Time>0</Time><UseSound/>"
                                "<SysTrayNotify>0</SysTrayNotify>"),
          Task("tray in words", "<Enabled>1</Enabled><Time>0</Time><UseSound>0</UseSound>"
                                "<SysTrayNotify>yes</SysTrayNotify>"),
          Task("after", Armed(kNow.addSecs(-1)))});
    for (int second = 0; second < 3; ++second) {
        check().CheckReminders();
        clock.Advance(1000);
    }
    EXPECT_EQ(fired, (QStringList{"before", "after", "before", "after", "before", "after"}))
        << "the readable reminders still fire";
    ASSERT_EQ(reports.size(), 1) << "one report, not one a second";
    for (const char* subject :
         {"no reminder", "empty flag", "empty time", "words", "no sound flag", "tray in words"})
        EXPECT_TRUE(reports[0].contains(QLatin1String(subject))) << subject;
    EXPECT_FALSE(reports[0].contains(QLatin1String("off with empty time")))
        << "a reminder that is off is not read further";
}

TEST_F(ReminderCheck, TasksRemovedWhileAReminderIsAnsweredEndTheCheckSafely) {
    Load({Task("first", Armed(kNow.addSecs(-1))), Task("second", Armed(kNow.addSecs(-1))),
          Task("third", Armed(kNow.addSecs(-1)))});
    // As if the user removed two tasks while the first one's window was open.
    QObject::connect(&check(), &TReminderCheck::due, [this](const TXMLToDoType& task, TReminderRoute) {
        if (task.Subject() != QLatin1String("first"))
            return;
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        RemoveTask(tasks, tasks.ToDo(2));
        RemoveTask(tasks, tasks.ToDo(1));
    });
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"first"});
}

TEST_F(ReminderCheck, ABalloonGoesOutOnlyWhereTheTrayCanShowItAndTheTrayIsAskedOnceACheck) {
    Load({Task("window", Armed(kNow.addSecs(-1))),
          Task("balloon", Armed(kNow.addSecs(-1), "1", true)),
          Task("second balloon", Armed(kNow.addSecs(-1), "1", true))});
    check().CheckReminders();
    EXPECT_EQ(routes, (QStringList{"window", "balloon", "balloon"}));
    EXPECT_EQ(balloons.asked, 1);

    routes.clear();
    balloons.available = false;
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(routes, (QStringList{"window", "window", "window"})) << "no tray: all in the window";
    EXPECT_EQ(balloons.asked, 2);
}

TEST_F(ReminderCheck, NothingDueAsksNothingOfTheTray) {
    Load({Task("later", Armed(kNow.addSecs(60), "1", true))});
    for (int second = 0; second < 5; ++second) {
        check().CheckReminders();
        clock.Advance(1000);
    }
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(balloons.asked, 0);
}

// While a task's window is open (a nested check inside its listener), that
// task is called again every check and balloons go out; the other tasks
// bound for the window wait for the outer check, one window after the other.
TEST_F(ReminderCheck, DueTasksWaitTheirTurnWhileAWindowIsOpen) {
    Load({Task("first", Armed(kNow.addSecs(-1))), Task("second", Armed(kNow.addSecs(-1))),
          Task("third", Armed(kNow.addSecs(-1)))});
    QStringList nested;
    bool inWindow = false;
    QObject::connect(&check(), &TReminderCheck::due,
                     [&](const TXMLToDoType& task, TReminderRoute route) {
                         if (inWindow) {
                             const bool balloon = route == TReminderRoute::Balloon;
                             nested << task.Subject() +
                                           (balloon ? QStringLiteral(" (balloon)") : QString());
                             if (balloon) // as firing a balloon does
                                 task.Reminder().SetEnabled(false);
                             return;
                         }
                         inWindow = true;
                         if (task.Subject() == QLatin1String("first")) {
                             // A balloon task comes due while the window is open.
                             const TXMLToDoType late = files->Tasks().ToDoData().TaskData().Add();
                             late.SetSubject(QStringLiteral("late balloon"));
                             const TXMLReminderType reminder = late.Reminder();
                             reminder.SetEnabled(true);
                             reminder.SetTime(ValueForms::DaysFromDateTime(kNow));
                             reminder.SetUseSound(false);
                             reminder.SetSysTrayNotify(1);
                             for (int second = 0; second < 3; ++second) {
                                 clock.Advance(1000);
                                 check().CheckReminders();
                             }
                         }
                         // Answered: the task is snoozed.
                         task.Reminder().SetTime(ValueForms::DaysFromDateTime(kNow.addSecs(600)));
                         inWindow = false;
                     });
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"first", "first", "late balloon", "first", "first", "second",
                                  "third"}));
    EXPECT_EQ(nested, (QStringList{"first", "late balloon (balloon)", "first", "first"}));
}

// How many reminders of one way are due in one check decides how they go
// out: up to three one by one, as designed; more in one list, or one
// notification for balloons. Each way counts on its own.
struct RouteCase {
    const char* name;
    int windows;
    int balloons;
    QStringList routes;   // the ones that went out one by one
    QStringList together; // the ones that went out together
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

class ReminderRoutes : public ReminderCheck, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(ReminderRoutes, MoreThanThreeOfOneWayGoOutTogether) {
    const RouteCase& c = GetParam();
    QList<QByteArray> tasks;
    QStringList subjects;
    for (int i = 0; i < c.windows; ++i)
        subjects << QStringLiteral("window %1").arg(i);
    for (int i = 0; i < c.balloons; ++i)
        subjects << QStringLiteral("balloon %1").arg(i);
    for (const QString& subject : subjects)
        tasks << Task(subject.toUtf8().constData(),
                      Armed(kNow.addSecs(-60), "1", subject.startsWith(QLatin1String("balloon"))));
    Load(tasks);
    check().CheckReminders();
    EXPECT_EQ(routes, c.routes);
    EXPECT_EQ(together, c.together);
    QStringList reported = fired;
    reported.sort();
    subjects.sort();
    EXPECT_EQ(reported, subjects) << "every due task is reported once";
    EXPECT_EQ(balloons.asked, c.balloons > 0 ? 1 : 0) << "the tray is asked once a check";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderRoutes,
    ::testing::Values(
        RouteCase{"ThreeWindowsComeOneAfterAnother", 3, 0, {"window", "window", "window"}, {}},
        RouteCase{"FourWindowsMakeOneList", 4, 0, {}, {"list"}},
        RouteCase{"ThreeBalloonsAreThreeBalloons", 0, 3, {"balloon", "balloon", "balloon"}, {}},
        RouteCase{"FourBalloonsMakeOneNotification", 0, 4, {}, {"notification"}},
        RouteCase{
            "BalloonsGoOutBeforeTheListHoldsTheCheck", 4, 2, {"balloon", "balloon"}, {"list"}},
        RouteCase{
            "ANotificationAndThreeWindows", 3, 4, {"window", "window", "window"}, {"notification"}},
        RouteCase{"BothTogether", 5, 5, {}, {"notification", "list"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderCheck, WithoutATrayBalloonRemindersCountWithTheWindowsOnes) {
    balloons.available = false;
    Load({Task("a", Armed(kNow.addSecs(-1))), Task("b", Armed(kNow.addSecs(-1))),
          Task("c", Armed(kNow.addSecs(-1), "1", true)),
          Task("d", Armed(kNow.addSecs(-1), "1", true))});
    check().CheckReminders();
    EXPECT_EQ(together, QStringList{"list"});
    EXPECT_EQ(fired, (QStringList{"a", "b", "c", "d"}));
}

// Balloon reminders the tray could not show at the start wait in the list;
// while it stays open, the checks of each second do not ask the tray again
// for them.
TEST_F(ReminderCheck, BalloonRemindersListedInTheWindowAskNothingOfTheTrayWhileItIsOpen) {
    balloons.available = false;
    Load({Task("a", Armed(kNow.addSecs(-1), "1", true)),
          Task("b", Armed(kNow.addSecs(-1), "1", true)),
          Task("c", Armed(kNow.addSecs(-1), "1", true)),
          Task("d", Armed(kNow.addSecs(-1), "1", true))});
    int askedWhileOpen = -1;
    bool open = false;
    QObject::connect(&check(), &TReminderCheck::dueTogether,
                     [&](const std::vector<TXMLToDoType>&, TReminderRoute) {
                         if (std::exchange(open, true))
                             return; // called again from inside
                         const int before = balloons.asked;
                         balloons.available = true; // the tray comes meanwhile
                         for (int second = 0; second < 5; ++second) {
                             clock.Advance(1000);
                             check().CheckReminders();
                         }
                         askedWhileOpen = balloons.asked - before;
                     });
    check().CheckReminders();
    EXPECT_EQ(together.first(), "list");
    EXPECT_EQ(askedWhileOpen, 0);
}

// While the list is open (a nested check inside its listener), the listed
// tasks are reported again, together, while they stay due: no second list
// and no single window for any of them. A task of the window's way that
// comes due meanwhile waits for the next check; balloons go out.
TEST_F(ReminderCheck, WhileTheListIsOpenItsTasksAreCalledAgainAndOthersWait) {
    Load({Task("one", Armed(kNow.addSecs(-40))), Task("two", Armed(kNow.addSecs(-30))),
          Task("three", Armed(kNow.addSecs(-20))), Task("four", Armed(kNow.addSecs(-10))),
          Task("late", Armed(kNow.addMSecs(1500))),
          Task("late balloon", Armed(kNow.addMSecs(1500), "1", true))});
    QStringList nested;
    int lists = 0;
    bool inList = false;
    const TXMLTaskDataType all = files->Tasks().ToDoData().TaskData();
    QObject::connect(&check(), &TReminderCheck::due,
                     [&](const TXMLToDoType& task, TReminderRoute route) {
                         if (!inList)
                             return;
                         nested << task.Subject() + (route == TReminderRoute::Balloon
                                                         ? QStringLiteral(" (balloon)")
                                                         : QStringLiteral(" (window)"));
                         if (route == TReminderRoute::Balloon)
                             task.Reminder().SetEnabled(false);
                     });
    QObject::connect(&check(), &TReminderCheck::dueTogether,
                     [&](const std::vector<TXMLToDoType>& tasks, TReminderRoute) {
                         if (inList) {
                             nested << QStringLiteral("list of %1").arg(tasks.size());
                             return;
                         }
                         ++lists;
                         inList = true;
                         // "two" is answered on its own while the list stays open.
                         all.ToDo(1).Reminder().SetEnabled(false);
                         for (int second = 0; second < 3; ++second) {
                             clock.Advance(1000);
                             check().CheckReminders();
                         }
                         // Close: the others are snoozed.
                         for (const TXMLToDoType& task : tasks)
                             task.Reminder().SetTime(
                                 ValueForms::DaysFromDateTime(kNow.addSecs(600)));
                         inList = false;
                     });
    check().CheckReminders();
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(nested,
              (QStringList{"list of 3", "list of 3", "late balloon (balloon)", "list of 3"}));
    fired.clear();
    routes.clear();
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"late"}) << "the task that waited comes after the list";
    EXPECT_EQ(routes, QStringList{"window"});
}

TEST_F(ReminderCheck, AStoppedCheckFiresNothingMoreEvenInTheMiddleOfAPass) {
    Load({Task("first", Armed(kNow.addSecs(-1))), Task("second", Armed(kNow.addSecs(-1)))});
    QObject::connect(&check(), &TReminderCheck::due,
                     [this](const TXMLToDoType&, TReminderRoute) { check().Stop(); });
    check().CheckReminders();
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"first"});
}

TEST_F(ReminderCheck, TheDocumentIsTheOnlyCopyAFileChangedBehindItsBackCountsForNothing) {
    Load({Task("in memory", Armed(kNow.addSecs(60)))});
    folder.Write("Tasks.xml", "<ToDoData><TaskData>" + Task("on disk", Armed(kNow.addSecs(-60))) +
                                  "</TaskData><Categories/><Tabs/></ToDoData>\r\n");
    check().CheckReminders();
    EXPECT_TRUE(fired.isEmpty());
    clock.Advance(61'000);
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"in memory"});
}

} // namespace
