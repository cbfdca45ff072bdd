/*
 * Checks what a launcher process really receives when TDesktopShell opens a path or an address.
 * The tests call the shell, then poll for a record file, since the launcher runs as a process of
 * its own. SetUp deletes the record before a test, so arguments left by the test before are not
 * taken for new ones.
 */
#include "support/TestFiles.h"
#include "system/linux/DesktopShell.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Puts a stand-in xdg-open first on PATH that writes the arguments it got,
// one to a line after their count, to a record file. Qt finds the launcher
// once per process, so the stand-in stays for the whole test program.
class ShellOpenLaunch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Made first, because RecordPath() below reads folder_.
        folder_ = std::make_unique<TTestFolder>();
        // The script writes to a .part file and renames it last. A rename within one folder is
        // atomic, so a record that exists is complete. For the single argument a it holds
        // "1\na\n".
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "record='%1'\n"
                                              "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; "
                                              "done; } > \"$record.part\"\n"
                                              "mv \"$record.part\" \"$record\"\n")
                                   .arg(RecordPath());
        const QString launcher = folder_->Write(QStringLiteral("xdg-open"), script.toUtf8());
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder, as the script itself still needs to find mv.
        qputenv("PATH", (folder_->Root() + ':').toLocal8Bit() + qgetenv("PATH"));
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt opens addresses only on a real windowing platform";
        QFile::remove(RecordPath());
    }

    static QString RecordPath() { return folder_->Path(QStringLiteral("arguments")); }

    // The arguments the stand-in was started with, once it has written them.
    static QStringList LaunchArguments() {
        // Looks every 20 ms for at most 10 s. If no record appears, the open fails and the
        // caller's size check reports the empty list.
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(RecordPath()) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile record(RecordPath());
        if (!record.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(record.readAll()).split(QLatin1Char('\n'));
        // The text ends in a line break, so split() leaves an empty last entry: "1\na\n" gives 1,
        // a and an empty string. Without that entry the count must equal the lines after it; an
        // argument with a line break in it would not match.
        lines.removeLast();
        EXPECT_EQ(lines.value(0).toInt(), lines.size() - 1) << "argument count";
        lines.removeFirst();
        return lines;
    }

    static inline std::unique_ptr<TTestFolder> folder_;
};

} // namespace

TEST_F(ShellOpenLaunch, APathArrivesAsOneFileAddressArgument) {
    // Spaces, a semicolon, quotes and $( ) would all mean something to a shell. One intact
    // argument shows that the name was not split or expanded on its way.
    const QString hostile = folder_->Path(QStringLiteral("x y;rm -rf ~/-n \"$(touch pwned)\".txt"));
    TDesktopShell().OpenDocument(hostile, QString());
    const QStringList arguments = LaunchArguments();
    ASSERT_EQ(arguments.size(), 1) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(arguments[0].startsWith(QLatin1String("file:///"))) << arguments[0].toStdString();
    // StrictMode rejects an address with characters left unencoded, so this checks the encoding as
    // well as the path.
    EXPECT_EQ(QUrl(arguments[0], QUrl::StrictMode).toLocalFile(), hostile);
}

TEST_F(ShellOpenLaunch, AWebAddressArrivesUnchanged) {
    TDesktopShell().OpenUrl(QStringLiteral("http://127.0.0.1:8080/Tasklume/index.htm?a=1&b=2"));
    const QStringList arguments = LaunchArguments();
    ASSERT_EQ(arguments.size(), 1) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arguments[0], QLatin1String("http://127.0.0.1:8080/Tasklume/index.htm?a=1&b=2"));
}
