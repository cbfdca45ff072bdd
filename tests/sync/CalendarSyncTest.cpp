// The sync of a tab with a real CalDAV server (Radicale and Xandikos), with
// python3-caldav as another device that writes without If-Match.
#include "CalDavTestServer.h"
#include "RadicaleServer.h"
#include "SyncComputer.h"
#include "SyncTestSupport.h"
#include "data/TabOperations.h"
#include "sync/DavMakeCalendarJob.h"
#include "sync/SyncLog.h"
#include "sync/TaskElement.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A tab's sync against the server of the kind ServerKind() names; one
// server of each kind serves every test of the suite.
class TSyncFixture : public testing::Test {
protected:
    // Ends the servers of the suite. The map is shared by the suites built on this fixture, so a
    // later suite finds it empty and SetUp() starts its server anew.
    static void TearDownTestSuite() { servers_.clear(); }

    // The server is shared, the calendar is not: the counter gives each test a new name (cal1,
    // cal2 and so on), so tasks left by one test are not seen by the next.
    void SetUp() override {
        auto& server = servers_[ServerKind()];
        if (!server)
            server = TCalDavTestServer::Make(ServerKind());
        server_ = server.get();
        static int calendars = 0;
        calendar_ = QStringLiteral("cal%1").arg(++calendars);
        // A skip or a fatal failure noted in here keeps googletest from running the test's body.
        // The returned address is not needed, as CalendarUrl() builds the same one from calendar_.
        MakeTestCalendar(*server_, calendar_);
    }

    // Left to the suites because their parameters differ: one has the kind itself, the other a
    // tuple that holds it.
    virtual TCalDavServerKind ServerKind() const = 0;

    static TDavAccount Account(const TCalDavTestServer& server) {
        TDavAccount account;
        account.server = server.Root();
        account.user = QString::fromLatin1(TCalDavTestServer::kUser);
        account.password = QString::fromLatin1(TCalDavTestServer::kPassword);
        account.timeoutMs = 5000;
        return account;
    }
    TDavAccount Account() const { return Account(*server_); }
    // Two calls in one test give two computers bound to the same calendar, which is how the tests
    // check what a second device receives.
    std::unique_ptr<TSyncComputer> Computer() const {
        return std::make_unique<TSyncComputer>(Account(), server_->CalendarUrl(calendar_));
    }
    // A failing peer marks the test as failed inside RunPeer(), but its output is returned all the
    // same and the test goes on.
    QByteArray Peer(QStringList arguments) const { return RunPeer(*server_, arguments); }
    // The peer prints one UID to a line. Empty parts are skipped so that the last line break adds
    // no entry and an empty calendar gives an empty list.
    QStringList ServerUids() const {
        return QString::fromUtf8(Peer({"uids", calendar_}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static void ExpectSynced(const TSyncComputer::TRun& run) {
        EXPECT_TRUE(run.ok) << run.error.toStdString();
    }
    // `count` tasks put on the server by a computer of their own.
    void StoreTasksFromAnotherComputer(int count) const {
        // This computer is gone when the function returns, so the test's own computer can get the
        // tasks from the server alone.
        auto other = Computer();
        for (int i = 0; i < count; ++i)
            other->AddTask(QStringLiteral("Task %1").arg(i));
        ExpectSynced(other->Sync());
    }
    // A sync during which the user removes the first tab, with its tasks, at
    // the first turn of the event loop.
    static TSyncComputer::TRun SyncRemovingFirstTab(TSyncComputer& computer) {
        bool removed = false;
        return computer.Sync(0, [&] {
            // std::exchange hands back the old value while setting the flag: the first call sees
            // false and removes the tab, later calls see true and do nothing. Without it the next
            // turn would remove whichever tab had moved up to place 0.
            if (!std::exchange(removed, true))
                TabOperations::RemoveTabWithTasks(
                    computer.Files().Tasks().ToDoData(), 0,
                    [&](TXMLToDoType task) { computer.Remove(task); });
        });
    }

    // Not owned; it points into servers_ and is set anew by SetUp() for each test.
    TCalDavTestServer* server_ = nullptr;
    QString calendar_;

private:
    // Owns the server processes. It is static because googletest makes a new fixture object for
    // each test, and starting a server for each would be slow.
    static inline std::map<TCalDavServerKind, std::unique_ptr<TCalDavTestServer>> servers_;
};

class SyncWithServer : public TSyncFixture, public testing::WithParamInterface<TCalDavServerKind> {
protected:
    TCalDavServerKind ServerKind() const override { return GetParam(); }
};

// The prefix is left empty, so a test's name ends in the server alone, such as "/Radicale".
INSTANTIATE_TEST_SUITE_P(, SyncWithServer, testing::ValuesIn(kCalDavServerKinds),
                         CalDavServerTestName);

// The texts hold what a conversion could spoil: commas, semicolons, backslashes and line breaks,
// which iCalendar escapes, angle brackets and quotes, which XML escapes, and letters beyond ASCII,
// which take several bytes in UTF-8.
TTaskValues EveryField() {
    TTaskValues values;
    values.subject = QStringLiteral("Call Anna <about> the \"plan\"; ñ, 漢字");
    values.notes = QStringLiteral("first line\r\nsecond, with a comma; and \\ backslash");
    values.priority = TPriority::High;
    values.category = QStringLiteral("Work");
    values.due = QDate(2024, 3, 18);
    values.finished = true;
    values.attachment = QStringLiteral("/home/anna/plan.txt");
    values.reminder.at = Utc("2030-03-18T08:30:00Z");
    values.reminder.useSound = true;
    values.reminder.sound = QStringLiteral("/snd/bell.wav");
    values.reminder.balloon = false;
    return values;
}

TEST_P(SyncWithServer, ATaskWithEveryFieldTravelsToTheOtherComputerAndAnEditThereComesBack) {
    auto first = Computer();
    const TXMLToDoType task = first->AddTask(QString());
    // The task is added with an empty subject and then filled in one call, so that the same set of
    // values can be compared on the other computer.
    TaskElement::Write(task, EveryField(), TaskFields::All());
    ExpectSynced(first->Sync());
    // The UID can be read only after the sync, because the first run assigns it. The task is a
    // handle on the stored element, so it shows what a run wrote there; the checks at the end of
    // this test rely on that too.
    const QString uid = task.Uid();
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(ServerUids(), QStringList{uid});

    auto second = Computer();
    ExpectSynced(second->Sync());
    const auto arrived = second->TaskByUid(uid);
    ASSERT_TRUE(arrived);
    // Compares the whole set of values at once, so a single field lost or altered on the way fails
    // the test.
    EXPECT_EQ(TaskElement::Read(*arrived), EveryField());

    Peer({"set", calendar_, uid, "SUMMARY", "Call Bob"});
    ExpectSynced(first->Sync());
    EXPECT_EQ(task.Subject(), "Call Bob");
    EXPECT_EQ(task.Category(), "Work") << "the other fields stay";
}

// The trace a user turns on for a bug report (QT_LOGGING_RULES=
// "tasklume.sync.debug=true"): off by default; on, it tells each request
// and each merge, and never the password, the credentials or a task's text.
TEST_P(SyncWithServer, TheTraceTellsRequestsAndMergesButNoSecretAndNoTaskText) {
    // Rules from the environment take precedence over setFilterRules(), so with them set the test
    // could not rely on its own switch.
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES is set for this run";
    EXPECT_FALSE(SyncTrace().isDebugEnabled()) << "off by default";
    // A Qt message handler is a plain function pointer, and a lambda that captures cannot become
    // one. The handler therefore reaches the local list through this static pointer.
    static QStringList* trace = nullptr;
    QStringList lines;
    trace = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("tasklume.sync.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (trace && qstrcmp(context.category, "tasklume.sync") == 0)
                trace->append(message);
        });

    auto computer = Computer();
    const QString uid = computer->AddTask(QStringLiteral("Buy a birthday present")).Uid();
    ExpectSynced(computer->Sync());
    const QString synced = computer->TaskBySubject(QStringLiteral("Buy a birthday present"))->Uid();
    // The peer changes the subject while the priority changes here, so the next run finds the same
    // task changed on both sides and has to merge. The trace must then name one field for each
    // side.
    Peer({"set", calendar_, synced, "SUMMARY", "Wrap the present"});
    computer->TaskByUid(synced)->SetPriority(int(TPriority::High));
    ExpectSynced(computer->Sync());

    // The old handler goes back before the checks, so nothing is added to the list while it is
    // read. The pointer is cleared because the list it names ends with this test, and the empty
    // rules put the filter back for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    trace = nullptr;
    EXPECT_TRUE(uid.isEmpty()) << "the run gives the task its UID";
    const QString all = lines.join(QLatin1Char('\n'));
    const auto traced = [&](const QString& text) {
        return all.contains(text);
    };
    EXPECT_TRUE(traced(QStringLiteral("PUT ") + server_->CalendarUrl(calendar_).toString()))
        << all.toStdString();
    // 201 is the HTTP status for a created object, which is what the first upload of the task
    // gets.
    EXPECT_TRUE(traced(QStringLiteral("-> 201 in "))) << "the status and the time taken";
    EXPECT_TRUE(traced(QStringLiteral("REPORT ")));
    EXPECT_TRUE(traced(QStringLiteral("merge of ") + synced +
                       QStringLiteral(" - changed here: Priority there: Subject")));
    EXPECT_TRUE(traced(QStringLiteral("calendar ends: uploaded 1")));
    // Besides the password, the list has the name and the scheme of the header that carries the
    // credentials, and words from both subjects the task had. Upper and lower case count as the
    // same, so a differently written header is found too.
    for (const char* secret :
         {TCalDavTestServer::kPassword, "Authorization", "Basic ", "birthday", "Wrap the present"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(secret), Qt::CaseInsensitive)) << secret;
}

TEST_P(SyncWithServer, ANothingChangedRunAsksOnceAndStoresNothing) {
    auto computer = Computer();
    // The notes have a CR LF line break on purpose: if the stored copy and the task treated line
    // ends differently, the task would look edited and be uploaded again.
    for (int i = 0; i < 3; ++i)
        computer->AddTask(QStringLiteral("Task %1").arg(i))
            .SetDescription(QStringLiteral("two\r\nlines"));
    ExpectSynced(computer->Sync());
    computer->Restart(); // the agreed copies as the state file keeps them
    const TSyncComputer::TRun again = computer->Sync();
    ExpectSynced(again);
    // One request must be enough to learn that nothing changed, however many tasks there are;
    // asking for each task would give a higher count.
    EXPECT_EQ(again.counts.requests, 1);
    EXPECT_EQ(again.counts.uploaded + again.counts.downloaded, 0);
}

// The run returns to the event loop between its steps, and the user may
// remove tasks there: a removed task's element is gone, and the run must
// neither read it nor store it, and the next run leaves no trace of it.
TEST_P(SyncWithServer, TasksRemovedWhileARunIsUnderWayAreNeitherStoredNorLeftThere) {
    auto computer = Computer();
    constexpr int kTasks = 60;
    for (int i = 0; i < kTasks; ++i)
        computer->AddTask(QStringLiteral("Task %1").arg(i))
            .SetDescription(QStringLiteral("Notes of task %1").arg(i));
    int removed = 0;
    const TSyncComputer::TRun run = computer->Sync(0, [&] {
        // Every third task, from the last, while the uploads go on.
        if (removed < kTasks / 3)
            if (auto task = computer->TaskBySubject(
                    QStringLiteral("Task %1").arg(kTasks - 1 - 3 * removed++)))
                computer->Remove(*task);
    });
    ExpectSynced(run);
    // Guards the test itself: if the run had ended before twenty removals, the checks below would
    // expect tasks to be gone that are still there.
    ASSERT_EQ(removed, kTasks / 3) << "the run ended before the user was done";
    EXPECT_LT(run.counts.uploaded, kTasks) << "a task removed before its turn is not stored";

    // Some tasks may have been uploaded before the user removed them. This second run has to
    // delete those from the server.
    ExpectSynced(computer->Sync());
    QSet<QString> localUids;
    for (int i = 0; i < kTasks; ++i) {
        const QString subject = QStringLiteral("Task %1").arg(i);
        const auto task = computer->TaskBySubject(subject);
        // The same pattern as in the removals: Task 59 gives 0 and Task 2 gives 57, both divisible
        // by three and so removed, while Task 58 gives 1 and stays.
        const bool kept = (kTasks - 1 - i) % 3 != 0;
        ASSERT_EQ(task.has_value(), kept) << subject.toStdString();
        if (!kept)
            continue;
        // Notes carry the task's own number, so a mix-up between neighbours after a removal would
        // show here.
        EXPECT_EQ(TaskElement::Read(*task).notes, QStringLiteral("Notes of task %1").arg(i));
        localUids.insert(task->Uid());
    }
    const QStringList onServer = ServerUids();
    // The sizes are compared as well as the sets, because turning the list into a set would hide a
    // UID that the server lists twice.
    EXPECT_EQ(onServer.size(), localUids.size()) << "no removed task stays there";
    EXPECT_EQ(QSet<QString>(onServer.begin(), onServer.end()), localUids);
}

// Tasks name their tab by its place. A tab removed before the synced one
// while the run goes on moves the synced tab up, and the tasks the run
// brings must land on it, not on the place it had.
TEST_P(SyncWithServer, ATabRemovedBeforeTheSyncedOneDuringARunLeavesTheArrivalsOnTheSyncedTab) {
    constexpr int kTasks = 30;
    StoreTasksFromAnotherComputer(kTasks);

    // On this computer another tab stands before the synced one, which is therefore at place 1.
    // Once tab 0 is removed during the run, the synced tab is at place 0.
    TSyncComputer laptop(Account(), server_->CalendarUrl(calendar_), true, 1);
    const TXMLToDoDataType data = laptop.Files().Tasks().ToDoData();
    // A task on the tab that is not synced. It must leave with its tab, and it must not be counted
    // among the tasks that arrive.
    TXMLToDoType errand = data.TaskData().Add();
    errand.SetSubject(QStringLiteral("Errand"));
    errand.SetTab(0);
    ExpectSynced(SyncRemovingFirstTab(laptop));

    ASSERT_EQ(data.Tabs().Count(), 1);
    EXPECT_FALSE(laptop.TaskBySubject(QStringLiteral("Errand"))) << "it left with its tab";
    // The number matches the tasks stored by the other computer, so none was lost when the tab
    // moved and the errand is not among them.
    ASSERT_EQ(data.TaskData().Count(), kTasks);
    // A task still naming place 1 would belong to no tab now, as a single one is left.
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(data.TaskData().ToDo(i).Tab(), 0)
            << data.TaskData().ToDo(i).Subject().toStdString();
}

TEST_P(SyncWithServer, TheSyncedTabRemovedDuringItsRunEndsTheRunAndLeavesTheServerAlone) {
    StoreTasksFromAnotherComputer(30);

    auto laptop = Computer();
    const TXMLToDoDataType data = laptop->Files().Tasks().ToDoData();
    // Here the first tab is the synced one, so the run loses its own tab half way. It must still
    // end without an error.
    ExpectSynced(SyncRemovingFirstTab(*laptop));
    EXPECT_EQ(data.TaskData().Count(), 0) << "no task arrives on a tab that is gone";
    // Removing the tab ends its sync; it must not be taken as the user deleting thirty tasks,
    // which would empty the calendar for the other devices.
    EXPECT_EQ(ServerUids().size(), 30);
}

// What each side does to a task both had agreed on.
enum class TChange { None, Subject, Notes, Delete };

// One row of the conflict table: both changes are made after a first sync and settled by one
// further run. The texts are compared only where taskRemains is true, so rows in which the task
// goes leave them empty.
struct TConflictCase {
    const char* name;
    TChange here;
    TChange there;
    bool taskRemains;
    const char* subject; // the subject both sides end with
    const char* notes;
};

// Lets googletest print the case by its name in a failure instead of the bytes of the struct.
void PrintTo(const TConflictCase& c, std::ostream* out) {
    *out << c.name;
}

// The parameter is a pair: the server kind first, the conflict case second. Each case thus runs
// against each server.
class ConflictWithServer
    : public TSyncFixture,
      public testing::WithParamInterface<std::tuple<TCalDavServerKind, TConflictCase>> {
protected:
    TCalDavServerKind ServerKind() const override { return std::get<0>(GetParam()); }
};

TEST_P(ConflictWithServer, BothSidesEndAlike) {
    const TConflictCase& c = std::get<1>(GetParam());
    auto computer = Computer();
    // Only the UID leaves this lambda, not the task. A deletion here followed by an edit there may
    // bring the task back as a new element, and a handle kept from before would no longer belong
    // to it.
    const QString uid = [&] {
        const TXMLToDoType task = computer->AddTask(QStringLiteral("Agreed"));
        ExpectSynced(computer->Sync());
        return task.Uid();
    }();
    // Looks the task up afresh at each use and gives nothing when it is gone, which the checks
    // below use to tell whether it remains.
    auto local = [&] {
        return computer->TaskByUid(uid);
    };

    switch (c.here) {
    case TChange::Subject:
        local()->SetSubject(QStringLiteral("Here"));
        break;
    case TChange::Notes:
        local()->SetDescription(QStringLiteral("notes here"));
        break;
    case TChange::Delete:
        computer->Remove(*local());
        break;
    case TChange::None:
        break;
    }
    // The peer writes straight to the server, and no sync has run since the change above. The next
    // run therefore meets both changes together.
    switch (c.there) {
    case TChange::Subject:
        Peer({"set", calendar_, uid, "SUMMARY", "There"});
        break;
    case TChange::Notes:
        Peer({"set", calendar_, uid, "DESCRIPTION", "notes there"});
        break;
    case TChange::Delete:
        Peer({"delete", calendar_, uid});
        break;
    case TChange::None:
        break;
    }
    // A single run has to settle the conflict on both sides; the checks that follow look here and
    // on the server without another sync.
    ExpectSynced(computer->Sync());

    const QStringList uids = ServerUids();
    if (!c.taskRemains) {
        EXPECT_FALSE(local());
        EXPECT_TRUE(uids.isEmpty());
        return;
    }
    ASSERT_TRUE(local()) << "the task is gone here";
    // Comparing the whole list also rules out a second copy under a new UID, which a search for
    // the known one would miss.
    ASSERT_EQ(uids, QStringList{uid}) << "the task is not on the server once";
    EXPECT_EQ(local()->Subject(), c.subject);
    EXPECT_EQ(local()->Description(), c.notes);
    // Lines of the object end in CR LF. With the CR removed, the subject can be sought between two
    // line breaks, so that "Here" does not match a longer subject that begins with it.
    const QString stored =
        QString::fromUtf8(Peer({"get", calendar_, uid})).remove(QLatin1Char('\r'));
    EXPECT_TRUE(stored.contains(QStringLiteral("\nSUMMARY:%1\n").arg(c.subject)))
        << stored.toStdString();

    // A second computer that starts now finds the same.
    auto other = Computer();
    // The other computer has no earlier state, so what it shows comes from the server; equal
    // values mean that both sides ended alike in the fields the test does not name.
    ExpectSynced(other->Sync());
    ASSERT_TRUE(other->TaskByUid(uid));
    EXPECT_EQ(TaskElement::Read(*other->TaskByUid(uid)), TaskElement::Read(*local()));
}

// Two servers and eight cases give sixteen tests. The cases fix the merge rules: for the same
// field the value here wins, different fields are both kept (subject "Here" with "notes there"),
// and an edit on either side wins over a deletion on the other.
INSTANTIATE_TEST_SUITE_P(
    , ConflictWithServer,
    testing::Combine(
        testing::ValuesIn(kCalDavServerKinds),
        testing::Values(
            TConflictCase{"SameFieldKeepsThisComputersValue", TChange::Subject, TChange::Subject,
                          true, "Here", ""},
            TConflictCase{"DifferentFieldsTakeBoth", TChange::Subject, TChange::Notes, true, "Here",
                          "notes there"},
            TConflictCase{"EditThereOnly", TChange::None, TChange::Subject, true, "There", ""},
            TConflictCase{"EditHereWinsOverDeleteThere", TChange::Subject, TChange::Delete, true,
                          "Here", ""},
            TConflictCase{"EditThereWinsOverDeleteHere", TChange::Delete, TChange::Subject, true,
                          "There", ""},
            TConflictCase{"DeleteOnBothSides", TChange::Delete, TChange::Delete, false, "", ""},
            TConflictCase{"DeleteHereOnly", TChange::Delete, TChange::None, false, "", ""},
            TConflictCase{"DeleteThereOnly", TChange::None, TChange::Delete, false, "", ""})),
    [](const testing::TestParamInfo<ConflictWithServer::ParamType>& info) {
        // Gives names such as "DeleteHereOnly_Radicale". They must be unique and made of letters,
        // digits and underscores, or googletest refuses them.
        std::string name = std::get<1>(info.param).name;
        name.append("_").append(CalDavServerName(std::get<0>(info.param)));
        return name;
    });

TEST_P(SyncWithServer, EditsMadeWhileTheServerIsAwayAreSentAfterARestart) {
    auto computer = Computer();
    const QString uid = computer->AddTask(QStringLiteral("Before")).Uid();
    ExpectSynced(computer->Sync());
    const QString synced = computer->TaskBySubject(QStringLiteral("Before"))->Uid();
    EXPECT_TRUE(uid.isEmpty()) << "a task gets its UID from its first sync";
    EXPECT_EQ(ServerUids().join(' ').toStdString(), synced.toStdString())
        << "and the object on the server carries it";

    // From here until Restart() the server's port is closed, so the run in between has to fail and
    // must leave the edits waiting.
    server_->Stop();
    computer->TaskByUid(synced)->SetSubject(QStringLiteral("Offline edit"));
    computer->AddTask(QStringLiteral("Offline new"));
    // The edits have to outlast the restart of the computer further down, so they are saved first.
    computer->Save();
    const TSyncComputer::TRun offline = computer->Sync();
    EXPECT_FALSE(offline.ok);
    EXPECT_TRUE(offline.error.contains(QStringLiteral("could not be reached")))
        << offline.error.toStdString();

    computer->Restart();
    // The server comes back on the same port with its storage, so the calendar's address still
    // holds. Later tests share this server, which is another reason it must be running again.
    ASSERT_TRUE(server_->Restart());
    ExpectSynced(computer->Sync());
    auto other = Computer();
    ExpectSynced(other->Sync());
    EXPECT_TRUE(other->TaskBySubject(QStringLiteral("Offline edit")));
    EXPECT_TRUE(other->TaskBySubject(QStringLiteral("Offline new")));
    // Two tasks and not three: had the edited task been sent as a new object, the old one would be
    // counted as well.
    EXPECT_EQ(other->TaskCount(), 2);
    EXPECT_EQ(other->TaskBySubject(QStringLiteral("Offline edit"))->Uid().toStdString(),
              synced.toStdString())
        << "the offline edit went to the object that was there";
}

TEST_P(SyncWithServer, ARefusedSyncTokenStartsOverWithoutLosingAChange) {
    auto computer = Computer();
    const QString uid = computer->AddTask(QStringLiteral("Token")).Uid();
    ExpectSynced(computer->Sync());
    const QString synced = computer->TaskBySubject(QStringLiteral("Token"))->Uid();
    EXPECT_TRUE(uid.isEmpty()) << "a task gets its UID from its first sync";
    EXPECT_EQ(ServerUids().join(' ').toStdString(), synced.toStdString())
        << "and the object on the server carries it";
    // Replaces the token kept for this calendar with one the server did not give out, so that the
    // next run's question about changes is refused.
    computer->State().Calendar(server_->CalendarUrl(calendar_).toString()).syncToken =
        QStringLiteral("http://example.com/ns/sync/not-a-token");
    // This change comes after the last good run. A sync that merely took a new token after the
    // refusal would skip it; one that compares the calendar again finds it.
    Peer({"set", calendar_, synced, "SUMMARY", "Changed there"});
    ExpectSynced(computer->Sync());
    EXPECT_EQ(computer->TaskByUid(synced)->Subject(), "Changed there");
    EXPECT_EQ(computer->TaskCount(), 1);
    EXPECT_EQ(ServerUids().join(' ').toStdString(), synced.toStdString())
        << "started over, the server holds it once";
}

TEST_P(SyncWithServer, ACalendarEmptiedElsewhereRemovesNothingUntilTheUserAgrees) {
    auto computer = Computer();
    for (int i = 0; i < 12; ++i)
        computer->AddTask(QStringLiteral("Task %1").arg(i));
    ExpectSynced(computer->Sync());
    Peer({"wipe", calendar_});

    const TSyncComputer::TRun held = computer->Sync();
    ExpectSynced(held);
    // The run counts as successful although it leaves twelve removals undone: it reports them as
    // held, and the tasks stay.
    EXPECT_EQ(held.heldRemovals, 12);
    EXPECT_EQ(computer->TaskCount(), 12);
    // The held removals are not recorded as done, so another run without consent finds the same
    // twelve.
    EXPECT_EQ(computer->Sync().heldRemovals, 12) << "asked again, not forgotten";

    // The argument is the number of removals the user agreed to, here the twelve reported as held.
    const TSyncComputer::TRun agreed = computer->Sync(12);
    ExpectSynced(agreed);
    EXPECT_EQ(agreed.counts.removedHere, 12);
    EXPECT_EQ(computer->TaskCount(), 0);
}

TEST_P(SyncWithServer, AOneTaskRemovalElsewhereNeedsNoConsent) {
    auto computer = Computer();
    for (int i = 0; i < 3; ++i)
        computer->AddTask(QStringLiteral("Task %1").arg(i));
    ExpectSynced(computer->Sync());
    // The counterpart of the emptied calendar: one of three tasks goes, which must be carried out
    // at once without asking.
    Peer({"delete", calendar_, computer->TaskBySubject(QStringLiteral("Task 1"))->Uid()});
    const TSyncComputer::TRun run = computer->Sync();
    ExpectSynced(run);
    EXPECT_EQ(run.heldRemovals, 0);
    EXPECT_EQ(run.counts.removedHere, 1);
    EXPECT_EQ(computer->TaskCount(), 2);
    EXPECT_FALSE(computer->TaskBySubject(QStringLiteral("Task 1"))) << "the one removed there";
}

TEST_P(SyncWithServer, ANewServerAddressUploadsTheTabInsteadOfRemovingIt) {
    auto computer = Computer();
    for (int i = 0; i < 12; ++i)
        computer->AddTask(QStringLiteral("Task %1").arg(i));
    ExpectSynced(computer->Sync());
    const QString moved = calendar_ + QStringLiteral("moved");
    Peer({"mkcal", moved});
    // The tab keeps its twelve tasks, already agreed on with the old calendar, but the new one is
    // empty. Judged by the old state this would look like twelve removals elsewhere, so the run
    // must treat the new address as a fresh start.
    computer->SetCalendar(server_->CalendarUrl(moved));

    const TSyncComputer::TRun run = computer->Sync();
    ExpectSynced(run);
    EXPECT_EQ(run.heldRemovals, 0);
    EXPECT_EQ(computer->TaskCount(), 12);
    // Reads the new calendar directly, because ServerUids() asks about the one named by calendar_.
    EXPECT_EQ(QString::fromUtf8(Peer({"uids", moved}))
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                  .size(),
              12);
}

TEST_P(SyncWithServer, ALostSyncStateIsRebuiltByUidWithoutADuplicate) {
    auto computer = Computer();
    const TXMLToDoType task = computer->AddTask(QStringLiteral("Kept once"));
    ExpectSynced(computer->Sync());
    const QString uid = task.Uid();
    // Makes the two copies differ, so that the run without a state has to match a task and an
    // object that are not equal, with the UID as the link between them.
    Peer({"set", calendar_, uid, "DESCRIPTION", "notes there"});
    // The file is removed before the restart, so that the computer starts again with no record of
    // what was agreed.
    QFile::remove(computer->State().Path());
    computer->Restart();

    ExpectSynced(computer->Sync());
    // The same UID once on the server and, below, one task here: neither side took the other's
    // copy for a new task.
    EXPECT_EQ(ServerUids(), QStringList{uid});
    EXPECT_EQ(computer->TaskCount(), 1);
    EXPECT_EQ(computer->TaskByUid(uid)->Subject(), "Kept once");
}

// The object's lines other than the ones every edit of the subject touches.
QStringList ForeignLines(QByteArray text) {
    // With CR LF turned into LF, no line keeps a stray CR, and a mere difference in line ends does
    // not count as a change.
    text.replace("\r\n", "\n");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("SUMMARY")) &&
            !line.startsWith(QLatin1String("DTSTAMP")) &&
            !line.startsWith(QLatin1String("LAST-MODIFIED")) &&
            !line.startsWith(QLatin1String("SEQUENCE")))
            lines.append(line);
    // The lines keep their order, so comparing two of these lists also finds a line that was
    // moved, not just one lost or added.
    return lines;
}

TEST_P(SyncWithServer, AnotherProgramsTaskKeepsEverythingButTheEditedSubject) {
    const QString uid = QStringLiteral("4f1c9a2e-other-client");
    RunPeer(*server_, {QStringLiteral("put"), calendar_, uid}, ForeignObjectText());
    // The copy to compare with is read back from the server rather than taken from the text sent,
    // so whatever the server itself alters on storing is in both copies.
    const QByteArray before = Peer({"get", calendar_, uid});
    // Makes sure that the object really holds the properties this test is about; without them the
    // comparison at the end could pass while proving nothing.
    for (const char* kept : {"RRULE", "RELATED-TO", "X-", "ACKNOWLEDGED", "BEGIN:X-"})
        ASSERT_TRUE(before.contains(kept)) << kept;

    auto computer = Computer();
    ExpectSynced(computer->Sync());
    ASSERT_TRUE(computer->TaskByUid(uid));
    computer->TaskByUid(uid)->SetSubject(QStringLiteral("Water the plants today"));
    ExpectSynced(computer->Sync());

    const QByteArray after = Peer({"get", calendar_, uid});
    EXPECT_TRUE(after.contains("SUMMARY:Water the plants today"));
    EXPECT_EQ(ForeignLines(after), ForeignLines(before));
}

// Radicale only: the test server of Xandikos serves plain http.
TEST(SyncOverTls, AnUnknownCertificateIsRefusedWithItsFingerprintUntilPinned) {
    if (!TRadicaleServer::Available())
        GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    // A server of its own with TLS switched on, as the ones the fixture shares speak plain http.
    TRadicaleServer server(true);
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    TDavAccount account;
    account.server = server.Root();
    account.user = QString::fromLatin1(TRadicaleServer::kUser);
    account.password = QString::fromLatin1(TRadicaleServer::kPassword);
    TSyncComputer computer(account, server.CalendarUrl(QStringLiteral("tasks")));
    computer.AddTask(QStringLiteral("Over TLS"));

    const TSyncComputer::TRun refused = computer.Sync();
    EXPECT_FALSE(refused.ok);
    // The refusal must hand over the fingerprint both as a value, which can be pinned, and in the
    // message, where the user can compare it.
    EXPECT_EQ(refused.fingerprint, server.CertificateFingerprint());
    EXPECT_TRUE(refused.error.contains(QString::fromLatin1(server.CertificateFingerprint())));

    // A pin for some other certificate must be refused just as no pin is; otherwise setting one
    // would merely switch the check off.
    account.pinnedCertificate = QByteArray(64, 'a');
    computer.SetAccount(account);
    EXPECT_FALSE(computer.Sync().ok) << "another certificate's pin trusts nothing";

    account.pinnedCertificate = server.CertificateFingerprint();
    computer.SetAccount(account);
    // Created after the right pin is in the account, so this connection is accepted too. The
    // calendar is made by the program's own job, which tests that job over TLS as well.
    TDavTransport transport(account);
    TDavMakeCalendarJob make(transport, server.CalendarHome(), QStringLiteral("Home"), {});
    // The spy is connected before Start(), so the signal cannot come before anyone listens; wait()
    // then runs the event loop for up to twenty seconds.
    QSignalSpy made(&make, &TDavJob::finished);
    make.Start();
    ASSERT_TRUE(made.wait(20000));
    // The signal says that the job has ended, not that it succeeded, so the result is checked on
    // its own.
    ASSERT_FALSE(make.Failed()) << make.Error().message.toStdString();
    computer.SetCalendar(make.Calendar());
    const TSyncComputer::TRun pinned = computer.Sync();
    EXPECT_TRUE(pinned.ok) << pinned.error.toStdString();
    // The task added before the two refusals was still waiting: they neither lost it nor marked it
    // as sent.
    EXPECT_EQ(pinned.counts.uploaded, 1);
}

} // namespace
