// The real program in real processes on a real X server: the
// single-instance rule, shutdown by signal, the fatal load error, the tray
// icon, the title-strip move, and reminders fired by the running program.

#include "app/HugePages.h"
#include "support/FakeNotificationService.h"
#include "support/ReminderTasks.h"
#include "support/RealProgramFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A task file with one task whose reminder came due long ago.
QByteArray DueReminderTasks(const char* subject, bool balloon) {
    // The time is given as day number 46000, which the snooze test looks for again in the saved
    // file to see whether it was replaced.
    return ReminderTaskFile({{subject, ValueForms::DateTimeFromDays(46000), true, balloon,
                              QStringLiteral("notes"), QStringLiteral("Beep.wav")}});
}

using RealProgram = TRealProgramFixture;

} // namespace

TEST_F(RealProgram, ASecondStartBringsTheHiddenFirstCopyForwardAndEnds) {
    QProcess* first = Start({"minimize"});
    // The second copy must find the first one listening; started any earlier, it might not meet a
    // running copy at all.
    ASSERT_TRUE(WaitFor([&] { return Listening(); }));
    EXPECT_TRUE(VisibleWindows(first).isEmpty()) << "started in the tray";

    QProcess* second = Start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The window must belong to the first process: the second has already ended with code 0 and
    // only passed on the request.
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindows(first).isEmpty(); }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(RealProgram, TerminationSavesBothFilesTheRegularWay) {
    QProcess* process = Start();
    // A visible window shows that start-up has got far enough. By default SIGTERM simply ends a
    // process, so a signal sent too early would not test the regular save.
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows(process).isEmpty(); }));
    ::kill(pid_t(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(process->exitCode(), 0);
    // Both files must equal what the program was started with, so loading and saving an unchanged
    // state alters no byte.
    EXPECT_EQ(folder.Read("Data.xml"), QuietConfiguration());
    EXPECT_EQ(folder.Read("Tasks.xml"), SuppliedFile("DefaultTasks.xml"));
}

TEST_F(RealProgram, ACopyKilledOutrightDoesNotBlockTheNextStart) {
    QProcess* first = Start({"minimize"});
    ASSERT_TRUE(WaitFor([&] { return Listening(); }));
    // On Unix this sends SIGKILL, which a process can't handle, so the first copy gets no chance
    // to clean up behind itself.
    first->kill();
    // Waits until the process is really gone, so the next start meets only what it left behind and
    // not a copy that is still running.
    first->waitForFinished(5000);

    QProcess* next = Start();
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindows(next).isEmpty(); }));
    EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(RealProgram, AnUnreadableConfigurationWithoutFallbackIsFatal) {
    // Without the backup there is nothing to fall back on, and the unclosed element below is not
    // well-formed XML.
    QFile::remove(folder.Path("Backup.xml"));
    folder.Write("Data.xml", "<Data>");
    folder.Write("Tasks.xml", "<ToDoData/>");
    QProcess* process = Start();
    QStringList boxes;
    // The lambda also keeps the window ids it found, since the click below needs the first of
    // them.
    ASSERT_TRUE(
        WaitFor([&] { return !(boxes = VisibleWindows(process, "Fatal error")).isEmpty(); }));
    // Answer the box as a user would: focus it and press Enter.
    EXPECT_TRUE(WaitFor([&] {
        const QPoint centre = WindowGeometry(boxes.first()).center();
        RunTool({"xdotool", "mousemove", "--sync", QString::number(centre.x()),
                 QString::number(centre.y()), "click", "1"});
        RunTool({"xdotool", "key", "Return"});
        // Ending the process is the condition of the wait: if the box did not take the click and
        // key within half a second, both are sent again.
        return process->waitForFinished(500);
    }));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(folder.Read("Tasks.xml"), "<ToDoData/>") << "the task file is not touched";
}

TEST_F(RealProgram, ClickingTheTrayIconShowsTheWindow) {
    if (!StartTrayHost())
        GTEST_SKIP() << "trayer is not installed";
    QProcess* process = Start({"minimize"});
    QString icon;
    const bool docked = WaitFor([&] { return !(icon = TrayIconWindow(process)).isEmpty(); });
    if (docked) {
        const QPoint centre = WindowGeometry(icon).center();
        RunTool({"xdotool", "mousemove", "--sync", QString::number(centre.x()),
                 QString::number(centre.y()), "click", "1"});
    }
    // Looked for only when the icon was docked and clicked; otherwise there is nothing to wait
    // for.
    const bool shown = docked && WaitFor([&] { return !VisibleWindows(process).isEmpty(); });
    // Stopped before the assertions, because a failing ASSERT leaves the test at once and would
    // skip this call.
    StopTrayHost();
    ASSERT_TRUE(docked) << "the icon never appeared in the tray";
    EXPECT_TRUE(shown);
}

TEST_F(RealProgram, DraggingTheTitleStripSnapsToTheScreenEdge) {
    QProcess* process = Start();
    QStringList windows;
    ASSERT_TRUE(WaitFor([&] { return !(windows = VisibleWindows(process)).isEmpty(); }));
    const QString window = windows.first();
    RunTool({"xdotool", "windowmove", "--sync", window, "200", "150"});
    // The drag below counts from this exact position, so it must have been reached before the
    // button goes down.
    ASSERT_TRUE(WaitFor([&] { return WindowPosition(window) == QPoint(200, 150); }));

    // Press on the title strip, then move so that the left edge comes 10
    // pixels from the screen's left edge: it is held at the edge.
    RunTool({"xdotool", "mousemove", "--sync", "260", "160"});
    RunTool({"xdotool", "mousedown", "1"});
    // The pointer grabs the window 60 pixels from its left edge (260 - 200). The moves would
    // therefore put that edge at 180, 140, 90, 40 and finally 10.
    for (int x : {240, 200, 150, 100, 70})
        RunTool({"xdotool", "mousemove", "--sync", QString::number(x), "170"});
    RunTool({"xdotool", "mouseup", "1"});
    // Without the snap the window would stay at 10, so 0 can only come from being held at the
    // edge.
    EXPECT_TRUE(WaitFor([&] { return WindowPosition(window).x() == 0; }, 5000))
        << "at " << WindowPosition(window).x();
}

TEST_F(RealProgram, AReminderThatCameDueWhileItWasNotRunningShowsAtOnce) {
    // False asks for no balloon, so the reminder has to open its own window.
    folder.Write("Tasks.xml", DueReminderTasks("call the plumber", false));
    QProcess* process = Start({"minimize"});
    QStringList reminders;
    ASSERT_TRUE(WaitFor([&] {
        return !(reminders = VisibleWindows(process, "Reminder")).isEmpty();
    })) << "the first check after the start fires it, even in the tray";
    // Esc answers "5 minutes"; the answer is saved with the rest.
    RunTool({"xdotool", "windowactivate", "--sync", reminders.first()});
    RunTool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return VisibleWindows(process, "Reminder").isEmpty(); }));
    ::kill(pid_t(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(10000));
    const QByteArray saved = folder.Read("Tasks.xml");
    // Still enabled but with another time: the reminder was put off, neither turned off nor left
    // as it was.
    EXPECT_TRUE(saved.contains("<Enabled>1</Enabled>"));
    EXPECT_FALSE(saved.contains("<Time>46000</Time>")) << "snoozed from now";
}

TEST_F(RealProgram, ABalloonReminderGoesToTheDesktopNotificationsAndAClickOpensTheTask) {
    if (!HasSessionBus())
        GTEST_SKIP() << "needs a session bus (test.sh starts a private one)";
    if (!StartTrayHost())
        GTEST_SKIP() << "trayer is not installed";
    TFakeNotificationService notifications;
    ASSERT_TRUE(notifications.Registered());
    folder.Write("Tasks.xml", DueReminderTasks("water the plants", true));
    QProcess* process = Start({"minimize"});
    const bool notified = WaitFor([&] { return !notifications.Shown().isEmpty(); });
    // Shown() may still be empty after a timed-out wait, and first() needs an entry.
    if (notified) {
        notifications.Click(notifications.Shown().first().id);
    }
    const bool editorOpened =
        notified && WaitFor([&] { return !VisibleWindows(process, "Edit Task").isEmpty(); });
    // Noted while the program and tray are still up; the assertions follow after the tray host is
    // stopped.
    const bool windowShown = !VisibleWindows(process, "Reminder").isEmpty();
    StopTrayHost();
    ASSERT_TRUE(notified) << "no notification arrived";
    const auto shown = notifications.Shown().first();
    EXPECT_EQ(shown.summary, "Reminder: water the plants");
    EXPECT_EQ(shown.body, "notes");
    EXPECT_EQ(shown.timeoutMs, 50000);
    // Counted after the wait for the editor, which leaves time for later checks to fire the
    // reminder again if it were still on.
    EXPECT_EQ(notifications.Shown().size(), 1) << "the balloon turned the reminder off";
    EXPECT_FALSE(windowShown) << "no reminder window for a balloon reminder";
    EXPECT_TRUE(editorOpened) << "a click on the notification opens the task";
}

namespace {

// The arguments of a desktop entry's Exec= value, read as a launcher
// reads them: the string escapes first, then quoting.
QStringList ExecArguments(const QString& exec) {
    // First pass, undoing the string escapes. A dollar sign in a quoted path is written with two
    // backslashes before it; this pass leaves one, and the second pass removes that one inside the
    // quotes.
    QString text;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            ++i;
            // Backslash and s give a space; any other escaped character stands for itself.
            text += exec[i] == 's' ? QChar(' ') : exec[i];
        } else {
            text += exec[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Remembers that quotes were seen, so that an empty pair of quotes still counts as an
    // argument.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash escapes only inside quotes; outside them it is kept as an ordinary
        // character.
        if (quoted && c == '\\' && i + 1 < text.size()) {
            current += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            // Several spaces in a row add no empty arguments, because nothing has been collected
            // between them.
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            // A doubled percent sign gives a single one; a single percent sign falls through to
            // the last branch and is kept.
            current += text[++i];
        } else {
            current += c;
        }
    }
    // The last argument has no space after it to end it, so it is added here.
    if (any || !current.isEmpty())
        arguments << current;
    return arguments;
}

} // namespace

TEST_F(RealProgram, TheLogOnEntryIsValidAndStartsTheProgramHiddenInTheTray) {
    // A program folder whose name needs quoting and escaping.
    const QString programFolder = folder.Path("my $apps \"1\"");
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString installed = programFolder + "/tasklume";
    // The copy runs from the awkwardly named folder with its own data files, so the entry it
    // writes has to carry that path.
    ASSERT_TRUE(QFile::copy(BuiltProgram(), installed));
    QByteArray configuration = QuietConfiguration();
    configuration.replace("<OnStartup>0</OnStartup>", "<OnStartup>1</OnStartup>");
    for (const char* name : {"Data.xml", "Backup.xml"}) {
        QFile file(programFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only Data.xml has the start-up option on; the backup keeps it off.
        file.write(name == QLatin1String("Data.xml") ? configuration : QuietConfiguration());
    }
    QFile::copy(folder.Path("DefaultTasks.xml"), programFolder + "/DefaultTasks.xml");
    program = installed;

    QProcess* first = Start({"minimize"});
    const QString entry = settings.Path("autostart/Tasklume.desktop");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(entry); })) << "written at start-up";
    ::kill(pid_t(first->processId()), SIGTERM);
    // The first copy must be gone before the entry is tried below, or the new process would hand
    // over to it and end.
    ASSERT_TRUE(first->waitForFinished(10000));

    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {entry});
    if (!validate.waitForStarted(3000))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString exec;
    // Takes the value after the five characters of "Exec=".
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith("Exec="))
            exec = line.mid(5);
    const QStringList arguments = ExecArguments(exec);
    // Comparing the whole list shows that path and argument survive quoting: a split at a space in
    // the folder name would give more than two entries.
    ASSERT_EQ(arguments, (QStringList{installed, "minimize"})) << exec.toStdString();

    // Starts what the entry names, with the arguments parsed from it, and not the path the test
    // already knows.
    program = arguments.first();
    QProcess* launched = Start(arguments.mid(1));
    EXPECT_TRUE(WaitFor([&] { return Listening(); })) << "it runs";
    EXPECT_TRUE(VisibleWindows(launched).isEmpty()) << "hidden in the tray";
}

// A large task file: the program starts itself once more with huge pages
// (same process), then runs and saves as always.
TEST_F(RealProgram, ALargeTaskFileStartsWithHugePagesInTheSameProcess) {
    // The kernel puts brackets around the mode in force. Only in madvise mode does a program get
    // huge pages by asking for them, so the test is skipped in the others.
    QFile kernel("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!kernel.open(QIODevice::ReadOnly) || !kernel.readAll().contains("[madvise]"))
        GTEST_SKIP() << "the kernel gives no huge pages on request here";
    // Each text is half the worthwhile size and goes into every Description in the file, so two of
    // them are enough to reach it. The check below fails if the supplied file has too few.
    const QByteArray notes(int(HugePages::kWorthwhileFileSize / 2), 'x');
    QByteArray tasks = SuppliedFile("DefaultTasks.xml");
    tasks.replace("</Description>", notes + "</Description>");
    ASSERT_GE(tasks.size(), HugePages::kWorthwhileFileSize);
    folder.Write("Tasks.xml", tasks);
    QProcess* process = Start();
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows(process).isEmpty(); }));
    // Linux shows here the environment a process was given at its last exec. Finding the setting
    // under the id that was first started shows that the program replaced itself and did not
    // launch a child.
    QFile environment(QStringLiteral("/proc/%1/environ").arg(process->processId()));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_TRUE(environment.readAll().contains("glibc.malloc.hugetlb=1"))
        << "the second start did not happen";
    ::kill(pid_t(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
    // The enlarged file must come back byte for byte, as the small one does in the termination
    // test.
    EXPECT_EQ(folder.Read("Tasks.xml"), tasks);
}
