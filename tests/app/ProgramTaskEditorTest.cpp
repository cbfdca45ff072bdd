/*
 * Drives the running program's task editor the way a user would, then checks the outcome in the
 * stored task, in the bytes of Tasks.xml, or in both. A test first describes its tasks as small
 * records, which are turned into a complete task file before the program starts. It then opens the
 * editor by subject and does its work in a callback that runs while the editor is open. What was
 * stored is checked only after that call returns, because the editor must be closed by then.
 * Expected dates are counted from the fixture's fixed clock, so weekday results don't depend on
 * the day the tests run.
 */
#include "app/ProgramWindowsFixture.h"
#include "data/ValueForms.h"
#include "support/ModalWindows.h"
#include "ui/main/TaskCommands.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

// The task editor's "Repeat" row and "Finished" box in the assembled
// program, driven with key presses and mouse clicks: what they store in
// Tasks.xml, and finishing from the editor as from every other window.

namespace {

// The fixture's clock stands at Tuesday 15 December 2026.
const QDate kToday(2026, 12, 15);

// One task for the generated file. The defaults give an unrepeated task due today, so a test names
// only what differs. The subject goes into the XML unescaped and must hold no markup characters.
struct TRepeatingTask {
    const char* subject;
    bool useDueDate = true;
    QDate due = kToday;
    QByteArray repeat = {};
    QByteArray repeatFrom = {};
};

// Builds the whole file around the tasks. Each task refers to tab 0 and category "Work", which the
// closing part defines, so those references resolve.
QByteArray RepeatTaskFile(const std::vector<TRepeatingTask>& tasks) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TRepeatingTask& t : tasks) {
        xml += "<ToDo><Subject>" + QByteArray(t.subject) + "</Subject><Tab>0</Tab><UseDueDate>" +
               (t.useDueDate ? "1" : "0") + "</UseDueDate><DueDate>" +
               QByteArray::number(ValueForms::DayNumberFromDate(t.due)) +
               "</DueDate><Priority>1</Priority><Category>Work</Category><Reminder><Enabled>0"
               "</Enabled><Time>0</Time><UseSound>1</UseSound><Sound/><SysTrayNotify>0"
               "</SysTrayNotify></Reminder><Description/><Attachment/><Completed>0</Completed>";
        // An empty rule or base leaves its element out altogether instead of writing an empty one.
        // A test can thus start from a rule without RepeatFrom and see whether saving adds it.
        if (!t.repeat.isEmpty())
            xml += "<Repeat>" + t.repeat + "</Repeat>";
        if (!t.repeatFrom.isEmpty())
            xml += "<RepeatFrom>" + t.repeatFrom + "</RepeatFrom>";
        xml += "</ToDo>";
    }
    return xml + "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image></Category>"
                 "</Categories><Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs>"
                 "</ToDoData>\r\n";
}

class RepeatInTheEditor : public ProgramWindows {
protected:
    // The files must be in place before Start, which is why both are written first.
    void MakeWith(const std::vector<TRepeatingTask>& tasks) {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(RepeatTaskFile(tasks));
        Start();
    }

    // Looks in the program's loaded tasks, not in the file on disk, and gives the first match. The
    // function returns a value, so it can't use ASSERT: a missing task is recorded as a failure
    // and an empty task handed back.
    TXMLToDoType TaskNamed(const char* subject) const {
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i)
            if (tasks.ToDo(i).Subject() == QLatin1String(subject))
                return tasks.ToDo(i);
        ADD_FAILURE() << "no task " << subject;
        return {};
    }

    // Opens the editor on the task with Enter on its row, and hands it to
    // `act`, which must close it.
    void EditTaskNamed(const char* subject, const std::function<void(QWidget*)>& act) {
        // indexOf gives -1 for a subject that is not in the list; the check stops there, before a
        // click on a row that doesn't exist.
        const int row = int(Subjects().indexOf(QLatin1String(subject)));
        ASSERT_GE(row, 0) << subject;
        ClickRow(row);
        const bool answered = AnswerModal([&] { QTest::keyClick(View(), Qt::Key_Return); },
                                          [&](QWidget* editor) {
                                              ASSERT_EQ(editor, &windows->TaskForm());
                                              // Later key presses go to whatever widget has the
                                              // focus, so the editor must have it before the
                                              // callback starts typing.
                                              ASSERT_TRUE(WaitForFocusIn(editor));
                                              act(editor);
                                          });
        ASSERT_TRUE(answered);
    }

    // Finds a control by its object name and type. A missing one is recorded as a failure and null
    // is returned, since ASSERT can't be used in a function with a result.
    template <class Widget = QWidget> static Widget* In(QWidget* editor, const char* name) {
        auto* control = editor->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Click(QWidget* editor, const char* name) {
        QWidget* control = In(editor, name);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    static void PressOk(QWidget* editor) { Click(editor, "OkButton"); }
};

} // namespace

TEST_F(RepeatInTheEditor, WeeklyOnMondayAndThursdayFiveTimesIsStoredAsItsRule) {
    MakeWith({{"Take out the bins"}});
    EditTaskNamed("Take out the bins", [&](QWidget* editor) {
        QTest::keyClick(editor, Qt::Key_R, Qt::AltModifier);
        ASSERT_EQ(Focus(), In(editor, "RepeatCB"));
        QTest::keyClick(Focus(), Qt::Key_W);
        ASSERT_EQ(In<QComboBox>(editor, "RepeatCB")->currentText(), "Weekly");
        EXPECT_TRUE(In<QToolButton>(editor, "RepeatDay2")->isChecked()) << "the due date's day";
        // The week starts at 1 for Monday, so 1 and 4 add Monday and Thursday. Tuesday,
        // preselected from the due date, is taken out last, so some day is ticked at every step.
        Click(editor, "RepeatDay1");
        Click(editor, "RepeatDay4");
        Click(editor, "RepeatDay2");

        QTest::keyClick(editor, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(Focus(), In(editor, "RepeatEndCB"));
        QTest::keyClick(Focus(), Qt::Key_A);
        QTest::keyClick(Focus(), Qt::Key_Tab);
        ASSERT_EQ(Focus(), In(editor, "RepeatCountSE"));
        // Selects the number already in the box, so that 5 replaces it instead of being typed next
        // to it.
        QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), "5");
        EXPECT_EQ(In<QLabel>(editor, "RepeatTimesLabel")->text(), "times");
        PressOk(editor);
    });
    // Read from disk once the editor is closed. RepeatFrom was never touched in the test, so "Due"
    // is what the editor stores by itself.
    const QByteArray saved = folder.Read("Tasks.xml");
    EXPECT_TRUE(saved.contains("<Repeat>FREQ=WEEKLY;BYDAY=MO,TH;COUNT=5</Repeat>"
                               "<RepeatFrom>Due</RepeatFrom>"))
        << saved.toStdString();
}

// Another program's rule that the row cannot show survives an edit of the
// task's other fields byte for byte, with no RepeatFrom added.
TEST_F(RepeatInTheEditor, ARuleTheRowCannotShowIsKeptByteForByte) {
    // Picks the last of the Monday to Friday days in a month; for December 2026 that is Thursday
    // the 31st, the due date below. BYSETPOS stands before BYDAY, so a rule that was rebuilt with
    // its parts in another order would fail the comparison.
    const QByteArray rule = "FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR;COUNT=12";
    MakeWith({{"Send the invoices", true, QDate(2026, 12, 31), rule}});
    EditTaskNamed("Send the invoices", [&](QWidget* editor) {
        EXPECT_EQ(In<QComboBox>(editor, "RepeatCB")->currentText(), "Custom");
        EXPECT_EQ(In<QLabel>(editor, "RepeatRuleLabel")->text(),
                  "Repeats every month on the last weekday, 12 times");
        ASSERT_EQ(Focus(), In(editor, "SubjectEdit"));
        QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), "Send all the invoices");
        QTest::keyClick(Focus(), Qt::Key_Return);
    });
    const QByteArray saved = folder.Read("Tasks.xml");
    EXPECT_TRUE(saved.contains("<Subject>Send all the invoices</Subject>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Repeat>" + rule + "</Repeat>")) << saved.toStdString();
    // The starting file had no such element, so finding one would mean that the save added it.
    EXPECT_FALSE(saved.contains("<RepeatFrom>")) << saved.toStdString();
}

// "Finished" on a repeating task finishes this time: the task moves to its
// next day and stays unfinished, as from the list's check box.
TEST_F(RepeatInTheEditor, FinishedOnARepeatingTaskMovesItToItsNextTime) {
    MakeWith({{"Take out the bins", true, kToday, "FREQ=WEEKLY;BYDAY=TU,FR", "Due"}});
    // The spy must exist before the editor is used, as it records only signals sent after its
    // creation.
    QSignalSpy moved(finisher.get(), &TTaskFinisher::occurrenceMoved);
    EditTaskNamed("Take out the bins", [&](QWidget* editor) {
        auto* finished = In<QCheckBox>(editor, "FinishedCB");
        EXPECT_TRUE(finished->isVisible());
        EXPECT_FALSE(finished->isChecked());
        Click(editor, "FinishedCB");
        EXPECT_TRUE(finished->isChecked());
        QTest::keyClick(Focus(), Qt::Key_Return);
    });
    const TXMLToDoType task = TaskNamed("Take out the bins");
    EXPECT_FALSE(task.Completed());
    // From Tuesday the 15th, the next day that TU,FR allows is Friday the 18th.
    EXPECT_EQ(ValueForms::DateFromDayNumber(task.DueDate()), QDate(2026, 12, 18));
    EXPECT_EQ(task.Repeat(), "FREQ=WEEKLY;BYDAY=TU,FR");
    // Exactly one move: a second signal would mean that one tick finished two occurrences.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).toDate(), QDate(2026, 12, 18));
    const QByteArray saved = folder.Read("Tasks.xml");
    EXPECT_TRUE(saved.contains(
        "<DueDate>" + QByteArray::number(ValueForms::DayNumberFromDate(QDate(2026, 12, 18))) +
        "</DueDate>"))
        << saved.toStdString();

    // Opened again, the task is unfinished: the box shows it so.
    EditTaskNamed("Take out the bins", [&](QWidget* editor) {
        EXPECT_FALSE(In<QCheckBox>(editor, "FinishedCB")->isChecked());
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
}

// A repeat runs on the due date: choosing one for a task without a due
// date ticks the box and makes the task due today.
TEST_F(RepeatInTheEditor, ChoosingWeeklyForATaskWithoutDueDateMakesItDueToday) {
    // The file holds an old date, 2 November 2026, with the due date switched off. That day is a
    // Monday, so reusing it would show up below as the wrong date and as MO in the rule.
    MakeWith({{"Water the plants", false, QDate(2026, 11, 2)}});
    EditTaskNamed("Water the plants", [&](QWidget* editor) {
        auto* due = In<QGroupBox>(editor, "DueDateCB");
        ASSERT_FALSE(due->isChecked());
        QTest::keyClick(editor, Qt::Key_R, Qt::AltModifier);
        QTest::keyClick(Focus(), Qt::Key_W);
        EXPECT_TRUE(due->isChecked());
        EXPECT_EQ(In<QDateEdit>(editor, "DueDateDTP")->date(), kToday);
        EXPECT_TRUE(In(editor, "DueDateDTP")->isEnabled());
        EXPECT_EQ(In<QLabel>(editor, "DueTimeLabel")->text(), "Due today");
        // Tuesday is ticked because the weekday comes from the new due date, today, and not from
        // the old one.
        EXPECT_TRUE(In<QToolButton>(editor, "RepeatDay2")->isChecked());
        PressOk(editor);
    });
    const TXMLToDoType task = TaskNamed("Water the plants");
    EXPECT_TRUE(task.UseDueDate());
    EXPECT_EQ(ValueForms::DateFromDayNumber(task.DueDate()), kToday);
    EXPECT_EQ(task.Repeat(), "FREQ=WEEKLY;BYDAY=TU");
    EXPECT_EQ(task.RepeatFrom(), "Due");
}
