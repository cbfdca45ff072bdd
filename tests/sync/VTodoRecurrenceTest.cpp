// A repeating task as the recurring VTODO of a calendar object, in the
// shapes other programs write when they tick an occurrence off.
#include "sync/VTodoRecurrence.h"

#include "SyncTestSupport.h"
#include "data/TaskRepeat.h"
#include "data/ToDoU.h"
#include "sync/TaskElement.h"
#include "sync/VTodoMapping.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow = Utc("2024-01-01T12:00:00Z");
// 1 January 2024 is a Monday.
const QDate kJan1(2024, 1, 1), kJan8(2024, 1, 8), kJan15(2024, 1, 15), kJan22(2024, 1, 22);

using TLines = std::vector<const char*>;

// One series in one object: the master VTODO with these lines, then one
// VTODO of the same UID for each single occurrence.
QByteArray Series(const TLines& master, const std::vector<TLines>& occurrences = {}) {
    QByteArray text =
        Crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN", "BEGIN:VTODO",
              "UID:bins", "DTSTAMP:20240101T000000Z", "SUMMARY:Take out the bins"});
    for (const char* line : master)
        text += QByteArray(line) + "\r\n";
    text += "END:VTODO\r\n";
    for (const TLines& occurrence : occurrences) {
        text += Crlf({"BEGIN:VTODO", "UID:bins", "DTSTAMP:20240101T000000Z"});
        for (const char* line : occurrence)
            text += QByteArray(line) + "\r\n";
        text += "END:VTODO\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

const TLines kWeeklyOnMondays = {"STATUS:NEEDS-ACTION", "DTSTART;VALUE=DATE:20240101",
                                 "DUE;VALUE=DATE:20240101", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"};
const TLines kThunderbirdMaster = {
    "STATUS:NEEDS-ACTION", "DTSTART;TZID=Europe/Berlin:20240101T090000",
    "DUE;TZID=Europe/Berlin:20240101T100000", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"};
const TLines kFloatingMaster = {"STATUS:NEEDS-ACTION", "DTSTART:20240101T090000",
                                "DUE:20240101T100000", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"};

// Thunderbird ticks an occurrence off with a VTODO of its own.
TLines TickedOff(const char* recurrenceId) {
    return {recurrenceId, "STATUS:COMPLETED", "COMPLETED:20240101T120000Z", "PERCENT-COMPLETE:100"};
}

// python3-caldav's rrule_mode="thisandfuture": the occurrence done, and one
// with RANGE=THISANDFUTURE that carries the series on.
const std::vector<TLines> kThisAndFuture = {
    {"RECURRENCE-ID:20240101T090000", "DTSTART:20240101T090000", "DUE:20240101T100000",
     "STATUS:COMPLETED", "COMPLETED;VALUE=DATE-TIME:20240101T120000"},
    {"RECURRENCE-ID;VALUE=DATE-TIME:20240108T090000", "DTSTART;VALUE=DATE-TIME:20240108T090000",
     "DUE;VALUE=DATE-TIME:20240108T100000", "STATUS:COMPLETED",
     "COMPLETED;VALUE=DATE-TIME:20240110T120000"},
    {"RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE-TIME:20240115T090000",
     "DTSTART;VALUE=DATE-TIME:20240115T090000", "DUE;VALUE=DATE-TIME:20240115T100000",
     "STATUS:NEEDS-ACTION"}};

struct TReadCase {
    const char* name;
    QByteArray object;
    std::optional<QDate> due;
    const char* repeat;
    bool finished = false;
};

std::string ReadCaseName(const testing::TestParamInfo<TReadCase>& info) {
    return info.param.name;
}

void PrintTo(const TReadCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<TReadCase> ReadCases() {
    return {
        {"WithoutRule", Series({"DUE;VALUE=DATE:20240103"}), QDate(2024, 1, 3), ""},
        {"PendingAtItsStart", Series(kWeeklyOnMondays), kJan1, "FREQ=WEEKLY;BYDAY=MO;COUNT=5"},
        {"StartFromTheDueWithoutDtstart",
         Series({"DUE;VALUE=DATE:20240101", "RRULE:FREQ=WEEKLY", "EXDATE;VALUE=DATE:20240101"}),
         kJan8, "FREQ=WEEKLY"},
        {"ExcludedDaysArePassedOver",
         Series({"DTSTART;VALUE=DATE:20240101", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5",
                 "EXDATE;VALUE=DATE:20240101,20240108"}),
         kJan15, "FREQ=WEEKLY;BYDAY=MO;COUNT=3"},
        {"OccurrencesTickedOffAreDoneAlsoAhead",
         Series(kThunderbirdMaster,
                {TickedOff("RECURRENCE-ID;TZID=Europe/Berlin:20240101T090000"),
                 {"RECURRENCE-ID;TZID=Europe/Berlin:20240108T090000", "PERCENT-COMPLETE:100"},
                 TickedOff("RECURRENCE-ID;TZID=Europe/Berlin:20240122T090000")}),
         kJan15, "FREQ=WEEKLY;BYDAY=MO;COUNT=3"},
        {"AnOccurrenceChangedButNotDoneIsPending",
         Series(kThunderbirdMaster, {{"RECURRENCE-ID;TZID=Europe/Berlin:20240101T090000",
                                      "SUMMARY:Take out the bins early", "STATUS:NEEDS-ACTION"}}),
         kJan1, "FREQ=WEEKLY;BYDAY=MO;COUNT=5"},
        {"ThisAndFutureCarriesTheSeriesOn", Series(kFloatingMaster, kThisAndFuture), kJan15,
         "FREQ=WEEKLY;BYDAY=MO;COUNT=3"},
        // Ticked off late: the series goes on from the occurrence's own start.
        {"ThisAndFutureMovedByALateTick",
         Series(kFloatingMaster,
                {kThisAndFuture[0],
                 {"RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE-TIME:20240108T090000",
                  "DTSTART;VALUE=DATE-TIME:20240115T090000", "STATUS:NEEDS-ACTION"}}),
         kJan15, "FREQ=WEEKLY;BYDAY=MO;COUNT=4"},
        // python3-caldav's rrule_mode="safe" moves the master on a time.
        {"MasterMovedOnAFloatingTime",
         Series({"DTSTART;VALUE=DATE-TIME:20240108T000000", "DUE;VALUE=DATE-TIME:20240108T000000",
                 "RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO"}),
         kJan8, "FREQ=WEEKLY;COUNT=4;BYDAY=MO"},
        {"TimedSeriesFallsOnItsDayHere",
         Series({"DTSTART;TZID=America/New_York:20240101T230000", "RRULE:FREQ=DAILY",
                 "EXDATE;TZID=America/New_York:20240101T230000"}),
         QDate(2024, 1, 3), "FREQ=DAILY"},
        {"EveryOccurrenceDone",
         Series({"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                 "RRULE:FREQ=WEEKLY;COUNT=2"},
                {TickedOff("RECURRENCE-ID;VALUE=DATE:20240101"),
                 TickedOff("RECURRENCE-ID;VALUE=DATE:20240108")}),
         kJan1, "FREQ=WEEKLY;COUNT=2", true},
        {"ExcludedToItsEnd",
         Series({"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                 "RRULE:FREQ=WEEKLY;UNTIL=20240108", "EXDATE;VALUE=DATE:20240101",
                 "EXDATE;VALUE=DATE:20240108"}),
         kJan1, "FREQ=WEEKLY;UNTIL=20240108", true},
        {"AFinishedMasterEndsTheSeries",
         Series({"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                 "RRULE:FREQ=WEEKLY;COUNT=1", "STATUS:COMPLETED"}),
         kJan1, "FREQ=WEEKLY;COUNT=1", true},
        {"ARuleLibicalCannotReadStaysAsText",
         Series({"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                 "RRULE:FREQ=FORTNIGHTLY;BYDAY=MO"}),
         kJan1, "FREQ=FORTNIGHTLY;BYDAY=MO"},
    };
}

class SeriesRead : public testing::TestWithParam<TReadCase> {
protected:
    TScopedTimeZone berlin{"Europe/Berlin"};
};

} // namespace

TEST_P(SeriesRead, GivesThePendingOccurrenceAndWritingItBackChangesNothing) {
    const TReadCase& c = GetParam();
    TICalendarObject object = ParseObject(c.object);
    const TTaskValues values = VTodoMapping::Read(object);
    EXPECT_EQ(values.due, c.due);
    EXPECT_EQ(values.repeat, QString::fromLatin1(c.repeat));
    EXPECT_EQ(values.finished, c.finished);

    EXPECT_FALSE(VTodoMapping::Write(object, values, kNow));
    EXPECT_EQ(object.Serialize(), c.object);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SeriesRead, testing::ValuesIn(ReadCases()), ReadCaseName);

namespace {

// The task file's side: a task with these values, finished as the user
// finishes it, on its due day.
class FinishedHere {
public:
    explicit FinishedHere(const TTaskValues& values) {
        document_.LoadFromText("<ToDoData><TaskData/></ToDoData>");
        task_ = document_.ToDoData().TaskData().Add();
        TaskElement::WriteNew(task_, values, kNow, QStringLiteral("/snd/Beep.wav"));
        FinishTask(task_, values.due.value_or(kJan1));
    }
    TTaskValues Values() const { return TaskElement::Read(task_); }

private:
    TToDoDocument document_;
    TXMLToDoType task_;
};

struct TFinishCase {
    const char* name;
    QByteArray object;
    // What the object reads after the finished task was written onto it.
    QDate due;
    const char* repeat;
    TLines masterLines;
    // The RECURRENCE-ID lines of the single occurrences kept.
    TLines occurrences;
};

std::string FinishCaseName(const testing::TestParamInfo<TFinishCase>& info) {
    return info.param.name;
}

void PrintTo(const TFinishCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<TFinishCase> FinishCases() {
    return {
        {"DaysMoveOnAndCountDown",
         Series(kWeeklyOnMondays),
         kJan8,
         "FREQ=WEEKLY;BYDAY=MO;COUNT=4",
         {"DTSTART;VALUE=DATE:20240108", "DUE;VALUE=DATE:20240108",
          "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=4", "STATUS:NEEDS-ACTION"},
         {}},
        {"AnExcludedNextDayIsPassedOver",
         Series({"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                 "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5", "EXDATE;VALUE=DATE:20240108"}),
         kJan15,
         "FREQ=WEEKLY;BYDAY=MO;COUNT=3",
         {"DTSTART;VALUE=DATE:20240115", "DUE;VALUE=DATE:20240115",
          "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3", "EXDATE;VALUE=DATE:20240108"},
         {}},
        // Pending on the 8th; the 15th was ticked off ahead, the 29th
        // changed: the series moves past both done ones and keeps the 29th.
        {"TickedOffOccurrencesBeforeTheNewStartGo",
         Series(kThunderbirdMaster, {TickedOff("RECURRENCE-ID;TZID=Europe/Berlin:20240101T090000"),
                                     TickedOff("RECURRENCE-ID;TZID=Europe/Berlin:20240115T090000"),
                                     {"RECURRENCE-ID;TZID=Europe/Berlin:20240129T090000",
                                      "SUMMARY:Take out the bins and the glass"}}),
         kJan22,
         "FREQ=WEEKLY;BYDAY=MO;COUNT=2",
         {"DTSTART;TZID=Europe/Berlin:20240122T090000", "DUE;TZID=Europe/Berlin:20240122T100000",
          "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=2", "STATUS:NEEDS-ACTION"},
         {"RECURRENCE-ID;TZID=Europe/Berlin:20240129T090000"}},
        {"ThisAndFutureFoldsIntoTheMaster",
         Series(kFloatingMaster, kThisAndFuture),
         kJan22,
         "FREQ=WEEKLY;BYDAY=MO;COUNT=2",
         {"DTSTART:20240122T090000", "DUE:20240122T100000", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=2",
          "STATUS:NEEDS-ACTION"},
         {}},
        {"AMasterOnAFloatingMidnightStaysOnIt",
         Series({"DTSTART;VALUE=DATE-TIME:20240108T000000", "DUE;VALUE=DATE-TIME:20240108T000000",
                 "RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO"}),
         kJan15,
         "FREQ=WEEKLY;COUNT=3;BYDAY=MO",
         {"DTSTART;VALUE=DATE-TIME:20240115T000000", "DUE:20240115T000000",
          "RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO"},
         {}},
    };
}

class OccurrenceFinishedHere : public testing::TestWithParam<TFinishCase> {
protected:
    static QByteArrayList LinesOf(const TICalendarComponent& todo, const char* name) {
        QByteArrayList lines;
        for (const TICalendarProperty* property : todo.Properties(name))
            lines << property->Serialized().trimmed();
        return lines;
    }

    TScopedTimeZone berlin{"Europe/Berlin"};
};

} // namespace

TEST_P(OccurrenceFinishedHere, MovesTheSeriesToTheNextOccurrenceStillToDo) {
    const TFinishCase& c = GetParam();
    TICalendarObject object = ParseObject(c.object);
    VTodoMapping::Write(object, FinishedHere(VTodoMapping::Read(object)).Values(), kNow);

    const TICalendarObject stored = ParseObject(object.Serialize());
    const TTaskValues values = VTodoMapping::Read(stored);
    EXPECT_EQ(values.due, c.due);
    EXPECT_EQ(values.repeat, QString::fromLatin1(c.repeat));
    EXPECT_FALSE(values.finished);
    const TICalendarComponent& master = *stored.Task();
    for (const char* line : c.masterLines) {
        const QByteArray text(line);
        const QByteArray name = text.left(text.indexOf(':')).split(';').first();
        EXPECT_TRUE(LinesOf(master, name.constData()).contains(text)) << line;
    }
    EXPECT_EQ(master.FindProperty("COMPLETED"), nullptr);

    QByteArrayList kept;
    for (const TICalendarComponent* todo : stored.Calendar().Components("VTODO")) {
        if (todo != &master)
            kept << LinesOf(*todo, "RECURRENCE-ID");
    }
    EXPECT_EQ(kept, QByteArrayList(c.occurrences.begin(), c.occurrences.end()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, OccurrenceFinishedHere, testing::ValuesIn(FinishCases()),
                         FinishCaseName);

TEST(SeriesWrite, TheLastOccurrenceFinishedFinishesTheSeries) {
    const TScopedTimeZone berlin("Europe/Berlin");
    TICalendarObject object = ParseObject(Series(
        {"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101", "RRULE:FREQ=WEEKLY;COUNT=1"}));
    VTodoMapping::Write(object, FinishedHere(VTodoMapping::Read(object)).Values(), kNow);
    const TICalendarObject stored = ParseObject(object.Serialize());
    EXPECT_TRUE(VTodoMapping::Read(stored).finished);
    EXPECT_EQ(stored.Task()->FindProperty("STATUS")->Value(), "COMPLETED");
    EXPECT_TRUE(stored.Serialize().contains("RRULE:FREQ=WEEKLY;COUNT=1\r\n"));
}

TEST(SeriesWrite, ATaskThatStartsToRepeatHereRunsOnDays) {
    TTaskValues values;
    values.subject = QStringLiteral("Pay the rent");
    values.due = QDate(2024, 3, 15);
    values.repeat = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=15");
    const TICalendarObject object = VTodoMapping::NewObject(QStringLiteral("rent"), values, kNow);
    const QByteArray text = object.Serialize();
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20240315\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("DUE;VALUE=DATE:20240315\r\n"));
    EXPECT_TRUE(text.contains("RRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\n"));
    EXPECT_TRUE(text.contains("STATUS:NEEDS-ACTION\r\n"));
    EXPECT_EQ(VTodoMapping::Read(ParseObject(text)), values);

    // A task without a due day repeats from the day it was written: it is
    // due on the rule's first day from then.
    values.due.reset();
    const TTaskValues read = VTodoMapping::Read(
        ParseObject(VTodoMapping::NewObject(QStringLiteral("rent"), values, kNow).Serialize()));
    EXPECT_EQ(read.due, QDate(2024, 1, 15));
    EXPECT_EQ(read.repeat, values.repeat);
}

TEST(SeriesWrite, ARuleChangedHereRunsFromTheDueDay) {
    const TScopedTimeZone berlin("Europe/Berlin");
    TICalendarObject object =
        ParseObject(Series(kWeeklyOnMondays, {TickedOff("RECURRENCE-ID;VALUE=DATE:20240101"),
                                              TickedOff("RECURRENCE-ID;VALUE=DATE:20240108")}));
    TTaskValues values = VTodoMapping::Read(object);
    ASSERT_EQ(values.due, kJan15);
    values.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TH");
    VTodoMapping::Write(object, values, kNow);
    const QByteArray text = object.Serialize();
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20240115\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("RRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"));
    EXPECT_FALSE(text.contains("RECURRENCE-ID")) << "both were done before the series' start";
    EXPECT_EQ(VTodoMapping::Read(ParseObject(text)), values);
}

TEST(SeriesWrite, ATaskThatStopsRepeatingLeavesNoOccurrenceBehind) {
    const TScopedTimeZone berlin("Europe/Berlin");
    TICalendarObject object = ParseObject(Series(
        {"DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101", "RRULE:FREQ=WEEKLY;BYDAY=MO",
         "EXDATE;VALUE=DATE:20240108", "RDATE;VALUE=DATE:20240103"},
        {TickedOff("RECURRENCE-ID;VALUE=DATE:20240101"),
         {"RECURRENCE-ID;VALUE=DATE:20240122", "SUMMARY:Bins and glass"}}));
    TTaskValues values = VTodoMapping::Read(object);
    ASSERT_EQ(values.due, kJan15);
    values.repeat.clear();
    VTodoMapping::Write(object, values, kNow);

    const TICalendarObject stored = ParseObject(object.Serialize());
    EXPECT_EQ(stored.Calendar().Components("VTODO").size(), 1u);
    for (const char* name : {"RRULE", "EXDATE", "RDATE"})
        EXPECT_EQ(stored.Task()->FindProperty(name), nullptr) << name;
    EXPECT_EQ(VTodoMapping::Read(stored), values) << "still due on the day it was due";
}

// Our alarm moves with the occurrence; another program's, relative to the
// due, moves by itself and stays as it was written.
TEST(SeriesWrite, TheNextOccurrencesReminderIsSetAnewNotSnoozed) {
    const TScopedTimeZone berlin("Europe/Berlin");
    const QByteArray otherAlarm = Crlf({"BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Bins",
                                        "TRIGGER;RELATED=END:-PT30M", "END:VALARM"});
    TICalendarObject object =
        ParseObject(Series(kWeeklyOnMondays)
                        .replace("RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5\r\n",
                                 "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5\r\n" + otherAlarm));
    TTaskValues values = VTodoMapping::Read(object);
    values.reminder.at = Utc("2024-01-01T06:30:00Z");
    VTodoMapping::Write(object, values, kNow.addDays(-1));

    // Finished after the reminder came due and before it was answered.
    const TTaskValues next = FinishedHere(VTodoMapping::Read(object)).Values();
    ASSERT_EQ(next.reminder.at, Utc("2024-01-08T06:30:00Z"));
    VTodoMapping::Write(object, next, kNow);

    const TICalendarObject stored = ParseObject(object.Serialize());
    EXPECT_EQ(VTodoMapping::Read(stored).reminder, next.reminder);
    const auto alarms = stored.Task()->Components("VALARM");
    ASSERT_EQ(alarms.size(), 2u) << "no snooze alarm";
    EXPECT_EQ(alarms[1]->FindProperty("TRIGGER")->Value(), "20240108T063000Z");
    EXPECT_EQ(alarms[1]->FindProperty("ACKNOWLEDGED"), nullptr);
    EXPECT_EQ(stored.Task()->FindProperty("X-MOZ-SNOOZE-TIME"), nullptr);
    EXPECT_TRUE(stored.Serialize().contains(otherAlarm));
}
