// The CalDAV jobs against a real Radicale, and against a stand-in server
// for the faults a real one will not show on demand.
#include "RadicaleServer.h"
#include "support/LocalHttpServer.h"
#include "sync/DavChangesJob.h"
#include "sync/DavDiscoveryJob.h"
#include "sync/DavItemJobs.h"
#include "sync/DavMakeCalendarJob.h"
#include "sync/DavMultistatus.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TDavAccount AccountFor(const QUrl& server) {
    TDavAccount account;
    account.server = server;
    account.user = QString::fromLatin1(TRadicaleServer::kUser);
    account.password = QString::fromLatin1(TRadicaleServer::kPassword);
    account.timeoutMs = 3000;
    return account;
}

// Runs the job to its end.
bool RunJob(TDavJob& job, const std::function<void()>& start) {
    QSignalSpy finished(&job, &TDavJob::finished);
    start();
    return !finished.isEmpty() || finished.wait(20000);
}

TEST(DavDiscovery, FindsTheTaskCalendarsOfARealServerWithTheirProperties) {
    if (!TRadicaleServer::Available())
        GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "tasks", "VTODO"});
    RunPeer(server, {"mkcal", "events", "VEVENT"});
    RunPeer(server, {"mkcal", "mixed", "VEVENT,VTODO"});

    TDavTransport transport(AccountFor(server.Root()));
    TDavMakeCalendarJob make(transport, server.Root().resolved(QUrl(QStringLiteral("/tester/"))),
                             QStringLiteral("Shopping <& \"more\">"), QStringLiteral("#FF8000FF"));
    ASSERT_TRUE(RunJob(make, [&] { make.Start(); }));
    ASSERT_FALSE(make.Failed()) << make.Error().message.toStdString();

    TDavDiscoveryJob discovery(transport);
    ASSERT_TRUE(RunJob(discovery, [&] { discovery.Start(); }));
    ASSERT_FALSE(discovery.Failed()) << discovery.Error().message.toStdString();
    EXPECT_EQ(discovery.HomeSet().path(), "/tester/");
    QStringList found;
    for (const TDavCalendarInfo& calendar : discovery.Calendars()) {
        found.append(calendar.url.path());
        EXPECT_TRUE(calendar.syncCollection) << calendar.url.path().toStdString();
        EXPECT_FALSE(calendar.syncToken.isEmpty());
        EXPECT_FALSE(calendar.ctag.isEmpty());
        if (calendar.url == make.Calendar()) {
            EXPECT_EQ(calendar.displayName, "Shopping <& \"more\">");
            EXPECT_EQ(calendar.color, "#FF8000FF");
        }
    }
    found.sort();
    QStringList expected{"/tester/tasks/", "/tester/mixed/", make.Calendar().path()};
    expected.sort();
    EXPECT_EQ(found, expected) << "the calendar for events only is left out";
    EXPECT_GE(transport.RequestCount(), 3);
}

TEST(DavDiscovery, AWrongPasswordIsReportedWithTheServersAnswer) {
    if (!TRadicaleServer::Available())
        GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    TDavAccount account = AccountFor(server.Root());
    account.password = QStringLiteral("wrong");
    TDavTransport transport(account);
    TDavDiscoveryJob discovery(transport);
    ASSERT_TRUE(RunJob(discovery, [&] { discovery.Start(); }));
    EXPECT_TRUE(discovery.Failed());
    EXPECT_TRUE(discovery.Error().message.contains(QStringLiteral("401")))
        << discovery.Error().message.toStdString();
    EXPECT_FALSE(discovery.Error().message.contains(QStringLiteral("wrong")));
}

// A stand-in server that answers every request the same way.
class DavFaults : public testing::Test {
protected:
    QUrl Item() const {
        return QUrl(QStringLiteral("http://%1/tester/tasks/a.ics").arg(http.Host()));
    }
    TLocalHttpServer http;
    TDavTransport transport{QuickAccount(QUrl(QStringLiteral("http://%1/").arg(http.Host())))};

private:
    // A stand-in that stays silent need not be waited for long.
    static TDavAccount QuickAccount(const QUrl& server) {
        TDavAccount account = AccountFor(server);
        account.timeoutMs = 1000;
        return account;
    }
};

struct TFaultCase {
    const char* name;
    int status;
    bool conflict;
    const char* inMessage;
};

class DavPutFaults : public DavFaults, public testing::WithParamInterface<TFaultCase> {};

TEST_P(DavPutFaults, EachAnswerIsReportedAsItMeans) {
    const TFaultCase& c = GetParam();
    http.Respond(c.status, "");
    TDavPutJob put(transport, Item(), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "\"v1\"");
    ASSERT_TRUE(RunJob(put, [&] { put.Start(); }));
    EXPECT_EQ(put.Conflict(), c.conflict);
    EXPECT_EQ(put.Failed(), std::string(c.inMessage) != "");
    EXPECT_TRUE(put.Error().message.contains(QString::fromLatin1(c.inMessage)))
        << put.Error().message.toStdString();
    ASSERT_EQ(http.RequestCount(), 1);
    EXPECT_EQ(http.Requests()[0].headers.value("if-match"), "\"v1\"");
    EXPECT_TRUE(http.Requests()[0].headers.value("authorization").startsWith("Basic "));
}

INSTANTIATE_TEST_SUITE_P(Statuses, DavPutFaults,
                         testing::Values(TFaultCase{"Ok200", 200, false, ""},
                                         TFaultCase{"Created201", 201, false, ""},
                                         TFaultCase{"NoContent204", 204, false, ""},
                                         TFaultCase{"ChangedMeanwhile412", 412, true, "412"},
                                         TFaultCase{"Conflict409", 409, false, "409"},
                                         TFaultCase{"ServerError500", 500, false, "500"}),
                         [](const testing::TestParamInfo<TFaultCase>& info) {
                             return info.param.name;
                         });

TEST_F(DavFaults, ANewObjectIsStoredOnlyWhereNoneIs) {
    http.Respond(201, "");
    TDavPutJob put(transport, Item(), "x", {});
    ASSERT_TRUE(RunJob(put, [&] { put.Start(); }));
    EXPECT_EQ(http.Requests().value(0).headers.value("if-none-match"), "*");
    EXPECT_FALSE(http.Requests().value(0).headers.contains("if-match"));
}

TEST_F(DavFaults, ARemovalOfAnObjectAlreadyGoneSucceeds) {
    http.Respond(404, "");
    TDavDeleteJob remove(transport, Item(), "\"v1\"");
    ASSERT_TRUE(RunJob(remove, [&] { remove.Start(); }));
    EXPECT_FALSE(remove.Failed());
    EXPECT_EQ(http.Requests().value(0).headers.value("if-match"), "\"v1\"");
}

TEST_F(DavFaults, AServerThatAcceptsAndNeverAnswersTimesOut) {
    http.StaySilent();
    TDavPutJob put(transport, Item(), "x", {});
    ASSERT_TRUE(RunJob(put, [&] { put.Start(); }));
    EXPECT_EQ(put.Error().failure, TDavFailure::Timeout);
    EXPECT_TRUE(put.Error().message.contains(QStringLiteral("did not answer in time")));
}

TEST_F(DavFaults, AnAnswerBeyondItsLimitIsCutOff) {
    http.StallInBody(QByteArray(1000, 'x'), 2 * TDavRequest::kMaxItemBytes);
    TDavPutJob put(transport, Item(), "x", {});
    ASSERT_TRUE(RunJob(put, [&] { put.Start(); }));
    EXPECT_EQ(put.Error().failure, TDavFailure::TooLarge);
}

TEST_F(DavFaults, ARefusedTokenIsAskedAgainWithAnEmptyOne) {
    http.Respond(409, "<error xmlns=\"DAV:\"><valid-sync-token/></error>");
    TDavChangesJob changes(transport, Item().resolved(QUrl(QStringLiteral("./"))),
                           {true, QStringLiteral("old"), {}});
    ASSERT_TRUE(RunJob(changes, [&] { changes.Start(); }));
    EXPECT_EQ(http.RequestCount(), 2) << "once with the token, once without";
    EXPECT_TRUE(changes.Failed());
}

// A busy server's Retry-After reaches the failure of the job that met it,
// in either form, and only with the answers that mean "come back later".
TEST_F(DavFaults, ABusyServersRetryAfterTravelsWithTheFailure) {
    const auto inSeconds = [](qint64 seconds) {
        return "Retry-After: " + QLocale::c()
                                     .toString(QDateTime::currentDateTimeUtc().addSecs(seconds),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                     .toLatin1();
    };
    const struct {
        const char* name;
        int status;
        QByteArray header;
        qint64 lowestMs, highestMs;
    } cases[] = {
        {"503 in seconds", 503, "Retry-After: 120", 120000, 120000},
        {"429 in seconds", 429, "Retry-After: 7", 7000, 7000},
        {"503 as a date", 503, inSeconds(90), 85000, 90000},
        {"429 as a date", 429, inSeconds(600), 595000, 600000},
        {"a date already past", 503, inSeconds(-60), 0, 0},
        {"neither form", 503, "Retry-After: soon", 0, 0},
        {"none", 503, "X-Other: 1", 0, 0},
        {"an error that asks nothing", 500, "Retry-After: 120", 0, 0},
    };
    for (const auto& c : cases) {
        http.Respond(c.status, "", {c.header});
        TDavPutJob put(transport, Item(), "x", {});
        ASSERT_TRUE(RunJob(put, [&] { put.Start(); })) << c.name;
        EXPECT_TRUE(put.Failed()) << c.name;
        EXPECT_EQ(put.Error().status, c.status) << c.name;
        EXPECT_GE(put.Error().retryAfterMs, c.lowestMs) << c.name;
        EXPECT_LE(put.Error().retryAfterMs, c.highestMs) << c.name;
    }
}

TEST(DavRetryAfter, ReadsSecondsAndEveryFormOfAnHttpDate) {
    const QDateTime now = QDateTime(QDate(1994, 11, 6), QTime(8, 47, 37), Qt::UTC);
    const std::pair<const char*, qint64> cases[] = {
        {"120", 120000},
        {" 0 ", 0},
        {"-5", 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 120000},  // the form of today
        {"Sunday, 06-Nov-94 08:49:37 GMT", 120000}, // the older forms
        {"Sun Nov  6 08:49:37 1994", 120000},
        {"Sun, 06 Nov 1994 08:40:00 GMT", 0},
        {"", 0},
        {"in a while", 0},
    };
    for (const auto& [header, ms] : cases)
        EXPECT_EQ(DavRetryAfterMs(header, now), ms) << header;
    EXPECT_EQ(DavRetryAfterMs("99999999999", now), 24 * 60 * 60 * 1000LL) << "no overflow";
}

TEST(DavTransport, SendsThePasswordInTheClearOnlyToThisComputerOrWhenAccepted) {
    TDavAccount account = AccountFor(QUrl(QStringLiteral("http://calendar.example.org/")));
    TDavTransport refusing(account);
    EXPECT_FALSE(refusing.RefusalOf(account.server).isEmpty());
    EXPECT_TRUE(
        refusing.RefusalOf(QUrl(QStringLiteral("https://calendar.example.org/"))).isEmpty());
    EXPECT_TRUE(refusing.RefusalOf(QUrl(QStringLiteral("http://127.0.0.1:5232/"))).isEmpty());
    EXPECT_TRUE(refusing.RefusalOf(QUrl(QStringLiteral("http://[::1]:5232/"))).isEmpty());
    EXPECT_FALSE(refusing.RefusalOf(QUrl(QStringLiteral("ftp://calendar.example.org/"))).isEmpty());
    account.plainHttpAccepted = true;
    EXPECT_TRUE(TDavTransport(account).RefusalOf(account.server).isEmpty());

    TDavPutJob put(refusing, account.server.resolved(QUrl(QStringLiteral("a.ics"))), "x", {});
    ASSERT_TRUE(RunJob(put, [&] { put.Start(); }));
    EXPECT_EQ(put.Error().failure, TDavFailure::InsecureAddress);
    EXPECT_EQ(refusing.RequestCount(), 0);
}

TEST(DavTransport, FollowsNoRedirectThatLowersTheProtection) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"https://a.example/.well-known/caldav", "https://a.example/dav/", true},
        {"https://a.example/.well-known/caldav", "http://a.example/dav/", false},
        {"https://a.example/.well-known/caldav", "https://b.example/dav/", true},
        {"http://127.0.0.1/.well-known/caldav", "http://127.0.0.1/", true},
        {"http://a.example/.well-known/caldav", "http://b.example/", false},
        {"https://a.example/", "file:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDavTransport::RedirectAllowed(QUrl(QString::fromLatin1(c.from)),
                                                 QUrl(QString::fromLatin1(c.to))),
                  c.allowed)
            << c.from << " -> " << c.to;
}

TEST(DavHrefs, UserTextIsEncodedAndServerHrefsStayOnTheServer) {
    EXPECT_EQ(DavPathSegment(QStringLiteral("a/b?c#d e%")), "a%2Fb%3Fc%23d%20e%25");
    const QUrl calendar(QStringLiteral("https://dav.example/tester/tasks/"));
    EXPECT_EQ(DavResolveHref(calendar, QStringLiteral("/tester/tasks/x.ics")).toString(),
              "https://dav.example/tester/tasks/x.ics");
    EXPECT_EQ(DavResolveHref(calendar, QStringLiteral("x.ics")).toString(),
              "https://dav.example/tester/tasks/x.ics");
    EXPECT_FALSE(DavResolveHref(calendar, QStringLiteral("https://evil.example/x.ics")).isValid());
    EXPECT_FALSE(DavResolveHref(calendar, QStringLiteral("http://dav.example/x.ics")).isValid());
    EXPECT_FALSE(DavResolveHref(calendar, QStringLiteral("//evil.example/x.ics")).isValid());
}

TEST(DavMultistatus, ReadsResponsesAndRefusesDocumentTypes) {
    const QByteArray answer =
        "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
        "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:response><d:href>/t/a.ics</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
        "<c:supported-calendar-component-set><c:comp "
        "name=\"vtodo\"/></c:supported-calendar-component-set>"
        "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
        "<d:propstat><d:prop><d:displayname/></d:prop><d:status>HTTP/1.1 404 Not "
        "Found</d:status></d:propstat>"
        "</d:response><d:response><d:href>/t/b.ics</d:href><d:status>HTTP/1.1 404 Not "
        "Found</d:status></d:response>"
        "<d:sync-token>tok-2</d:sync-token></d:multistatus>";
    const TDavMultistatus read = DavXml::ParseMultistatus(answer);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.responses.size(), 2);
    EXPECT_EQ(read.syncToken, "tok-2");
    const TDavProperty* etag = read.responses[0].Find(DavXml::Name(DavXml::kDav, "getetag"));
    ASSERT_TRUE(etag);
    EXPECT_EQ(etag->text, "\"1\"");
    EXPECT_FALSE(read.responses[0].Find(DavXml::Name(DavXml::kDav, "displayname")))
        << "found only with 200";
    EXPECT_EQ(read.responses[0]
                  .Find(DavXml::Name(DavXml::kCalDav, "supported-calendar-component-set"))
                  ->components,
              QStringList{"vtodo"});
    EXPECT_EQ(read.responses[1].status, 404);

    const char* refused[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<d:multistatus xmlns:d=\"DAV:\"><d:sync-token>&b;</d:sync-token></d:multistatus>",
        "<?xml version=\"1.0\"?><!DOCTYPE m SYSTEM \"file:///etc/passwd\"><d:multistatus "
        "xmlns:d=\"DAV:\"/>",
        "<html><body>Login</body></html>",
        "<d:multistatus xmlns:d=\"DAV:\"><d:response>",
    };
    for (const char* text : refused)
        EXPECT_FALSE(DavXml::ParseMultistatus(text).error.isEmpty()) << text;
}

} // namespace
