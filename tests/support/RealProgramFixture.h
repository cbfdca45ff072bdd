#pragma once

#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// The real program in real processes on a real X server, each run from a
// copy of the executable in a private data folder, with a private runtime
// folder and settings store, observed and driven from outside (xdotool).

inline QString RunTool(const QStringList& command, int timeoutMs = 5000) {
    QProcess tool;
    tool.start(command.first(), command.mid(1));
    tool.waitForFinished(timeoutMs);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

template <class Condition> bool WaitFor(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// A data folder holding a copy of the program (its folder is its data
// folder), with a private runtime folder and settings store.
class TRealProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs an X server (test.sh provides one)";
        QFile::setPermissions(runtime.Root(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program = folder.Path("tasklume");
        ASSERT_TRUE(QFile::copy(BuiltProgram(), program));
        folder.Write("Backup.xml", QuietConfiguration());
        folder.Write("DefaultTasks.xml", SuppliedFile("DefaultTasks.xml"));
    }
    void TearDown() override {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
            delete process;
        }
    }

    QProcess* Start(const QStringList& arguments = {}) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.Root());
        environment.insert("XDG_CONFIG_HOME", settings.Root());
        // Log-on entries for all users go to a private folder too.
        environment.insert("XDG_CONFIG_DIRS", settings.Path("system"));
        environment.remove("QT_QPA_PLATFORM");
        if (adjustEnvironment)
            adjustEnvironment(environment);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(channelMode);
        process->start(program, arguments);
        processes.append(process);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    bool Listening() const { return QFile::exists(runtime.Path("Tasklume.socket")); }
    // The windows of a process named exactly `title`. (xdotool cannot
    // combine --pid and --name reliably, so the names are compared here.)
    QStringList WindowsOf(QProcess* process, const QString& title, bool onlyVisible) const {
        QStringList command{"xdotool", "search", "--all"};
        if (onlyVisible)
            command << "--onlyvisible";
        command << "--pid" << QString::number(process->processId());
        QStringList named;
        for (const QString& window : RunTool(command).split('\n', Qt::SkipEmptyParts))
            if (RunTool({"xdotool", "getwindowname", window}) == title)
                named << window;
        return named;
    }
    QStringList VisibleWindows(QProcess* process, const QString& title = "Tasklume") const {
        return WindowsOf(process, title, true);
    }
    QRect WindowGeometry(const QString& window) const {
        const QString shell = RunTool({"xdotool", "getwindowgeometry", "--shell", window});
        QRect geometry;
        for (const QString& line : shell.split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                geometry.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                geometry.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                geometry.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                geometry.setHeight(value.toInt());
        }
        return geometry;
    }
    QPoint WindowPosition(const QString& window) const { return WindowGeometry(window).topLeft(); }
    // Starts a tray host on the display; false when none is installed.
    bool StartTrayHost() {
        trayHost.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--SetDockType", "false"});
        return trayHost.waitForStarted(3000);
    }
    void StopTrayHost() {
        trayHost.terminate();
        trayHost.waitForFinished(3000);
    }
    // The program's icon in the tray: its small window embedded by the tray host.
    QString TrayIconWindow(QProcess* process) const {
        const QStringList found = WindowsOf(process, "Tasklume", false);
        for (const QString& window : found) {
            const QRect geometry = WindowGeometry(window);
            if (geometry.width() > 0 && geometry.width() <= 64 && geometry.height() <= 64)
                return window;
        }
        return {};
    }

    TTestFolder folder;
    TTestFolder runtime;
    TTestFolder settings;
    QString program;
    // What a test changes in the environment of the programs it starts.
    std::function<void(QProcessEnvironment&)> adjustEnvironment;
    // MergedChannels keeps what the programs write, to be read.
    QProcess::ProcessChannelMode channelMode = QProcess::ForwardedErrorChannel;
    QList<QProcess*> processes;
    QProcess trayHost;
};

