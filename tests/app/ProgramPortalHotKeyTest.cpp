// The real program in a Wayland session that runs it through XWayland
// (here the shared virtual X display, with XDG_SESSION_TYPE=wayland): its
// hot key goes through the real desktop portal on a private session bus,
// with a stand-in desktop behind it.

#include "support/FakeShortcutsPortal.h"
#include "support/ProgramFixture.h"
#include "support/RealProgramFixture.h"
#include "system/linux/PortalHotKeyGrabber.h"
#include "ui/dialogs/OptionsF.h"
#include "ui/main/MainActions.h"

#include <QAbstractButton>
#include <QLabel>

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

// The program's windows as start-up wires them, in this process, with the
// hot key through the real portal: what the desktop says shows in the
// options while they are open.
class ProgramPortalOptionsTest : public TProgramFixture {
protected:
    void SetUp() override {
        StartAsSessionBus(portal);
        if (IsSkipped() || HasFatalFailure())
            return;
        TPlatformServices::Parts parts;
        parts.hotKeys = std::make_unique<TPortalHotKeyGrabber>();
        services = std::make_unique<TPlatformServices>(std::move(parts));
        tray = nullptr;
        QByteArray configuration = QuietConfiguration();
        configuration.replace("<HotKeyEnabled>0</HotKeyEnabled>",
                              "<HotKeyEnabled>1</HotKeyEnabled>");
        WriteConfiguration(configuration);
    }
    const QLabel* GrantedLabel() const {
        return windows->OptionsForm().findChild<QLabel*>(QStringLiteral("HotKeyDescriptionLabel"));
    }

    TPortalOnPrivateBus portal;
};

} // namespace

TEST_F(ProgramPortalOptionsTest, ACombinationChangedInTheDesktopsSettingsShowsInTheOptions) {
    TFakeShortcutsBackend& desktop = portal.Backend();
    desktop.AnswerBindingsWith(TFakeShortcutsBackend::Answer::Grant, QStringLiteral("Ctrl+Alt+T"));
    Start();
    ASSERT_TRUE(WaitFor([&] { return !desktop.Bindings().isEmpty(); }))
        << portal.FrontendOutput().toStdString();

    const bool opened = AnswerModal(
        [this] { Main().Actions()->OptionsTBX3->trigger(); },
        [&](QWidget*) {
            EXPECT_TRUE(WaitFor([&] {
                return GrantedLabel()->text() == "The desktop granted the hot key: Ctrl+Alt+T";
            })) << GrantedLabel()->text().toStdString();
            // The user picks another combination in the desktop's settings
            // while the options are open.
            desktop.ChangeTrigger(desktop.LastSession(), QStringLiteral("show-tasklume"),
                                  QStringLiteral("Meta+Shift+T"));
            EXPECT_TRUE(WaitFor([&] {
                return GrantedLabel()->text() == "The desktop granted the hot key: Meta+Shift+T";
            })) << GrantedLabel()->text().toStdString()
                << portal.FrontendOutput().toStdString();
            EXPECT_TRUE(GrantedLabel()->isVisible());
            QTest::mouseClick(windows->OptionsForm().findChild<QAbstractButton*>("CancelButton"),
                              Qt::LeftButton);
        });
    EXPECT_TRUE(opened);
}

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
