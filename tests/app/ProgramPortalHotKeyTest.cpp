// The real program in a Wayland session that runs it through XWayland
// (here the shared virtual X display, with XDG_SESSION_TYPE=wayland): its
// hot key goes through the real desktop portal on a private session bus,
// with a stand-in desktop behind it.

#include "support/FakeShortcutsPortal.h"
#include "support/RealProgramFixture.h"

namespace {

class ProgramPortalHotKeyTest : public TRealProgramFixture {
protected:
    void SetUp() override {
        TRealProgramFixture::SetUp();
        if (IsSkipped())
            return;
        if (const QString missing = TPortalOnPrivateBus::MissingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        const QString failure = portal.Start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QByteArray configuration = QuietConfiguration();
        configuration.replace("<HotKeyEnabled>0</HotKeyEnabled>",
                              "<HotKeyEnabled>1</HotKeyEnabled>");
        folder.Write("Backup.xml", configuration);
        adjustEnvironment = [this](QProcessEnvironment& environment) {
            environment.insert("DBUS_SESSION_BUS_ADDRESS", portal.Address());
            environment.insert("XDG_SESSION_TYPE", "wayland");
        };
    }

    TPortalOnPrivateBus portal;
};

} // namespace

TEST_F(ProgramPortalHotKeyTest, TheDesktopsShortcutBringsTheHiddenWindowBack) {
    TFakeShortcutsBackend& desktop = portal.Backend();
    desktop.AnswerBindingsWith(TFakeShortcutsBackend::Answer::Grant, QStringLiteral("Ctrl+Alt+T"));
    QProcess* tasklume = Start({"minimize"});

    // Ctrl + Alt + T of the supplied configuration, in the portal's words.
    ASSERT_TRUE(WaitFor([&] { return !desktop.Bindings().isEmpty(); }))
        << portal.FrontendOutput().toStdString();
    const TPortalShortcuts shortcuts = desktop.Bindings().first();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.first().id, QStringLiteral("show-tasklume"));
    EXPECT_EQ(shortcuts.first().properties.value("description").toString(),
              QStringLiteral("Show Tasklume"));
    EXPECT_EQ(shortcuts.first().properties.value("preferred_trigger").toString(),
              QStringLiteral("CTRL+ALT+t"));
    EXPECT_TRUE(VisibleWindows(tasklume).isEmpty());

    desktop.Press(desktop.LastSession(), QStringLiteral("show-tasklume"));
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindows(tasklume).isEmpty(); }))
        << portal.FrontendOutput().toStdString();

    // Ending the program gives the shortcut back.
    const QString session = desktop.LastSession();
    tasklume->terminate();
    EXPECT_TRUE(tasklume->waitForFinished(10000));
    EXPECT_TRUE(WaitFor([&] { return desktop.ClosedSessions().contains(session); }));
}
