// The real program asked to end (SIGTERM, SIGINT, SIGHUP) while a modal
// window is open and a yellow note holds typed text: it ends with 0, the
// note's text and every task in a whole file.

#include "support/RealProgramFixture.h"
#include "support/ReminderTasks.h"
#include "support/TestFiles.h"

#include <QXmlStreamReader>
#include <csignal>
#include <functional>

namespace {

constexpr char kNoteText[] = "typed into the note";

struct TEndCase {
    const char* name;
    // Opens the window from the main window, with real keys.
    std::function<void()> open;
    // The title of the window that must show before the end is asked for;
    // empty: any window other than the main window and the notes.
    const char* title;
    int signal = SIGTERM;
    // The task file has a reminder that comes due a few seconds after the
    // start: its window opens by itself.
    bool dueReminder = false;
    // Done right after the end was asked for (a user answering a box).
    std::function<void()> after = {};
};

void Keys(const QStringList& keys) {
    for (const QString& key : keys) {
        RunTool({"xdotool", "key", "--clearmodifiers", key});
        QTest::qWait(150);
    }
}

void PrintTo(const TEndCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramEnd : public TRealProgramFixture, public ::testing::WithParamInterface<TEndCase> {
protected:
    // The supplied tasks, and one more whose reminder is due when asked.
    QByteArray TaskFile(bool dueReminder) const {
        QByteArray tasks = SuppliedFile("DefaultTasks.xml");
        if (dueReminder) {
            const QByteArray due = ReminderTaskFile(
                {{"call the plumber", QDateTime::currentDateTime().addSecs(6), true, false}});
            const qsizetype from = due.indexOf("<ToDo>");
            const qsizetype to = due.indexOf("</TaskData>");
            tasks.replace("</TaskData>", due.mid(from, to - from) + "</TaskData>");
        }
        return tasks;
    }

    QString MainWindow(QProcess* process) {
        QStringList windows;
        EXPECT_TRUE(WaitFor([&] { return !(windows = VisibleWindows(process)).isEmpty(); }));
        return windows.value(0);
    }

    // Pins the first task of the list to the desktop and types into its note.
    void TypeIntoANote(QProcess* process, const QString& main) {
        RunTool({"xdotool", "windowactivate", "--sync", main});
        Keys({"Down", "alt+m", "Down", "Return"});
        QString note;
        ASSERT_TRUE(WaitFor([&] {
            for (const QString& window : OtherWindows(process, main))
                if (RunTool({"xdotool", "getwindowname", window}).startsWith("Note: "))
                    note = window;
            return !note.isEmpty();
        })) << "no note opened";
        const QPoint centre = WindowGeometry(note).center();
        // Without --sync: the pointer may stand there already (a note opens
        // in the middle of the screen), and xdotool would wait for a move.
        RunTool({"xdotool", "mousemove", QString::number(centre.x()), QString::number(centre.y()),
                 "click", "1"});
        QTest::qWait(200);
        RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+End"});
        RunTool({"xdotool", "type", "--delay", "20", QString(" ") + kNoteText});
        RunTool({"xdotool", "windowactivate", "--sync", main});
        QTest::qWait(200);
    }

    // The visible windows of the program other than `main`.
    QStringList OtherWindows(QProcess* process, const QString& main) const {
        QStringList others;
        const QString found = RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                       QString::number(process->processId())});
        for (const QString& window : found.split('\n', Qt::SkipEmptyParts))
            if (window != main)
                others << window;
        return others;
    }

    bool ModalShows(QProcess* process, const QString& main, const char* title) const {
        for (const QString& window : OtherWindows(process, main)) {
            const QString name = RunTool({"xdotool", "getwindowname", window});
            if (*title ? name == QLatin1String(title) : !name.startsWith("Note: "))
                return true;
        }
        return false;
    }

    void ExpectEndedWithEverythingKept(QProcess* process) {
        // (waitForFinished says false for a process that has ended already.)
        ASSERT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(15000))
            << "still running";
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        const QByteArray saved = folder.Read("Tasks.xml");
        QXmlStreamReader reader(saved);
        while (!reader.atEnd())
            reader.readNext();
        ASSERT_FALSE(reader.hasError()) << "the task file is not whole: "
                                        << reader.errorString().toStdString();
        EXPECT_TRUE(saved.contains(kNoteText)) << "the note's text was not stored";
        EXPECT_EQ(saved.count("<ToDo>"), TaskFile(GetParam().dueReminder).count("<ToDo>"))
            << "a task was lost or added";
    }
};

TEST_P(ProgramEnd, EndsWithZeroKeepingTheNotesTextAndEveryTask) {
    const TEndCase& c = GetParam();
    folder.Write("Tasks.xml", TaskFile(c.dueReminder));
    QProcess* process = Start();
    const QString main = MainWindow(process);
    ASSERT_FALSE(main.isEmpty());
    // The due reminder's window opens by itself a few seconds after the
    // start, once the note is typed into.
    TypeIntoANote(process, main);
    if (c.open)
        c.open();
    ASSERT_TRUE(WaitFor([&] { return ModalShows(process, main, c.title); }))
        << c.name << " did not open";
    ::kill(pid_t(process->processId()), c.signal);
    if (c.after)
        c.after();
    ExpectEndedWithEverythingKept(process);
}

INSTANTIATE_TEST_SUITE_P(
    WhateverIsOpen, ProgramEnd,
    ::testing::Values(
        TEndCase{"TheReminderWindow", nullptr, "Reminder", SIGTERM, true},
        TEndCase{"TheTaskEditor", [] { Keys({"ctrl+n"}); }, "Add New Task"},
        TEndCase{"TheOptions", [] { Keys({"alt+f", "o"}); }, "Options", SIGINT},
        TEndCase{"TheFindWindow", [] { Keys({"F3"}); }, "Find", SIGHUP},
        TEndCase{"AMessageBox", [] { Keys({"Down", "Delete"}); }, "Confirm"},
        // The user answers "No" just as the end comes.
        TEndCase{"AMessageBoxAnsweredMeanwhile", [] { Keys({"Down", "Delete"}); }, "Confirm",
                 SIGTERM, false, [] { Keys({"n"}); }},
        TEndCase{"AFileChooser", [] { Keys({"alt+t", "Down", "Down", "Return"}); }, ""}),
    [](const ::testing::TestParamInfo<TEndCase>& info) { return std::string(info.param.name); });

} // namespace
