/*
 * Tests what happens to a task when it is finished, given its repeat rule, its due day and the
 * current day. FinishTask either moves the task in place to its next day, taking an enabled
 * reminder along, or marks it completed when no day is left. Most tests build one task through the
 * fixture, call the operation with a fixed day for today and read the fields back from the same
 * task. The others cover undoing a move, setting and clearing a rule, and purging completed tasks.
 */
#include "data/TaskRepeat.h"

#include "data/TaskOperations.h"
#include "data/ValueForms.h"

#include <QString>
#include <gtest/gtest.h>

// Finishing a repeating task moves it to its next occurrence; everything
// else about finishing stays as it was.

namespace {

QDate Day(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}
int DayNumber(const char* iso) {
    return ValueForms::DayNumberFromDate(Day(iso));
}

// Times are day numbers with the time of day as a fraction, so 21:00 is 21/24 = 0.875.
constexpr double kNinePm = 21.0 / 24.0;

// Holds the document for the whole test, because the task returned by Task() is a handle to an
// element inside it. Operations on the task change that element, so a value needed for a later
// comparison has to be read before the call.
class RepeatingTask : public ::testing::Test {
protected:
    // One task due on `due` with a reminder at 21:00 the evening before.
    TXMLToDoType Task(const QString& rule, const char* due, const QString& from = kRepeatFromDue,
                      bool reminderOn = true) {
        document.LoadFromText("<ToDoData><TaskData/></ToDoData>");
        const TXMLToDoType task = document.ToDoData().TaskData().Add();
        task.SetTab(0);
        task.SetCompleted(false);
        task.SetSubject(QStringLiteral("Take out the bins"));
        // A null `due` stands for a task without a due date: the flag is off and the stored day
        // number is 0.
        task.SetUseDueDate(due != nullptr);
        task.SetDueDate(due ? DayNumber(due) : 0);
        task.Reminder().SetEnabled(reminderOn);
        // The day before the due day plus 0.875. The tests repeat this sum with the new due day to
        // see whether the reminder kept its distance.
        task.Reminder().SetTime((due ? DayNumber(due) : 0) - 1 + kNinePm);
        // Without a rule neither repeat field is set, which the test that a plain task gains no
        // elements relies on.
        if (!rule.isEmpty()) {
            task.SetRepeat(rule);
            task.SetRepeatFrom(from);
        }
        return task;
    }
    QDate DueOf(const TXMLToDoType& task) { return ValueForms::DateFromDayNumber(task.DueDate()); }

    TToDoDocument document;
};

// One row of the table. `due` is the day the task carries before it is finished and `today` the
// day passed to FinishTask; `from` decides which of the two the next day is counted from.
// `ruleAfter` is checked for finished series too, where the rule stays as it was.
struct TFinishCase {
    const char* name;
    const char* rule;
    const char* from;
    const char* due;
    const char* today;
    const char* nextDue; // nullptr: finished for good
    const char* ruleAfter;
};

class FinishingAnOccurrence : public RepeatingTask,
                              public ::testing::WithParamInterface<TFinishCase> {};

// Monthly from 31 January goes to 31 March because February has no 31st, and that skipped month
// uses up nothing: COUNT goes from 3 to 2. Finishing on the 18th a task due on Monday the 21st
// gives the 28th, the next Monday after the due day. Counting from the finish, ten days after the
// 18th is the 28th, whatever the old due day was. A week after the 18th is the 25th, past UNTIL on
// the 20th, so that series ends. An overdue daily task moves by one day only, even if that day is
// long past.
const TFinishCase kFinishCases[] = {
    {"WeeklyMovesAWeek", "FREQ=WEEKLY;BYDAY=MO", "Due", "2026-12-14", "2026-12-18", "2026-12-21",
     "FREQ=WEEKLY;BYDAY=MO"},
    {"FinishedEarlyStillMovesFromTheDueDay", "FREQ=WEEKLY;BYDAY=MO", "Due", "2026-12-21",
     "2026-12-18", "2026-12-28", "FREQ=WEEKLY;BYDAY=MO"},
    {"FromFinishedCountsFromToday", "FREQ=DAILY;INTERVAL=10", "Finished", "2026-12-01",
     "2026-12-18", "2026-12-28", "FREQ=DAILY;INTERVAL=10"},
    {"CountIsCountedDown", "FREQ=MONTHLY;COUNT=3", "Due", "2027-01-31", "2027-01-31", "2027-03-31",
     "FREQ=MONTHLY;COUNT=2"},
    {"LastOfTheCountFinishesForGood", "FREQ=DAILY;COUNT=1", "Due", "2026-12-18", "2026-12-18",
     nullptr, "FREQ=DAILY;COUNT=1"},
    {"PassedUntilFinishesForGood", "FREQ=WEEKLY;UNTIL=20261220", "Due", "2026-12-18", "2026-12-18",
     nullptr, "FREQ=WEEKLY;UNTIL=20261220"},
    {"FromFinishedWithCountUsesOne", "FREQ=WEEKLY;COUNT=2", "Finished", "2026-12-01", "2026-12-18",
     "2026-12-25", "FREQ=WEEKLY;COUNT=1"},
    {"DailyTenYearsOverdueMovesOneDay", "FREQ=DAILY", "Due", "2016-12-18", "2026-12-18",
     "2016-12-19", "FREQ=DAILY"},
};

TEST_P(FinishingAnOccurrence, MovesTheTaskOrFinishesIt) {
    const TFinishCase& c = GetParam();
    const TXMLToDoType task = Task(QString::fromLatin1(c.rule), c.due, QString::fromLatin1(c.from));
    const TFinishResult result = FinishTask(task, Day(c.today));
    EXPECT_EQ(task.Repeat(), QString::fromLatin1(c.ruleAfter));
    // A series that has ended is completed like a plain task and keeps its last due day.
    if (!c.nextDue) {
        EXPECT_FALSE(result.nextDue);
        EXPECT_TRUE(task.Completed());
        EXPECT_EQ(DueOf(task), Day(c.due));
        return;
    }
    // The new day is checked twice, as returned by FinishTask and as stored in the task, since the
    // two could differ.
    EXPECT_EQ(result.nextDue, Day(c.nextDue));
    EXPECT_FALSE(task.Completed());
    EXPECT_EQ(DueOf(task), Day(c.nextDue));
    // The reminder keeps its distance: 21:00 the evening before.
    EXPECT_DOUBLE_EQ(task.Reminder().Time(), DayNumber(c.nextDue) - 1 + kNinePm);
}

// The names become part of the test names, so each must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(TaskRepeat, FinishingAnOccurrence, testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepeatingTask, ATaskThatDoesNotRepeatIsFinished) {
    const TXMLToDoType task = Task({}, "2026-12-14");
    EXPECT_FALSE(FinishTask(task, Day("2026-12-18")).nextDue);
    EXPECT_TRUE(task.Completed());
    EXPECT_EQ(DueOf(task), Day("2026-12-14"));
}

TEST_F(RepeatingTask, AReminderThatIsOffStaysWhereItWas) {
    const TXMLToDoType task =
        Task(QStringLiteral("FREQ=DAILY"), "2026-12-14", kRepeatFromDue, false);
    // Read before finishing, because FinishTask changes this same task in place.
    const double before = task.Reminder().Time();
    FinishTask(task, Day("2026-12-18"));
    EXPECT_DOUBLE_EQ(task.Reminder().Time(), before);
    EXPECT_FALSE(task.Reminder().Enabled());
}

// A rule with COUNT is used so that the move changes three things, the due day, the rule and the
// reminder, and putting back `before` has to restore all of them. `after` must equal the state
// read from the task right after the move.
TEST_F(RepeatingTask, PuttingTheStateBackUndoesTheMove) {
    const TXMLToDoType task = Task(QStringLiteral("FREQ=DAILY;COUNT=4"), "2026-12-14");
    const TFinishResult result = FinishTask(task, Day("2026-12-18"));
    ASSERT_TRUE(result.nextDue);
    EXPECT_EQ(OccurrenceStateOf(task), result.after);
    RestoreOccurrenceState(task, result.before);
    EXPECT_EQ(DueOf(task), Day("2026-12-14"));
    EXPECT_EQ(task.Repeat(), QStringLiteral("FREQ=DAILY;COUNT=4"));
    EXPECT_DOUBLE_EQ(task.Reminder().Time(), DayNumber("2026-12-14") - 1 + kNinePm);
}

TEST_F(RepeatingTask, ChoosingARepeatGivesATaskWithoutDueDateToday) {
    const TXMLToDoType task = Task({}, nullptr);
    SetTaskRepeat(task, QStringLiteral("FREQ=WEEKLY"), kRepeatFromFinished, Day("2026-12-18"));
    EXPECT_TRUE(task.UseDueDate());
    EXPECT_EQ(DueOf(task), Day("2026-12-18"));
    EXPECT_EQ(task.RepeatFrom(), kRepeatFromFinished);
    // An empty rule ends the repeating but leaves the due date alone. Today is given as the 19th
    // here, so a due day still on the 18th shows that it was not set again.
    SetTaskRepeat(task, {}, {}, Day("2026-12-19"));
    EXPECT_FALSE(task.Repeats());
    EXPECT_TRUE(PresentString(task.Element(), "RepeatFrom") == std::nullopt);
    EXPECT_EQ(DueOf(task), Day("2026-12-18"));
}

// The getters run first and the elements are looked up afterwards, so an element created by a mere
// read would be found. child() gives an empty node, which converts to false, when there is no such
// element.
TEST_F(RepeatingTask, ReadingTheRuleOfAPlainTaskAddsNothingToIt) {
    const TXMLToDoType task = Task({}, "2026-12-14");
    EXPECT_FALSE(task.Repeats());
    EXPECT_TRUE(task.Repeat().isEmpty());
    EXPECT_TRUE(task.RepeatFrom().isEmpty());
    EXPECT_FALSE(task.Element().child("Repeat"));
    EXPECT_FALSE(task.Element().child("RepeatFrom"));
}

TEST(PurgeOfRepeatingTasks, KeepsASeriesWithDaysAheadAndRemovesOneThatEnded) {
    TToDoDocument document;
    // Written as text because FinishTask would not produce the second task: it moves a weekly
    // series on instead of marking it completed.
    document.LoadFromText(
        "<ToDoData><TaskData>"
        "<ToDo><Subject>plain</Subject><Completed>1</Completed></ToDo>"
        "<ToDo><Subject>series finished elsewhere</Subject><Completed>1</Completed>"
        "<UseDueDate>1</UseDueDate><DueDate>46374</DueDate><Repeat>FREQ=WEEKLY</Repeat></ToDo>"
        "<ToDo><Subject>series ended</Subject><Completed>1</Completed>"
        "<UseDueDate>1</UseDueDate><DueDate>46374</DueDate><Repeat>FREQ=DAILY;COUNT=1</Repeat>"
        "</ToDo>"
        "<ToDo><Subject>open</Subject><Completed>0</Completed></ToDo>"
        "</TaskData></ToDoData>");
    const TXMLTaskDataType tasks = document.ToDoData().TaskData();
    // Two of the three completed tasks go: the plain one and the daily series whose single
    // occurrence is used up. The weekly series has no end, so it stays although it is marked
    // completed.
    EXPECT_EQ(PurgeFinishedTasks(tasks, [](const TXMLToDoType&) {}), 2);
    ASSERT_EQ(tasks.Count(), 2);
    EXPECT_EQ(tasks.ToDo(0).Subject(), QStringLiteral("series finished elsewhere"));
    EXPECT_EQ(tasks.ToDo(1).Subject(), QStringLiteral("open"));
}

} // namespace
