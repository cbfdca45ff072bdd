// The global hot key through the real desktop portal (xdg-desktop-portal)
// on a private session bus, with a stand-in desktop behind it.

#include "support/FakeShortcutsPortal.h"
#include "system/PlatformServices.h"
#include "system/linux/PortalHotKeyGrabber.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kT = 'T';
constexpr int kCtrlAlt = 2 | 1;
constexpr quint32 kId = 7;

template <class Condition> bool WaitUntil(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

class PortalHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartAsSessionBus(portal);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(TPortalHotKeyGrabber::PortalOffersShortcuts()) << Output();
        grabber = std::make_unique<TPortalHotKeyGrabber>(limits, nullptr);
    }
    void TearDown() override { grabber.reset(); }

    std::string Output() { return portal.FrontendOutput().toStdString(); }
    bool DescriptionBecomes(const QString& text) {
        return WaitUntil([&] { return grabber->Description() == text; });
    }
    QVariantMap LastBinding(int expectedCount) {
        if (!WaitUntil([&] { return portal.Backend().Bindings().size() == expectedCount; }))
            return {};
        const TPortalShortcuts shortcuts = portal.Backend().Bindings().last();
        if (shortcuts.size() != 1)
            return {};
        QVariantMap binding = shortcuts.first().properties;
        binding.insert(QStringLiteral("id"), shortcuts.first().id);
        return binding;
    }

    TPortalOnPrivateBus portal;
    TPortalHotKeyGrabber::Limits limits{5000, 5000, 1500};
    std::unique_ptr<TPortalHotKeyGrabber> grabber;
};

} // namespace

TEST(PortalTriggerTest, StoredCombinationsInTheShortcutSyntax) {
    const struct {
        int code;
        int mask;
        const char* trigger;
    } cases[] = {
        {'T', 2 | 1, "CTRL+ALT+t"},
        {'T', 4 | 2 | 1, "CTRL+ALT+SHIFT+t"},
        {'5', 1, "ALT+5"},
        {0x72, 2, "CTRL+F3"}, // F3
        {0x24, 4, "SHIFT+Home"},
        {0x20, 2, "CTRL+space"},
        {'Q', 0, "q"},
        {0xFF, 2, ""}, // a code without a key
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPortalHotKeyGrabber::Trigger(c.code, c.mask), QString::fromLatin1(c.trigger))
            << c.code << " " << c.mask;
}

TEST(HotKeyWayTest, ThePortalOnlyInAWaylandSessionThatOffersIt) {
    using Way = TPlatformServices::HotKeyWay;
    const struct {
        const char* platform;
        bool wayland;
        bool portal;
        Way way;
    } cases[] = {
        {"xcb", false, true, Way::X11Grab},   // an X11 session keeps its key grab
        {"xcb", true, true, Way::Portal},     // XWayland sees only its own windows' keys
        {"xcb", true, false, Way::X11Grab},   // better than nothing without the portal
        {"wayland", true, true, Way::Portal}, //
        {"wayland", true, false, Way::None},  //
        {"offscreen", true, true, Way::None}, // no desktop to take keys from
    };
    for (const auto& c : cases) {
        bool asked = false;
        const Way way =
            TPlatformServices::HotKeyWayFor(QString::fromLatin1(c.platform), c.wayland, [&] {
                asked = true;
                return c.portal;
            });
        EXPECT_EQ(way, c.way) << c.platform << " " << c.wayland << " " << c.portal;
        // The portal is started by asking it: an X11 session never does.
        if (!c.wayland) {
            EXPECT_FALSE(asked) << c.platform;
        }
    }
}

TEST_F(PortalHotKeyTest, BindsTheStoredCombinationAndReportsWhatTheDesktopGranted) {
    portal.Backend().AnswerBindingsWith(TFakeShortcutsBackend::Answer::Grant,
                                        QStringLiteral("Meta+T"));
    QSignalSpy pressed(grabber.get(), &THotKeyGrabber::pressed);
    ASSERT_TRUE(grabber->Grab(kId, kT, kCtrlAlt));
    // Sent, not waited for: the desktop may ask its user first.
    EXPECT_EQ(grabber->Description(), TPortalHotKeyGrabber::kWaiting);

    const QVariantMap binding = LastBinding(1);
    EXPECT_EQ(binding.value("id").toString(), QStringLiteral("show-tasklume")) << Output();
    EXPECT_EQ(binding.value("description").toString(), QStringLiteral("Show Tasklume"));
    EXPECT_EQ(binding.value("preferred_trigger").toString(), QStringLiteral("CTRL+ALT+t"));
    EXPECT_TRUE(DescriptionBecomes(QStringLiteral("The desktop granted the hot key: Meta+T")))
        << grabber->Description().toStdString();

    portal.Backend().Press(portal.Backend().LastSession(), QStringLiteral("show-tasklume"));
    ASSERT_TRUE(WaitUntil([&] { return pressed.size() == 1; })) << Output();
    EXPECT_EQ(pressed.first().first().toInt(), kT);
    // Another program's shortcut id in the same session is not ours.
    portal.Backend().Press(portal.Backend().LastSession(), QStringLiteral("other"));
    QTest::qWait(300);
    EXPECT_EQ(pressed.size(), 1);
}

// The user gives the shortcut another combination in the desktop's
// settings; a change of another program's shortcut says nothing about ours.
TEST_F(PortalHotKeyTest, ACombinationChangedInTheDesktopsSettingsIsDescribedAnew) {
    TFakeShortcutsBackend& desktop = portal.Backend();
    desktop.AnswerBindingsWith(TFakeShortcutsBackend::Answer::Grant, QStringLiteral("Meta+T"));
    ASSERT_TRUE(grabber->Grab(kId, kT, kCtrlAlt));
    ASSERT_TRUE(DescriptionBecomes(QStringLiteral("The desktop granted the hot key: Meta+T")))
        << Output();
    const QString session = desktop.LastSession();

    desktop.ChangeTrigger(session, QStringLiteral("show-tasklume"), QStringLiteral("Meta+Shift+K"));
    EXPECT_TRUE(DescriptionBecomes(QStringLiteral("The desktop granted the hot key: Meta+Shift+K")))
        << grabber->Description().toStdString() << Output();

    desktop.ChangeTrigger(session, QStringLiteral("other"), QStringLiteral("F12"));
    QTest::qWait(300);
    EXPECT_EQ(grabber->Description(),
              QStringLiteral("The desktop granted the hot key: Meta+Shift+K"));
}

TEST_F(PortalHotKeyTest, RebindingClosesTheOldSessionWhosePressesNoLongerCount) {
    portal.Backend().AnswerBindingsWith(TFakeShortcutsBackend::Answer::Grant,
                                        QStringLiteral("Ctrl+Alt+T"));
    QSignalSpy pressed(grabber.get(), &THotKeyGrabber::pressed);
    ASSERT_TRUE(grabber->Grab(kId, kT, kCtrlAlt));
    ASSERT_FALSE(LastBinding(1).isEmpty()) << Output();
    const QString first = portal.Backend().LastSession();

    // As the options' OK does: everything given back, then taken afresh.
    grabber->Ungrab(kId);
    EXPECT_TRUE(grabber->Description().isEmpty());
    ASSERT_TRUE(grabber->Grab(kId + 1, 'K', 2 | 4));
    EXPECT_EQ(LastBinding(2).value("preferred_trigger").toString(), QStringLiteral("CTRL+SHIFT+k"));
    EXPECT_TRUE(WaitUntil([&] { return portal.Backend().ClosedSessions().contains(first); }))
        << Output();
    EXPECT_NE(portal.Backend().LastSession(), first);

    portal.Backend().Press(first, QStringLiteral("show-tasklume"));
    QTest::qWait(300);
    EXPECT_EQ(pressed.size(), 0);
    portal.Backend().Press(portal.Backend().LastSession(), QStringLiteral("show-tasklume"));
    ASSERT_TRUE(WaitUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed.first().first().toInt(), int('K'));

    // At the end of the program the session goes too.
    const QString second = portal.Backend().LastSession();
    grabber.reset();
    EXPECT_TRUE(WaitUntil([&] { return portal.Backend().ClosedSessions().contains(second); }));
}

TEST_F(PortalHotKeyTest, ARefusalOrNoAnswerIsReportedAndPressesNothing) {
    const struct {
        TFakeShortcutsBackend::Answer answer;
        QString description;
    } cases[] = {
        {TFakeShortcutsBackend::Answer::Refuse, TPortalHotKeyGrabber::kRefused},
        // Within the limit for the desktop's answer (1.5 s here).
        {TFakeShortcutsBackend::Answer::Silence, TPortalHotKeyGrabber::kNoAnswer},
    };
    QSignalSpy pressed(grabber.get(), &THotKeyGrabber::pressed);
    quint32 id = kId;
    for (const auto& c : cases) {
        portal.Backend().AnswerBindingsWith(c.answer);
        grabber->Ungrab(id);
        ASSERT_TRUE(grabber->Grab(++id, kT, kCtrlAlt));
        EXPECT_TRUE(DescriptionBecomes(c.description))
            << grabber->Description().toStdString() << Output();
        portal.Backend().Press(portal.Backend().LastSession(), QStringLiteral("show-tasklume"));
        QTest::qWait(300);
        EXPECT_EQ(pressed.size(), 0);
    }
}
