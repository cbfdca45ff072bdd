/*
 * Checks how a task element of the XML task file becomes plain sync values and how such values are
 * written back. The fixture loads one filled-in task with Berlin as the local zone; the tests read
 * it, alter the values, write chosen fields and then inspect the element itself, because it keeps
 * details that the values leave out. The element holds local wall-clock times and the values hold
 * moments, so the zone must be in force before a read or write. The last two tests fill a second,
 * newly added task.
 */
#include "sync/TaskElement.h"

#include "SyncTestSupport.h"
#include "data/ToDoU.h"
#include "data/ValueForms.h"
#include "sync/VTodoMapping.h"

#include <gtest/gtest.h>

namespace {

// A wall-clock time on 10 March 2024 as the task file counts it.
double March10At(int hours, int minutes = 0) {
    return ValueForms::DaysFromDateTime(QDateTime(QDate(2024, 3, 10), QTime(hours, minutes)));
}

// Turns a day count back into a date and time, so that expectations compare calendar readings
// instead of raw doubles.
QDateTime WallClock(double days) {
    return ValueForms::DateTimeFromDays(days);
}

class TaskOfTheFile : public testing::Test {
protected:
    void SetUp() override {
        // The day and the reminder time enter the XML through ValueForms, so the fixture does not
        // depend on the day the count starts from.
        const std::string day = std::to_string(ValueForms::DayNumberFromDate(QDate(2024, 3, 10)));
        document.LoadFromText(
            "<ToDoData><TaskData><ToDo>"
            "<Tab>1</Tab><Completed>0</Completed><Subject>Call Anna</Subject>"
            "<UseDueDate>1</UseDueDate><DueDate>" +
            day +
            "</DueDate>"
            "<Priority>2</Priority><Category>Work</Category>"
            "<Reminder><Enabled>1</Enabled><Time>" +
            ValueForms::FormatDateTime(March10At(10)) +
            "</Time><UseSound>1</UseSound><Sound>/snd/bell.wav</Sound>"
            "<SysTrayNotify>1</SysTrayNotify></Reminder>"
            "<Description>one\ntwo</Description><Attachment>/docs/plan.txt</Attachment>"
            "</ToDo></TaskData></ToDoData>");
    }
    // The result is a handle on the element, not a copy of it: what is set through one Task() call
    // is seen by the next.
    TXMLToDoType Task() { return document.ToDoData().TaskData().ToDo(0); }
    TXMLToDoType NewTask() { return document.ToDoData().TaskData().Add(); }

    // On 10 March Berlin is one hour ahead of UTC, so the stored reminder at 10:00 means 09:00
    // UTC.
    TScopedTimeZone berlin{"Europe/Berlin"};
    TToDoDocument document;
};

} // namespace

TEST_F(TaskOfTheFile, ReadsTheSyncedFields) {
    TTaskValues expected;
    expected.subject = QStringLiteral("Call Anna");
    // The loaded text has a bare line feed between the words; the values carry CR LF.
    expected.notes = QStringLiteral("one\r\ntwo");
    expected.priority = TPriority::High;
    expected.category = QStringLiteral("Work");
    expected.due = QDate(2024, 3, 10);
    expected.attachment = QStringLiteral("/docs/plan.txt");
    expected.reminder.at = Utc("2024-03-10T09:00:00Z");
    expected.reminder.useSound = true;
    expected.reminder.sound = QStringLiteral("/snd/bell.wav");
    expected.reminder.balloon = true;
    EXPECT_EQ(TaskElement::Read(Task()), expected);
}

TEST_F(TaskOfTheFile, AReminderTimeIsLocalTimeOfTheZoneInForce) {
    EXPECT_EQ(TaskElement::Read(Task()).reminder.at, Utc("2024-03-10T09:00:00Z"));
    {
        const TScopedTimeZone losAngeles("America/Los_Angeles");
        // At 10:00 that day Los Angeles is already seven hours behind UTC, which gives 17:00; the
        // offset in force at midnight, eight hours, would give 18:00.
        EXPECT_EQ(TaskElement::Read(Task()).reminder.at, Utc("2024-03-10T17:00:00Z"));

        TTaskValues values = TaskElement::Read(Task());
        values.reminder.at = Utc("2024-03-10T20:30:00Z");
        TaskElement::Write(Task(), values, TTaskField::Reminder);
        EXPECT_EQ(WallClock(Task().Reminder().Time()), WallClock(March10At(13, 30)))
            << "summer time began there that night";
    }
    // The element stores no zone, so the 13:30 written in Los Angeles now counts as Berlin time
    // and reads as 12:30 UTC.
    EXPECT_EQ(TaskElement::Read(Task()).reminder.at, Utc("2024-03-10T12:30:00Z"));
}

TEST_F(TaskOfTheFile, AReminderTimeIsReadToTheNearestSecond) {
    // A day has 86400 seconds, so this adds 0.6 seconds, which must round up; the 0.4 seconds
    // below must round down.
    Task().Reminder().SetTime(March10At(10) + 0.6 / 86400);
    EXPECT_EQ(TaskElement::Read(Task()).reminder.at, Utc("2024-03-10T09:00:01Z"));
    Task().Reminder().SetTime(March10At(10) + 0.4 / 86400);
    EXPECT_EQ(TaskElement::Read(Task()).reminder.at, Utc("2024-03-10T09:00:00Z"));
}

TEST_F(TaskOfTheFile, WritesOnlyTheChosenFields) {
    TTaskValues values;
    values.subject = QStringLiteral("Call Ben");
    values.category = QStringLiteral("Home");
    // The values hold another category as well, but it is not among the chosen fields and must not
    // reach the element.
    TaskElement::Write(Task(), values, TTaskField::Subject);

    EXPECT_EQ(Task().Subject(), "Call Ben");
    EXPECT_EQ(Task().Category(), "Work");
    EXPECT_EQ(Task().Tab(), 1);
}

TEST_F(TaskOfTheFile, AReminderTurnedOffKeepsItsTimeAndAnUnusedSoundKeepsItsPath) {
    TTaskValues values = TaskElement::Read(Task());
    // A reminder without a moment is one that is turned off.
    values.reminder.at.reset();
    TaskElement::Write(Task(), values, TTaskField::Reminder);
    EXPECT_FALSE(Task().Reminder().Enabled());
    EXPECT_EQ(WallClock(Task().Reminder().Time()), WallClock(March10At(10)));

    values.reminder.at = Utc("2024-03-11T09:00:00Z");
    values.reminder.useSound = false;
    // An empty path beside an unused sound must not wipe the path stored in the element.
    values.reminder.sound.clear();
    TaskElement::Write(Task(), values, TTaskField::Reminder);
    EXPECT_TRUE(Task().Reminder().Enabled());
    EXPECT_FALSE(Task().Reminder().UseSound());
    EXPECT_EQ(Task().Reminder().Sound(), "/snd/bell.wav");
}

TEST_F(TaskOfTheFile, ADueDateTurnedOffKeepsItsDay) {
    TTaskValues values = TaskElement::Read(Task());
    values.due.reset();
    TaskElement::Write(Task(), values, TTaskField::Due);
    EXPECT_FALSE(Task().UseDueDate());
    EXPECT_EQ(ValueForms::DateFromDayNumber(Task().DueDate()), QDate(2024, 3, 10));
}

TEST_F(TaskOfTheFile, ARuleFromTheServerKeepsWhatThisComputerCountsFrom) {
    Task().SetRepeat(QStringLiteral("FREQ=WEEKLY;BYDAY=SU"));
    // The values have no place for this setting, so a write must leave it alone while a rule
    // remains; clearing the rule further down removes both.
    Task().SetRepeatFrom(QStringLiteral("Finished"));
    TTaskValues values = TaskElement::Read(Task());
    EXPECT_EQ(values.repeat, "FREQ=WEEKLY;BYDAY=SU");

    values.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=SU;COUNT=3");
    TaskElement::Write(Task(), values, TTaskField::Repeat);
    EXPECT_EQ(Task().Repeat(), "FREQ=WEEKLY;BYDAY=SU;COUNT=3");
    EXPECT_EQ(Task().RepeatFrom(), "Finished") << "no calendar property says it";

    values.repeat.clear();
    TaskElement::Write(Task(), values, TTaskField::Repeat);
    EXPECT_FALSE(Task().Repeats());
    EXPECT_EQ(Task().RepeatFrom(), "");
}

TEST_F(TaskOfTheFile, ATaskComesBackWholeFromTheServerOnAnotherComputer) {
    Task().SetRepeat(QStringLiteral("FREQ=WEEKLY;BYDAY=SU;COUNT=3")); // 10 March is a Sunday
    const TTaskValues sent = TaskElement::Read(Task());
    const QDateTime now = Utc("2024-03-09T12:00:00Z");
    const QByteArray stored =
        VTodoMapping::NewObject(QStringLiteral("uid-1"), sent, now).Serialize();

    const TXMLToDoType arrived = NewTask();
    // The sound path given here is a fallback: the sent values name their own sound, and the
    // comparison below fails if the fallback replaces it.
    TaskElement::WriteNew(arrived, VTodoMapping::Read(ParseObject(stored)), now,
                          QStringLiteral("/opt/tasklume/Beep.wav"));
    EXPECT_EQ(TaskElement::Read(arrived), sent);
    // Checked on the element because reading turns a bare line feed into CR LF and would hide a
    // wrong line end.
    EXPECT_EQ(arrived.Description(), "one\r\ntwo");
}

TEST_F(TaskOfTheFile, ANewTaskWithoutReminderGetsTheEditorsDefaults) {
    TTaskValues values;
    values.subject = QStringLiteral("From the phone");
    const TXMLToDoType arrived = NewTask();
    TaskElement::WriteNew(arrived, values, Utc("2024-03-09T12:00:00Z"),
                          QStringLiteral("/opt/tasklume/Beep.wav"));

    // Equal although the element now holds a day, a reminder time and a sound path that the values
    // lack: with the due date and the reminder off, these do not count as differences.
    EXPECT_EQ(TaskElement::Read(arrived), values);
    EXPECT_FALSE(arrived.UseDueDate());
    EXPECT_EQ(ValueForms::DateFromDayNumber(arrived.DueDate()), QDate(2024, 3, 9));
    EXPECT_EQ(arrived.Priority(), 1);
    EXPECT_FALSE(arrived.Reminder().Enabled());
    EXPECT_EQ(WallClock(arrived.Reminder().Time()), QDateTime(QDate(2024, 3, 10), QTime(13, 0)))
        << "a day after now, in Berlin";
    EXPECT_TRUE(arrived.Reminder().UseSound());
    EXPECT_EQ(arrived.Reminder().Sound(), "/opt/tasklume/Beep.wav");
    EXPECT_EQ(arrived.Reminder().SysTrayNotify(), 0);
}
