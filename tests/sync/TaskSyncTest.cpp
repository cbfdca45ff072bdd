/*
 * Checks the three-way merge of one task: the values last agreed on, the task's present values and
 * the calendar object from the server. Sync changes the object in place and returns a step that
 * says whether to upload it, which fields to write into the task, and which values both sides now
 * share. The first fixture merges with a foreign object, the second with a repeating task whose
 * due date has moved on the server.
 */
#include "sync/TaskSync.h"

#include "SyncTestSupport.h"
#include "sync/VTodoMapping.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow = Utc("2024-03-09T10:00:00Z");

class OneTasksSync : public testing::Test {
protected:
    // An empty base means that the two sides have never agreed on anything. The fixture's object
    // is passed itself, so tests can examine what the merge did to it.
    TTaskSyncStep Sync(const std::optional<TTaskValues>& base, const TTaskValues& local) {
        return TaskSync::Sync(base, local, object, kNow);
    }

    TScopedTimeZone berlin{"Europe/Berlin"};
    TICalendarObject object = ParseObject(ForeignObjectText());
    // Members are built in the order of declaration: the zone must be set and the object parsed
    // before its values are read here.
    const TTaskValues agreedBefore = VTodoMapping::Read(object);
};

} // namespace

TEST_F(OneTasksSync, NeitherSideChangedSoNothingMoves) {
    const TTaskSyncStep step = Sync(agreedBefore, agreedBefore);
    EXPECT_FALSE(step.upload);
    EXPECT_FALSE(step.toLocal);
    EXPECT_EQ(step.agreed, agreedBefore);
    EXPECT_EQ(object.Serialize(), ForeignObjectText());
}

TEST_F(OneTasksSync, ChangesOfBothSidesMeetInTheObjectAndInTheTask) {
    // Changes the server's side after agreedBefore was read, so the subject differs from the base
    // there and the priority differs from it here.
    object.Task()->SetProperty(TICalendarProperty::Text("SUMMARY", QStringLiteral("Roses")));
    TTaskValues local = agreedBefore;
    local.priority = TPriority::Low;

    const TTaskSyncStep step = Sync(agreedBefore, local);
    EXPECT_TRUE(step.upload);
    EXPECT_EQ(step.toLocal, TTaskFields(TTaskField::Subject));
    EXPECT_EQ(step.agreed.subject, "Roses");
    EXPECT_EQ(step.agreed.priority, TPriority::Low);
    // Parsing the serialized text again proves that the merged values are in what would be
    // uploaded.
    EXPECT_EQ(VTodoMapping::Read(ParseObject(object.Serialize())), step.agreed);
    EXPECT_TRUE(object.Serialize().contains("RRULE:FREQ=WEEKLY;BYDAY=SU\r\n"));
}

TEST_F(OneTasksSync, AValueTheObjectCannotHoldComesBackToTheTaskAsItReads) {
    TTaskValues local = agreedBefore;
    // The object lists Home and Garden. Clearing the category removes Home, Garden moves up to
    // first place, and the task has to take over that value although the change was its own.
    local.category.clear();
    const TTaskSyncStep step = Sync(agreedBefore, local);
    EXPECT_TRUE(step.upload);
    EXPECT_EQ(step.agreed.category, "Garden") << "the next of the object's categories";
    EXPECT_EQ(step.toLocal, TTaskFields(TTaskField::Category));
}

TEST_F(OneTasksSync, AFirstSyncKeepsTheTasksValuesWhereTheSidesDiffer) {
    TTaskValues local = agreedBefore;
    local.subject = QStringLiteral("Water the roses");
    // Without a base nobody can tell which side changed, so the task's subject wins and nothing is
    // written back to it.
    const TTaskSyncStep step = Sync(std::nullopt, local);
    EXPECT_TRUE(step.upload);
    EXPECT_FALSE(step.toLocal);
    EXPECT_EQ(step.agreed, local);
}

namespace {

// A weekly task with an armed reminder, both sides agreed; then the other
// side finishes an occurrence.
TTaskValues WeeklyBins() {
    TTaskValues values;
    values.subject = QStringLiteral("Take out the bins");
    values.due = QDate(2024, 3, 11);
    values.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
    values.reminder.at = Utc("2024-03-11T06:30:00Z");
    return values;
}

class RepeatingTasksSync : public testing::Test {
protected:
    void SetUp() override {
        TTaskValues there = agreed;
        there.due = QDate(2024, 3, 18);
        // Moves the due date by one week and leaves the reminder on the 11th, so that the object
        // differs from the agreed values in the due date alone.
        VTodoMapping::Write(object, there, kNow);
    }

    TScopedTimeZone berlin{"Europe/Berlin"};
    const TTaskValues agreed = WeeklyBins();
    TICalendarObject object = VTodoMapping::NewObject(QStringLiteral("bins"), agreed, kNow);
};

} // namespace

TEST_F(RepeatingTasksSync, AnOccurrenceFinishedThereTakesTheReminderAlong) {
    const TTaskSyncStep step = TaskSync::Sync(agreed, agreed, object, kNow);
    EXPECT_EQ(step.agreed.due, QDate(2024, 3, 18));
    // Neither side touched the reminder, so it moves by the same seven days as the due date. The
    // object still had the old one, hence the upload.
    EXPECT_EQ(step.agreed.reminder.at, Utc("2024-03-18T06:30:00Z"));
    EXPECT_EQ(step.toLocal, TTaskFields(TTaskField::Due | TTaskField::Reminder));
    EXPECT_TRUE(step.upload);
    EXPECT_EQ(VTodoMapping::Read(ParseObject(object.Serialize())), step.agreed);
}

TEST_F(RepeatingTasksSync, AReminderChangedHereStaysWhereItWasSet) {
    TTaskValues local = agreed;
    // A reminder that differs from the base was set on purpose and must not be shifted with the
    // due date.
    local.reminder.at = Utc("2024-03-12T06:30:00Z");
    const TTaskSyncStep step = TaskSync::Sync(agreed, local, object, kNow);
    EXPECT_EQ(step.agreed.due, QDate(2024, 3, 18));
    EXPECT_EQ(step.agreed.reminder.at, local.reminder.at);
}
