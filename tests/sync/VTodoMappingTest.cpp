/*
 * Checks how task values map to the VTODO inside a calendar object and back. Most tests build an
 * object from a few property lines, read its values, change one field, write them back and compare
 * single lines, since a write must leave alone whatever did not change. Reading and writing are
 * not mirror images: several server forms give the same value, and a cleared value may be replaced
 * by the next one in the object. Dates and times depend on the local zone, which the tests
 * concerned set themselves.
 */
#include "sync/VTodoMapping.h"

#include "SyncTestSupport.h"
#include "sync/ICalendarTime.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment, so that the stamps written by the mapping can be compared as text.
const QDateTime kNow = Utc("2024-03-09T10:00:00Z");

// The task's line of that property as written, without its line end; empty
// when the task has none.
QByteArray LineOf(const TICalendarObject& object, const char* name) {
    // The first property of that name is taken, and the object must contain a task.
    const TICalendarProperty* property = object.Task()->FindProperty(name);
    return property ? property->Serialized().trimmed() : QByteArray();
}

TTaskValues FullTask() {
    TTaskValues values;
    // The marks that iCalendar text has to escape, semicolon, comma and backslash, stand beside
    // quotes, which stay as they are, and a character outside ASCII.
    values.subject = QString::fromUtf8("Call Anna; then Ben, about \"the \\ shed\" \xE2\x98\x8E");
    values.notes = QStringLiteral("First line\r\n\r\nThird line; with, marks\\");
    values.priority = TPriority::High;
    // The comma belongs to the name and must not split it into two categories.
    values.category = QStringLiteral("Garden, back");
    values.due = QDate(2024, 3, 31);
    values.finished = true;
    // The literal is cut in two because a hex escape takes every hex digit that follows: the b and
    // e of the next letters would otherwise become part of \x9C. The space and the # need
    // percent-encoding in a file address.
    values.attachment = QString::fromUtf8("/home/anna/\xC3\x9C"
                                          "bersicht 2024#1.pdf");
    values.reminder.at = Utc("2024-03-30T07:30:00Z");
    values.reminder.useSound = true;
    values.reminder.sound = QStringLiteral("/usr/share/sounds/bell ring.wav");
    values.reminder.balloon = true;
    return values;
}

struct TValuesCase {
    const char* name;
    TTaskValues values;
};

// GoogleTest appends this to the test's name, so the names must be unique and use letters, digits
// and underscores alone.
std::string ValuesCaseName(const testing::TestParamInfo<TValuesCase>& info) {
    return info.param.name;
}

// Works on its own copy, so a table row can state just its difference from a full task. The
// lambdas must not capture anything, or they would not convert to a function pointer.
TTaskValues With(TTaskValues values, void (*change)(TTaskValues&)) {
    change(values);
    return values;
}

const TValuesCase kValues[] = {
    {"Empty", TTaskValues()},
    {"Full", FullTask()},
    {"LowWithADisplayReminder", With(FullTask(),
                                     [](TTaskValues& v) {
                                         v.priority = TPriority::Low;
                                         v.finished = false;
                                         // The sound's path stays set while the sound is off, and
                                         // the result must still compare equal.
                                         v.reminder.useSound = false;
                                         v.reminder.balloon = false;
                                     })},
    {"SoundWithoutAFile", With(FullTask(), [](TTaskValues& v) { v.reminder.sound.clear(); })},
    {"RelativeAndWindowsPaths", With(FullTask(),
                                     [](TTaskValues& v) {
                                         // A drive letter, backslashes and a relative path are not
                                         // absolute Unix paths, yet they must come back letter for
                                         // letter.
                                         v.attachment = QStringLiteral("C:\\Plans\\shed.txt");
                                         v.reminder.sound = QStringLiteral("sounds/bell.wav");
                                     })},
    {"NoDueNoReminder", With(FullTask(),
                             [](TTaskValues& v) {
                                 v.due.reset();
                                 // The sound and balloon settings remain without a moment; they
                                 // must not make the values that are read back unequal.
                                 v.reminder.at.reset();
                             })},
};

class TaskThroughAnObject : public testing::TestWithParam<TValuesCase> {};

} // namespace

TEST_P(TaskThroughAnObject, ReadsBackAsItWasWritten) {
    const TTaskValues& values = GetParam().values;
    const TICalendarObject made = VTodoMapping::NewObject(QStringLiteral("uid-1"), values, kNow);
    // Goes through the serialized text, so escaping, line folding and parsing are covered too.
    EXPECT_EQ(VTodoMapping::Read(ParseObject(made.Serialize())), values);

    // The same values written over a task that held others.
    TICalendarObject other = ParseObject(made.Serialize());
    // First empties the task except for a new subject, so that the second write has to restore
    // removed properties and replace a present one. In the Empty case it has to remove the subject
    // again.
    VTodoMapping::Write(other,
                        With(values,
                             [](TTaskValues& v) {
                                 v = TTaskValues();
                                 v.subject = QStringLiteral("something else");
                             }),
                        kNow);
    VTodoMapping::Write(other, values, kNow.addSecs(60));
    EXPECT_EQ(VTodoMapping::Read(ParseObject(other.Serialize())), values);
}

INSTANTIATE_TEST_SUITE_P(Values, TaskThroughAnObject, testing::ValuesIn(kValues), ValuesCaseName);

TEST(VTodoMapping, ANewObjectCarriesTheTaskAndItsStamps) {
    // Empty values leave no trace but the open status: no empty SUMMARY, no PRIORITY. The three
    // stamps all come from the given moment.
    const TICalendarObject object =
        VTodoMapping::NewObject(QStringLiteral("uid-1"), TTaskValues(), kNow);
    EXPECT_EQ(object.Serialize(),
              Crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Korvane//Tasklume//EN",
                    "BEGIN:VTODO", "UID:uid-1", "DTSTAMP:20240309T100000Z",
                    "CREATED:20240309T100000Z", "LAST-MODIFIED:20240309T100000Z",
                    "STATUS:NEEDS-ACTION", "END:VTODO", "END:VCALENDAR"}));
}

TEST(VTodoMapping, WritesTextEscapedAndNotesWithLineFeeds) {
    const TICalendarObject object = VTodoMapping::NewObject(QStringLiteral("u"), FullTask(), kNow);
    // C++ doubles each backslash once more: the four before "shed" are two in the line and one in
    // the subject.
    EXPECT_EQ(LineOf(object, "SUMMARY"),
              "SUMMARY:Call Anna\\; then Ben\\, about \"the \\\\ shed\" \xE2\x98\x8E");
    // Each CR LF of the notes becomes one escaped line feed, so the empty line between the
    // paragraphs shows as two in a row.
    EXPECT_EQ(LineOf(object, "DESCRIPTION"),
              "DESCRIPTION:First line\\n\\nThird line\\; with\\, marks\\\\");
    EXPECT_EQ(LineOf(object, "CATEGORIES"), "CATEGORIES:Garden\\, back");
    // The capital letter with its umlaut is two bytes in UTF-8, C3 and 9C, and each gets its own
    // percent code; the slashes stay.
    EXPECT_EQ(LineOf(object, "ATTACH"), "ATTACH:file:///home/anna/%C3%9Cbersicht%202024%231.pdf");
}

TEST(VTodoMapping, ReadsAForeignTask) {
    const TScopedTimeZone berlin("Europe/Berlin");
    const TTaskValues values = VTodoMapping::Read(ParseObject(ForeignObjectText()));
    TTaskValues expected;
    expected.subject = QStringLiteral("Water the plants");
    // The object's escaped line feed is read as CR LF, as the values need it for comparison with
    // the task file.
    expected.notes = QStringLiteral("Balcony first, then the kitchen.\r\nUse the green can.");
    expected.priority = TPriority::High;
    expected.category = QStringLiteral("Home");
    expected.due = QDate(2024, 3, 10);
    expected.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=SU");
    EXPECT_EQ(values, expected) << "the web link and the other program's alarm are not ours";
}

TEST(VTodoMapping, WritingOntoAForeignTaskChangesOnlyTheLinesOfChangedFields) {
    const QByteArray original = ForeignObjectText();
    TICalendarObject object = ParseObject(original);
    TTaskValues values = VTodoMapping::Read(object);
    values.subject = QStringLiteral("Water the roses");
    values.finished = true;
    values.attachment = QStringLiteral("/home/anna/roses.txt");

    // The result names the fields whose lines were altered, not every field that was passed in.
    EXPECT_EQ(VTodoMapping::Write(object, values, kNow),
              TTaskFields(TTaskField::Subject | TTaskField::Finished | TTaskField::Attachment));

    // The expected text is the original with exact pieces swapped. A piece that ForeignObjectText
    // no longer contains is skipped silently by replace, and the comparison below then fails, so
    // both have to be kept in step.
    QByteArray expected = original;
    expected.replace("DTSTAMP:20240301T080000Z", "DTSTAMP:20240309T100000Z");
    expected.replace("LAST-MODIFIED:20240301T080000Z", "LAST-MODIFIED:20240309T100000Z");
    expected.replace("SUMMARY:Water the plants\r\n", "SUMMARY:Water the roses\r\n");
    expected.replace("STATUS:NEEDS-ACTION\r\n", "STATUS:COMPLETED\r\n");
    // Properties the task did not have yet are added after its existing ones. The web link is not
    // a file of the task, so the new ATTACH stands beside it instead of replacing it.
    expected.replace("\t octets, with a tab\r\n", "\t octets, with a tab\r\n"
                                                  "COMPLETED:20240309T100000Z\r\n"
                                                  "PERCENT-COMPLETE:100\r\n"
                                                  "ATTACH:file:///home/anna/roses.txt\r\n");
    EXPECT_EQ(object.Serialize(), expected);
}

TEST(VTodoMapping, WritingWhatTheTaskAlreadySaysChangesNoByte) {
    const QByteArray original = ForeignObjectText();
    TICalendarObject object = ParseObject(original);
    // The empty result means no field changed. The stamps must stay as well, or every sync would
    // find something to upload.
    EXPECT_FALSE(VTodoMapping::Write(object, VTodoMapping::Read(object), kNow));
    EXPECT_EQ(object.Serialize(), original);
}

TEST(VTodoMapping, AnObjectWithoutATaskIsRefused) {
    // Parsing accepts a calendar that holds just an event; the refusal comes from the mapping, for
    // reading and writing alike.
    TICalendarObject event = TICalendarObject::Parse(
        Crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "END:VEVENT", "END:VCALENDAR"}),
        QStringLiteral("/cal/event.ics"));
    EXPECT_THROW(VTodoMapping::Read(event), TError);
    EXPECT_THROW(VTodoMapping::Write(event, TTaskValues(), kNow), TError);
}

namespace {

struct TPriorityCase {
    const char* server; // the PRIORITY line, or empty for none
    TPriority task;
    const char* written; // the PRIORITY line afterwards, or empty for none
};

} // namespace

// A server priority of 1 or 4 reads as high, 5 as normal, 6 and 9 as low; none, 0 or an unreadable
// one is normal too. A line that already reads as the wanted priority is kept, so 4 stays 4 under
// high. Otherwise 1, 5 or 9 is written: 7 reads as low, so under normal it becomes 5.
TEST(VTodoMapping, PrioritiesReadInBandsAndAValueInTheBandIsKept) {
    const TPriorityCase cases[] = {
        {"", TPriority::Normal, ""},
        {"PRIORITY:0", TPriority::Normal, "PRIORITY:0"},
        {"PRIORITY:1", TPriority::High, "PRIORITY:1"},
        {"PRIORITY:4", TPriority::High, "PRIORITY:4"},
        {"PRIORITY:5", TPriority::Normal, "PRIORITY:5"},
        {"PRIORITY:6", TPriority::Low, "PRIORITY:6"},
        {"PRIORITY:9", TPriority::Low, "PRIORITY:9"},
        {"PRIORITY:x", TPriority::Normal, "PRIORITY:x"},
        {"", TPriority::High, "PRIORITY:1"},
        {"", TPriority::Low, "PRIORITY:9"},
        {"PRIORITY:0", TPriority::High, "PRIORITY:1"},
        {"PRIORITY:3", TPriority::Low, "PRIORITY:9"},
        {"PRIORITY:7", TPriority::Normal, "PRIORITY:5"},
        {"PRIORITY:2", TPriority::Normal, "PRIORITY:5"},
    };
    for (const TPriorityCase& c : cases) {
        TICalendarObject object = TaskObject({c.server});
        // Starting from what the object says keeps the other fields equal, so that this write
        // touches the priority alone.
        TTaskValues values = VTodoMapping::Read(object);
        values.priority = c.task;
        VTodoMapping::Write(object, values, kNow);
        EXPECT_EQ(LineOf(object, "PRIORITY"), c.written) << c.server << " under " << int(c.task);
        EXPECT_EQ(VTodoMapping::Read(object).priority, c.task) << c.server;
    }
}

namespace {

struct TCategoryCase {
    const char* server;
    const char* task;
    const char* written;
    // Differs from the task's value when clearing the first category brings up the next one.
    const char* readsAs;
};

} // namespace

// A new name replaces the first entry: Home,Garden under Work becomes Work,Garden. If the name is
// already in the list, the first entry is dropped instead, so Garden is not written twice.
// Clearing the last entry removes the whole line. Parameters stay, and an escaped comma does not
// separate entries.
TEST(VTodoMapping, TheCategoryIsTheFirstOfTheCategoriesAndTheOthersStay) {
    const TCategoryCase cases[] = {
        {"", "Work", "CATEGORIES:Work", "Work"},
        {"CATEGORIES:Home,Garden", "Home", "CATEGORIES:Home,Garden", "Home"},
        {"CATEGORIES:Home,Garden", "Work", "CATEGORIES:Work,Garden", "Work"},
        {"CATEGORIES:Home,Garden", "Garden", "CATEGORIES:Garden", "Garden"},
        {"CATEGORIES:Home", "", "", ""},
        // The task shows the first category; the next one takes its place.
        {"CATEGORIES:Home,Garden", "", "CATEGORIES:Garden", "Garden"},
        {"CATEGORIES;X-SOURCE=x:Home,Garden", "Work", "CATEGORIES;X-SOURCE=x:Work,Garden", "Work"},
        {"CATEGORIES:Me\\, myself,Other", "Me, myself", "CATEGORIES:Me\\, myself,Other",
         "Me, myself"},
    };
    for (const TCategoryCase& c : cases) {
        TICalendarObject object = TaskObject({c.server});
        TTaskValues values = VTodoMapping::Read(object);
        values.category = QString::fromUtf8(c.task);
        VTodoMapping::Write(object, values, kNow);
        EXPECT_EQ(LineOf(object, "CATEGORIES"), c.written) << c.server << " under " << c.task;
        EXPECT_EQ(VTodoMapping::Read(object).category, c.readsAs) << c.server;
    }
}

namespace {

struct TFinishedReadCase {
    std::vector<const char*> lines;
    bool finished;
};

} // namespace

// A completed status, a completion time or a full percentage is each enough when it stands alone.
// Against a full percentage, NEEDS-ACTION and IN-PROCESS win and the task is open, whereas
// CANCELLED does not and the task counts as finished.
TEST(VTodoMapping, AnyOfStatusCompletedAndFullPercentReadsAsFinished) {
    const TFinishedReadCase cases[] = {
        {{}, false},
        {{"STATUS:COMPLETED"}, true},
        {{"COMPLETED:20240301T100000Z"}, true},
        {{"PERCENT-COMPLETE:100"}, true},
        {{"STATUS:IN-PROCESS", "PERCENT-COMPLETE:50"}, false},
        {{"STATUS:CANCELLED"}, false},
        {{"STATUS:NEEDS-ACTION"}, false},
        // Taken up again elsewhere, the percentage left behind: the status says.
        {{"STATUS:NEEDS-ACTION", "PERCENT-COMPLETE:100"}, false},
        {{"STATUS:IN-PROCESS", "PERCENT-COMPLETE:100"}, false},
        {{"STATUS:CANCELLED", "PERCENT-COMPLETE:100"}, true},
    };
    for (const TFinishedReadCase& c : cases) {
        const TICalendarObject object = TaskObject(c.lines);
        EXPECT_EQ(VTodoMapping::Read(object).finished, c.finished)
            << QByteArrayList(c.lines.begin(), c.lines.end()).join(' ').constData();
    }
}

TEST(VTodoMapping, FinishingAndReopeningWriteStatusCompletedAndPercent) {
    TICalendarObject object = TaskObject({"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"});
    TTaskValues values = VTodoMapping::Read(object);
    values.finished = true;
    VTodoMapping::Write(object, values, kNow);
    EXPECT_EQ(LineOf(object, "STATUS"), "STATUS:COMPLETED");
    EXPECT_EQ(LineOf(object, "COMPLETED"), "COMPLETED:20240309T100000Z");
    EXPECT_EQ(LineOf(object, "PERCENT-COMPLETE"), "PERCENT-COMPLETE:100");

    // Reopening does not bring back the earlier IN-PROCESS or the 40 percent; the object starts
    // over at NEEDS-ACTION and 0, and the completion time goes.
    values.finished = false;
    VTodoMapping::Write(object, values, kNow);
    EXPECT_EQ(LineOf(object, "STATUS"), "STATUS:NEEDS-ACTION");
    EXPECT_EQ(LineOf(object, "COMPLETED"), "");
    EXPECT_EQ(LineOf(object, "PERCENT-COMPLETE"), "PERCENT-COMPLETE:0");
    EXPECT_FALSE(VTodoMapping::Read(object).finished);

    // This task is finished by its completion time alone, while the values still say open.
    // Removing that line is not the whole change: a status is added too, but a percentage is reset
    // just where one exists.
    TICalendarObject completedOnly = TaskObject({"COMPLETED:20240301T100000Z"});
    VTodoMapping::Write(completedOnly, values, kNow);
    EXPECT_EQ(LineOf(completedOnly, "STATUS"), "STATUS:NEEDS-ACTION");
    EXPECT_EQ(LineOf(completedOnly, "COMPLETED"), "");
    EXPECT_EQ(LineOf(completedOnly, "PERCENT-COMPLETE"), "") << "none is added";
}

TEST(VTodoMapping, TheFileAttachmentIsOneAttachAmongOthers) {
    TICalendarObject object =
        TaskObject({"ATTACH:https://example.com/a.pdf",
                    "ATTACH;FMTTYPE=text/plain;ENCODING=BASE64;VALUE=BINARY:ZmlsZTov",
                    "ATTACH:file://localhost/tmp/plan%20B.txt", "ATTACH:file:///tmp/second.txt"});
    TTaskValues values = VTodoMapping::Read(object);
    // The web address and the inline data are passed over, and the first file address counts. Its
    // localhost means this computer, and %20 is decoded to a space.
    EXPECT_EQ(values.attachment, "/tmp/plan B.txt");

    values.attachment = QStringLiteral("/tmp/plan C.txt");
    VTodoMapping::Write(object, values, kNow);
    const auto attachments = object.Task()->Properties("ATTACH");
    // Stops the test here on a wrong count, since the indexes below would run past the end.
    ASSERT_EQ(attachments.size(), 4u);
    EXPECT_EQ(attachments[2]->Value(), "file:///tmp/plan%20C.txt") << "replaced where it stood";
    EXPECT_EQ(attachments[3]->Value(), "file:///tmp/second.txt");

    // Clearing removes the one ATTACH that the task showed, not all file addresses.
    values.attachment.clear();
    VTodoMapping::Write(object, values, kNow);
    EXPECT_EQ(object.Task()->Properties("ATTACH").size(), 3u);
    EXPECT_EQ(VTodoMapping::Read(object).attachment, "/tmp/second.txt")
        << "the next file named takes its place";
}

namespace {

struct TDueCase {
    const char* name;
    // The task's lines before the write. Without an RRULE, a changed due day is written as a plain
    // date and a timed start becomes the date of its local day: 23:30 UTC on the 9th is 00:30 on
    // the 10th in Berlin. A start later than the due day is pulled back to it.
    std::vector<const char*> lines;
    // The day set before the write; none removes DUE and leaves the start as it was. If the day
    // equals the one already read, nothing changes, so a due time of 17:00 on the 10th survives.
    std::optional<QDate> due;
    // With an RRULE and a timed start, the due keeps its time of day and moves to the new day:
    // 18:00 on the 8th becomes 18:00 on the 10th. Lacking a due, it takes the start's time where
    // that fits the day.
    const char* dueWritten;
    // With an RRULE the start follows to the due day at its own time of day: 09:00 on the 1st
    // becomes 09:00 on the 10th.
    const char* startWritten;
};

std::string DueCaseName(const testing::TestParamInfo<TDueCase>& info) {
    return info.param.name;
}

class DueAndStart : public testing::TestWithParam<TDueCase> {
protected:
    // Days are judged in this zone. In the New York case, 23:00 there on the 10th would be 04:00
    // on the 11th in Berlin, so the due is written as 07:00, which is noon in Berlin because New
    // York has just gone over to summer time.
    TScopedTimeZone berlin{"Europe/Berlin"};
};

// European summer time begins three weeks later, on the 31st, but in New York and Los Angeles it
// begins on this very day.
const QDate kMarch10(2024, 3, 10);

const TDueCase kDueCases[] = {
    {"NoStart", {}, kMarch10, "DUE;VALUE=DATE:20240310", ""},
    {"DateStartBefore",
     {"DTSTART;VALUE=DATE:20240301"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240301"},
    {"DateStartOnTheDay",
     {"DTSTART;VALUE=DATE:20240310"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240310"},
    {"DateStartAfterMovesToTheDueDay",
     {"DTSTART;VALUE=DATE:20240315"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240310"},
    {"TimedStartBeforeKeepsItsDay",
     {"DTSTART:20240305T090000Z"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240305"},
    {"TimedStartAfterMovesToTheDueDay",
     {"DTSTART;TZID=Europe/Berlin:20240312T090000"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240310"},
    {"TimedStartOnItsLocalDay",
     {"DTSTART:20240309T233000Z"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240310"},
    {"TimedDueReplacedWhenTheDayChanges",
     {"DTSTART;TZID=Europe/Berlin:20240301T090000", "DUE;TZID=Europe/Berlin:20240308T170000"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240301"},
    {"TimedDueKeptWhileTheDayStays",
     {"DTSTART;TZID=Europe/Berlin:20240301T090000", "DUE;TZID=Europe/Berlin:20240310T170000"},
     kMarch10,
     "DUE;TZID=Europe/Berlin:20240310T170000",
     "DTSTART;TZID=Europe/Berlin:20240301T090000"},
    {"DurationGivesWayToDue",
     {"DTSTART;VALUE=DATE:20240301", "DURATION:P2D"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240301"},
    {"NoDueKeepsTheStart",
     {"DTSTART:20240305T090000Z", "DUE:20240310T090000Z"},
     std::nullopt,
     "",
     "DTSTART:20240305T090000Z"},
    // A recurring task's occurrences are named in its start's value type,
    // and its series starts on its due day.
    {"RecurringKeepsItsDueTimed",
     {"DTSTART;TZID=Europe/Berlin:20240301T090000", "DUE;TZID=Europe/Berlin:20240308T180000",
      "RRULE:FREQ=WEEKLY"},
     kMarch10,
     "DUE;TZID=Europe/Berlin:20240310T180000",
     "DTSTART;TZID=Europe/Berlin:20240310T090000"},
    {"RecurringWithoutDueTakesTheStartsForm",
     {"DTSTART:20240301T080000Z", "RRULE:FREQ=DAILY"},
     kMarch10,
     "DUE:20240310T080000Z",
     "DTSTART:20240310T080000Z"},
    {"RecurringStartAfterTheDueMovesToIt",
     {"DTSTART;TZID=Europe/Berlin:20240312T090000", "RRULE:FREQ=DAILY"},
     kMarch10,
     "DUE;TZID=Europe/Berlin:20240310T090000",
     "DTSTART;TZID=Europe/Berlin:20240310T090000"},
    // 23:00 in New York on the 9th is the 10th here, in Berlin.
    {"RecurringDueFallsOnItsDayHere",
     {"DTSTART;TZID=America/New_York:20240301T230000", "RRULE:FREQ=DAILY"},
     kMarch10,
     "DUE;TZID=America/New_York:20240310T070000",
     "DTSTART;TZID=America/New_York:20240309T230000"},
    {"RecurringWithADateStartTakesADateDue",
     {"DTSTART;VALUE=DATE:20240301", "RRULE:FREQ=DAILY"},
     kMarch10,
     "DUE;VALUE=DATE:20240310",
     "DTSTART;VALUE=DATE:20240310"},
};

} // namespace

TEST_P(DueAndStart, DueIsADayAndNeverBeforeAStartOfTheSameType) {
    const TDueCase& c = GetParam();
    TICalendarObject object = TaskObject(c.lines);
    TTaskValues values = VTodoMapping::Read(object);
    values.due = c.due;
    VTodoMapping::Write(object, values, kNow);

    const TICalendarObject reread = ParseObject(object.Serialize());
    EXPECT_EQ(LineOf(reread, "DUE"), c.dueWritten);
    EXPECT_EQ(LineOf(reread, "DTSTART"), c.startWritten);
    // A task may have DUE or DURATION but not both, so the duration has to go when a due date is
    // written.
    EXPECT_EQ(LineOf(reread, "DURATION"), "");
    EXPECT_EQ(VTodoMapping::Read(reread).due, c.due);

    const TICalendarProperty* due = reread.Task()->FindProperty("DUE");
    const TICalendarProperty* start = reread.Task()->FindProperty("DTSTART");
    // iCalendar wants both properties in the same value type and in this order. The check covers
    // every case that ends with both lines, whatever its expected text says.
    if (due && start) {
        // The calendar goes along because a TZID may refer to a zone defined there.
        const auto dueWhen = ICalendarTime::Read(*due, reread.Calendar());
        const auto startWhen = ICalendarTime::Read(*start, reread.Calendar());
        // Both results are dereferenced next, so a time that cannot be read has to end the test
        // here.
        ASSERT_TRUE(dueWhen && startWhen);
        EXPECT_EQ(dueWhen->IsDate(), startWhen->IsDate()) << "one value type for both";
        // Equal moments are allowed: two plain dates on the same day are the usual outcome of
        // pulling a start back.
        EXPECT_LE(startWhen->Moment(), dueWhen->Moment()) << "DUE never before DTSTART";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DueAndStart, testing::ValuesIn(kDueCases), DueCaseName);

namespace {

struct TTimedDueCase {
    const char* line;
    QDate inBerlin;
    QDate inLosAngeles;
};

const QDate kMarch11(2024, 3, 11);

} // namespace

// The zone may be given by its usual name, behind a prefix, by its Windows name or through a
// definition in the calendar, and all four must give the same moment. A time without a zone, or
// with an unknown one, counts as local, so 23:00 stays on the 10th in both cities. A plain date
// never shifts.
TEST(VTodoMapping, ATimedDueShowsOnItsLocalDay) {
    // 23:00 in New York on 10 March is 04:00 on the 11th in Berlin and 20:00
    // on the 10th in Los Angeles.
    const TTimedDueCase cases[] = {
        {"DUE;TZID=America/New_York:20240310T230000", kMarch11, kMarch10},
        {"DUE;TZID=/mozilla.org/20050126_1/America/New_York:20240310T230000", kMarch11, kMarch10},
        {"DUE;TZID=Eastern Standard Time:20240310T230000", kMarch11, kMarch10},
        {"DUE;TZID=Office zone:20240310T230000", kMarch11, kMarch10},
        {"DUE:20240311T030000Z", kMarch11, kMarch10},
        {"DUE:20240310T230000", kMarch10, kMarch10},
        {"DUE;TZID=Nowhere/Atlantis:20240310T230000", kMarch10, kMarch10},
        {"DUE;VALUE=DATE:20240310", kMarch10, kMarch10},
    };
    // The definition has no offset rules, so the location line is the sole clue that this name
    // means New York.
    const QByteArray zoneDefinition = Crlf({"BEGIN:VTIMEZONE", "TZID:Office zone",
                                            "X-LIC-LOCATION:America/New_York", "END:VTIMEZONE"});
    for (const TTimedDueCase& c : cases) {
        // Parsed once and read under two zones: the local day must be worked out at each read and
        // not fixed while parsing.
        const TICalendarObject object =
            ParseObject(Crlf({"BEGIN:VCALENDAR"}) + zoneDefinition +
                        Crlf({"BEGIN:VTODO", c.line, "END:VTODO", "END:VCALENDAR"}));
        {
            // The block ends this zone before the next one is set.
            const TScopedTimeZone berlin("Europe/Berlin");
            EXPECT_EQ(VTodoMapping::Read(object).due, c.inBerlin) << c.line;
        }
        {
            const TScopedTimeZone losAngeles("America/Los_Angeles");
            EXPECT_EQ(VTodoMapping::Read(object).due, c.inLosAngeles) << c.line;
        }
    }
}
