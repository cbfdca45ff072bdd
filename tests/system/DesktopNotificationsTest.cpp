/*
 * Runs TDesktopNotifications against a fake service on the session bus and compares what the fake
 * recorded with what was asked. Calls and signals cross the bus as messages, so a result without a
 * direct reply is waited for in the event loop, while the outcome of Show is checked as soon as it
 * returns.
 */
#include "support/FakeNotificationService.h"
#include "system/linux/DesktopNotifications.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Notifications through a notification service on the tests' private
// session bus.

namespace {

class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so no test fails merely for
        // want of a bus.
        if (!HasSessionBus())
            GTEST_SKIP() << "needs a session bus (test.sh starts a private one)";
    }
    // Lets the bus deliver what is on its way.
    static void Deliver() { QTest::qWait(100); }
};

TEST_F(DesktopNotifications, AvailableOnlyWhileAServiceRuns) {
    TDesktopNotifications notifications;
    EXPECT_FALSE(notifications.Available());
    {
        // The service lives only in this block. The same notifications object has to notice it
        // coming and going, so an answer remembered from construction would fail here.
        TFakeNotificationService service;
        ASSERT_TRUE(service.Registered());
        EXPECT_TRUE(notifications.Available());
    }
    EXPECT_FALSE(notifications.Available());
}

TEST_F(DesktopNotifications, ShowsTitleAndTextWithTheInformationIconForTheGivenTime) {
    TFakeNotificationService service;
    ASSERT_TRUE(service.Registered());
    TDesktopNotifications notifications;
    const quint32 id = notifications.Show("Reminder: rent", "pay <b>now</b> & then", 50);
    ASSERT_EQ(service.Shown().size(), 1);
    const auto shown = service.Shown().first();
    EXPECT_EQ(id, shown.id);
    EXPECT_EQ(shown.appName, "Tasklume");
    EXPECT_EQ(shown.icon, "dialog-information");
    EXPECT_EQ(shown.summary, "Reminder: rent");
    EXPECT_EQ(shown.body, "pay <b>now</b> & then") << "a service without markup shows it as it is";
    // Show takes seconds and the service milliseconds: 50 * 1000 = 50000.
    EXPECT_EQ(shown.timeoutMs, 50000);
    EXPECT_TRUE(shown.actions.contains("default")) << "so that a click is reported";
}

TEST_F(DesktopNotifications, AServiceThatReadsMarkupGetsTheTextEscaped) {
    TFakeNotificationService service(true);
    ASSERT_TRUE(service.Registered());
    TDesktopNotifications notifications;
    notifications.Show("Reminder: <i>x</i>", "pay <b>now</b> & then", 50);
    ASSERT_EQ(service.Shown().size(), 1);
    // Each special character is escaped once. Replacing & after the angle brackets would turn &lt;
    // into &amp;lt;.
    EXPECT_EQ(service.Shown().first().body, "pay &lt;b&gt;now&lt;/b&gt; &amp; then");
    EXPECT_EQ(service.Shown().first().summary, "Reminder: <i>x</i>") << "summaries are plain";
}

TEST_F(DesktopNotifications, AClickIsReportedOnlyWhenTheServiceItselfSendsIt) {
    TFakeNotificationService service;
    ASSERT_TRUE(service.Registered());
    TDesktopNotifications notifications;
    QSignalSpy clicked(&notifications, &TNotifications::clicked);
    const quint32 id = notifications.Show("Reminder: rent", "", 50);

    // Any program on the bus may send the same signal; it is not a click.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
    // The second connection has its own unique name on the bus. Path, interface, member and
    // arguments are those of a real click, so the sender is all that tells them apart.
    QDBusMessage forged = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications",
                                                     "ActionInvoked");
    forged << id << QStringLiteral("default");
    other.send(forged);
    Deliver();
    EXPECT_EQ(clicked.size(), 0) << "a signal from another sender is ignored";
    QDBusConnection::disconnectFromBus("other");

    service.Click(id);
    // wait() counts only signals emitted after it starts; the click qualifies because it is
    // delivered by the event loop that wait() runs.
    ASSERT_TRUE(clicked.wait(2000));
    EXPECT_EQ(clicked.first().first().toUInt(), id);
}

TEST_F(DesktopNotifications, ANotificationIsClosedByItsNumberWithoutWaiting) {
    TFakeNotificationService service;
    ASSERT_TRUE(service.Registered());
    TDesktopNotifications notifications;
    const quint32 id = notifications.Show("Reminder: rent", "", 50);
    notifications.Close(0); // none shown: nothing asked
    notifications.Close(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.Closed().isEmpty(); }, 2000));
    // The list must hold this one number: a request sent for 0 would have come first and be in it
    // too.
    EXPECT_EQ(service.Closed(), QList<quint32>{id});
}

} // namespace
