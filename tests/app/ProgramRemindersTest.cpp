#include "data/ValueForms.h"
#include "support/ProgramFixture.h"
#include "support/ReminderTasks.h"
#include "ui/main/TaskCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

// Reminders as the running program fires them: the scheduler's passes run
// the main window's check, which plays the sound and opens the reminder
// window; the answers are given with real clicks and keys.

namespace {

using ValueForms::DateTimeFromDays;
using ValueForms::DaysFromDateTime;

const QDateTime kStart(QDate(2026, 12, 15), QTime(9, 30));

class ProgramReminders : public TProgramFixture {
protected:
    // Starts with the tasks' reminders not yet due: the test moves the
    // clock on to them.
    // Every task plays the supplied beep.
    void Make(std::vector<TReminderTask> tasks,
              const std::function<QByteArray(QByteArray)>& edit = {}) {
        clock.Set(kStart);
        soundPath = folder.Write("Beep.wav", SuppliedFile("Beep.wav"));
        WriteConfiguration(QuietConfiguration());
        for (TReminderTask& task : tasks)
            task.sound = soundPath;
        const QByteArray xml = ReminderTaskFile(tasks);
        WriteTasks(edit ? edit(xml) : xml);
        Start();
    }

    TXMLReminderType Reminder(int task) const {
        return files->Tasks().ToDoData().TaskData().ToDo(task).Reminder();
    }
    QDateTime TimeOf(int task) const { return DateTimeFromDays(Reminder(task).Time()); }

    TReminderForm& Window() const { return windows->ReminderForm(); }
    // Answers the reminder window shown in a pass a second on: picks the
    // choice at `choice`, then presses `key` (Return on Close, or Esc).
    bool AnswerNextReminder(int choice, Qt::Key key = Qt::Key_Return) {
        return AnswerModal([this] { Tick(); },
                           [&](QWidget* modal) {
                               EXPECT_EQ(modal, &Window());
                               Window().RemindAgainCB()->setCurrentIndex(choice);
                               Window().CloseBtn()->setFocus();
                               QTest::keyClick(modal, key);
                           });
    }

    QString soundPath;
};

TEST_F(ProgramReminders, ADueReminderPlaysItsSoundAndShowsItsTaskAsPlainText) {
    Make({{"<b>pay</b> the rent", kStart.addSecs(1), true, false, "first line\nsecond line"}});
    QString subject, notes, choice;
    bool notesReadOnly = false;
    const bool shown = AnswerModal([this] { Tick(); },
                                   [&](QWidget* modal) {
                                       subject = Window().SubjectEdit()->text();
                                       notes = Window().NotesMemo()->toPlainText();
                                       notesReadOnly = Window().NotesMemo()->isReadOnly();
                                       choice = Window().RemindAgainCB()->currentText();
                                       EXPECT_EQ(modal->windowTitle(), "Reminder");
                                       QTest::mouseClick(Window().CloseBtn(), Qt::LeftButton);
                                   });
    ASSERT_TRUE(shown);
    EXPECT_EQ(sound->played, QStringList{soundPath});
    EXPECT_EQ(subject, "<b>pay</b> the rent");
    EXPECT_EQ(notes, "first line\nsecond line");
    EXPECT_TRUE(notesReadOnly);
    EXPECT_EQ(choice, "5 minutes");
}

struct ChoiceCase {
    const char* name;
    QTime closedAt;
    int choice;
    Qt::Key key;
    bool enabledAfter;
    QDateTime timeAfter;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class RemindAgain : public ProgramReminders, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(RemindAgain, ClosingSetsTheNextTimeFromTheMomentOfClosing) {
    const ChoiceCase& c = GetParam();
    const QDateTime due(kStart.date(), QTime(8, 0));
    Make({{"task", kStart.addSecs(1)}});
    Reminder(0).SetTime(DaysFromDateTime(due));
    clock.Set(QDateTime(kStart.date(), c.closedAt).addSecs(-1));
    ASSERT_TRUE(AnswerNextReminder(c.choice, c.key));
    EXPECT_EQ(Reminder(0).Enabled(), c.enabledAfter);
    EXPECT_EQ(TimeOf(0), c.timeAfter.isValid() ? c.timeAfter : due);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemindAgain,
    ::testing::Values(ChoiceCase{"OneHour", QTime(14, 0), 5, Qt::Key_Return, true,
                                 QDateTime(kStart.date(), QTime(15, 0))},
                      ChoiceCase{"TwelveHoursRunsIntoTheNextDay", QTime(20, 0), 8, Qt::Key_Return,
                                 true, QDateTime(kStart.date().addDays(1), QTime(8, 0))},
                      ChoiceCase{"EscAnswersAsCloseDoes", QTime(14, 0), 1, Qt::Key_Escape, true,
                                 QDateTime(kStart.date(), QTime(14, 5))},
                      ChoiceCase{"DontRemindTurnsItOffAndKeepsTheTime", QTime(14, 0), 0,
                                 Qt::Key_Return, false, QDateTime()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramReminders, WhileTheWindowIsOpenTheSoundRepeatsAndASecondTaskWaitsItsTurn) {
    Make({{"first", kStart.addSecs(1)}, {"second", kStart.addSecs(1)}});
    QStringList shownInTurn;
    int soundsWhileOpen = 0;
    bool stillTheFirst = true;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &Window() || !Window().isVisible())
            return;
        const QString subject = Window().SubjectEdit()->text();
        if (!shownInTurn.isEmpty() && shownInTurn.last() == subject)
            return;
        shownInTurn << subject;
        if (subject == QLatin1String("first")) {
            const qsizetype before = sound->played.size();
            // Three more seconds with the window open.
            for (int i = 0; i < 3; ++i)
                Tick();
            soundsWhileOpen = int(sound->played.size() - before);
            stillTheFirst = Window().SubjectEdit()->text() == QLatin1String("first");
        }
        QTest::keyClick(&Window(), Qt::Key_Escape);
    });
    answerer.start();
    Tick();
    answerer.stop();
    EXPECT_EQ(shownInTurn, (QStringList{"first", "second"}));
    EXPECT_EQ(soundsWhileOpen, 3)
        << "each check plays the shown task's sound again; the waiting task stays quiet";
    EXPECT_TRUE(stillTheFirst) << "the second task does not replace the first";
}

TEST_F(ProgramReminders, EditingFromTheWindowThenClosingAppliesTheChoiceAfterTheEdit) {
    Make({{"task", kStart.addSecs(1)}});
    const bool answered = AnswerModal(
        [this] { Tick(); },
        [&](QWidget*) {
            const bool edited = AnswerModal(
                [&] { QTest::mouseClick(Window().EditBtn(), Qt::LeftButton); },
                [&](QWidget* editor) {
                    EXPECT_EQ(editor, &windows->TaskForm());
                    // Arm the reminder for next week.
                    auto* date = editor->findChild<QDateEdit*>(QStringLiteral("ReminderDateDTP"));
                    date->setDate(kStart.date().addDays(7));
                    editor->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
                });
            EXPECT_TRUE(edited);
            EXPECT_TRUE(Window().isVisible()) << "the reminder window stays open under the editor";
            QTest::mouseClick(Window().CloseBtn(), Qt::LeftButton);
        });
    ASSERT_TRUE(answered);
    EXPECT_TRUE(Reminder(0).Enabled());
    EXPECT_EQ(TimeOf(0), kStart.addSecs(1 + 5 * 60)) << "five minutes from the close";
}

TEST_F(ProgramReminders, ATaskRemovedWhileItsWindowIsOpenIsLeftAlone) {
    Make({{"goes", kStart.addSecs(1)}, {"stays", kStart.addSecs(3600)}});
    const bool answered = AnswerModal([this] { Tick(); },
                                      [&](QWidget*) {
                                          Main().TaskCommands()->RemoveTask(
                                              files->Tasks().ToDoData().TaskData().ToDo(0));
                                          EXPECT_FALSE(Window().EditBtn()->isEnabled());
                                          QTest::mouseClick(Window().CloseBtn(), Qt::LeftButton);
                                      });
    ASSERT_TRUE(answered);
    ASSERT_EQ(files->Tasks().ToDoData().TaskData().Count(), 1);
    EXPECT_EQ(TimeOf(0), kStart.addSecs(3600)) << "the other task's reminder is untouched";
}

TEST_F(ProgramReminders, WithoutATrayABalloonReminderUsesTheWindow) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    Make({{"balloon wanted", kStart.addSecs(1), true, true}});
    ASSERT_TRUE(AnswerNextReminder(1));
    EXPECT_TRUE(Reminder(0).Enabled()) << "snoozed, not turned off as a balloon would be";
}

TEST_F(ProgramReminders, AnUnreadableReminderIsReportedOnceAndTheOthersStillFire) {
    // Text where the time belongs, as a file edited by hand may have.
    Make({{"broken", kStart.addSecs(1)}, {"fine", kStart.addSecs(1)}}, [](QByteArray xml) {
        const qsizetype from = xml.indexOf("<Time>") + 6;
        return xml.replace(from, xml.indexOf("</Time>") - from, "soon");
    });
    ASSERT_TRUE(AnswerNextReminder(1)) << "the readable reminder fires";
    EXPECT_EQ(Window().SubjectEdit()->text(), "fine");
    for (int second = 0; second < 3; ++second)
        Tick();
    ASSERT_EQ(boxes.shown().size(), 1) << "reported once, not every second";
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String("\"broken\"")));
}

TEST_F(ProgramReminders, TheAnswerReachesTheFileAtTheNextSave) {
    Make({{"task", kStart.addSecs(1)}});
    ASSERT_TRUE(AnswerNextReminder(0));
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("<Enabled>1</Enabled>"))
        << "nothing is written by the answer itself";
    Quit();
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("<Enabled>0</Enabled>"));
}

} // namespace
