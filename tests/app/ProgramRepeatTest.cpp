#include "app/ProgramWindowsFixture.h"
#include "data/ValueForms.h"
#include "ui/main/TaskListPanel.h"

#include <QPlainTextEdit>
#include <QPushButton>

// Repeating tasks in the assembled program: finishing one through the
// list's check box, "Mark as Finished", a yellow note or the reminder
// window moves it to its next occurrence; ticking it off again at once
// puts it back.

namespace {

using ValueForms::DateFromDayNumber;
using ValueForms::DayNumberFromDate;
using ValueForms::DaysFromDateTime;

// The program's clock stands at Tuesday 15 December 2026, 09:30; the bins
// go out next Monday, reminded at 7 in the morning.
const QDate kMonday(2026, 12, 21);
const QDate kNextMonday(2026, 12, 28);
const QDateTime kBinsReminder(kMonday, QTime(7, 0));

struct TRepeatTask {
    const char* subject;
    QDate due;
    const char* repeat; // empty: does not repeat
    QDateTime reminder = {};
};

QByteArray RepeatTaskFile(const std::vector<TRepeatTask>& tasks) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TRepeatTask& t : tasks) {
        const double reminder = t.reminder.isValid() ? DaysFromDateTime(t.reminder) : 0;
        xml += "<ToDo><Subject>" + QByteArray(t.subject) +
               "</Subject><Tab>0</Tab><UseDueDate>1</UseDueDate><DueDate>" +
               QByteArray::number(DayNumberFromDate(t.due)) +
               "</DueDate><Priority>1</Priority><Category>Work</Category><Reminder><Enabled>" +
               (t.reminder.isValid() ? "1" : "0") + "</Enabled><Time>" +
               QByteArray::fromStdString(ValueForms::FormatDateTime(reminder)) +
               "</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify>"
               "</Reminder><Description/><Attachment/><Completed>0</Completed>";
        if (*t.repeat)
            xml += "<Repeat>" + QByteArray(t.repeat) + "</Repeat><RepeatFrom>Due</RepeatFrom>";
        xml += "</ToDo>";
    }
    return xml + "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image></Category>"
                 "</Categories><Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs>"
                 "</ToDoData>\r\n";
}

class ProgramRepeat : public ProgramWindows {
protected:
    // Sorted by subject: "Call Anna", "Pay the rent", "Take out the bins".
    void MakeRepeating() {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(RepeatTaskFile({
            {"Take out the bins", kMonday, "FREQ=WEEKLY;BYDAY=MO", kBinsReminder},
            {"Pay the rent", QDate(2027, 1, 1), "FREQ=MONTHLY;COUNT=1"},
            {"Call Anna", kMonday, ""},
        }));
        Start();
        ASSERT_EQ(Subjects(), (QStringList{"Call Anna", "Pay the rent", "Take out the bins"}));
    }
    TXMLToDoType Task(int row) const { return List()->VisibleTasks()[size_t(row)]; }
    QDate DueOf(int row) const { return DateFromDayNumber(Task(row).DueDate()); }
    QVariant Cell(int row, int column, int role) const {
        return List()->Model()->data(List()->Model()->index(row, column), role);
    }
    bool ShownTicked(int row) const {
        return Cell(row, TTaskListModel::SubjectColumn, Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    QLabel* PassingLine() const {
        return Main().findChild<TTaskListPanel*>()->PassingLine();
    }
    // The note's keys work in the window that has the focus.
    static void ActivateNote(TYellowForm* note) {
        note->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(note));
    }
    static constexpr int kBins = 2;
    static constexpr int kRent = 1;
    static constexpr int kAnna = 0;
};

TEST_F(ProgramRepeat, TheCheckBoxMovesTheTaskOnAndTickingItAgainPutsItBack) {
    MakeRepeating();
    ClickRow(kBins);
    ClickRow(kBins, 10);
    EXPECT_EQ(DueOf(kBins), kNextMonday);
    EXPECT_FALSE(Task(kBins).Completed());
    EXPECT_TRUE(ShownTicked(kBins)) << "the occurrence just finished shows ticked";
    EXPECT_EQ(Cell(kBins, TTaskListModel::SubjectColumn, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black))
        << "not greyed: the task is still to do";
    EXPECT_TRUE(PassingLine()->isVisible());
    EXPECT_EQ(PassingLine()->text(), "Next: Mon 28 Dec");
    EXPECT_NEAR(DaysFromDateTime(kBinsReminder.addDays(7)), Task(kBins).Reminder().Time(), 1e-6)
        << "the reminder keeps its distance to the due day";
    EXPECT_TRUE(Main().Actions()->UnfinishedTBX->isEnabled());

    ClickRow(kBins, 10);
    EXPECT_EQ(DueOf(kBins), kMonday);
    EXPECT_FALSE(ShownTicked(kBins));
    EXPECT_NEAR(DaysFromDateTime(kBinsReminder), Task(kBins).Reminder().Time(), 1e-6);

    // Once the list is built anew, a tick finishes the next occurrence.
    ClickRow(kBins, 10);
    List()->RefreshTaskList();
    EXPECT_FALSE(ShownTicked(kBins));
    ClickRow(kBins, 10);
    EXPECT_EQ(DueOf(kBins), QDate(2027, 1, 4));
}

TEST_F(ProgramRepeat, MarkAsFinishedMovesTheSelectedTasksAndMarkAsUnfinishedPutsThemBack) {
    MakeRepeating();
    ClickRow(kAnna);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(kBins));
    QMenu* context = Main().Actions()->ToDoPopup;
    context->popup(View()->viewport()->mapToGlobal(RowPoint(kBins)));
    ClickInMenu(context, Main().Actions()->FinishedTBX2);
    EXPECT_TRUE(Task(kAnna).Completed());
    EXPECT_TRUE(Task(kRent).Completed()) << "its COUNT was used up: finished for good";
    EXPECT_EQ(DueOf(kRent), QDate(2027, 1, 1));
    EXPECT_FALSE(Task(kBins).Completed());
    EXPECT_EQ(DueOf(kBins), kNextMonday);

    context->popup(View()->viewport()->mapToGlobal(RowPoint(kBins)));
    ClickInMenu(context, Main().Actions()->UnfinishedTBX2);
    EXPECT_FALSE(Task(kAnna).Completed());
    EXPECT_FALSE(Task(kRent).Completed());
    EXPECT_EQ(DueOf(kBins), kMonday);
}

TEST_F(ProgramRepeat, AYellowNoteFinishesItsTaskWithCtrlEnterAndShowsTheNextDay) {
    MakeRepeating();
    TYellowForm* note = notes->CreateNote(Task(kBins));
    ActivateNote(note);
    QWidget* memo = note->findChild<QPlainTextEdit*>(QStringLiteral("YellowMemo"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(DueOf(kBins), kNextMonday);
    EXPECT_EQ(note->findChild<QLabel*>(QStringLiteral("DateLabel"))->text(),
              QLocale::system().toString(kNextMonday, QLocale::ShortFormat));
    EXPECT_TRUE(PassingLine()->isVisible()) << "the list says where it went, too";

    TYellowForm* plain = notes->CreateNote(Task(kAnna));
    ActivateNote(plain);
    QTest::keyClick(plain->findChild<QPlainTextEdit*>(QStringLiteral("YellowMemo")),
                    Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_TRUE(Task(kAnna).Completed());
    EXPECT_TRUE(plain->findChild<QLabel*>(QStringLiteral("DateLabel"))->text().endsWith(
        "(finished)"));
    EXPECT_TRUE(ShownTicked(kAnna))
        << "the list's row follows: "
        << Cell(kAnna, TTaskListModel::SubjectColumn, Qt::CheckStateRole).toInt();
}

TEST_F(ProgramRepeat, TheReminderWindowsFinishedButtonMovesTheTaskAndItsReminder) {
    MakeRepeating();
    TReminderForm& window = windows->ReminderForm();
    // Monday morning: the next pass shows the bins' reminder.
    clock.Set(kBinsReminder.addSecs(60));
    const bool shown = AnswerModal([this] { Tick(); },
                                   [&](QWidget* modal) {
                                       EXPECT_EQ(modal, &window);
                                       QTest::mouseClick(window.FinishedBtn(), Qt::LeftButton);
                                   });
    ASSERT_TRUE(shown);
    EXPECT_EQ(DueOf(kBins), kNextMonday);
    EXPECT_TRUE(Task(kBins).Reminder().Enabled());
    EXPECT_NEAR(Task(kBins).Reminder().Time(), DaysFromDateTime(kBinsReminder.addDays(7)), 1e-6);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(AnswerModal([this] { Tick(); }, [](QWidget* modal) { modal->close(); }))
        << "nothing is due now: the reminder moved on with its task";
}

TEST_F(ProgramRepeat, TheReminderWindowFinishesAPlainTaskForGoodAndStopsReminding) {
    WriteConfiguration(QuietConfiguration());
    WriteTasks(RepeatTaskFile({{"Call Anna", kMonday, "", kBinsReminder}}));
    Start();
    TReminderForm& window = windows->ReminderForm();
    clock.Set(kBinsReminder.addSecs(60));
    ASSERT_TRUE(AnswerModal([this] { Tick(); }, [&](QWidget*) {
        EXPECT_EQ(window.FinishedBtn()->text(), "&Finished");
        QTest::mouseClick(window.FinishedBtn(), Qt::LeftButton);
    }));
    EXPECT_TRUE(Task(0).Completed());
    EXPECT_FALSE(Task(0).Reminder().Enabled());
}

TEST_F(ProgramRepeat, ARepeatingRowShowsItsMarkAndNamesItsRuleInWords) {
    MakeRepeating();
    EXPECT_FALSE(Cell(kBins, TTaskListModel::SubjectColumn, Qt::DecorationRole).isNull());
    EXPECT_TRUE(Cell(kAnna, TTaskListModel::SubjectColumn, Qt::DecorationRole).isNull());
    EXPECT_EQ(Cell(kBins, TTaskListModel::DueDateColumn, Qt::ToolTipRole).toString(),
              "Repeats every week on Monday");
    EXPECT_TRUE(Cell(kAnna, TTaskListModel::DueDateColumn, Qt::ToolTipRole).isNull());
    EXPECT_EQ(Cell(kBins, TTaskListModel::SubjectColumn, Qt::AccessibleDescriptionRole).toString(),
              "Not finished, repeats every week on Monday");
    ClickRow(kBins, 10);
    EXPECT_EQ(Cell(kBins, TTaskListModel::SubjectColumn, Qt::AccessibleDescriptionRole).toString(),
              "Finished this time, Next: Mon 28 Dec, repeats every week on Monday");
}

} // namespace
