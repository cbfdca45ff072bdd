/*
 * Drives TLiveUpdater, a worker thread that fetches an update file from a host, against local HTTP
 * servers, and checks what it finds, when it ends and what it leaves on the disk. A test sets up a
 * server's answer, calls RequestCheck and polls with the event loop running. CheckRequested()
 * turning false means that the check is over, isFinished() that the thread itself has ended, after
 * a find or for want of a temporary file. The fixture points TMPDIR at a private folder before its
 * worker starts, so leftover files can be listed. Where the cause of an ending matters, the
 * transfer timeout is set either very short or far beyond the test.
 */
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "system/LiveUpdaterU.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Long enough for any machine; a hang still ends at the test's timeout.
constexpr int kPatience = 30'000;
// A transfer timeout far beyond the test's own: a transfer that is not cut
// short otherwise makes the test fail.
constexpr int kBeyondTheTest = 3'600'000;

// The tests count version 101 as newer and 100 as the running one. The default lines are expected
// back from Features() as "Faster" and "Notes".
QByteArray UpdateFile(int version, const QByteArray& lines = "Line1=Faster\r\nLine2=Notes\r\n") {
    return "[General]\r\nVersion=" + QByteArray::number(version) + "\r\n[Description]\r\n" + lines;
}

// An update file of exactly `size` bytes that announces version 101.
QByteArray NewerFileOfSize(qint64 size) {
    const QByteArray head = UpdateFile(101, "Line1=Big\r\n");
    // The head ends with a line break, so the padding forms a line of its own, and a leading ";"
    // makes that a comment in an INI file. The size must be at least that of the head.
    return head + QByteArray(size - head.size(), ';');
}

// Points an environment variable elsewhere for the life of the object.
class TEnvironmentVariable final {
public:
    TEnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    // Puts back what the constructor found, so two objects for the same variable have to be
    // nested, as a test's own TMPDIR is inside the fixture's.
    ~TEnvironmentVariable() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    // Needed next to the old value, because qgetenv gives an empty array both for an unset
    // variable and for an empty one.
    bool had_;
    QByteArray previous_;
};

// Each test has a server of its own and a private temporary folder, in
// which the worker's temporary files can be counted.
class LiveUpdater : public ::testing::Test {
protected:
    // The member initialisers have run by now, so TMPDIR already points at the private folder when
    // the thread starts.
    LiveUpdater() { updater->start(); }

    QStringList TemporaryFiles() const {
        return QDir(temporaryFolder.Root())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    bool CheckOver() {
        return QTest::qWaitFor([this] { return !updater->CheckRequested(); }, kPatience);
    }
    // The worker ends after a find.
    bool Finished() {
        return QTest::qWaitFor([this] { return updater->isFinished(); }, kPatience);
    }

    // The order of these members matters: the folder must exist before TMPDIR names it.
    // Destruction runs the other way round, so the worker goes first, while its server and folder
    // are still there.
    TTestFolder temporaryFolder;
    TEnvironmentVariable temporaryDirectory{"TMPDIR", temporaryFolder.Root().toLocal8Bit()};
    TLocalHttpServer server;
    std::unique_ptr<TLiveUpdater> updater = std::make_unique<TLiveUpdater>(kBeyondTheTest);
};

} // namespace

TEST_F(LiveUpdater, FindsANewerVersionWithItsLinesAndTellsTheUserInterfaceThread) {
    struct Case {
        const char* name;
        QByteArray file;
        QStringList features;
    };
    // The limit is inclusive: a file of exactly MaxDownloadSize bytes is accepted here, and one
    // byte more is refused in the next test.
    const Case cases[] = {
        {"an update file", UpdateFile(101), {"Faster", "Notes"}},
        {"a file of just the size limit", NewerFileOfSize(TLiveUpdater::MaxDownloadSize), {"Big"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A worker for each case, since its thread is over after a find and could not serve the
        // second one.
        auto worker = std::make_unique<TLiveUpdater>();
        worker->start();
        TLocalHttpServer site;
        site.Respond(200, c.file);
        QObject receiver;
        QList<QThread*> announcedOn;
        // With receiver as the context, the slot runs on the thread receiver lives on, which is
        // the test's. A direct call from the worker would record the worker's thread instead.
        QObject::connect(worker.get(), &TLiveUpdater::updateFound, &receiver,
                         [&announcedOn] { announcedOn << QThread::currentThread(); });

        worker->RequestCheck(site.Host());
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, kPatience));
        EXPECT_TRUE(worker->Found());
        EXPECT_EQ(worker->Features(), c.features);
        // The announcement is queued for this thread and may still be waiting when the worker has
        // finished, so it gets a wait of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !announcedOn.isEmpty(); }, kPatience));
        // Comparing the whole list also shows that the find was announced exactly once.
        EXPECT_EQ(announcedOn, QList<QThread*>{QThread::currentThread()});
        // Fatal, because the lines below index the first request.
        ASSERT_EQ(site.RequestCount(), 1);
        EXPECT_EQ(site.Requests()[0].method, "GET");
        EXPECT_EQ(site.Requests()[0].target, "/Tasklume/updates.ini");
        EXPECT_EQ(site.Requests()[0].headers.value("user-agent"),
                  "Mozilla/4.0 (compatible; MSIE 5.0; Windows XP)");
        EXPECT_EQ(TemporaryFiles(), QStringList());
    }
}

TEST_F(LiveUpdater, AnAnswerThatAnnouncesNothingNewerEndsTheCheckQuietlyAndTheWorkerWaitsOn) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        // When set, the server sends the body as the start of an answer of
        // this length and then falls silent.
        qint64 endlessLength = 0;
    };
    const Case cases[] = {
        {"the running version", 200, UpdateFile(100)},
        {"no version at all", 200, "[Description]\r\nLine1=Faster\r\n"},
        {"a page not found", 404, "<html><body><h1>Not Found</h1></body></html>"},
        {"a server error", 500, "<html><body>Internal Server Error</body></html>"},
        {"no text at all", 200, QByteArray("\x00\xFF\x01[General]\x00", 9)},
        {"a newer version past the size limit", 200,
         NewerFileOfSize(TLiveUpdater::MaxDownloadSize + 1)},
        // Only the size limit ends this one: the fixture's worker would
        // wait out the test before its transfer timeout.
        {"an endless answer", 200, NewerFileOfSize(TLiveUpdater::MaxDownloadSize + 1),
         100 * TLiveUpdater::MaxDownloadSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server and one worker serve all the cases, so requests are counted from here.
        const int before = server.RequestCount();
        if (c.endlessLength > 0)
            server.StallInBody(c.body, c.endlessLength);
        else
            server.Respond(c.status, c.body);
        updater->RequestCheck(server.Host());
        ASSERT_TRUE(CheckOver());
        // Exactly one more: a failed or useless answer is not fetched again within the same check.
        EXPECT_EQ(server.RequestCount(), before + 1);
        EXPECT_FALSE(updater->Found());
        EXPECT_TRUE(updater->Features().isEmpty());
        EXPECT_EQ(TemporaryFiles(), QStringList());
    }

    // A find by the same worker shows that none of the quiet endings above stopped its thread or
    // left it unable to take a request.
    server.Respond(200, UpdateFile(101));
    updater->RequestCheck(server.Host());
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(updater->Found());
    EXPECT_EQ(TemporaryFiles(), QStringList());
}

TEST_F(LiveUpdater, ARefusedConnectionEndsTheCheckAndALaterOneStillSucceeds) {
    updater->RequestCheck(TLocalHttpServer::ClosedHost());
    ASSERT_TRUE(CheckOver());
    EXPECT_FALSE(updater->Found());
    EXPECT_EQ(TemporaryFiles(), QStringList());
    // The thread has to survive the refused connection, or nobody would take up the request below.
    EXPECT_FALSE(updater->isFinished());

    server.Respond(200, UpdateFile(101));
    updater->RequestCheck(server.Host());
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(updater->Found());
}

TEST_F(LiveUpdater, WithoutATemporaryFolderToWriteToTheWorkerEnds) {
    // A folder in which nobody, not even root, can make a file.
    const TEnvironmentVariable blocked("TMPDIR", "/proc");
    server.Respond(200, UpdateFile(101));
    // The worker was started under the fixture's TMPDIR, so this relies on the folder being looked
    // up during the check and not at the start.
    updater->RequestCheck(server.Host());
    ASSERT_TRUE(Finished());
    EXPECT_FALSE(updater->Found());
    // The server had a newer version ready, yet was not asked: the temporary file comes before the
    // request.
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(LiveUpdater, ASettingThatIsNoBareHostFetchesNothing) {
    // A real update is on offer, and nearly all the strings below contain the real host. One that
    // was accepted by mistake could therefore reach the server and be counted.
    server.Respond(200, UpdateFile(101));
    const QString host = server.Host();
    const QString hosts[] = {
        "",
        host + "/x?y",
        host + "/Tasklume/updates.ini#",
        "user@" + host,
        "user:secret@" + host,
        "127.0.0.1 :" + host.section(':', 1),
        " " + host,
        host + "\r\n",
        "http://" + host,
        "//" + host,
    };
    for (const QString& refused : hosts) {
        SCOPED_TRACE(refused.toStdString());
        updater->RequestCheck(refused);
        // Asked without waiting first: a refused setting must not leave a request pending.
        EXPECT_FALSE(updater->CheckRequested());
        ASSERT_TRUE(CheckOver());
        EXPECT_EQ(server.RequestCount(), 0);
    }
    EXPECT_FALSE(updater->Found());
}

// Qt never sends a request for a loopback address through a proxy, so the
// site listens on another address of this machine.
TEST_F(LiveUpdater, GoesDirectlyToTheSiteWhateverProxyTheProcessIsGiven) {
    QHostAddress ownAddress;
    // Any address that is not loopback will do; the last one listed is taken.
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            ownAddress = address;
    if (ownAddress.isNull())
        GTEST_SKIP() << "this machine has no address but the loopback one";
    TLocalHttpServer site(ownAddress);
    site.Respond(200, UpdateFile(101));
    // A proxy that takes requests and never answers them.
    TLocalHttpServer proxy;
    proxy.StaySilent();
    const QByteArray proxyAddress = "http://" + proxy.Host().toLatin1();

    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"the environment's proxy",
         [] {
             QNetworkProxyFactory::setUseSystemConfiguration(true);
         }},
        {"a proxy for the whole application",
         [&proxy] {
             QNetworkProxy::setApplicationProxy(
                 QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                               quint16(proxy.Host().section(':', 1).toUInt())));
         }},
    };
    const TEnvironmentVariable lower("http_proxy", proxyAddress);
    const TEnvironmentVariable upper("HTTP_PROXY", proxyAddress);
    // Emptied so that an exception list set on the machine cannot exempt the site from the proxy.
    const TEnvironmentVariable exceptions("no_proxy", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also runs when a failed ASSERT leaves the loop, so one case's proxy cannot leak into the
        // next case or into later tests.
        const auto restore = qScopeGuard([] {
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        });
        c.set();
        const int proxied = proxy.RequestCount();
        const int direct = site.RequestCount();

        // An ordinary request of this process goes through the proxy.
        QNetworkAccessManager ordinary;
        const std::unique_ptr<QNetworkReply> reply(
            ordinary.get(QNetworkRequest(QUrl("http://" + site.Host() + "/"))));
        // The control for this case: it proves that the proxy setting is in force. Without it, a
        // worker that reaches the site directly would prove nothing.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return proxy.RequestCount() == proxied + 1; }, kPatience));

        TLiveUpdater worker;
        worker.start();
        worker.RequestCheck(site.Host());
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isFinished(); }, kPatience));
        EXPECT_TRUE(worker.Found());
        EXPECT_EQ(site.RequestCount(), direct + 1);
        // Still only the ordinary request, so the worker did not try the proxy even once before
        // going direct.
        EXPECT_EQ(proxy.RequestCount(), proxied + 1);
    }
}

// How a server holds a transfer.
enum class THold { InTheBody, BeforeAnswering };

void Hold(TLocalHttpServer& site, THold hold) {
    // Announces 100,000 bytes but sends only a short update file, so the client is left waiting
    // for the rest.
    if (hold == THold::InTheBody)
        site.StallInBody(UpdateFile(101), 100'000);
    else
        site.StaySilent();
}

TEST_F(LiveUpdater, AbandonsATransferThatFallsSilentAndWaitsOn) {
    for (const THold hold : {THold::InTheBody, THold::BeforeAnswering}) {
        SCOPED_TRACE(hold == THold::InTheBody ? "in the body" : "before answering");
        // A transfer timeout of 200 ms, so here the silence itself ends the check, long before
        // kPatience runs out.
        TLiveUpdater worker(200);
        worker.start();
        TLocalHttpServer site;
        Hold(site, hold);
        worker.RequestCheck(site.Host());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.CheckRequested(); }, kPatience));
        // What came before the silence is no update file, even when it
        // looks like one.
        EXPECT_FALSE(worker.Found());
        EXPECT_EQ(TemporaryFiles(), QStringList());

        site.Respond(200, UpdateFile(101));
        // The same worker asks again, which shows that an abandoned transfer leaves it fit for the
        // next one.
        worker.RequestCheck(site.Host());
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isFinished(); }, kPatience));
        EXPECT_TRUE(worker.Found());
    }
}

TEST_F(LiveUpdater, EndsAtOnceWhileAServerHoldsTheTransferAndLeavesNoFile) {
    for (const THold hold : {THold::InTheBody, THold::BeforeAnswering}) {
        SCOPED_TRACE(hold == THold::InTheBody ? "in the body" : "before answering");
        TLocalHttpServer site;
        Hold(site, hold);
        // Only the end itself can cut the transfer short.
        auto worker = std::make_unique<TLiveUpdater>(kBeyondTheTest);
        worker->start();
        worker->RequestCheck(site.Host());
        // Waits until the request has arrived, so that the worker is destroyed in the middle of a
        // transfer and not before it began.
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.RequestCount() == 1; }, kPatience));
        // The file must be there now, or the empty listing after the reset would say nothing about
        // cleaning up.
        EXPECT_EQ(TemporaryFiles().size(), 1);

        // The destructor has to break off the transfer and end the thread by itself; the timeout
        // of an hour would come far too late.
        worker.reset();
        EXPECT_EQ(TemporaryFiles(), QStringList());
    }
}
