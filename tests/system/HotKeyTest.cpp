/*
 * Tests global hot keys through a real X server: THotKeys takes combinations by way of
 * TXcbHotKeyGrabber, xdotool presses them from a process of its own, and a second X connection
 * acts as a competing program. A press reaches its callback through the event loop, so the tests
 * wait on a counter. A window must be set before a key is added, or adding throws.
 */
#include "system/HotKeyU.h"
#include "system/linux/XcbHotKeyGrabber.h"
#include "util/Error.h"
#include "util/VirtualKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Global hot keys as real key grabs on the test's X server, pressed from
// outside the program with xdotool.

namespace {

using namespace VirtualKeys;

// Returns when xdotool has ended, which is not yet when the callback has run; the caller still has
// to let the event loop work.
void Press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Gives the message of a TError, or an empty string if nothing was thrown. Other exceptions pass
// through and fail the test.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.message();
    }
    return {};
}

// Another X client on the same display, which may take combinations first.
class TOtherClient {
public:
    // A connection of its own makes this a separate client to the X server, so its grabs collide
    // with the program's.
    TOtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~TOtherClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    bool Grab(quint32 keysym, quint16 modifiers) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes[0];
        free(codes);
        // The check waits for the server's answer. Another client's hold on the combination comes
        // back as an error, so false means taken; the error belongs to the caller, and free()
        // accepts null.
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 1, root_, modifiers, code,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_window_t root_ = 0;
};

class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TXcbHotKeyGrabber::SessionConnection())
            GTEST_SKIP() << "needs an X server (test.sh provides one)";
        grabber = std::make_unique<TXcbHotKeyGrabber>(TXcbHotKeyGrabber::SessionConnection());
        hotKeys = std::make_unique<THotKeys>(*grabber);
    }
    void TearDown() override {
        // Reverse order of creation, as hotKeys was given a reference to the grabber. After a skip
        // both are still null, which reset() accepts.
        hotKeys.reset();
        grabber.reset();
    }

    QWidget window;
    std::unique_ptr<TXcbHotKeyGrabber> grabber;
    std::unique_ptr<THotKeys> hotKeys;
    int pressed = 0;
};

TEST_F(HotKeys, TheCombinationRunsItsCallbackFromAnywhereWhateverNumLockSays) {
    hotKeys->SetWindowHandle(&window);
    hotKeys->AddHotKey('T', kCtrlModifier | kAltModifier, [this] { ++pressed; });
    ASSERT_EQ(hotKeys->Count(), 1);
    Press(QStringLiteral("ctrl+alt+t"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return pressed == 1; }));
    // X counts Num Lock as a modifier, and a grab matches its modifiers exactly, so with it on
    // this is a different combination that needs a grab too. The key is pressed again below to put
    // the keyboard back.
    Press(QStringLiteral("Num_Lock"));
    Press(QStringLiteral("ctrl+alt+t"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return pressed == 2; })) << "with Num Lock on";
    Press(QStringLiteral("Num_Lock"));
    Press(QStringLiteral("ctrl+t"));
    Press(QStringLiteral("ctrl+alt+u"));
    // No callback is expected, so a fixed wait gives a wrong one time to show up.
    QTest::qWait(200);
    EXPECT_EQ(pressed, 2) << "other combinations do nothing";
}

TEST_F(HotKeys, EachMisuseRaisesItsOwnErrorAndTakesNothing) {
    EXPECT_EQ(ErrorOf([&] { hotKeys->AddHotKey('T', kCtrlModifier, [] {}); }),
              THotKeys::kNoWindowError);
    EXPECT_EQ(hotKeys->Count(), 0);
    hotKeys->SetWindowHandle(&window);
    hotKeys->AddHotKey('T', kCtrlModifier, [] {});
    // Other modifiers don't help: an entry is found by its key alone, so T can be assigned once.
    EXPECT_EQ(ErrorOf([&] { hotKeys->AddHotKey('T', kShiftModifier, [] {}); }),
              THotKeys::kAssignedError);
    EXPECT_EQ(hotKeys->Count(), 1);
    EXPECT_EQ(hotKeys->IndexOfKey('T'), 0);
    EXPECT_EQ(hotKeys->IndexOfKey('U'), -1);
}

TEST_F(HotKeys, ACombinationAnotherProgramHoldsIsRefusedAndAReleasedOneIsFreeAgain) {
    TOtherClient other;
    ASSERT_TRUE(other.Grab(ToKeysym(0x76), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT)); // F7
    hotKeys->SetWindowHandle(&window);
    EXPECT_EQ(ErrorOf([&] { hotKeys->AddHotKey(0x76, kCtrlModifier | kShiftModifier, [] {}); }),
              THotKeys::kRefusedError);
    // A refused combination must leave no entry behind.
    EXPECT_EQ(hotKeys->Count(), 0);

    hotKeys->AddHotKey(0x77, kCtrlModifier, [] {}); // F8
    // The roles are reversed here: this failure proves that the grab is really held at the server,
    // and the later success that UnregisterAll gave it up there, beyond emptying the list.
    EXPECT_FALSE(other.Grab(ToKeysym(0x77), XCB_MOD_MASK_CONTROL)) << "held by the program";
    hotKeys->UnregisterAll();
    EXPECT_EQ(hotKeys->Count(), 0);
    EXPECT_TRUE(other.Grab(ToKeysym(0x77), XCB_MOD_MASK_CONTROL)) << "given back";
}

TEST(HotKeyModifiers, ShiftCtrlAltBecomeTheDesktopsMask) {
    // Alt is 1, Ctrl 2 and Shift 4, added together: Shift with Ctrl gives 4 + 2 = 6, and all three
    // give 7.
    const std::pair<int, int> cases[] = {{kShiftModifier | kCtrlModifier, 6},
                                         {kAltModifier, 1},
                                         {kShiftModifier | kAltModifier | kCtrlModifier, 7},
                                         {0, 0},
                                         {kShiftModifier, 4}};
    for (const auto& [modifiers, mask] : cases)
        EXPECT_EQ(THotKeys::ShiftToModifiers(modifiers), mask) << modifiers;
}

} // namespace
