#include "data/ReminderIndex.h"
#include "data/TabOperations.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "util/Error.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// The index must always give what a full scan of the document gives: the
// earliest armed time, the due tasks in task order, and the unreadable
// ones. The scan here is the plain reading of every task that the index
// replaces.

namespace {

constexpr double kNow = 46371.5; // 15 December 2026, noon

struct TScan {
    std::optional<double> next;
    std::vector<pugi::xml_node> due;
    std::vector<pugi::xml_node> balloons;
    std::vector<pugi::xml_node> unreadable;
};

TScan FullScan(TToDoDocument& document, double now) {
    TScan scan;
    const TXMLTaskDataType tasks = document.ToDoData().TaskData();
    for (const pugi::xml_node element : std::vector<pugi::xml_node>(tasks.Items())) {
        const TXMLReminderType reminder = TXMLToDoType(element, &document).Reminder();
        try {
            if (!reminder.Enabled())
                continue;
            reminder.UseSound();
            const bool balloon = reminder.SysTrayNotify() != 0;
            const double time = reminder.Time();
            scan.next = scan.next ? std::min(*scan.next, time) : time;
            if (time <= now) {
                scan.due.push_back(element);
                if (balloon)
                    scan.balloons.push_back(element);
            }
        } catch (const TError&) {
            scan.unreadable.push_back(element);
        }
    }
    return scan;
}

std::vector<pugi::xml_node> Elements(const std::vector<TReminderIndex::TArmed>& armed) {
    std::vector<pugi::xml_node> elements;
    for (const TReminderIndex::TArmed& a : armed)
        elements.push_back(a.task.Element());
    return elements;
}

std::vector<pugi::xml_node> Elements(const std::vector<TXMLToDoType>& tasks) {
    std::vector<pugi::xml_node> elements;
    for (const TXMLToDoType& task : tasks)
        elements.push_back(task.Element());
    return elements;
}

QByteArray TaskXml(const char* subject, const char* reminder, int tab = 0,
                   bool completed = false) {
    return QByteArray("<ToDo><Subject>") + subject + "</Subject><Tab>" + QByteArray::number(tab) +
           "</Tab><Completed>" + (completed ? "1" : "0") + "</Completed>" +
           (reminder ? QByteArray("<Reminder>") + reminder + "</Reminder>" : QByteArray()) +
           "</ToDo>";
}

QByteArray Armed(double time, bool balloon = false) {
    return "<Enabled>1</Enabled><Time>" + QByteArray::fromStdString(ValueForms::FormatDateTime(time)) +
           "</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>" + (balloon ? "1" : "0") +
           "</SysTrayNotify>";
}

class ReminderIndex : public ::testing::Test {
protected:
    void Load(const QByteArray& tasks) {
        document.LoadFromText(("<ToDoData><TaskData>" + tasks +
                               "</TaskData><Categories/><Tabs><ATab><Title>A</Title><Color>1</Color>"
                               "</ATab><ATab><Title>B</Title><Color>1</Color></ATab><ATab>"
                               "<Title>C</Title><Color>1</Color></ATab></Tabs></ToDoData>")
                                  .toStdString());
    }
    TXMLTaskDataType Tasks() { return document.ToDoData().TaskData(); }

    // Compares the index with a full scan at a few moments around `now`.
    void ExpectSameAsScan(const std::string& context) {
        for (const double now : {kNow - 1, kNow, kNow + 0.5, kNow + 400}) {
            const TScan scan = FullScan(document, now);
            ASSERT_EQ(index.NextTime(), scan.next) << context;
            ASSERT_EQ(Elements(index.DueAt(now)), scan.due) << context << " at " << now;
            ASSERT_EQ(Elements(index.DueAt(now, TReminderIndex::Which::BalloonsOnly)),
                      scan.balloons)
                << context << " at " << now;
        }
        ASSERT_EQ(Elements(index.Unreadable()), FullScan(document, kNow).unreadable) << context;
    }

    TToDoDocument document;
    TReminderIndex index{document};
};

TEST_F(ReminderIndex, FindsTheArmedRemindersOfEveryTabFinishedOrNot) {
    Load(TaskXml("later", Armed(kNow + 1)) + TaskXml("off", "<Enabled>0</Enabled><Time>1</Time>") +
         TaskXml("due on B", Armed(kNow - 2), 1) + TaskXml("finished", Armed(kNow - 3), 0, true) +
         TaskXml("no reminder", nullptr) + TaskXml("balloon", Armed(kNow, true)));
    EXPECT_EQ(index.NextTime(), kNow - 3);
    const std::vector<TReminderIndex::TArmed> due = index.DueAt(kNow);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].task.Subject(), "due on B") << "task order, not time order";
    EXPECT_EQ(due[1].task.Subject(), "finished");
    EXPECT_EQ(due[2].task.Subject(), "balloon");
    EXPECT_TRUE(due[2].balloon);
    ASSERT_EQ(index.Unreadable().size(), 1u);
    EXPECT_EQ(index.Unreadable()[0].Subject(), "no reminder");
}

TEST_F(ReminderIndex, FollowsEachKindOfChangeThroughTheBindingClasses) {
    Load(TaskXml("a", Armed(kNow + 10)) + TaskXml("b", Armed(kNow + 20), 1) +
         TaskXml("c", Armed(kNow + 30), 2, true) + TaskXml("d", Armed(kNow + 40), 1));
    const auto task = [this](const char* subject) {
        for (int i = 0; i < Tasks().Count(); ++i)
            if (Tasks().ToDo(i).Subject() == QLatin1String(subject))
                return Tasks().ToDo(i);
        return TXMLToDoType();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"snoozed", [&] { task("a").Reminder().SetTime(kNow - 1); }},
        {"disabled", [&] { task("a").Reminder().SetEnabled(false); }},
        {"armed again", [&] { task("a").Reminder().SetEnabled(true); }},
        {"balloon chosen", [&] { task("b").Reminder().SetSysTrayNotify(1); }},
        {"added",
         [&] {
             const TXMLToDoType added = Tasks().Add();
             added.SetSubject("e");
             added.SetTab(0);
             added.SetCompleted(false);
             added.Reminder().SetEnabled(true);
             added.Reminder().SetTime(kNow - 5);
             added.Reminder().SetUseSound(false);
             added.Reminder().SetSysTrayNotify(0);
         }},
        {"removed", [&] { RemoveTask(Tasks(), task("a")); }},
        {"tab deleted", [&] { TabOperations::RemoveTabWithTasks(document.ToDoData(), 1,
                                                               [&](TXMLToDoType t) {
                                                                   RemoveTask(Tasks(), t);
                                                               }); }},
        {"finished purged", [&] { PurgeFinishedTasks(Tasks(), [](const TXMLToDoType&) {}); }},
        {"document replaced", [&] { Load(TaskXml("fresh", Armed(kNow - 7))); }},
        {"list cleared", [&] { Tasks().Clear(); }},
    };
    for (const Step& step : steps) {
        step.change();
        ExpectSameAsScan(step.what);
    }
}

TEST_F(ReminderIndex, AnUnreadableReminderCountsOnceItIsMendedAndNotBefore) {
    Load(TaskXml("broken", "<Enabled>1</Enabled><Time>soon</Time><UseSound>0</UseSound>"
                           "<SysTrayNotify>0</SysTrayNotify>"));
    EXPECT_FALSE(index.NextTime());
    EXPECT_EQ(index.Unreadable().size(), 1u);
    Tasks().ToDo(0).Reminder().SetTime(kNow);
    EXPECT_EQ(index.NextTime(), kNow);
    EXPECT_TRUE(index.Unreadable().empty());
}

TEST_F(ReminderIndex, ADueTaskThatWasRemovedOrChangedIsNoLongerDue) {
    Load(TaskXml("a", Armed(kNow - 1)) + TaskXml("b", Armed(kNow - 1)));
    const TXMLToDoType a = Tasks().ToDo(0);
    const TXMLToDoType b = Tasks().ToDo(1);
    ASSERT_TRUE(index.DueTask(a.Element(), kNow));
    b.Reminder().SetTime(kNow + 1);
    EXPECT_FALSE(index.DueTask(b.Element(), kNow)) << "snoozed meanwhile";
    const pugi::xml_node gone = a.Element();
    RemoveTask(Tasks(), a);
    EXPECT_FALSE(index.DueTask(gone, kNow)) << "removed meanwhile";
}

// Thousands of random changes of every kind the program makes; after each
// one the index answers exactly as a full scan does.
TEST_F(ReminderIndex, AgreesWithAFullScanAfterThousandsOfRandomChanges) {
    QRandomGenerator random(20261216);
    const auto someTime = [&] { return kNow + double(random.bounded(-200, 200)) / 96.0; };
    QByteArray start;
    for (int i = 0; i < 300; ++i)
        start += TaskXml("t", random.bounded(4) ? Armed(someTime(), random.bounded(2)).constData()
                                                : "<Enabled>0</Enabled>",
                         random.bounded(3), random.bounded(4) == 0);
    Load(start);
    ExpectSameAsScan("loaded");

    const auto anyTask = [&] { return Tasks().ToDo(int(random.bounded(Tasks().Count()))); };
    const std::vector<std::function<void()>> changes = {
        [&] { anyTask().Reminder().SetTime(someTime()); },
        [&] { anyTask().Reminder().SetEnabled(random.bounded(2)); },
        [&] { anyTask().Reminder().SetSysTrayNotify(random.bounded(2)); },
        [&] { anyTask().SetSubject(QStringLiteral("renamed")); },
        [&] { anyTask().SetCompleted(random.bounded(2)); },
        [&] {
            const TXMLToDoType task = Tasks().Add();
            task.SetTab(random.bounded(3));
            task.SetCompleted(false);
            const TXMLReminderType reminder = task.Reminder();
            reminder.SetEnabled(random.bounded(2));
            reminder.SetTime(someTime());
            reminder.SetUseSound(false);
            reminder.SetSysTrayNotify(random.bounded(2));
        },
        [&] { // a task whose reminder cannot be read
            const TXMLToDoType task = Tasks().Add();
            task.SetTab(0);
            task.SetCompleted(false);
        },
        [&] { anyTask().Reminder().SetSound(QStringLiteral("x")); },
        [&] { RemoveTask(Tasks(), anyTask()); },
        [&] {
            const int count = Tasks().Count();
            Tasks().RemoveWhere([&](const TXMLToDoType&) { return random.bounded(count) < 3; });
        },
        [&] { PurgeFinishedTasks(Tasks(), [](const TXMLToDoType&) {}); },
        [&] {
            TabOperations::AddTab(document.ToDoData(), QStringLiteral("D"));
            TabOperations::RemoveTabWithTasks(document.ToDoData(), int(random.bounded(3)),
                                              [&](TXMLToDoType t) { RemoveTask(Tasks(), t); });
        },
    };
    for (int step = 0; step < 3000; ++step) {
        if (Tasks().Count() < 50)
            Load(start);
        const size_t which = random.bounded(quint32(changes.size()));
        changes[which]();
        // Several changes may come between two looks, as between two checks.
        if (random.bounded(3) == 0)
            ExpectSameAsScan("step " + std::to_string(step) + ", change " + std::to_string(which));
    }
}

} // namespace
