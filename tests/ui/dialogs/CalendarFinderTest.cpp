/*
 * Drives TCalendarFinder through finding calendars, making one, failing, meeting an unknown
 * certificate and being stopped. The finder works asynchronously, so each test attaches
 * TFinderSignals first, starts the work, and waits in the event loop until a signal is counted.
 * The counts are never reset, so a second step on the same finder waits for more than one. The
 * address checks at the end are static and need neither a server nor waiting.
 */
#include "ui/dialogs/CalendarFinder.h"

#include "../../sync/RadicaleServer.h"
#include "support/LocalHttpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The "Sync" page's connection without the page, and without a display:
// against a real Radicale on 127.0.0.1, with python3-caldav as another
// client, and a local server that never answers.

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// test takes the full 20 seconds.
constexpr int kWaitMs = 20000;

// Without a pinned fingerprint the account relies on the system's own judgement of the
// certificate.
TDavAccount AccountOf(const TRadicaleServer& server, const QString& password,
                      const QByteArray& pinned = {}) {
    TDavAccount account;
    account.server = server.Root();
    account.user = QString::fromLatin1(TRadicaleServer::kUser);
    account.password = password;
    account.pinnedCertificate = pinned;
    return account;
}

// Every signal of one finder, to wait for its end and see that it ended
// one way only.
struct TFinderSignals {
    // Create this before calling Find() or MakeCalendar(), since a spy records only what is
    // emitted after it is attached.
    explicit TFinderSignals(TCalendarFinder& finder)
        : found(&finder, &TCalendarFinder::calendarsFound),
          made(&finder, &TCalendarFinder::calendarMade),
          untrusted(&finder, &TCalendarFinder::certificateUntrusted),
          failed(&finder, &TCalendarFinder::failed) {}
    // Adding up all four signals shows a finder that ends twice: a failure followed by a result
    // would give 2 and not 1.
    qsizetype Count() const {
        return found.size() + made.size() + untrusted.size() + failed.size();
    }
    // This fits only the first piece of work. Once a signal has been counted it returns at once,
    // so later steps wait for Count() > 1 themselves.
    bool WaitForEnd() {
        return QTest::qWaitFor([this] { return Count() > 0; }, kWaitMs);
    }
    // Gives the text of the first failure, or an empty string when there was none, so it can be
    // added to any assertion message.
    QString Failure() const {
        return failed.isEmpty() ? QString() : failed.first().first().toString();
    }

    QSignalSpy found;
    QSignalSpy made;
    QSignalSpy untrusted;
    QSignalSpy failed;
};

// Sorting makes the comparison independent of the order in which the calendars are listed.
QStringList Names(const QList<TDavCalendarInfo>& calendars) {
    QStringList names;
    for (const TDavCalendarInfo& calendar : calendars)
        names << calendar.displayName;
    names.sort();
    return names;
}

class CalendarFinder : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test body from running, so the tests of this fixture may
    // take the server for granted.
    void SetUp() override {
        if (!TRadicaleServer::Available())
            GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    }
};

TEST_F(CalendarFinder, FindsTheTaskCalendarsAndMakesANewOneInTheirHome) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores", "VTODO"});
    // A calendar for events only must be left out of the result, which is for tasks.
    RunPeer(server, {"mkcal", "meetings", "VEVENT"});
    TCalendarFinder finder;
    EXPECT_FALSE(finder.CanMakeCalendars()) << "no home known yet";

    TFinderSignals heard(finder);
    finder.Find(AccountOf(server, TRadicaleServer::kPassword));
    EXPECT_TRUE(finder.Busy());
    ASSERT_TRUE(heard.WaitForEnd());
    ASSERT_EQ(heard.found.size(), 1) << heard.Failure().toStdString();
    EXPECT_FALSE(finder.Busy());
    EXPECT_EQ(Names(finder.Calendars()), QStringList{"chores"}) << "not the one for events";
    ASSERT_TRUE(finder.CanMakeCalendars());

    // The & and the angle brackets have to be escaped in the XML that CalDAV uses, so a name that
    // comes back unchanged shows that it is written and read properly.
    const QString name = QStringLiteral("Garden & <yard>");
    finder.MakeCalendar(name);
    // The search has already counted one signal, so the end of this step is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.Count() > 1; }, kWaitMs));
    ASSERT_EQ(heard.made.size(), 1) << heard.Failure().toStdString();
    const auto made = heard.made.first().first().value<TDavCalendarInfo>();
    EXPECT_EQ(made.displayName, name);
    // The sort is case-sensitive, which puts the capital G before the small c.
    EXPECT_EQ(Names(finder.Calendars()), (QStringList{"Garden & <yard>", "chores"}));
    const QByteArray listed = RunPeer(server, {"calendars"});
    // The other client prints a path, a tab and the name, so only the path of the new calendar's
    // address is compared.
    EXPECT_TRUE(listed.contains((QUrl(made.url).path() + '\t' + name).toUtf8()))
        << "the other client sees it under its name: " << listed.toStdString();

    // Forgetting drops the home as well as the list, so a new calendar needs a new search first.
    finder.Forget();
    EXPECT_FALSE(finder.CanMakeCalendars());
    EXPECT_TRUE(finder.Calendars().isEmpty());
}

TEST_F(CalendarFinder, AConnectionThatFailsSaysWhy) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    TRadicaleServer stopped;
    ASSERT_TRUE(stopped.Started()) << stopped.Failure().toStdString();
    // The server is started to get a real address and then stopped, so nothing answers there any
    // more.
    stopped.Stop();
    const struct {
        const char* name;
        TDavAccount account;
        QString message; // the start of it
    } cases[] = {
        {"a refused password", AccountOf(server, QStringLiteral("wrong")),
         QStringLiteral("The server refused the user name or the password.")},
        {"no server there", AccountOf(stopped, TRadicaleServer::kPassword), QString()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TCalendarFinder finder;
        TFinderSignals heard(finder);
        finder.Find(test.account);
        ASSERT_TRUE(heard.WaitForEnd());
        ASSERT_EQ(heard.failed.size(), 1);
        EXPECT_EQ(heard.Count(), 1) << "one end only";
        EXPECT_FALSE(heard.Failure().isEmpty());
        // The second case expects no particular wording: startsWith() accepts any text for its
        // empty message, and the check above still demands that there is some.
        EXPECT_TRUE(heard.Failure().startsWith(test.message)) << heard.Failure().toStdString();
        EXPECT_FALSE(finder.Busy());
        EXPECT_FALSE(finder.CanMakeCalendars());
    }
}

TEST_F(CalendarFinder, ACertificateTheSystemDoesNotVouchForIsNamedAndPassesOncePinned) {
    // This server uses a certificate that the system does not know.
    TRadicaleServer server(true);
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    TCalendarFinder finder;
    TFinderSignals heard(finder);
    finder.Find(AccountOf(server, TRadicaleServer::kPassword));
    ASSERT_TRUE(heard.WaitForEnd());
    ASSERT_EQ(heard.untrusted.size(), 1) << heard.Failure().toStdString();
    EXPECT_EQ(heard.Count(), 1);
    // The signal carries the fingerprint as its first argument. It is taken from there and passed
    // back below, so the test shows that the reported value is the one that works as a pin.
    const QByteArray fingerprint = heard.untrusted.first().first().toByteArray();
    EXPECT_EQ(fingerprint, server.CertificateFingerprint());
    EXPECT_TRUE(finder.Calendars().isEmpty());

    // The same finder and spies are used again, so the untrusted signal is still counted and the
    // wait is for a second one.
    finder.Find(AccountOf(server, TRadicaleServer::kPassword, fingerprint));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.Count() > 1; }, kWaitMs));
    ASSERT_EQ(heard.found.size(), 1) << heard.Failure().toStdString();
    EXPECT_EQ(Names(finder.Calendars()), QStringList{"chores"});
}

TEST_F(CalendarFinder, StoppedInTheMiddleItEndsWithoutAWordAndCanStartAgain) {
    TLocalHttpServer silent;
    silent.StaySilent();
    TCalendarFinder finder;
    TFinderSignals heard(finder);
    TDavAccount account;
    account.server = QUrl(QStringLiteral("http://%1/").arg(silent.Host()));
    account.user = QStringLiteral("someone");
    account.password = QStringLiteral("secret");
    finder.Find(account);
    // Waiting until the request has arrived makes sure that Stop() interrupts work under way and
    // not work that has yet to begin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.RequestCount() > 0; }, kWaitMs));
    ASSERT_TRUE(finder.Busy());
    finder.Stop();
    EXPECT_FALSE(finder.Busy());
    // The wait keeps the event loop running, so a signal delivered late would still be counted.
    // Checking right after Stop() could miss it.
    QTest::qWait(200);
    EXPECT_EQ(heard.Count(), 0) << "stopped work says nothing";

    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    finder.Find(AccountOf(server, TRadicaleServer::kPassword));
    // WaitForEnd() can be used here because the stopped search left the count at 0.
    ASSERT_TRUE(heard.WaitForEnd());
    EXPECT_EQ(heard.found.size(), 1) << heard.Failure().toStdString();
}

TEST_F(CalendarFinder, AServerThatRefusesNewCalendarsSaysSo) {
    // Every collection may be read; only the principal may be written.
    TRadicaleServer server(false, "[principal]\nuser: .+\ncollection: {user}\npermissions: RW\n"
                                  "[others]\nuser: .+\ncollection: .*\npermissions: rR\n");
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    TCalendarFinder finder;
    TFinderSignals heard(finder);
    finder.Find(AccountOf(server, TRadicaleServer::kPassword));
    ASSERT_TRUE(heard.WaitForEnd());
    // Finding the home is enough for this to be true. Whether the server permits a new calendar
    // shows only when one is asked for.
    ASSERT_TRUE(finder.CanMakeCalendars()) << heard.Failure().toStdString();
    finder.MakeCalendar(QStringLiteral("Home"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.Count() > 1; }, kWaitMs));
    EXPECT_EQ(heard.Failure(), "this server does not let Tasklume create calendars");
    EXPECT_TRUE(heard.made.isEmpty());
    // The refused calendar must not be added to the list.
    EXPECT_TRUE(finder.Calendars().isEmpty());
    EXPECT_TRUE(finder.CanMakeCalendars()) << "the home found stays";
}

// This uses no fixture, so it runs even where Radicale is not installed.
TEST(CalendarFinderAddress, SaysWhatKeepsItFromConnecting) {
    const struct {
        QString address;
        QString problem; // the start of it; empty: none
        bool askFirst;
    } cases[] = {
        {QString(), QStringLiteral("Type the address of the server."), false},
        {QStringLiteral("https://"), QStringLiteral("\"https://\" is no server address."), false},
        {QStringLiteral("https://a b/"), QStringLiteral("\"https://a b/\" is no server address."),
         false},
        {QStringLiteral("ftp://127.0.0.1/"),
         QStringLiteral("The server address must start with https://"), false},
        {QStringLiteral("https://dav.example.com/"), QString(), false},
        {QStringLiteral("http://dav.example.com/"), QString(), true},
        {QStringLiteral("http://127.0.0.1:5232/"), QString(), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address.toStdString());
        const QString problem = TCalendarFinder::AddressProblem(test.address);
        // The emptiness is compared first because startsWith() would accept any problem where none
        // is expected.
        EXPECT_EQ(problem.isEmpty(), test.problem.isEmpty()) << problem.toStdString();
        EXPECT_TRUE(problem.startsWith(test.problem)) << problem.toStdString();
        if (problem.isEmpty()) {
            EXPECT_EQ(TCalendarFinder::NeedsPlainHttpConsent(QUrl(test.address)), test.askFirst);
        }
    }
}

} // namespace
