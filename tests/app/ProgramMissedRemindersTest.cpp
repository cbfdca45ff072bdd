/*
 * Drives the running program on a settable clock through reminders that come due together, and
 * checks which window shows them and what the answer writes back to the tasks. Make or MakeFour
 * writes the task file and starts the program; AnswerList then runs the check that opens the list
 * and hands control to the test while the list is modal. The test reads the rows and sends keys or
 * clicks, and once the list has closed MinutesAhead reads the result from the task data. Rows go
 * by due time but tasks by their place in the file, so the two numberings differ.
 */
#include "data/ValueForms.h"
#include "support/ProgramFixture.h"
#include "support/ReminderTasks.h"
#include "support/StandInLogind.h"
#include "system/linux/LogindSleepWatch.h"
#include "ui/main/TaskCommands.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Many reminders due in one check (after a start, a wake, a holiday), as
// the running program fires them: more than three come in one list,
// answered with real keys and clicks; up to three keep the designed
// reminder window, one after another.

namespace {

using ValueForms::DateTimeFromDays;
using ValueForms::DaysFromDateTime;

// A fixed moment keeps the due times the same on every run. Make starts the program at this time
// and then moves the clock on one day, so its reminders are checked on 16 December.
const QDateTime kStart(QDate(2026, 12, 15), QTime(9, 30));

// This class has no SetUp of its own: each test makes its tasks and starts the program itself,
// which leaves room to put something in place first, as the sleep test does with its sleep watch.
class ProgramMissedReminders : public TProgramFixture {
protected:
    // Tasks whose reminders came due `minutesAgo` before the start, in
    // this order; each plays the supplied beep. They fire at the first
    // pass a second on.
    void Make(const std::vector<std::pair<QString, int>>& subjectsAndMinutesAgo) {
        // The program must start while every reminder still lies ahead, or the start itself would
        // find them due. The reminder 50 minutes old falls at 08:40:01 on the 16th, more than 23
        // hours after this time.
        clock.Set(kStart);
        soundPath = folder.Write("Beep.wav", SuppliedFile("Beep.wav"));
        WriteConfiguration(QuietConfiguration());
        std::vector<TReminderTask> tasks;
        // The extra second matches the one by which Tick moves the clock: with 50 minutes the
        // reminder stands at 08:40:01, and the check at 09:30:01 finds it exactly 50 minutes old.
        for (const auto& [subject, minutesAgo] : subjectsAndMinutesAgo)
            tasks.push_back(
                {subject, kStart.addSecs(-60 * minutesAgo + 1), true, false, QString(), soundPath});
        // Not due yet at the start: Tick brings them due together.
        for (TReminderTask& task : tasks)
            task.time = task.time.addSecs(60 * 60 * 24);
        WriteTasks(ReminderTaskFile(tasks));
        Start();
        // From here the reminders are overdue, and the next check, by Tick or by a wake, finds
        // them all in one pass.
        clock.Set(kStart.addDays(1));
    }
    // Tasks 0 to 3 of the file show as rows 3, 0, 2 and 1, since the newest comes first. The two
    // of 5 minutes test that equal times keep the file's order, and the <b> tests that a subject
    // is not read as markup.
    void MakeFour() {
        Make({{"water the plants", 50},
              {"<b>call</b> Anna", 5},
              {"pay the rent", 20},
              {"book the train", 5}});
    }

    // `task` is the place in the file, not the row in the list. The data is fetched anew on each
    // call, so it shows what an answer has changed; removing a task shifts the numbers of those
    // after it.
    TXMLReminderType Reminder(int task) const {
        return files->Tasks().ToDoData().TaskData().ToDo(task).Reminder();
    }
    TMissedRemindersForm& List() const { return windows->MissedRemindersForm(); }
    QTreeView* Rows() const { return List().MissedList(); }
    // Reads the view's model, so the order is that of the rows on screen. Column 0 holds the
    // subject, column 1 the time it came due.
    QStringList Subjects() const {
        QStringList subjects;
        for (int row = 0; row < Rows()->model()->rowCount(); ++row)
            subjects << Rows()->model()->index(row, 0).data().toString();
        return subjects;
    }
    // Runs a check a second on with the list answered by `answer`.
    bool AnswerList(const std::function<void()>& answer) {
        // Tick is still under way while the list is open, so `answer` has to close the list before
        // the check can end. The result is false when no window opened, which the tests assert on.
        return AnswerModal([this] { Tick(); },
                           [&](QWidget* modal) {
                               EXPECT_EQ(modal, &List());
                               EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
                               // Keys go where the focus is: wait until it
                               // is in the list, also on a busy machine.
                               EXPECT_TRUE(QTest::qWaitFor([modal] {
                                   const QWidget* focus = QApplication::focusWidget();
                                   return focus && focus->window() == modal;
                               }));
                               answer();
                           });
    }
    // Reminder time of task `task` as minutes from now; -1 when it is off.
    double MinutesAhead(int task) const {
        if (!Reminder(task).Enabled())
            return -1;
        // Times are kept in days, so the difference is multiplied by 24 * 60. Rounding to a whole
        // minute takes away the error of the fractions, which lets the tests compare with ==.
        return std::round((Reminder(task).Time() - DaysFromDateTime(clock.Now())) * 24 * 60);
    }
    // The target is looked up at each call, so a key that moves the focus, such as Alt+R, also
    // redirects the keys after it. Some widget must have the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // Set by Make before it builds the tasks, which all name this one file; the sound test
    // compares what was played with it.
    QString soundPath;
};

// Three is the largest number that still gets single windows; MakeFour is one above it.
TEST_F(ProgramMissedReminders, ThreeDueKeepTheReminderWindowOneAfterAnother) {
    Make({{"first", 30}, {"second", 20}, {"third", 10}});
    QStringList shown;
    bool listShown = false;
    // One Tick opens all three windows in turn and returns after the last, so a timer answers them
    // from inside their event loops.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // Looked at on every timeout, since a list that opened and closed again would leave no
        // trace after Tick.
        listShown = listShown || List().isVisible();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != &windows->ReminderForm() || !modal->isVisible())
            return;
        shown << windows->ReminderForm().SubjectEdit()->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    answerer.start();
    Tick();
    answerer.stop();
    EXPECT_EQ(shown, (QStringList{"first", "second", "third"}));
    EXPECT_FALSE(listShown);
}

// The day passed asleep: the machine wakes with four reminders due since,
// and the check at the wake shows them in one list at once, not four
// windows one after another, nor only at the next second's check.
TEST_F(ProgramMissedReminders, FourDueWhileAsleepShowTogetherAtTheWake) {
    TStandInLogind logind;
    if (!TPrivateSessionBus::Installed())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_EQ(logind.Start(), QString());
    // The watch is handed over before MakeFour because that call starts the program.
    UseSleepWatch(std::make_unique<TLogindSleepWatch>(logind.ProgramConnection()));
    MakeFour();
    // Every window that shows, answered as it comes.
    QStringList shown;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Windows other than the list are recorded and closed too, so a wrong window makes the
        // comparison below fail instead of staying open unanswered.
        if (modal == &List()) {
            shown << "list: " + Subjects().join(", ");
            QTest::mouseClick(List().CloseBtn(), Qt::LeftButton);
        } else {
            shown << "window: " + modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    answerer.start();
    logind.Sleep();
    logind.Wake();
    // No Tick is called here, so the list can only come from the wake. The wait runs the event
    // loop in which the D-Bus signals arrive and the timer answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000))
        << "nothing showed at the wake";
    answerer.stop();
    EXPECT_EQ(shown, QStringList{"list: <b>call</b> Anna, book the train, pay the rent, "
                                 "water the plants"});
}

TEST_F(ProgramMissedReminders, FourDueShowTogetherNewestFirstAsPlainText) {
    MakeFour();
    QStringList subjects, due;
    QString choice, subtitle, focus, listName, cellName;
    QStringList buttonNames;
    const bool shown = AnswerList([&] {
        // All texts are collected while the list is open and compared afterwards, because closing
        // it moves the reminders and ends what there is to read.
        listName = QAccessible::queryAccessibleInterface(Rows())->text(QAccessible::Name);
        cellName = Rows()->model()->index(3, 1).data(Qt::AccessibleTextRole).toString();
        for (QWidget* button :
             {static_cast<QWidget*>(List().ApplyBtn()), static_cast<QWidget*>(List().EditBtn()),
              static_cast<QWidget*>(List().CloseBtn())})
            buttonNames << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        subjects = Subjects();
        for (int row = 0; row < 4; ++row)
            due << Rows()->model()->index(row, 1).data().toString();
        choice = List().RemindAgainCB()->currentText();
        subtitle = List().SubTitle();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
        QTest::mouseClick(List().CloseBtn(), Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(subjects, (QStringList{"<b>call</b> Anna", "book the train", "pay the rent",
                                     "water the plants"}))
        << "newest first; those due together keep their order";
    // Row 3 is "water the plants", the oldest: due at 08:40:01 on the 16th, the same sum as in
    // Make.
    EXPECT_EQ(due[3], TMissedReminderList::DueText(
                          DaysFromDateTime(kStart.addDays(1).addSecs(-50 * 60 + 1))))
        << "when it came due, before the answer moved it";
    EXPECT_EQ(choice, "5 minutes");
    EXPECT_EQ(subtitle, "4 reminders came due while you were away");
    EXPECT_EQ(focus, "MissedList");
    EXPECT_EQ(listName, "Missed reminders") << "the list is read by its label";
    EXPECT_EQ(cellName, "came due " + due[3]);
    EXPECT_EQ(buttonNames, (QStringList{"Apply to Selected", "Edit Task", "Close"}));
    EXPECT_EQ(sound->played, QStringList{soundPath}) << "one sound for them all";
    EXPECT_FALSE(windows->ReminderForm().isVisible());
}

struct CloseCase {
    const char* name;
    // An index into the "Remind again" box: 0 turns the reminder off, 1 is "5 minutes" and 5 is
    // one hour.
    int choice; // moved to with the keyboard from "5 minutes"
    Qt::Key key;
    double minutesAhead; // -1: off
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of CloseCase;
// failures then print the name instead of the struct's bytes.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class MissedClose : public ProgramMissedReminders,
                    public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MissedClose, AppliesTheChoiceToEveryTaskStillListed) {
    const CloseCase& c = GetParam();
    MakeFour();
    ASSERT_TRUE(AnswerList([&] {
        Key(Qt::Key_R, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), List().RemindAgainCB()) << "Alt+R";
        // The box opens at index 1, so choice 5 takes four presses of Down, choice 0 one of Up,
        // and choice 1 none, which leaves the default to be applied.
        const int steps = c.choice - List().RemindAgainCB()->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            Key(steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        Key(c.key);
    }));
    // Checked before the next Tick, while the clock still stands where it stood when the list was
    // answered.
    for (int task = 0; task < 4; ++task)
        EXPECT_EQ(MinutesAhead(task), c.minutesAhead) << task;
    Tick();
    EXPECT_FALSE(List().isVisible()) << "nothing due: no list again";
}

// The names become part of the test names, so they must be unique and hold letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, MissedClose,
                         ::testing::Values(CloseCase{"ReturnPressesClose", 5, Qt::Key_Return, 60},
                                           CloseCase{"EscAnswersAsClose", 1, Qt::Key_Escape, 5},
                                           CloseCase{"DontRemindTurnsThemAllOff", 0, Qt::Key_Return,
                                                     -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramMissedReminders, SelectedRowsAreAnsweredApartAndTheRestByClose) {
    MakeFour();
    QStringList left;
    ASSERT_TRUE(AnswerList([&] {
        // The two newest: "<b>call</b> Anna" and "book the train".
        QTest::keyClick(Rows(), Qt::Key_Home);
        // Shift extends the selection from row 0 to row 1, giving the two rows that Apply takes
        // and Edit Task refuses.
        QTest::keyClick(Rows(), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_TRUE(List().ApplyBtn()->isEnabled());
        EXPECT_FALSE(List().EditBtn()->isEnabled()) << "Edit Task is for one";
        Key(Qt::Key_R, Qt::AltModifier);
        Key(Qt::Key_Up); // don't remind
        Key(Qt::Key_A, Qt::AltModifier);
        // A button's letter presses it as a click does, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Subjects().size() == 2; }));
        left = Subjects();
        EXPECT_TRUE(List().isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Rows()) << "the keyboard stays in the list";
        // The rest in an hour.
        Key(Qt::Key_R, Qt::AltModifier);
        // The box still stands at index 0 from the first answer, so five presses reach index 5,
        // one hour; from "5 minutes" it would be four.
        for (int i = 0; i < 5; ++i)
            Key(Qt::Key_Down);
        QTest::mouseClick(List().CloseBtn(), Qt::LeftButton);
    }));
    EXPECT_EQ(left, (QStringList{"pay the rent", "water the plants"}));
    // Tasks 1 and 3 are the two answered by Apply, now off; 0 and 2 were left for Close and got
    // the hour.
    EXPECT_EQ(MinutesAhead(1), -1);
    EXPECT_EQ(MinutesAhead(3), -1);
    EXPECT_EQ(MinutesAhead(0), 60);
    EXPECT_EQ(MinutesAhead(2), 60);
}

TEST_F(ProgramMissedReminders, AnsweringEverySelectedRowClosesTheList) {
    MakeFour();
    ASSERT_TRUE(AnswerList([&] {
        QTest::keyClick(Rows(), Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(List().ApplyBtn(), Qt::LeftButton);
        // Tested inside the answer, before anything else could close the list: Apply itself closes
        // it when no row is left.
        EXPECT_FALSE(List().isVisible());
    }));
    // The choice was not touched, so the default of 5 minutes applies.
    for (int task = 0; task < 4; ++task)
        EXPECT_EQ(MinutesAhead(task), 5) << task;
}

TEST_F(ProgramMissedReminders, EditTaskOpensTheEditorOverTheListWhichStaysOpen) {
    MakeFour();
    QString edited;
    bool listUnder = false;
    ASSERT_TRUE(AnswerList([&] {
        QTest::keyClick(Rows(), Qt::Key_End);
        QTest::keyClick(Rows(), Qt::Key_Space); // selects "water the plants"
        // A second modal window inside the first: the outer answer is still running for the list
        // while this one answers the editor.
        const bool opened = AnswerModal(
            [&] {
                // The letter presses the button only a moment later, so the key returns before the
                // editor is open. Without the wait that follows, the opening step would end too
                // early.
                QTest::keyClick(&List(), Qt::Key_E, Qt::AltModifier);
                // The editor has been answered once it was open.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !edited.isEmpty(); }));
            },
            [&](QWidget* editor) {
                EXPECT_EQ(editor, &windows->TaskForm());
                auto* subject = editor->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"));
                // The old subject is kept before it is overwritten; it also ends the wait above,
                // which looks for a text that is not empty.
                edited = subject->text();
                subject->setText(QStringLiteral("water the garden"));
                editor->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
        EXPECT_TRUE(opened);
        listUnder = List().isVisible();
        EXPECT_EQ(Subjects().last(), "water the garden") << "the row shows the edit";
        QTest::keyClick(&List(), Qt::Key_Escape);
    }));
    EXPECT_EQ(edited, "water the plants");
    EXPECT_TRUE(listUnder);
    EXPECT_EQ(MinutesAhead(0), 5) << "Close applies the choice after the edit";
}

// The scheduler goes on while the list is open: each check plays one
// sound and opens nothing more, not for the listed tasks and not for one
// that comes due meanwhile, which follows once the list is answered.
TEST_F(ProgramMissedReminders, WhileTheListIsOpenChecksOpenNothingMore) {
    MakeFour();
    // Due two seconds after the others.
    const TXMLToDoType late = files->Tasks().ToDoData().TaskData().Add();
    late.SetSubject(QStringLiteral("late"));
    late.Reminder().SetEnabled(true);
    // Silent, so every sound counted below belongs to the four listed tasks.
    late.Reminder().SetUseSound(false);
    late.Reminder().SetSysTrayNotify(0);
    // The list opens at the first second, so this task comes due at the first of the three checks
    // made while the list is open.
    late.Reminder().SetTime(DaysFromDateTime(clock.Now().addSecs(2)));
    qsizetype soundsWhileOpen = 0;
    bool reminderWindowOpened = false;
    ASSERT_TRUE(AnswerList([&] {
        // Counted from here because the check that opened the list has already played its own
        // sound.
        const qsizetype before = sound->played.size();
        for (int second = 0; second < 3; ++second) {
            Tick();
            reminderWindowOpened = reminderWindowOpened || windows->ReminderForm().isVisible();
        }
        soundsWhileOpen = sound->played.size() - before;
        EXPECT_EQ(QApplication::activeModalWidget(), &List());
        EXPECT_EQ(Subjects().size(), 4);
        QTest::keyClick(&List(), Qt::Key_Escape);
    }));
    EXPECT_EQ(soundsWhileOpen, 3) << "one sound a check, not one a task";
    EXPECT_FALSE(reminderWindowOpened);
    QString next;
    // The four listed tasks were moved five minutes on, so only the late one is due now, and a
    // single reminder gets the reminder window.
    ASSERT_TRUE(AnswerModal([this] { Tick(); },
                            [&](QWidget* modal) {
                                next = windows->ReminderForm().SubjectEdit()->text();
                                QTest::keyClick(modal, Qt::Key_Escape);
                            }));
    EXPECT_EQ(next, "late");
}

TEST_F(ProgramMissedReminders, ATaskRemovedWhileListedLeavesTheList) {
    MakeFour();
    ASSERT_TRUE(AnswerList([&] {
        // Task 1 is "<b>call</b> Anna", the top row. The list must follow the change while open,
        // in its rows and in the count of its subtitle.
        Main().TaskCommands()->RemoveTask(files->Tasks().ToDoData().TaskData().ToDo(1));
        EXPECT_EQ(Subjects(), (QStringList{"book the train", "pay the rent", "water the plants"}));
        EXPECT_EQ(List().SubTitle(), "3 reminders came due while you were away");
        QTest::mouseClick(List().CloseBtn(), Qt::LeftButton);
    }));
    ASSERT_EQ(files->Tasks().ToDoData().TaskData().Count(), 3);
    // The remaining tasks have moved up to places 0 to 2, and closing the list reaches each of
    // them.
    for (int task = 0; task < 3; ++task)
        EXPECT_EQ(MinutesAhead(task), 5) << task;
}

// A weekly task whose reminder went by three weeks running is one row,
// not one for each missed week, and comes again as one reminder.
TEST_F(ProgramMissedReminders, ARepeatingTaskIsListedOnceHoweverManyOccurrencesWentBy) {
    // Make is not used here: these reminders must be overdue at the start itself, and one task
    // needs a repeat rule added to its XML.
    clock.Set(kStart);
    WriteConfiguration(QuietConfiguration());
    const QDateTime threeWeeksAgo = kStart.addDays(-21);
    // The three plain tasks bring the number to four, just enough for the list when the repeating
    // task counts once.
    QByteArray xml = ReminderTaskFile({{"take out the bins", threeWeeksAgo},
                                       {"water the plants", kStart.addSecs(-600)},
                                       {"pay the rent", kStart.addSecs(-300)},
                                       {"book the train", kStart.addSecs(-60)}});
    // The due date is the day alone, at midnight: 24 November, three weeks before the start. The
    // reminder keeps its time of 09:30.
    const QByteArray due = QByteArray::fromStdString(
        ValueForms::FormatDateTime(DaysFromDateTime(QDateTime(threeWeeksAgo.date(), QTime()))));
    // The search text must match what ReminderTaskFile writes to the letter. Otherwise nothing is
    // replaced and the task stays a plain one, which the check of Repeats at the end would show.
    xml.replace("<Subject>take out the bins</Subject><Tab>0</Tab><UseDueDate>0</UseDueDate>"
                "<DueDate>0</DueDate>",
                "<Subject>take out the bins</Subject><Tab>0</Tab><UseDueDate>1</UseDueDate>"
                "<DueDate>" +
                    due + "</DueDate><Repeat>FREQ=WEEKLY</Repeat>");
    WriteTasks(xml);
    QStringList subjects;
    // Start takes the place of Tick here, as the program's start is what opens the list.
    const bool shown = AnswerModal([&] { Start(); },
                                   [&](QWidget* modal) {
                                       EXPECT_EQ(modal, &List());
                                       subjects = Subjects();
                                       QTest::mouseClick(List().CloseBtn(), Qt::LeftButton);
                                   });
    ASSERT_TRUE(shown);
    // The bins come last, so the row is placed by the reminder of three weeks ago and not by a
    // later occurrence.
    EXPECT_EQ(subjects, (QStringList{"book the train", "pay the rent", "water the plants",
                                     "take out the bins"}));
    EXPECT_EQ(MinutesAhead(0), 5) << "one reminder again, five minutes on";
    EXPECT_TRUE(files->Tasks().ToDoData().TaskData().ToDo(0).Repeats());
}

} // namespace
