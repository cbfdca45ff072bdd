#include "support/TestFiles.h"
#include "system/linux/XdgAutoStarter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>
#include <gtest/gtest.h>

// Log-on entries written into private XDG folders, checked by the
// desktop's own validator.

namespace {

struct ExecCase {
    const char* executable;
    const char* parameters;
    const char* exec;
};

class ExecLines : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecLines, TheExecutableIsQuotedAndEscapedForTheDesktopEntry) {
    EXPECT_EQ(TXdgAutoStarter::ExecLine(GetParam().executable, GetParam().parameters),
              GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecLines,
    ::testing::Values(
        ExecCase{"/opt/tasklume/tasklume", "minimize", "\"/opt/tasklume/tasklume\" minimize"},
        ExecCase{"/home/ann/my apps/tasklume", "minimize",
                 "\"/home/ann/my apps/tasklume\" minimize"},
        ExecCase{"/opt/a\"b$c`d\\e/tasklume", "minimize",
                 "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/tasklume\" minimize"},
        ExecCase{"/opt/100%/tasklume", "minimize", "\"/opt/100%%/tasklume\" minimize"},
        ExecCase{"/opt/tasklume/tasklume", "", "/opt/tasklume/tasklume"},
        ExecCase{"/home/ann/my apps/tasklume", "", "\"/home/ann/my apps/tasklume\""}));

class XdgAutoStart : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", (home.Root() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (system.Root() + ":/etc/xdg").toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    QString UserEntry() const { return home.Root() + "/config/autostart/Tasklume.desktop"; }
    QString SystemEntry() const { return system.Root() + "/autostart/Tasklume.desktop"; }

    TTestFolder home;
    TTestFolder system;
    TXdgAutoStarter starter{"/home/ann/my apps/tasklume"};
};

TEST_F(XdgAutoStart, TheUsersEntryIsMadeWithItsFolderAndPassesTheValidator) {
    starter.AddToStartup("Tasklume", true, "minimize");
    ASSERT_TRUE(QFile::exists(UserEntry()));
    QFile entry(UserEntry());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("\nExec=\"/home/ann/my apps/tasklume\" minimize\n"));
    EXPECT_TRUE(text.contains("\nName=Tasklume\n"));

    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {UserEntry()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}

TEST_F(XdgAutoStart, AddingTwiceLeavesOneEntryAndRemovingTakesOnlyItsOwnRoot) {
    starter.AddToStartup("Tasklume", true, "minimize");
    starter.AddToStartup("Tasklume", true, "minimize");
    EXPECT_EQ(QDir(home.Root() + "/config/autostart").entryList(QDir::Files).size(), 1);
    QDir().mkpath(system.Root() + "/autostart");
    starter.AddToStartup("Tasklume", false, "minimize");
    ASSERT_TRUE(QFile::exists(SystemEntry()));

    starter.RemoveFromStartup("Tasklume", true);
    EXPECT_FALSE(QFile::exists(UserEntry()));
    EXPECT_TRUE(QFile::exists(SystemEntry()));
    starter.RemoveFromStartup("Tasklume", false);
    EXPECT_FALSE(QFile::exists(SystemEntry()));
    starter.RemoveFromStartup("Tasklume", false); // nothing there: silent
}

TEST_F(XdgAutoStart, TheFolderForAllUsersIsNeverMadeAndAFailureIsSilent) {
    starter.AddToStartup("Tasklume", false, "minimize");
    EXPECT_FALSE(QDir(system.Root() + "/autostart").exists());
    // A folder that cannot be written, as /etc/xdg/autostart for a user.
    QDir().mkpath(system.Root() + "/autostart");
    QFile::setPermissions(system.Root() + "/autostart", QFile::ReadOwner | QFile::ExeOwner);
    starter.AddToStartup("Tasklume", false, "minimize");
    if (geteuid() != 0) {
        EXPECT_FALSE(QFile::exists(SystemEntry()));
    }
}

} // namespace
