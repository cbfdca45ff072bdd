// Repeating tasks synced with a real Radicale, with python3-caldav as the
// phone: each way another program ticks an occurrence off, and Tasklume
// finishing one. After every sync both sides see the same occurrence still
// to do, once, and none is lost.
#include "RadicaleServer.h"
#include "SyncComputer.h"
#include "SyncTestSupport.h"
#include "data/Recurrence.h"
#include "data/TaskRepeat.h"
#include "data/ValueForms.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// 1 January 2024 is a Monday.
const QDate kJan1(2024, 1, 1), kJan8(2024, 1, 8), kJan15(2024, 1, 15), kJan22(2024, 1, 22);

// The components are joined on without a separator, so they must end in a line break of their own.
QByteArray Calendar(const QByteArray& components) {
    return Crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Phone//Tasks//EN"}) + components +
           Crlf({"END:VCALENDAR"});
}

// Both sides of a sync: the phone is the peer program working directly on the server, and
// computer_ is Tasklume with the same calendar. The server lasts for a whole suite, while calendar
// and computer are new for each test.
class RepeatingTaskWithRadicale : public testing::Test {
protected:
    // The fixtures derived from this one form suites of their own, so this runs again for each of
    // them. TearDownTestSuite therefore resets the pointer, which SetUp tests for null.
    static void SetUpTestSuite() {
        if (TRadicaleServer::Available())
            server_ = new TRadicaleServer();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!server_)
            GTEST_SKIP() << "Radicale or python3-caldav is not installed";
        // A server that is installed but does not start is a failure, not a reason to skip.
        ASSERT_TRUE(server_->Started()) << server_->Failure().toStdString();
        // The count goes on across tests (repeat1, repeat2 and so on), so no test meets objects
        // another one left on the shared server.
        static int calendars = 0;
        calendar_ = QStringLiteral("repeat%1").arg(++calendars);
        Peer({"mkcal", calendar_});
        TDavAccount account;
        account.server = server_->Root();
        account.user = QString::fromLatin1(TRadicaleServer::kUser);
        account.password = QString::fromLatin1(TRadicaleServer::kPassword);
        account.timeoutMs = 5000;
        computer_ = std::make_unique<TSyncComputer>(account, server_->CalendarUrl(calendar_));
    }

    QByteArray Peer(const QStringList& arguments, const QByteArray& input = {}) const {
        return RunPeer(*server_, arguments, input);
    }
    void PhonePuts(const QByteArray& object) const { Peer({"put", calendar_}, object); }
    // Without the carriage returns a test can look for a whole line by putting a line feed before
    // and after it.
    QString PhoneText(const QString& uid) const {
        return QString::fromUtf8(Peer({"get", calendar_, uid})).remove(QLatin1Char('\r'));
    }
    // The day python3-caldav takes for the occurrence still to do.
    QString PhonePending(const QString& uid) const {
        return QString::fromUtf8(Peer({"pending", calendar_, uid})).trimmed();
    }
    // Empty parts are skipped, so an empty answer counts as 0 and a line break at the end adds
    // nothing.
    int ServerTaskCount() const {
        return int(QString::fromUtf8(Peer({"uids", calendar_}))
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size());
    }

    void Sync() const {
        const TSyncComputer::TRun run = computer_->Sync();
        // The assertion leaves only this function: after a failed sync the test is marked as
        // failed but goes on.
        ASSERT_TRUE(run.ok) << run.error.toStdString();
    }

    // A task made here, due on `due`, repeating by `rule`.
    TXMLToDoType RepeatingTaskHere(const QString& subject, QDate due, const QString& rule) const {
        const TXMLToDoType task = computer_->AddTask(subject);
        task.SetUseDueDate(true);
        task.SetDueDate(ValueForms::DayNumberFromDate(due));
        SetTaskRepeat(task, rule, kRepeatFromDue, due);
        return task;
    }

    // Finished tasks are included, so a test can also count the occurrences kept as done.
    std::vector<TXMLToDoType> TasksNamed(const QString& subject) const {
        std::vector<TXMLToDoType> found;
        const TXMLTaskDataType tasks = computer_->Files().Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i) {
            if (tasks.ToDo(i).Subject() == subject)
                found.push_back(tasks.ToDo(i));
        }
        return found;
    }

    // The one task of that subject still to do; fails the test when there
    // is none or more than one.
    TXMLToDoType TheTaskToDo(const QString& subject) const {
        // With several open tasks the failure is recorded and the first is returned. With none
        // there is nothing to return, so the exception ends the test.
        std::vector<TXMLToDoType> open = TasksNamed(subject);
        std::erase_if(open, [](const TXMLToDoType& task) { return task.Completed(); });
        EXPECT_EQ(open.size(), 1u) << subject.toStdString() << " is to do once";
        if (open.empty())
            throw std::runtime_error("no task to do: " + subject.toStdString());
        return open.front();
    }

    static QDate DueOf(const TXMLToDoType& task) {
        return ValueForms::DateFromDayNumber(task.DueDate());
    }
    // Empty both for a task that does not repeat and for a rule without a COUNT.
    static std::optional<int> CountLeft(const TXMLToDoType& task) {
        const std::optional<TRecurrence> rule = RepeatOf(task);
        return rule ? rule->Count() : std::nullopt;
    }

    // Both sides take the same day for the occurrence still to do.
    void ExpectDueOnBothSides(const TXMLToDoType& task, QDate day) const {
        EXPECT_EQ(DueOf(task), day);
        EXPECT_FALSE(task.Completed());
        // The peer's answer is compared as text, such as 2024-01-08.
        EXPECT_EQ(PhonePending(task.Uid()), day.toString(Qt::ISODate));
    }

    static TRadicaleServer* server_;
    // Declared before computer_, so it is destroyed after it: the computer spends its whole life
    // in this time zone.
    TScopedTimeZone berlin_{"Europe/Berlin"};
    QString calendar_;
    std::unique_ptr<TSyncComputer> computer_;
};
TRadicaleServer* RepeatingTaskWithRadicale::server_ = nullptr;

} // namespace

// The phone puts "Take out the bins" weekly on Mondays; ticking it here
// used to send STATUS:COMPLETED for the whole series.
TEST_F(RepeatingTaskWithRadicale, BinsFromThePhoneTickedHereMoveToNextMonday) {
    PhonePuts(Calendar(
        Crlf({"BEGIN:VTODO", "UID:bins", "DTSTAMP:20231231T180000Z", "SUMMARY:Take out the bins",
              "DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
              "RRULE:FREQ=WEEKLY;BYDAY=MO", "STATUS:NEEDS-ACTION", "END:VTODO"})));
    Sync();
    const TXMLToDoType bins = TheTaskToDo(QStringLiteral("Take out the bins"));
    EXPECT_EQ(bins.Repeat(), "FREQ=WEEKLY;BYDAY=MO");
    ExpectDueOnBothSides(bins, kJan1);

    // The rule has no end, so finishing 1 January moves the same task on by a week instead of
    // closing it.
    EXPECT_EQ(FinishTask(bins, kJan1).nextDue, kJan8);
    Sync();

    // Each line is searched with its line breaks, so a longer line that merely contains the text
    // does not match. The start has to move together with the due date, or the series would still
    // begin on the 1st.
    const QString stored = PhoneText(QStringLiteral("bins"));
    for (const char* line : {"\nSTATUS:NEEDS-ACTION\n", "\nDTSTART;VALUE=DATE:20240108\n",
                             "\nDUE;VALUE=DATE:20240108\n", "\nRRULE:FREQ=WEEKLY;BYDAY=MO\n"})
        EXPECT_TRUE(stored.contains(QString::fromLatin1(line))) << line << stored.toStdString();
    // This rules out the status as well as a COMPLETED date.
    EXPECT_FALSE(stored.contains(QStringLiteral("COMPLETED"))) << stored.toStdString();
    // The task was fetched before it was finished and synced, and it must show the new day without
    // being looked up again.
    ExpectDueOnBothSides(bins, kJan8);
    // The finished occurrence must not be left on the server as an object of its own.
    EXPECT_EQ(ServerTaskCount(), 1);
}

namespace {

struct TPhoneCase {
    const char* name;
    const char* mode; // python3-caldav's rrule_mode
    // The series is made here, on days; otherwise the phone makes it on a
    // time of day (its thisandfuture mode cannot tick off days).
    bool madeHere;
    int tasksAfterTick; // the mode "safe" keeps each occurrence done as a task of its own
};

// GoogleTest builds the test's name from this, so the names in the table may hold only letters,
// digits and underscores.
std::string PhoneCaseName(const testing::TestParamInfo<TPhoneCase>& info) {
    return info.param.name;
}

// Without this GoogleTest would print the case as raw bytes.
void PrintTo(const TPhoneCase& c, std::ostream* out) {
    *out << c.name;
}

class TickedOffByPython3Caldav : public RepeatingTaskWithRadicale,
                                 public testing::WithParamInterface<TPhoneCase> {};

} // namespace

// Ticks go back and forth over the Mondays 1, 8, 15, 22 and 29 January. The phone finishes the
// 1st, which leaves 4; this side finishes the 8th, which leaves 3; the phone finishes the 15th,
// which leaves 2. COUNT must go down by one each time, or the series would end too late.
TEST_P(TickedOffByPython3Caldav, BothSidesGoOnFromTheSameOccurrence) {
    const TPhoneCase& c = GetParam();
    const QString subject = QStringLiteral("Water the plants");
    if (c.madeHere) {
        RepeatingTaskHere(subject, kJan1, QStringLiteral("FREQ=WEEKLY;BYDAY=MO;COUNT=5"));
    } else {
        PhonePuts(Calendar(
            Crlf({"BEGIN:VTODO", "UID:plants", "DTSTAMP:20231231T180000Z",
                  "SUMMARY:Water the plants", "DTSTART:20240101T090000", "DUE:20240101T100000",
                  "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5", "STATUS:NEEDS-ACTION", "END:VTODO"})));
    }
    Sync();
    // The UID is read after the sync because it is fixed only for the series the phone makes.
    const QString uid = TheTaskToDo(subject).Uid();
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan1);

    Peer({"complete", calendar_, uid, c.mode, "2024-01-01T12:00:00"});
    Sync();
    // The task is looked up again after each step: in the "safe" mode a finished one of the same
    // subject exists too, and TheTaskToDo drops it.
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan8);
    EXPECT_EQ(CountLeft(TheTaskToDo(subject)), 4);
    EXPECT_EQ(TasksNamed(subject).size(), size_t(c.tasksAfterTick));

    EXPECT_EQ(FinishTask(TheTaskToDo(subject), kJan8).nextDue, kJan15);
    Sync();
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan15);
    const QString stored = PhoneText(uid);
    // Three are left: the 15th, the 22nd and the 29th.
    EXPECT_TRUE(stored.contains(QStringLiteral("COUNT=3"))) << stored.toStdString();
    // What is uploaded has to be a plain series, without entries for single occurrences.
    EXPECT_FALSE(stored.contains(QStringLiteral("RECURRENCE-ID"))) << stored.toStdString();

    // The phone goes on from what Tasklume wrote.
    Peer({"complete", calendar_, uid, c.mode, "2024-01-15T12:00:00"});
    Sync();
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan22);
    EXPECT_EQ(CountLeft(TheTaskToDo(subject)), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, TickedOffByPython3Caldav,
                         testing::Values(TPhoneCase{"SafeOnDaysMadeHere", "safe", true, 2},
                                         TPhoneCase{"SafeOnATime", "safe", false, 2},
                                         TPhoneCase{"ThisAndFuture", "thisandfuture", false, 1}),
                         PhoneCaseName);

namespace {

// The definition that TZID=Europe/Berlin in the objects refers to: +0200 from the last Sunday in
// March, +0100 from the last Sunday in October. The January days used here are in standard time.
QByteArray BerlinZone() {
    return Crlf({"BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "X-LIC-LOCATION:Europe/Berlin",
                 "BEGIN:DAYLIGHT", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST",
                 "DTSTART:19700329T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
                 "END:DAYLIGHT", "BEGIN:STANDARD", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
                 "TZNAME:CET", "DTSTART:19701025T030000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
                 "END:STANDARD", "END:VTIMEZONE"});
}

// An occurrence of Thunderbird's series, as it writes one it changed.
QByteArray ThunderbirdOccurrence(const char* day, const QByteArray& lines) {
    // RECURRENCE-ID and DTSTART get the same time, so the occurrence stays where the rule puts it
    // and differs only in the given lines. The UID has to be that of the series, or it would be a
    // separate task.
    const QByteArray time = QByteArray(day) + "T090000";
    return Crlf({"BEGIN:VTODO", "CREATED:20231220T100000Z", "LAST-MODIFIED:20240101T081500Z",
                 "DTSTAMP:20240101T081500Z", "UID:tb-bins"}) +
           "RECURRENCE-ID;TZID=Europe/Berlin:" + time + "\r\nDTSTART;TZID=Europe/Berlin:" + time +
           "\r\n" + lines + Crlf({"SEQUENCE:1", "X-MOZ-GENERATION:2", "END:VTODO"});
}

} // namespace

// Thunderbird ticks occurrences off one by one; here the first, and the
// third ahead of time, while the fifth has a subject of its own.
TEST_F(RepeatingTaskWithRadicale, ThunderbirdsTickedOffOccurrencesArePassedOver) {
    const QByteArray ticked = Crlf({"SUMMARY:Take out the bins", "STATUS:COMPLETED",
                                    "COMPLETED:20240101T081500Z", "PERCENT-COMPLETE:100"});
    // Six Mondays, 1 January to 5 February. The entry for the series itself is not marked as done;
    // what was ticked off shows only in the entries for the 1st and the 15th.
    PhonePuts(Calendar(
        BerlinZone() +
        Crlf({"BEGIN:VTODO", "CREATED:20231220T100000Z", "LAST-MODIFIED:20240101T081500Z",
              "DTSTAMP:20240101T081500Z", "UID:tb-bins", "SUMMARY:Take out the bins",
              "RRULE:FREQ=WEEKLY;COUNT=6", "DTSTART;TZID=Europe/Berlin:20240101T090000",
              "DUE;TZID=Europe/Berlin:20240101T100000", "X-MOZ-GENERATION:3", "END:VTODO"}) +
        ThunderbirdOccurrence("20240101", ticked) + ThunderbirdOccurrence("20240115", ticked) +
        ThunderbirdOccurrence("20240129", Crlf({"SUMMARY:Take out the bins and the glass"}))));
    Sync();
    const QString subject = QStringLiteral("Take out the bins");
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan8);
    // Counted from the 8th, five occurrences remain: 8, 15, 22 and 29 January and 5 February. The
    // 15th is still included although it is done, because the rule itself would produce it.
    EXPECT_EQ(TheTaskToDo(subject).Repeat(), "FREQ=WEEKLY;COUNT=5");

    FinishTask(TheTaskToDo(subject), kJan8);
    Sync();
    // The 15th was done already: the series moves on to the 22nd.
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan22);
    // Moving from the 8th to the 22nd uses up two occurrences, the finished one and the 15th, so 5
    // becomes 3: 22 and 29 January and 5 February.
    EXPECT_EQ(TheTaskToDo(subject).Repeat(), "FREQ=WEEKLY;COUNT=3");
    EXPECT_EQ(TasksNamed(subject).size(), 1u);
    const QString stored = PhoneText(QStringLiteral("tb-bins"));
    EXPECT_TRUE(stored.contains(QStringLiteral("\nDTSTART;TZID=Europe/Berlin:20240122T090000\n")))
        << stored.toStdString();
    // The entry left is the one for the 29th, which still lies ahead and has its own subject.
    EXPECT_EQ(stored.count(QStringLiteral("RECURRENCE-ID")), 1) << "the done ones went";
    EXPECT_TRUE(
        stored.contains(QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20240129T090000")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Take out the bins and the glass")));
    // The value 3 is that of the series, as the single occurrences carry 2: a property of the
    // other program must survive the upload from here.
    EXPECT_TRUE(stored.contains(QStringLiteral("X-MOZ-GENERATION:3")));
}

namespace {

// Whether the occurrence was also finished here before the sync.
class TodomansCopy : public RepeatingTaskWithRadicale, public testing::WithParamInterface<bool> {};

} // namespace

// todoman ticks an occurrence off by finishing the task, without its rule,
// and storing a copy under a new UID that repeats from the next occurrence.
TEST_P(TodomansCopy, IsOneMoreTaskAndTheFinishedOneNoMore) {
    const QString subject = QStringLiteral("Take out the bins");
    // The series is made here and synced first, so both sides have agreed on it before the phone
    // replaces it.
    const TXMLToDoType bins =
        RepeatingTaskHere(subject, kJan1, QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    Sync();
    const QString uid = bins.Uid();

    // The finished task keeps its UID but has no RRULE, so the series ends with it. The UID is
    // appended at the end because it is known only at run time.
    Peer({"replace", calendar_, uid},
         Calendar(Crlf({"BEGIN:VTODO", "DTSTAMP:20240101T120000Z", "SUMMARY:Take out the bins",
                        "DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                        "STATUS:COMPLETED", "COMPLETED:20240101T120000Z", "PERCENT-COMPLETE:100"}) +
                  "UID:" + uid.toUtf8() + "\r\nEND:VTODO\r\n"));
    // The copy takes over the series from the 8th under another UID. To the sync it is simply a
    // new task.
    PhonePuts(Calendar(
        Crlf({"BEGIN:VTODO", "UID:bins-next", "DTSTAMP:20240101T120000Z",
              "SUMMARY:Take out the bins", "DTSTART;VALUE=DATE:20240108", "DUE;VALUE=DATE:20240108",
              "RRULE:FREQ=WEEKLY;BYDAY=MO", "STATUS:NEEDS-ACTION", "END:VTODO"})));
    // Finishing it here moves this side's series to the 8th, so both sides have changed the same
    // task before they sync. If that move survived, there would be two open tasks for the 8th, the
    // old series and the copy.
    if (GetParam())
        FinishTask(bins, kJan1);
    Sync();

    ASSERT_EQ(TasksNamed(subject).size(), 2u);
    const TXMLToDoType next = TheTaskToDo(subject);
    // The open one has to be the phone's copy, not the old series moved on.
    EXPECT_EQ(next.Uid(), "bins-next");
    ExpectDueOnBothSides(next, kJan8);
    const TXMLToDoType done = *computer_->TaskByUid(uid);
    EXPECT_TRUE(done.Completed());
    // The rule must be gone here as well, or the finished task would still count as a series.
    EXPECT_FALSE(done.Repeats());
    EXPECT_EQ(PhonePending(uid), "none");
    EXPECT_EQ(ServerTaskCount(), 2);
}

// Runs the test once without and once with the occurrence finished here.
INSTANTIATE_TEST_SUITE_P(FinishedHereToo, TodomansCopy, testing::Bool());

TEST_F(RepeatingTaskWithRadicale, ExcludedDaysArePassedOverOnBothSides) {
    // The rule gives 1, 8, 15, 22 and 29 January, and the 1st and the 15th are excluded. The first
    // day to do is therefore the 8th, not the DTSTART.
    PhonePuts(
        Calendar(Crlf({"BEGIN:VTODO", "UID:yoga", "DTSTAMP:20231231T180000Z", "SUMMARY:Yoga class",
                       "DTSTART;VALUE=DATE:20240101", "DUE;VALUE=DATE:20240101",
                       "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5", "EXDATE;VALUE=DATE:20240101,20240115",
                       "STATUS:NEEDS-ACTION", "END:VTODO"})));
    Sync();
    const QString subject = QStringLiteral("Yoga class");
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan8);
    // Excluded days use up the COUNT like others: passing over the 1st leaves 4 of 5, with the
    // 15th among them.
    EXPECT_EQ(CountLeft(TheTaskToDo(subject)), 4);

    FinishTask(TheTaskToDo(subject), kJan8);
    Sync();
    // Finishing the 8th passes over the excluded 15th, so the count drops by two.
    ExpectDueOnBothSides(TheTaskToDo(subject), kJan22);
    EXPECT_EQ(CountLeft(TheTaskToDo(subject)), 2) << "the 22nd and the 29th";
    // The excluded days stay in the object as they were, even though both now lie before the new
    // start.
    EXPECT_TRUE(PhoneText(QStringLiteral("yoga"))
                    .contains(QStringLiteral("\nEXDATE;VALUE=DATE:20240101,20240115\n")));
}

TEST_F(RepeatingTaskWithRadicale, ARuleChangedThereAndAnOccurrenceFinishedHereBothArrive) {
    const QString subject = QStringLiteral("Take out the bins");
    const TXMLToDoType bins =
        RepeatingTaskHere(subject, kJan1, QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    Sync();
    // The phone changes only the rule and this side only the dates, so the merge has to take each
    // change from its own side.
    Peer({"set", calendar_, bins.Uid(), "RRULE", "FREQ=WEEKLY;BYDAY=MO,TH"});
    // This comes before the sync, so the next day follows from the old rule, Mondays only. That is
    // why the 8th is expected below and not Thursday the 4th, which the new rule would allow.
    FinishTask(bins, kJan1);
    Sync();

    EXPECT_EQ(bins.Repeat(), "FREQ=WEEKLY;BYDAY=MO,TH");
    ExpectDueOnBothSides(bins, kJan8);
    const QString stored = PhoneText(bins.Uid());
    EXPECT_TRUE(stored.contains(QStringLiteral("\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\n")));
    EXPECT_TRUE(stored.contains(QStringLiteral("\nDTSTART;VALUE=DATE:20240108\n")));
}

// The agreed copy keeps the rule across a restart (Sync.xml): nothing looks
// changed afterwards.
TEST_F(RepeatingTaskWithRadicale, ARepeatingTaskInStepAsksOnceAfterARestart) {
    RepeatingTaskHere(QStringLiteral("Water the plants"), kJan1,
                      QStringLiteral("FREQ=WEEKLY;BYDAY=MO;COUNT=5"));
    Sync();
    computer_->Restart();
    const TSyncComputer::TRun again = computer_->Sync();
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    // A single request is enough to learn that nothing changed. If the rule were lost from the
    // saved copy, the task would look edited and be sent again.
    EXPECT_EQ(again.counts.requests, 1);
    EXPECT_EQ(again.counts.uploaded + again.counts.downloaded, 0);
}
