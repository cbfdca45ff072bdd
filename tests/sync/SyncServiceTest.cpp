// The sync service: when runs happen, what the status says, how failures
// are noticed and retried, and the question before many removals, against
// a real Radicale and a real Xandikos with python3-caldav as the other device.
#include "sync/SyncService.h"

#include "CalDavTestServer.h"
#include "SyncComputer.h"
#include "data/DataFiles.h"
#include "data/DataU.h"
#include "data/TabOperations.h"
#include "data/TaskOperations.h"
#include "support/LocalHttpServer.h"
#include "sync/SyncLog.h"
#include "sync/TaskElement.h"
#include "util/Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// ---- words and pauses, without a server -----------------------------------

struct TStatusCase {
    const char* name;
    TSyncStatus status;
    const char* line;
};

TSyncStatus Status(bool configured, const char* lastSuccess, const char* failure = "") {
    TSyncStatus status;
    status.configured = configured;
    if (*lastSuccess)
        status.lastSuccess = QDateTime::fromString(QString::fromLatin1(lastSuccess), Qt::ISODate);
    status.lastFailure = QString::fromLatin1(failure);
    status.failureSummary = QString::fromLatin1(failure);
    return status;
}

TEST(SyncStatusLine, SaysWhenTheLastSyncWasOrWhyItFailed) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-16T14:30:00"), Qt::ISODate);
    const TStatusCase cases[] = {
        {"no account", Status(false, "2026-12-16T14:29:00"), ""},
        {"never yet", Status(true, ""), "Not synced yet"},
        {"seconds ago", Status(true, "2026-12-16T14:29:31"), "Synced just now"},
        {"minutes ago", Status(true, "2026-12-16T14:28:00"), "Synced 2 min ago"},
        {"a failure wins", Status(true, "2026-12-16T14:28:00", "The server cannot be reached"),
         "Sync failed: The server cannot be reached"},
    };
    for (const TStatusCase& c : cases)
        EXPECT_EQ(TSyncService::StatusLine(c.status, now), QString::fromLatin1(c.line)) << c.name;
    const QString earlier = TSyncService::StatusLine(Status(true, "2026-12-16T09:05:00"), now);
    EXPECT_TRUE(earlier.startsWith(QStringLiteral("Synced at "))) << earlier.toStdString();
    const QString yesterday = TSyncService::StatusLine(Status(true, "2026-12-15T09:05:00"), now);
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("Synced on "))) << yesterday.toStdString();
}

// Minutes as a clock is read: to the nearest one, never the minutes begun.
TEST(SyncStatusLine, RoundsTheMinutesToTheNearest) {
    const QDateTime synced =
        QDateTime::fromString(QStringLiteral("2026-12-16T14:00:00"), Qt::ISODate);
    const std::pair<int, const char*> cases[] = {
        {0, "Synced just now"},
        {29, "Synced just now"},
        {59, "Synced just now"},
        {60, "Synced 1 min ago"},
        {89, "Synced 1 min ago"},
        {90, "Synced 2 min ago"},
        {2 * 60 + 51, "Synced 3 min ago"},
        {3 * 60 + 29, "Synced 3 min ago"},
        {3 * 60 + 30, "Synced 4 min ago"},
        {59 * 60 + 29, "Synced 59 min ago"},
        {59 * 60 + 30, "Synced at "},
        {2 * 60 * 60, "Synced at "},
    };
    TSyncStatus status;
    status.configured = true;
    status.lastSuccess = synced;
    for (const auto& [seconds, line] : cases) {
        const QString shown = TSyncService::StatusLine(status, synced.addSecs(seconds));
        EXPECT_TRUE(shown == QLatin1String(line) ||
                    (QByteArray(line).endsWith(' ') && shown.startsWith(QLatin1String(line))))
            << seconds << " s: " << shown.toStdString();
    }
}

TEST(SyncRetryPause, DoublesAfterEachFailureUpToTheLongest) {
    const TSyncTimings timings;
    const std::pair<int, int> cases[] = {
        {1, 30 * 1000}, {2, 60 * 1000}, {3, 120 * 1000}, {7, 30 * 60 * 1000}, {40, 30 * 60 * 1000}};
    for (const auto& [failures, pause] : cases)
        EXPECT_EQ(TSyncService::RetryPauseMs(failures, timings), pause) << failures;
}

// A busy server's Retry-After: its wish wins when it asks for more than our
// own pause, up to the longest.
TEST(SyncRetryPause, TakesTheServersLongerWishUpToTheLongest) {
    const TSyncTimings timings;
    constexpr qint64 kMinute = 60 * 1000;
    const struct {
        int failures;
        qint64 askedMs;
        int pauseMs;
    } cases[] = {
        {1, 0, 30 * 1000},                   // no wish: our own
        {1, 10 * 1000, 30 * 1000},           // less than ours: ours
        {1, 2 * kMinute, 2 * kMinute},       // more than ours: the server's
        {3, 1 * kMinute, 2 * kMinute},       // ours has grown past it
        {2, 2 * 60 * kMinute, 30 * kMinute}, // never past the longest
        {40, 45 * kMinute, 30 * kMinute},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSyncService::RetryPauseMs(c.failures, timings, c.askedMs), c.pauseMs)
            << c.failures << " failures, " << c.askedMs << " ms asked";
}

// The service against a stand-in server that answers every request with
// 503 and a Retry-After: the next try comes when the server asked, or at
// the longest pause.
TEST(SyncServiceWithABusyServer, TriesAgainWhenTheServerAsksUpToTheLongestPause) {
    const struct {
        const char* name;
        QByteArray header;
        int longestRetryMs;
        int expectedMs;
    } cases[] = {
        {"the server's wish", "Retry-After: 2", 60000, 2000},
        {"the longest pause", "Retry-After: 3600", 1500, 1500},
    };
    for (const auto& c : cases) {
        TLocalHttpServer http;
        http.Respond(503, "", {c.header});
        const QUrl server(QStringLiteral("http://%1/dav/").arg(http.Host()));
        QTemporaryDir folder;
        const auto write = [&](const char* name, const QByteArray& text) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write("Tasks.xml", OneTabTaskFile(server.resolved(QUrl(QStringLiteral("tasks/")))));
        write("Data.xml", "<Data><Configuration><Sync><Server>" + server.toString().toUtf8() +
                              "</Server><User>tester</User></Sync></Configuration>"
                              "<DefaultCategories/></Data>");
        TDataFiles files(TDataPaths::InFolder(folder.path()), TClock::System());
        files.Configuration().LoadFromFile(files.Paths().Configuration);
        files.Tasks().LoadFromFile(files.Paths().Tasks);
        TSyncTimings timings;
        timings.firstRetryMs = 200;
        timings.longestRetryMs = c.longestRetryMs;
        TSyncService service(files, TClock::System(), QStringLiteral("/snd/Beep.wav"), timings);
        service.SetPassword(QStringLiteral("secret"));

        service.Begin();
        ASSERT_TRUE(QTest::qWaitFor([&] { return http.RequestCount() == 1; }, 5000)) << c.name;
        QElapsedTimer sinceFirstTry;
        sinceFirstTry.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return http.RequestCount() == 2; }, c.expectedMs + 5000))
            << c.name;
        EXPECT_GE(sinceFirstTry.elapsed(), c.expectedMs - 100) << c.name;
        EXPECT_LE(sinceFirstTry.elapsed(), c.expectedMs + 3000) << c.name;
        EXPECT_EQ(service.Status().failureSummary,
                  QStringLiteral("The server reported a problem of its own"));
    }
}

// What the user reads after "Sync failed: ", in the status line and in the
// notice: a sentence, never a status code.
TEST(SyncFailureSummary, SaysWhatWentWrongInASentenceForTheUser) {
    struct TCase {
        TDavFailure failure;
        int status;
        const char* message;
        const char* summary;
    };
    const TCase cases[] = {
        {TDavFailure::Network, 0, "", "The server cannot be reached"},
        {TDavFailure::Timeout, 0, "", "The server did not answer in time"},
        {TDavFailure::TooLarge, 0, "", "The server sent an answer too large to read"},
        {TDavFailure::UntrustedCertificate, 0, "",
         "This computer does not trust the server's certificate"},
        {TDavFailure::InsecureAddress, 0, "", "The password would travel readable over plain HTTP"},
        {TDavFailure::None, 401, "", "The server refused the password"},
        {TDavFailure::None, 403, "", "The server refused access to the calendar"},
        {TDavFailure::None, 404, "", "The calendar is no longer on the server"},
        {TDavFailure::None, 410, "", "The calendar is no longer on the server"},
        {TDavFailure::None, 409, "", "The server reported a problem"},
        {TDavFailure::None, 500, "", "The server reported a problem of its own"},
        {TDavFailure::None, 503, "", "The server reported a problem of its own"},
        {TDavFailure::BadAnswer, 207, "", "The server's answer could not be read"},
        // A failure here, such as a full disk, says itself.
        {TDavFailure::BadAnswer, 0, "Cannot write Sync.xml: disk full.",
         "Cannot write Sync.xml: disk full."},
    };
    for (const TCase& c : cases) {
        TDavReply reply;
        reply.failure = c.failure;
        reply.status = c.status;
        reply.message = QString::fromLatin1(c.message);
        const QString summary = TSyncService::FailureSummary(reply);
        EXPECT_EQ(summary, QString::fromLatin1(c.summary)) << c.status;
        EXPECT_FALSE(summary.contains(QRegularExpression(QStringLiteral("\\b[1-5][0-9][0-9]\\b"))))
            << summary.toStdString();
    }
}

// ---- runs against a real server --------------------------------------------

// One computer's data folder with the account in Data.xml and its first tab
// synced with a calendar, and the sync service over it.
class SyncServiceWithServer : public testing::TestWithParam<TCalDavServerKind> {
protected:
    void SetUp() override {
        calendar = MakeTestCalendar(server, QStringLiteral("work"));
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFile("Tasks.xml", OneTabTaskFile(calendar));
        WriteFile("Data.xml", "<Data><Configuration><Sync><Server>" +
                                  server.Root().toString().toUtf8() + "</Server><User>" +
                                  TCalDavTestServer::kUser +
                                  "</User></Sync></Configuration><DefaultCategories/></Data>");
        files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.path()),
                                             TClock::System());
        files->Configuration().LoadFromFile(files->Paths().Configuration);
        files->Tasks().LoadFromFile(files->Paths().Tasks);
        TSyncTimings timings;
        timings.changeDelayMs = 300;
        timings.firstRetryMs = 300;
        timings.watchIntervalMs = 400;
        service = std::make_unique<TSyncService>(*files, TClock::System(),
                                                 QStringLiteral("/snd/Beep.wav"), timings);
    }

    void WriteFile(const char* name, const QByteArray& text) const {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TXMLToDoType AddTask(const QString& subject) const {
        const TXMLToDoType task = files->Tasks().ToDoData().TaskData().Add();
        TTaskValues values;
        values.subject = subject;
        TaskElement::WriteNew(task, values, TClock::System().Now(),
                              QStringLiteral("/snd/Beep.wav"));
        task.SetTab(0);
        return task;
    }

    int TaskCount() const { return files->Tasks().ToDoData().TaskData().Count(); }

    QStringList ServerUids() const {
        const QByteArray listed = RunPeer(server, {QStringLiteral("uids"), QStringLiteral("work")});
        QStringList uids = QString::fromUtf8(listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        uids.sort();
        return uids;
    }

    // Waits for the run under way, or the next one, to end.
    bool RunEnds(int timeoutMs = 20000) {
        QSignalSpy status(service.get(), &TSyncService::statusChanged);
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& emitted : std::as_const(status))
                    if (!emitted.first().value<TSyncStatus>().running)
                        return true;
                return false;
            },
            timeoutMs);
    }

    const std::unique_ptr<TCalDavTestServer> ownServer = TCalDavTestServer::Make(GetParam());
    TCalDavTestServer& server = *ownServer;
    QUrl calendar;
    QTemporaryDir folder;
    std::unique_ptr<TDataFiles> files;
    std::unique_ptr<TSyncService> service;
};

INSTANTIATE_TEST_SUITE_P(, SyncServiceWithServer, testing::ValuesIn(kCalDavServerKinds),
                         CalDavServerTestName);

TEST_P(SyncServiceWithServer, RunsOnceThePasswordComesAndAgainAfterAChangeHere) {
    AddTask(QStringLiteral("Before the start"));
    QSignalSpy status(service.get(), &TSyncService::statusChanged);
    service->Begin();
    QTest::qWait(200);
    EXPECT_TRUE(status.isEmpty()) << "no run without the password";
    EXPECT_TRUE(ServerUids().isEmpty());

    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(service->Status().lastFailure.isEmpty())
        << service->Status().lastFailure.toStdString();
    EXPECT_TRUE(service->Status().lastSuccess.isValid());
    EXPECT_EQ(ServerUids().size(), 1);

    // No Sync Now: the change alone brings the next run, a moment later.
    AddTask(QStringLiteral("Typed later"));
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(ServerUids().size(), 2);
}

TEST_P(SyncServiceWithServer, AFailingServerIsNoticedOnceAndTriedAgainUntilItWorks) {
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    server.Stop();
    QSignalSpy noticed(service.get(), &TSyncService::failureNoticed);
    QSignalSpy status(service.get(), &TSyncService::statusChanged);
    service->Begin();
    // The first failure and at least two tries after it, each after its pause.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int failures = 0;
            for (const QList<QVariant>& emitted : std::as_const(status)) {
                const auto s = emitted.first().value<TSyncStatus>();
                failures += !s.running && !s.lastFailure.isEmpty();
            }
            return failures >= 3;
        },
        20000));
    ASSERT_EQ(noticed.size(), 1);
    EXPECT_EQ(noticed.first().first().toString(), QStringLiteral("The server cannot be reached"));
    EXPECT_EQ(TSyncService::StatusLine(service->Status(), QDateTime::currentDateTime()),
              QStringLiteral("Sync failed: The server cannot be reached"));

    ASSERT_TRUE(server.Restart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->Status().lastSuccess.isValid(); }, 30000));
    EXPECT_TRUE(service->Status().lastFailure.isEmpty());

    // Working again, the next failure of the same kind is news again.
    server.Stop();
    service->SyncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noticed.size() == 2; }, 20000));
}

TEST_P(SyncServiceWithServer, ManyTasksGoneFromTheServerAreRemovedOnlyWhenTheUserAgrees) {
    for (int i = 0; i < 12; ++i)
        AddTask(QStringLiteral("Task %1").arg(i));
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    service->Begin();
    ASSERT_TRUE(RunEnds());
    ASSERT_EQ(ServerUids().size(), 12);

    struct TCase {
        bool remove;
        int tasksAfter;
        int serverAfter;
    };
    for (const TCase c : {TCase{false, 12, 12}, TCase{true, 0, 0}}) {
        RunPeer(server, {QStringLiteral("wipe"), QStringLiteral("work")});
        QSignalSpy held(service.get(), &TSyncService::removalsHeld);
        service->SyncNow();
        ASSERT_TRUE(held.wait(20000)) << "remove " << c.remove;
        EXPECT_EQ(held.first().at(0).toString(), calendar.toString());
        EXPECT_EQ(held.first().at(1).toInt(), 12);
        EXPECT_EQ(TaskCount(), 12) << "nothing removed before the answer";

        service->AnswerRemovals(calendar.toString(), 12, c.remove);
        ASSERT_TRUE(RunEnds());
        EXPECT_EQ(TaskCount(), c.tasksAfter) << "remove " << c.remove;
        EXPECT_EQ(ServerUids().size(), c.serverAfter) << "remove " << c.remove;
    }
}

TEST_P(SyncServiceWithServer, TasksRemovedHereWhileARunStoresThemAreNeitherTouchedNorSent) {
    std::vector<TXMLToDoType> tasks;
    for (int i = 0; i < 30; ++i)
        tasks.push_back(AddTask(QStringLiteral("Task %1").arg(i)));
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    QSignalSpy status(service.get(), &TSyncService::statusChanged);
    service->SyncNow();
    // The run has read the tab and waits for its first answers: the user
    // removes tasks now, as the list's Delete would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tasks.back().Uid().isEmpty(); }, 10000));
    ASSERT_TRUE(service->Status().running);
    const TXMLTaskDataType data = files->Tasks().ToDoData().TaskData();
    QStringList removed;
    for (int i = 20; i < 30; ++i) {
        removed << tasks[size_t(i)].Uid();
        ASSERT_TRUE(RemoveTask(data, tasks[size_t(i)]));
    }
    ASSERT_TRUE(RunEnds());
    // Whatever reached the server before the removal goes by the next run.
    service->SyncNow();
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(service->Status().lastFailure.isEmpty())
        << service->Status().lastFailure.toStdString();
    const QStringList onServer = ServerUids();
    EXPECT_EQ(onServer.size(), 20);
    for (const QString& uid : removed)
        EXPECT_FALSE(onServer.contains(uid)) << uid.toStdString();
    EXPECT_EQ(TaskCount(), 20);
}

// The question is answered after the run; a tab removed before the answer
// moves the synced tab to another place, and the answer must follow it.
TEST_P(SyncServiceWithServer, TheAnswerAboutRemovalsFollowsItsTabWhenAnEarlierTabGoes) {
    const TXMLToDoDataType data = files->Tasks().ToDoData();
    const TXMLATabType synced = data.Tabs().Add();
    synced.SetTitle(QStringLiteral("Work"));
    synced.SetCalendar(calendar.toString());
    data.Tabs().ATab(0).SetCalendar(QString());
    AddTask(QStringLiteral("Stays on the first tab"));
    for (int i = 0; i < 12; ++i)
        AddTask(QStringLiteral("Task %1").arg(i)).SetTab(1);
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    service->Begin();
    ASSERT_TRUE(RunEnds());
    ASSERT_EQ(ServerUids().size(), 12);

    RunPeer(server, {QStringLiteral("wipe"), QStringLiteral("work")});
    QSignalSpy held(service.get(), &TSyncService::removalsHeld);
    service->SyncNow();
    ASSERT_TRUE(held.wait(20000));
    TabOperations::RemoveTabWithTasks(data, 0, [&](const TXMLToDoType& task) {
        RemoveTask(data.TaskData(), task);
    });
    ASSERT_EQ(TaskCount(), 12);

    service->AnswerRemovals(held.first().at(0).toString(), 12, true);
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(service->Status().lastFailure.isEmpty())
        << service->Status().lastFailure.toStdString();
    EXPECT_EQ(TaskCount(), 0) << "the synced tab's tasks went, as the user agreed";
}

// A task file edited by hand may name one calendar in two tabs: the
// second tab would take the first one's tasks for tasks removed here, and
// remove them from the server and then from the first tab.
TEST_P(SyncServiceWithServer, OnlyTheFirstTabThatNamesACalendarSyncsWithIt) {
    const TXMLTabsType tabs = files->Tasks().ToDoData().Tabs();
    const TXMLATabType second = tabs.Add();
    second.SetTitle(QStringLiteral("Copy"));
    second.SetCalendar(calendar.toString());
    for (int i = 0; i < 3; ++i)
        AddTask(QStringLiteral("First tab %1").arg(i));
    AddTask(QStringLiteral("Second tab")).SetTab(1);
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    service->Begin();
    ASSERT_TRUE(RunEnds());
    for (int run = 0; run < 2; ++run) {
        service->SyncNow();
        ASSERT_TRUE(RunEnds());
    }
    EXPECT_TRUE(service->Status().lastFailure.isEmpty())
        << service->Status().lastFailure.toStdString();
    EXPECT_EQ(ServerUids().size(), 3);
    EXPECT_EQ(TaskCount(), 4) << "nothing removed here";
}

// The requests of each calendar in each run, from the sync's own trace:
// "tab 1 synced: 0 up, 0 down, 1 requests".
class TRunTrace final {
public:
    TRunTrace() {
        lines_ = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("tasklume.sync.debug=true"));
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                if (lines_ && qstrcmp(context.category, "tasklume.sync") == 0)
                    lines_->append(message);
            });
    }
    ~TRunTrace() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules({});
        lines_ = nullptr;
    }
    // The request counts of tab `tab`, one a run; only the runs that
    // watched a calendar when `watchedOnly`.
    QList<int> RequestsOf(int tab, bool watchedOnly = false) const {
        const QRegularExpression outcome(
            QStringLiteral("^tab %1 synced: .* (\\d+) requests").arg(tab));
        QList<int> counts;
        bool watching = false;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("run begins")))
                watching = line.contains(QStringLiteral("(watching "));
            else if (const QRegularExpressionMatch match = outcome.match(line);
                     match.hasMatch() && (watching || !watchedOnly))
                counts << match.captured(1).toInt();
        }
        return counts;
    }
    int RunsStarted() const {
        return int(std::count_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("sync run starts"));
        }));
    }
    QStringList lines;

private:
    static inline QStringList* lines_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// While a reminder of a synced task is on screen, its calendar is asked
// for news at each interval: one request when nothing changed, nothing for
// the other calendars, and nothing more once it is watched no more.
TEST_P(SyncServiceWithServer, AWatchedCalendarIsAskedEachIntervalForOneRequestUntilLeft) {
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES is set for this run";
    const QUrl home = MakeTestCalendar(server, QStringLiteral("home"));
    const TXMLATabType second = files->Tasks().ToDoData().Tabs().Add();
    second.SetTitle(QStringLiteral("Home"));
    second.SetCalendar(home.toString());
    AddTask(QStringLiteral("Water the plants")).SetTab(1);
    service->SetPassword(QString::fromLatin1(TCalDavTestServer::kPassword));
    service->Begin();
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(service->Status().lastFailure.isEmpty())
        << service->Status().lastFailure.toStdString();

    TRunTrace trace;
    service->WatchCalendar(calendar.toString());
    RunPeer(server, {QStringLiteral("add"), QStringLiteral("work"), QStringLiteral("phone-1"),
                     QStringLiteral("Call the dentist")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return TaskCount() == 2; }, 10000))
        << "the news comes without Sync Now";
    // The run that brought the task, and then runs that find nothing new
    // (a run of the changes here may come between them).
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.RequestsOf(0, true).size() >= 3; }, 10000));
    const QList<int> watched = trace.RequestsOf(0, true);
    EXPECT_EQ(watched.last(), 1) << "nothing changed: one request";
    const QList<int> other = trace.RequestsOf(1);
    EXPECT_FALSE(other.isEmpty()) << "its tab goes with each run";
    EXPECT_EQ(other, QList<int>(other.size(), 0)) << "the other calendar is not asked";

    service->WatchCalendar({});
    QTest::qWait(500); // a run under way ends
    const int runs = trace.RunsStarted();
    QTest::qWait(1500);
    EXPECT_EQ(trace.RunsStarted(), runs) << "no run once nothing is watched";
}

} // namespace
