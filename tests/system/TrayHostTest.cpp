#include "support/FakeStatusNotifierWatcher.h"
#include "system/PlatformServices.h"
#include "system/linux/StatusNotifierTrayHost.h"
#include "system/linux/XEmbedTrayHost.h"
#include "system/null/NullServices.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each change of the tray arrives as one report, with the new answer.
void ExpectReport(QSignalSpy& reports, const TTrayHost& host, bool available) {
    ASSERT_TRUE(reports.count() > 0 || reports.wait(10000)) << "no report of the change";
    EXPECT_EQ(reports.takeFirst().at(0).toBool(), available);
    EXPECT_EQ(host.Available(), available);
    QTest::qWait(100);
    EXPECT_TRUE(reports.isEmpty()) << "one report per change";
}

} // namespace

TEST(TrayHost, AStatusNotifierTrayIsThereWhileTheWatcherRuns) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus (test.sh provides one)";
    TStatusNotifierTrayHost host(QDBusConnection::sessionBus());
    QSignalSpy reports(&host, &TTrayHost::availabilityChanged);
    EXPECT_FALSE(host.Available());
    EXPECT_FALSE(TStatusNotifierTrayHost::HostRegistered(QDBusConnection::sessionBus()));
    {
        TFakeStatusNotifierWatcher watcher;
        ASSERT_TRUE(watcher.Registered());
        ExpectReport(reports, host, true);
        EXPECT_TRUE(TStatusNotifierTrayHost::HostRegistered(QDBusConnection::sessionBus()));

        // The desktop's session picks that kind of tray.
        const auto services = TPlatformServices::ForPlatform(QStringLiteral("xcb"));
        EXPECT_NE(dynamic_cast<TStatusNotifierTrayHost*>(&services->Tray()), nullptr);
    }
    ExpectReport(reports, host, false);
}

TEST(TrayHost, AnXEmbedTrayIsThereWhileSomeoneOwnsTheTraySelection) {
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X server (test.sh provides one)";
    TXEmbedTrayHost host;
    QSignalSpy reports(&host, &TTrayHost::availabilityChanged);
    EXPECT_FALSE(host.Available());
    QProcess trayer;
    trayer.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                            "--height", "24", "--SetDockType", "false"});
    if (!trayer.waitForStarted(3000))
        GTEST_SKIP() << "trayer is not installed";
    ExpectReport(reports, host, true);
    trayer.terminate();
    trayer.waitForFinished(3000);
    ExpectReport(reports, host, false);
}

TEST(TrayHost, EachSessionFollowsTheKindOfTrayQtShowsTheIconIn) {
    struct Case {
        const char* platform;
        bool xembed;
        bool available;
    };
    for (const Case& c : {Case{"xcb", true, false}, Case{"wayland", false, false},
                          Case{"offscreen", false, true}}) {
        SCOPED_TRACE(c.platform);
        const auto services = TPlatformServices::ForPlatform(QString::fromLatin1(c.platform));
        EXPECT_EQ(dynamic_cast<TXEmbedTrayHost*>(&services->Tray()) != nullptr, c.xembed);
        EXPECT_EQ(services->Tray().Available(), c.available)
            << "no tray runs; the offscreen platform keeps the designed hiding";
    }
}
