// Sleep and wake as the program hears them from logind on the system bus.
// A bus of the tests' own stands for the system bus from the first use in
// this process on (Qt reads DBUS_SYSTEM_BUS_ADDRESS once), with a stand-in
// logind on it.
#include "support/QtPrinters.h"
#include "support/StandInLogind.h"
#include "system/PlatformServices.h"
#include "system/null/NullServices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SleepWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        systemBus = new TPrivateSessionBus;
        if (TPrivateSessionBus::Installed() && systemBus->Start())
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus->Address().toUtf8());
    }
    static void TearDownTestSuite() {
        delete systemBus;
        systemBus = nullptr;
    }
    void SetUp() override {
        if (systemBus->Address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon to stand for the system bus";
    }

    // The services of a session, choosing the sleep watch as the program
    // does; what the watch reports goes to `heard`.
    std::unique_ptr<TPlatformServices> Services() {
        auto services = TPlatformServices::ForPlatform(QStringLiteral("offscreen"));
        TSleepWatch& watch = services->SleepWatch();
        QObject::connect(&watch, &TSleepWatch::sleeping, [this] { heard << "sleeping"; });
        QObject::connect(&watch, &TSleepWatch::woke, [this] { heard << "woke"; });
        return services;
    }

    static inline TPrivateSessionBus* systemBus = nullptr;
    QStringList heard;
};

TEST_F(SleepWatch, LogindsSignalReportsSleepAndWakeAndTheSameFromAnotherSenderNothing) {
    TStandInLogind logind;
    ASSERT_EQ(logind.StartOn(systemBus->Address()), QString());
    const auto services = Services();

    // Another program on the bus sends logind's signal: the machine is
    // awake all the same. A call to the bus after it is answered once the
    // bus has passed the signal on.
    QDBusConnection other = QDBusConnection::connectToBus(systemBus->Address(), "other-program");
    ASSERT_TRUE(other.isConnected());
    QDBusMessage impostor =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   "org.freedesktop.login1.Manager", "PrepareForSleep");
    impostor << false;
    ASSERT_TRUE(other.send(impostor));
    ASSERT_TRUE(other.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")));

    logind.Sleep();
    logind.Wake();
    EXPECT_TRUE(QTest::qWaitFor([this] { return heard.size() >= 2; }, 5000));
    EXPECT_EQ(heard, (QStringList{"sleeping", "woke"}));
    QDBusConnection::disconnectFromBus("other-program");
}

// A system without logind (or without a system bus) starts as ever, and
// nothing tells the program of a wake.
TEST_F(SleepWatch, WithoutLogindNothingIsWatched) {
    const auto services = Services();
    EXPECT_NE(dynamic_cast<TNullSleepWatch*>(&services->SleepWatch()), nullptr);
}

} // namespace
