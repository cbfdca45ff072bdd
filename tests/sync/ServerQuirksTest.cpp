// The sync against what other servers do that Radicale does not: a real
// Radicale behind tests/sync/quirk_proxy.py, which answers some requests as
// those servers would, with python3-caldav as another device.
#include "QuirkProxy.h"
#include "RadicaleServer.h"
#include "SyncComputer.h"
#include "data/DataFiles.h"
#include "data/DataU.h"
#include "sync/SyncService.h"
#include "sync/TaskElement.h"
#include "util/Clock.h"

#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kTimeLimitMs = 2000;
const QString kReport = QStringLiteral("REPORT");
const QString kPut = QStringLiteral("PUT");
constexpr const char* kListing = "sync-collection";
constexpr const char* kFetch = "calendar-multiget";

class ServerQuirks : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!TRadicaleServer::Available())
            return;
        server_ = new TRadicaleServer();
        if (server_->Started())
            proxy_ = new TQuirkProxy(*server_);
    }
    static void TearDownTestSuite() {
        delete proxy_;
        proxy_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!server_)
            GTEST_SKIP() << "Radicale or python3-caldav is not installed";
        ASSERT_TRUE(server_->Started()) << server_->Failure().toStdString();
        ASSERT_TRUE(proxy_ && proxy_->Started()) << proxy_->Failure().toStdString();
        UseNewCalendar();
    }
    void TearDown() override {
        if (proxy_ && qEnvironmentVariableIsSet("QUIRKS_DEBUG"))
            for (const auto& entry : proxy_->Log())
                qWarning() << entry.toObject();
    }
    // A calendar of its own, and no quirk played yet.
    void UseNewCalendar() {
        proxy_->Clear();
        static int calendars = 0;
        calendar_ = QStringLiteral("quirks%1").arg(++calendars);
        Peer({"mkcal", calendar_});
    }

    static TDavAccount Account() {
        TDavAccount account;
        account.server = proxy_->Root();
        account.user = QString::fromLatin1(TRadicaleServer::kUser);
        account.password = QString::fromLatin1(TRadicaleServer::kPassword);
        account.timeoutMs = kTimeLimitMs;
        return account;
    }
    std::unique_ptr<TSyncComputer> Computer() const {
        return std::make_unique<TSyncComputer>(Account(), proxy_->CalendarUrl(calendar_));
    }
    // The calendar's path as the proxy matches it.
    QString CalendarPath() const { return QStringLiteral("^/tester/%1/$").arg(calendar_); }
    QByteArray Peer(QStringList arguments) const { return RunPeer(*server_, arguments); }
    QStringList ServerUids() const {
        QStringList uids = QString::fromUtf8(Peer({"uids", calendar_}))
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        uids.sort();
        return uids;
    }
    QStringList LocalUids(TSyncComputer& computer) const {
        QStringList uids;
        const TXMLTaskDataType tasks = computer.Files().Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i)
            uids.append(tasks.ToDo(i).Uid());
        uids.sort();
        return uids;
    }
    const TCalendarState& StateOf(TSyncComputer& computer) const {
        return computer.State().Calendar(proxy_->CalendarUrl(calendar_).toString());
    }
    // A computer whose `count` tasks are on the server, agreed on both sides.
    std::unique_ptr<TSyncComputer> SyncedComputer(int count) const {
        auto computer = Computer();
        for (int i = 0; i < count; ++i)
            computer->AddTask(QStringLiteral("Task %1").arg(i));
        ExpectSynced(computer->Sync());
        return computer;
    }
    static void ExpectSynced(const TSyncComputer::TRun& run) {
        EXPECT_TRUE(run.ok) << run.error.toStdString();
        EXPECT_EQ(run.heldRemovals, 0);
    }

    static TRadicaleServer* server_;
    static TQuirkProxy* proxy_;
    QString calendar_;
};
TRadicaleServer* ServerQuirks::server_ = nullptr;
TQuirkProxy* ServerQuirks::proxy_ = nullptr;

// ---- a store answered without an ETag ---------------------------------------

// A server that rewrote the object as it stored it answers without an ETag:
// what it holds is not what was sent, and the next listing tells its version.
TEST_F(ServerQuirks, AnObjectStoredWithoutAnETagIsTakenAsTheServerHoldsIt) {
    proxy_->Play(QStringLiteral("no-etag"), kPut, QString(),
                 {{QStringLiteral("rewrite"), QJsonArray{"SUMMARY:Buy milk", "SUMMARY:Buy milk!"}}},
                 0);
    auto computer = Computer();
    const TXMLToDoType task = computer->AddTask(QStringLiteral("Buy milk"));
    ExpectSynced(computer->Sync());
    ExpectSynced(computer->Sync());
    EXPECT_EQ(task.Subject(), "Buy milk!");
    EXPECT_FALSE(StateOf(*computer).items.at(task.Uid()).etag.isEmpty())
        << "learned from the listing";
    EXPECT_EQ(ServerUids(), QStringList{task.Uid()});
}

// Without the version, a removal here cannot say which one it removes: an
// edit made there meanwhile still wins.
TEST_F(ServerQuirks, AnEditThereWinsOverARemovalHereOfAnObjectStoredWithoutAnETag) {
    proxy_->Play(QStringLiteral("no-etag"), kPut, QString(), {}, 0);
    auto computer = Computer();
    const QString uid = [&] {
        const TXMLToDoType task = computer->AddTask(QStringLiteral("Water the plants"));
        ExpectSynced(computer->Sync());
        return task.Uid();
    }();
    Peer({"set", calendar_, uid, "DESCRIPTION", "the balcony too"});
    computer->Remove(*computer->TaskByUid(uid));
    ExpectSynced(computer->Sync());

    EXPECT_EQ(ServerUids(), QStringList{uid});
    const auto back = computer->TaskByUid(uid);
    ASSERT_TRUE(back) << "the task comes back with the edit made there";
    EXPECT_EQ(back->Description(), "the balcony too");
    EXPECT_EQ(computer->TaskCount(), 1);
}

// ---- listings ---------------------------------------------------------------

struct TListingCase {
    const char* name;
    bool fromTheStart; // the server refused the token: a listing of everything
};

void PrintTo(const TListingCase& c, std::ostream* out) {
    *out << c.name;
}

class TruncatedListing : public ServerQuirks, public testing::WithParamInterface<TListingCase> {};

// A server that lists only so many members at a time says 507 for the
// calendar and gives a token to go on with (RFC 6578, 3.6): the rest comes
// in the same run, and what was not listed yet is not gone.
TEST_P(TruncatedListing, TheRestIsAskedForWithTheTokenGiven) {
    auto computer = SyncedComputer(3);
    for (const char* uid : {"peer-a", "peer-b", "peer-c"})
        Peer({"add", calendar_, uid, QStringLiteral("From the peer %1").arg(uid)});
    if (GetParam().fromTheStart)
        computer->State().Calendar(proxy_->CalendarUrl(calendar_).toString()).syncToken =
            QStringLiteral("http://radicale.org/ns/sync/not-a-token");
    proxy_->Play(
        QStringLiteral("truncate"), kReport, CalendarPath(),
        {{QStringLiteral("body"), QString::fromLatin1(kListing)}, {QStringLiteral("keep"), 1}});

    ExpectSynced(computer->Sync());
    EXPECT_EQ(computer->TaskCount(), 6);
    EXPECT_EQ(LocalUids(*computer), ServerUids());
    for (const char* uid : {"peer-a", "peer-b", "peer-c"})
        EXPECT_TRUE(computer->TaskByUid(QString::fromLatin1(uid))) << uid;
    const QString token = StateOf(*computer).syncToken;
    EXPECT_FALSE(token.contains(QStringLiteral("quirk-proxy"))) << "the last page's token";
}

INSTANTIATE_TEST_SUITE_P(Cases, TruncatedListing,
                         testing::Values(TListingCase{"ChangesSinceTheLastRun", false},
                                         TListingCase{"EverythingFromTheStart", true}),
                         [](const testing::TestParamInfo<TListingCase>& info) {
                             return info.param.name;
                         });

// A member removed there comes back in the listing as 404, or on some
// servers as 418.
TEST_F(ServerQuirks, AMemberListedAsGoneIsRemovedHereWhateverStatusSaysSo) {
    for (const char* status : {"", "HTTP/1.1 418 I'm a teapot"}) {
        SCOPED_TRACE(*status ? status : "404");
        UseNewCalendar();
        auto computer = SyncedComputer(3);
        const QString gone = computer->TaskBySubject(QStringLiteral("Task 1"))->Uid();
        Peer({"delete", calendar_, gone});
        if (*status)
            proxy_->Play(QStringLiteral("gone-as"), kReport, CalendarPath(),
                         {{QStringLiteral("body"), QString::fromLatin1(kListing)},
                          {QStringLiteral("status"), QString::fromLatin1(status)}});
        const TSyncComputer::TRun run = computer->Sync();
        ExpectSynced(run);
        EXPECT_EQ(run.counts.removedHere, 1);
        EXPECT_FALSE(computer->TaskByUid(gone));
        EXPECT_EQ(LocalUids(*computer), ServerUids());
    }
}

// ---- a new task whose UID the server holds elsewhere -------------------------

struct TRefusalCase {
    const char* name;
    int status; // 0: as Radicale itself refuses it
    const char* body;
};

void PrintTo(const TRefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class DuplicateUid : public ServerQuirks, public testing::WithParamInterface<TRefusalCase> {};

// Another program stored the task under a name of its own; this computer,
// which has the task with the same UID, stores it as new and is refused in
// one of the ways servers refuse it. The task adopts the object there, by
// UID, and the two merge: the server never holds a second copy.
TEST_P(DuplicateUid, TheNewTaskAdoptsTheServersObjectAndMergesWithIt) {
    const TRefusalCase& c = GetParam();
    auto computer = SyncedComputer(0);
    const QString uid = QStringLiteral("shared-%1").arg(calendar_);
    Peer({"addat", calendar_, "named-elsewhere.ics", uid, "Pay the rent"});
    const TXMLToDoType task = computer->AddTask(QStringLiteral("Pay rent"));
    task.SetUid(uid);
    task.SetDescription(QStringLiteral("by Friday"));
    if (c.status)
        proxy_->Play(QStringLiteral("answer"), kPut, uid,
                     {{QStringLiteral("status"), c.status},
                      {QStringLiteral("body"), QString::fromLatin1(c.body)},
                      {QStringLiteral("headers"),
                       QJsonObject{{QStringLiteral("Content-Type"),
                                    QStringLiteral("application/xml; charset=utf-8")}}}});

    ExpectSynced(computer->Sync());
    EXPECT_EQ(ServerUids(), QStringList{uid});
    EXPECT_EQ(computer->TaskCount(), 1);
    EXPECT_TRUE(
        StateOf(*computer).items.at(uid).href.endsWith(QStringLiteral("/named-elsewhere.ics")))
        << StateOf(*computer).items.at(uid).href.toStdString();
    const QByteArray stored = Peer({"get", calendar_, uid});
    EXPECT_TRUE(stored.contains("SUMMARY:Pay rent")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("DESCRIPTION:by Friday")) << stored.toStdString();

    auto other = Computer();
    ExpectSynced(other->Sync());
    ASSERT_EQ(other->TaskCount(), 1);
    EXPECT_EQ(TaskElement::Read(*other->TaskByUid(uid)), TaskElement::Read(task));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DuplicateUid,
    testing::Values(TRefusalCase{"BareBadRequest", 400, ""},
                    TRefusalCase{"ConflictWithThePrecondition", 0, ""},
                    TRefusalCase{"ConflictWithAPlainMessage", 409,
                                 "An object with this UID already exists in the calendar."},
                    TRefusalCase{
                        "ConflictNamingTheOtherObject", 409,
                        "<?xml version=\"1.0\"?><D:error xmlns:D=\"DAV:\" "
                        "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><C:no-uid-conflict><D:href>"
                        "named-elsewhere.ics</D:href></C:no-uid-conflict></D:error>"},
                    TRefusalCase{"PreconditionFailed", 412, ""}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return info.param.name; });

// A refusal that is not about a UID held elsewhere stays a failure, with the
// server's answer.
TEST_F(ServerQuirks, ARefusedNewTaskWhoseUidIsNowhereFailsTheRunWithTheServersAnswer) {
    auto computer = SyncedComputer(0);
    computer->AddTask(QStringLiteral("Odd one"));
    proxy_->Play(QStringLiteral("answer"), kPut, QString(), {{QStringLiteral("status"), 400}});
    const TSyncComputer::TRun run = computer->Sync();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.error.contains(QStringLiteral("400"))) << run.error.toStdString();
    EXPECT_TRUE(ServerUids().isEmpty());
    ExpectSynced(computer->Sync());
    EXPECT_EQ(LocalUids(*computer), ServerUids()) << "stored by the next run";
}

// ---- a busy server -----------------------------------------------------------

// The sync service with the proxy's address as its account.
class TServiceThroughProxy {
public:
    TServiceThroughProxy(const QUrl& root, const QUrl& calendar) {
        Write("Tasks.xml", OneTabTaskFile(calendar));
        Write("Data.xml", "<Data><Configuration><Sync><Server>" + root.toString().toUtf8() +
                              "</Server><User>tester</User></Sync></Configuration>"
                              "<DefaultCategories/></Data>");
        files_ =
            std::make_unique<TDataFiles>(TDataPaths::InFolder(folder_.path()), TClock::System());
        files_->Configuration().LoadFromFile(files_->Paths().Configuration);
        files_->Tasks().LoadFromFile(files_->Paths().Tasks);
        TSyncTimings timings;
        timings.firstRetryMs = 200;
        timings.longestRetryMs = 60000;
        service_ = std::make_unique<TSyncService>(*files_, TClock::System(),
                                                  QStringLiteral("/snd/Beep.wav"), timings);
        service_->SetPassword(QString::fromLatin1(TRadicaleServer::kPassword));
    }
    TDataFiles& Files() { return *files_; }
    TSyncService& Service() { return *service_; }

private:
    void Write(const char* name, const QByteArray& text) {
        QFile file(folder_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder_;
    std::unique_ptr<TDataFiles> files_;
    std::unique_ptr<TSyncService> service_;
};

QByteArray HttpDate(const QDateTime& moment) {
    return QLocale::c()
        .toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

// 503 and 429 with a Retry-After in seconds or as a date: the next try
// waits until then, and then stores the task once.
TEST_F(ServerQuirks, ABusyServersRetryAfterIsWaitedForBeforeTheNextTry) {
    const struct {
        const char* name;
        int status;
        bool asDate;
    } cases[] = {{"503 in seconds", 503, false}, {"429 as a date", 429, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseNewCalendar();
        TServiceThroughProxy program(proxy_->Root(), proxy_->CalendarUrl(calendar_));
        const TXMLToDoType task = program.Files().Tasks().ToDoData().TaskData().Add();
        TTaskValues values;
        values.subject = QStringLiteral("Call the plumber");
        TaskElement::WriteNew(task, values, TClock::System().Now(), QString());
        task.SetTab(0);
        constexpr int kAskedSeconds = 3;
        const QDateTime asked = QDateTime::currentDateTimeUtc().addSecs(kAskedSeconds);
        const QString retryAfter =
            c.asDate ? QString::fromLatin1(HttpDate(asked)) : QString::number(kAskedSeconds);
        proxy_->Play(QStringLiteral("answer"), kPut, QString(),
                     {{QStringLiteral("status"), c.status},
                      {QStringLiteral("headers"),
                       QJsonObject{{QStringLiteral("Retry-After"), retryAfter}}}});

        program.Service().Begin();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return program.Service().Status().lastSuccess.isValid(); }, 20000));

        // From the refusal to the next request: as long as the server asked.
        const QJsonArray log = proxy_->Log();
        qsizetype refused = -1;
        for (qsizetype i = 0; i < log.size() && refused < 0; ++i)
            if (log[i][QStringLiteral("status")].toInt() == c.status)
                refused = i;
        ASSERT_GE(refused, 0);
        ASSERT_LT(refused + 1, log.size());
        const double refusedAt = log[refused][QStringLiteral("at")].toDouble();
        const double nextAt = log[refused + 1][QStringLiteral("at")].toDouble();
        const double waitedUntil =
            c.asDate ? double(asked.toSecsSinceEpoch()) : refusedAt + kAskedSeconds;
        // Seconds after the refusal, for a readable failure.
        const double waited = nextAt - refusedAt, askedFor = waitedUntil - refusedAt;
        EXPECT_GE(waited, askedFor - 0.1);
        EXPECT_LE(waited, askedFor + 3);
        EXPECT_EQ(ServerUids().size(), 1);
    }
}

// ---- broken and slow connections ----------------------------------------------

struct TBrokenCase {
    const char* name;
    const char* kind; // "reset" or "slow"
    const char* method;
    const char* body; // what the request's body holds
    double part;      // of the answer's bytes sent before the break
    // What the failed run says; none where the connection sends a store
    // again by itself when the answer to it broke off: that run may succeed.
    const char* error;
};

void PrintTo(const TBrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenAnswer : public ServerQuirks, public testing::WithParamInterface<TBrokenCase> {};

// An answer cut off by a reset, or one that stalls past the time limit,
// fails the run as a connection that failed, whatever part of it came; the
// next run finishes the work, nothing taken half and nothing there twice.
TEST_P(BrokenAnswer, FailsTheRunAsTheConnectionFailedAndTheNextRunEndsAlike) {
    const TBrokenCase& c = GetParam();
    auto computer = SyncedComputer(2);
    Peer({"add", calendar_, "from-the-peer", "From the peer"});
    Peer({"set", calendar_, computer->TaskBySubject(QStringLiteral("Task 0"))->Uid(), "SUMMARY",
          "Task 0 changed there"});
    computer->AddTask(QStringLiteral("New here"));
    proxy_->Play(QString::fromLatin1(c.kind), QString::fromLatin1(c.method), QString(),
                 {{QStringLiteral("body"), QString::fromLatin1(c.body)},
                  {QStringLiteral("part"), c.part},
                  {QStringLiteral("seconds"), 2.5 * kTimeLimitMs / 1000}});

    const TSyncComputer::TRun broken = computer->Sync();
    if (c.error) {
        EXPECT_FALSE(broken.ok);
        EXPECT_TRUE(broken.error.contains(QString::fromLatin1(c.error)))
            << broken.error.toStdString();
    }

    ExpectSynced(computer->Sync());
    EXPECT_EQ(computer->TaskCount(), 4);
    EXPECT_EQ(LocalUids(*computer), ServerUids());
    EXPECT_TRUE(computer->TaskBySubject(QStringLiteral("Task 0 changed there")));
    EXPECT_TRUE(computer->TaskByUid(QStringLiteral("from-the-peer")));
}

constexpr const char* kCutOff =
    "The connection to the server 127.0.0.1 broke off during its answer";
constexpr const char* kLate = "The server 127.0.0.1 did not answer in time";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAnswer,
    testing::Values(TBrokenCase{"ResetAfterTheObjectWasStored", "reset", "PUT", "", 0, nullptr},
                    TBrokenCase{"ResetWithinTheListing", "reset", "REPORT", kListing, 0.5, kCutOff},
                    TBrokenCase{"ResetWithinTheFetch", "reset", "REPORT", kFetch, 0.5, kCutOff},
                    TBrokenCase{"LateAfterTheObjectWasStored", "slow", "PUT", "", 0, kLate},
                    TBrokenCase{"StallWithinTheListing", "slow", "REPORT", kListing, 0.5, kLate},
                    TBrokenCase{"StallWithinTheFetch", "slow", "REPORT", kFetch, 0.5, kLate}),
    [](const testing::TestParamInfo<TBrokenCase>& info) { return info.param.name; });

} // namespace
