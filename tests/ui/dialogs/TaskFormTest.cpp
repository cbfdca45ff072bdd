/*
 * Tests the task editor by working its widgets while its modal loop runs, then comparing the
 * stored tasks and the saved XML with what was typed. Make must come first in a test: it writes
 * the data files, loads them and builds the form on them. WhileOpen then opens the dialog and runs
 * the test's steps from a timer, because the call that opens it does not return until the dialog
 * closes. The clock is set by hand, so "today" and "now" are the same in each run. Later tests
 * cover the repeat row, whose controls depend on the due date.
 */
#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "support/ManualClock.h"
#include "support/RecordingShell.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestFiles.h"
#include "ui/common/FileChoosers.h"
#include "ui/common/TaskFinisher.h"
#include "ui/dialogs/TaskF.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ValueForms;

namespace {

// "Now" for every test: 15 December 2026, 14:20:30.
const QDate Today(2026, 12, 15);
const QTime NowTime(14, 20, 30);
// A function: the day count's own constants may not exist yet while this
// file's globals are made.
int TodayNumber() {
    return DayNumberFromDate(Today);
}

// One task as it will stand in the data file. The tests fill it with designated initializers,
// which C++ accepts only in the order of declaration, so moving a field here can break their
// build. Fields left out keep the defaults below.
struct TaskSpec {
    QByteArray subject = "Task";
    int tab = 0;
    bool useDueDate = true;
    int dueDate = TodayNumber() + 3;
    int priority = 1;
    QByteArray category = "Home";
    bool reminder = false;
    // The whole part counts days and the fraction is the part of the day gone by: .75 of 24 hours
    // is 18:00. Both parts are exact in binary, which lets a test compare the time with == after a
    // save.
    double time = 46350.75; // 24 November 2026, 18:00
    bool useSound = true;
    QByteArray sound = "/sounds/ding.wav";
    int sysTrayNotify = 0;
    QByteArray description = {};
    QByteArray attachment = {};
    bool completed = false;
    QByteArray repeat = {};
    QByteArray repeatFrom = {};
};

// Joins the values into the XML as they are, without escaping, so a caller has to pass text that
// is already valid there: a line break in the notes is written "&#13;&#10;". Repeat and RepeatFrom
// are left out when empty, so a plain task has neither element.
QByteArray ToDoXml(const TaskSpec& t) {
    const auto flag = [](bool b) {
        return QByteArray(b ? "1" : "0");
    };
    return "<ToDo><Subject>" + t.subject + "</Subject><Tab>" + QByteArray::number(t.tab) +
           "</Tab><UseDueDate>" + flag(t.useDueDate) + "</UseDueDate><DueDate>" +
           QByteArray::number(t.dueDate) + "</DueDate><Priority>" + QByteArray::number(t.priority) +
           "</Priority><Category>" + t.category + "</Category><Reminder><Enabled>" +
           flag(t.reminder) + "</Enabled><Time>" +
           QByteArray::fromStdString(FormatDateTime(t.time)) + "</Time><UseSound>" +
           flag(t.useSound) + "</UseSound><Sound>" + t.sound + "</Sound><SysTrayNotify>" +
           QByteArray::number(t.sysTrayNotify) + "</SysTrayNotify></Reminder><Description>" +
           t.description + "</Description><Attachment>" + t.attachment +
           "</Attachment><Completed>" + flag(t.completed) + "</Completed>" +
           (t.repeat.isEmpty() ? QByteArray() : "<Repeat>" + t.repeat + "</Repeat>") +
           (t.repeatFrom.isEmpty() ? QByteArray()
                                   : "<RepeatFrom>" + t.repeatFrom + "</RepeatFrom>") +
           "</ToDo>";
}

// Wraps the tasks with three fixed categories and three tabs. Tests count on their positions:
// Business, Home and Errands are entries 0, 1 and 2 of the category box, and tab 2 exists for the
// test that adds a task there.
QByteArray TaskFile(const std::vector<TaskSpec>& tasks) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TaskSpec& t : tasks)
        xml += ToDoXml(t);
    return xml + "</TaskData><Categories>"
                 "<Category><Name>Business</Name><Image>3</Image></Category>"
                 "<Category><Name>Home</Name><Image>5</Image></Category>"
                 "<Category><Name>Errands</Name><Image>9</Image></Category></Categories>"
                 "<Tabs><ATab><Title>General</Title><Color>1</Color></ATab>"
                 "<ATab><Title>Work</Title><Color>1</Color></ATab>"
                 "<ATab><Title>Home</Title><Color>1</Color></ATab></Tabs></ToDoData>\r\n";
}

class TaskForm : public ::testing::Test {
protected:
    // Called once per test, before anything else in the fixture is used. The files have to be on
    // disk before LoadDataFiles reads them, and the form is built on the loaded data. A failed
    // load returns from here with no form made.
    void Make(const std::vector<TaskSpec>& tasks) {
        folder.Write("Data.xml", SuppliedFile("Backup.xml"));
        folder.Write("Tasks.xml", TaskFile(tasks));
        files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.Root()), clock);
        ASSERT_EQ(files->LoadDataFiles(), TDataFiles::LoadResult::Loaded);
        form = std::make_unique<TTaskForm>(*files, clock, shell, finisher);
        // Counts the tasks the form reports as added, so a test can tell an add (1) from an edit
        // or a cancel (0).
        QObject::connect(form.get(), &TTaskForm::taskAdded, [this] { ++refreshes; });
        // Fills the category box, which the tests expect to hold the file's categories at the
        // first opening.
        form->RebuildCategoryList();
    }

    TXMLTaskDataType Tasks() { return files->Tasks().ToDoData().TaskData(); }
    // Looks the task up afresh at each call, by its present position. A test that removes a task
    // must therefore keep its own handle from before. One test also sets a due date through the
    // returned value and counts on that reaching the stored task.
    TXMLToDoType Task(int index) { return Tasks().ToDo(index); }

    // Finds a child of the form by object name and type, so renaming a control in the form makes
    // the tests fail here. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value; after the failure is recorded the result is null.
    template <class Widget = QWidget> Widget* Control(const char* name) {
        auto* control = form->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QString DueText() { return Control<QLabel>("DueTimeLabel")->text(); }
    QPushButton* Button(const char* name) { return Control<QPushButton>(name); }
    QAbstractButton* Notification(int position) {
        return Control<QAbstractButton>(position == 0 ? "VisualNotification0"
                                                      : "VisualNotification1");
    }
    // The id of the ticked button, 0 or 1 in these tests; QButtonGroup gives -1 when none is
    // ticked.
    int ChosenNotification() { return Notification(0)->group()->checkedId(); }

    // Runs `act` while the dialog's modal loop runs (`open` opens it), then
    // closes it with Cancel unless `act` closed it. False when the dialog
    // never showed.
    bool WhileOpen(const std::function<void()>& open, const std::function<void()>& act) {
        bool shown = false;
        // A zero timer set before open() fires once an event loop runs, which is the dialog's own
        // loop when it shows. Calling act() after open() would be too late, as the dialog has
        // closed by then.
        QTimer::singleShot(0, form.get(), [&] {
            shown = form->isVisible();
            if (shown)
                act();
            // Without this, a dialog that act() left open would keep its loop running and open()
            // would not return. It also means that steps which do not press OK end as a cancel.
            if (form->isVisible())
                form->reject();
        });
        open();
        // When the dialog refused to open, the timer may still be waiting. It is run here, while
        // the locals that its lambda holds by reference are alive; later it would write to a dead
        // "shown".
        QCoreApplication::processEvents();
        return shown;
    }

    // Members are destroyed in reverse order, so the form goes first, then the files, and after
    // them the finisher, shell and clock they were built with. Keep that order when adding or
    // moving members.
    TTestFolder folder;
    TManualClock clock{QDateTime(Today, NowTime)};
    TRecordingShell shell;
    TTaskFinisher finisher{clock};
    std::unique_ptr<TDataFiles> files;
    std::unique_ptr<TTaskForm> form;
    // The tab handed to NewTask; a test changes it before opening to have the new task land on
    // another tab.
    int currentTab = 0;
    int refreshes = 0;
};

} // namespace

TEST_F(TaskForm, AddModeOpensWithItsDefaultsOnTheTaskPage) {
    // The inner braces make one task with all defaults; Make({}) would make none. A new task's
    // fields are expected not to come from it: the category shown is Business, the first in the
    // list, and not this task's Home.
    Make({{}});
    const bool shown = WhileOpen(
        [&] { form->NewTask(currentTab); },
        [&] {
            EXPECT_EQ(form->windowTitle(), "Add New Task");
            EXPECT_EQ(form->Title(), "Add New Task");
            EXPECT_EQ(form->SubTitle(), "Enter the data for a new task");
            EXPECT_EQ(Control<QTabWidget>("TaskPageControl")->currentWidget(), Control("TaskPage"));
            // The form's own focusWidget() names the child that has or would get the focus, so
            // this check does not need the window to be active, unlike QApplication::focusWidget()
            // in the keyboard tests.
            EXPECT_EQ(form->focusWidget(), Control("SubjectEdit"));

            EXPECT_EQ(Control<QLineEdit>("SubjectEdit")->text(), "");
            EXPECT_FALSE(Control<QGroupBox>("DueDateCB")->isChecked());
            EXPECT_EQ(Control<QDateEdit>("DueDateDTP")->date(), Today);
            EXPECT_FALSE(Control("DueDateDTP")->isEnabled());
            EXPECT_EQ(DueText(), "No due date.");
            EXPECT_EQ(Control<QComboBox>("PriorityCB")->currentText(), "Normal");
            EXPECT_EQ(Control<QComboBox>("CategoryCB")->currentText(), "Business");
            EXPECT_FALSE(Control<QCheckBox>("UseReminderCB")->isChecked());
            // The proposed reminder is one day ahead at the present time of day: 16 December 2026,
            // 14:20:30.
            EXPECT_EQ(Control<QDateEdit>("ReminderDateDTP")->date(), Today.addDays(1));
            EXPECT_EQ(Control<QTimeEdit>("ReminderTime")->time(), NowTime);
            EXPECT_TRUE(Control<QCheckBox>("PlaySoundCB")->isChecked());
            EXPECT_EQ(Control<QLineEdit>("SoundFileEdit")->text(),
                      files->Paths().Folder + "Beep.wav");
            EXPECT_EQ(ChosenNotification(), 0);
            EXPECT_EQ(Notification(0)->text(), "Show reminder window");
            EXPECT_EQ(Control<QPlainTextEdit>("NotesMemo")->toPlainText(), "");
            EXPECT_EQ(Control<QLineEdit>("AttachmentEdit")->text(), "");
            EXPECT_FALSE(Button("OpenBtn")->isEnabled());

            // No earlier day than today can be picked for a new task.
            Control<QDateEdit>("DueDateDTP")->setDate(Today.addDays(-1));
            EXPECT_EQ(Control<QDateEdit>("DueDateDTP")->date(), Today);
        });
    EXPECT_TRUE(shown);
}

TEST_F(TaskForm, AddModeChoosesNoCategoryWhenTheListIsEmpty) {
    Make({});
    // Emptied after the load, so the box still holds the file's three entries until it is rebuilt
    // on the next line. With nothing to choose, the index is -1 instead of the usual first entry.
    files->Tasks().ToDoData().Categories().Clear();
    form->RebuildCategoryList();
    WhileOpen([&] { form->NewTask(currentTab); },
              [&] { EXPECT_EQ(Control<QComboBox>("CategoryCB")->currentIndex(), -1); });
}

// A new task is appended last, on the current tab, unfinished, with its
// fields in the order they are stored; the fields of an unticked due date
// and reminder are stored all the same.
TEST_F(TaskForm, OkInAddModeAppendsTheTaskOnTheCurrentTabAndSavesIt) {
    Make({{.subject = "First"}});
    currentTab = 2;
    WhileOpen([&] { form->NewTask(currentTab); },
              [&] {
                  QTest::keyClicks(Control("SubjectEdit"), "Call Ann");
                  // The picker is disabled while the due date is unticked, but setDate works on it
                  // from code. This gives the unticked date a value of its own, to show that it is
                  // stored next to UseDueDate 0.
                  Control<QDateEdit>("DueDateDTP")->setDate(Today.addDays(3));
                  // Index 2 is stored as priority 2, and index 1 of the categories as the name
                  // Home: the priority is kept by position, the category by its text.
                  Control<QComboBox>("PriorityCB")->setCurrentIndex(2);
                  Control<QComboBox>("CategoryCB")->setCurrentIndex(1);
                  Control<QDateEdit>("ReminderDateDTP")->setDate(QDate(2027, 3, 15));
                  Control<QTimeEdit>("ReminderTime")->setTime(QTime(9, 30));
                  Control<QCheckBox>("PlaySoundCB")->setChecked(false);
                  Notification(1)->setChecked(true);
                  Control<QPlainTextEdit>("NotesMemo")->setPlainText("Bring the keys");
                  Control<QLineEdit>("AttachmentEdit")->setText("/home/ann/plan.txt");
                  Button("OkButton")->click();
              });

    const QByteArray saved = folder.Read("Tasks.xml");
    // One unbroken string fixes the order of the elements as well as their values. As it runs on
    // into the closing TaskData tag, finding it also proves that the new task comes last.
    const QByteArray expected =
        "<ToDo><Tab>2</Tab><Completed>0</Completed><Subject>Call Ann</Subject>"
        "<UseDueDate>0</UseDueDate><DueDate>" +
        QByteArray::number(TodayNumber() + 3) +
        "</DueDate><Priority>2</Priority><Category>Home</Category>"
        "<Reminder><Enabled>0</Enabled><Time>" +
        QByteArray::fromStdString(
            FormatDateTime(DaysFromDateTime(QDateTime(QDate(2027, 3, 15), QTime(9, 30))))) +
        "</Time><UseSound>0</UseSound><Sound>" + (files->Paths().Folder + "Beep.wav").toUtf8() +
        "</Sound><SysTrayNotify>1</SysTrayNotify></Reminder>"
        "<Description>Bring the keys</Description><Attachment>/home/ann/plan.txt</Attachment>"
        "</ToDo></TaskData>";
    EXPECT_NE(saved.indexOf(expected), -1) << saved.toStdString();
    ASSERT_EQ(Tasks().Count(), 2);
    EXPECT_EQ(Task(0).Subject(), "First");
    // Reads the reminder back from the task in memory, so the day count is checked in both
    // directions: to a number for the file above, and to a date and time here.
    EXPECT_EQ(DateTimeFromDays(Task(1).Reminder().Time()),
              QDateTime(QDate(2027, 3, 15), QTime(9, 30)));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(TaskForm, CancelChangesNothing) {
    Make({{.subject = "Pay rent"}});
    const QByteArray before = folder.Read("Tasks.xml");
    // Both ways of opening go through the same check. The count catches a task added in add mode,
    // the subject catches a write in edit mode, and comparing the whole file catches a save of any
    // other kind.
    for (const bool addMode : {true, false}) {
        WhileOpen([&] { addMode ? form->NewTask(currentTab) : form->EditTask(Task(0)); },
                  [&] {
                      Control<QLineEdit>("SubjectEdit")->setText("Changed");
                      Button("CancelButton")->click();
                  });
        EXPECT_EQ(Tasks().Count(), 1);
        EXPECT_EQ(Task(0).Subject(), "Pay rent");
        EXPECT_EQ(folder.Read("Tasks.xml"), before);
    }
    EXPECT_EQ(refreshes, 0);
}

// Opening a task and pressing OK keeps every field as it was, a past due
// date and a past reminder included, and writes the file.
TEST_F(TaskForm, EditModeShowsTheTaskAndOkStoresItUnchanged) {
    // Each field differs from what a new task would get, so a field that is not loaded shows up
    // after OK as a changed value. The due date is 4 December 2026, before the clock's today.
    Make({{.subject = "Pay rent",
           .dueDate = TodayNumber() - 11,
           .priority = 2,
           .category = "Errands",
           .reminder = true,
           .useSound = false,
           .sysTrayNotify = 1,
           .description = "first&#13;&#10;second",
           .attachment = "/home/a.pdf"}});
    // Add mode limits the pickers to today and later; edit mode lifts that.
    WhileOpen([&] { form->NewTask(currentTab); }, [] {});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  EXPECT_EQ(form->windowTitle(), "Edit Task");
                  EXPECT_EQ(form->Title(), "Edit Task");
                  EXPECT_EQ(form->SubTitle(), "Edit the data for the current task");
                  EXPECT_EQ(Control<QTabWidget>("TaskPageControl")->currentWidget(),
                            Control("TaskPage"));
                  EXPECT_EQ(form->focusWidget(), Control("SubjectEdit"));
                  EXPECT_EQ(Control<QDateEdit>("DueDateDTP")->date(), Today.addDays(-11));
                  EXPECT_EQ(DueText(), "Due date passed");
                  // 46350 is the day and .75 the time, so the two pickers split one stored number;
                  // on OK they have to make the same 46350.75 again, which is compared exactly
                  // below.
                  EXPECT_EQ(Control<QDateEdit>("ReminderDateDTP")->date(), QDate(2026, 11, 24));
                  EXPECT_EQ(Control<QTimeEdit>("ReminderTime")->time(), QTime(18, 0));
                  // The file holds a carriage return and a line feed, the text box a bare line
                  // feed. OK has to turn it back, or each opening would change the notes; the
                  // stored text is checked below.
                  EXPECT_EQ(Control<QPlainTextEdit>("NotesMemo")->toPlainText(), "first\nsecond");
                  EXPECT_TRUE(Button("OpenBtn")->isEnabled());
                  Button("OkButton")->click();
              });
    const TXMLToDoType task = Task(0);
    EXPECT_EQ(task.Subject(), "Pay rent");
    EXPECT_TRUE(task.UseDueDate());
    EXPECT_EQ(task.DueDate(), TodayNumber() - 11);
    EXPECT_EQ(task.Priority(), 2);
    EXPECT_EQ(task.Category(), "Errands");
    EXPECT_TRUE(task.Reminder().Enabled());
    // The exact comparison holds as the time has no seconds and its fraction, .75, has an exact
    // binary form.
    EXPECT_EQ(task.Reminder().Time(), 46350.75);
    EXPECT_FALSE(task.Reminder().UseSound());
    EXPECT_EQ(task.Reminder().Sound(), "/sounds/ding.wav");
    EXPECT_EQ(task.Reminder().SysTrayNotify(), 1);
    EXPECT_EQ(task.Description(), "first\r\nsecond");
    EXPECT_EQ(task.Attachment(), "/home/a.pdf");
    EXPECT_EQ(task.Tab(), 0);

    EXPECT_NE(folder.Read("Tasks.xml").indexOf("<Subject>Pay rent</Subject>"), -1);
    EXPECT_EQ(refreshes, 0) << "the caller rebuilds the list after an edit";
}

TEST_F(TaskForm, DetailsModeOpensOnTheNotes) {
    Make({{.description = "notes"}});
    WhileOpen([&] { form->ViewTaskDetails(Task(0)); },
              [&] {
                  EXPECT_EQ(form->windowTitle(), "Edit Task");
                  EXPECT_EQ(Control<QTabWidget>("TaskPageControl")->currentWidget(),
                            Control("DetailsPage"));
                  EXPECT_EQ(form->focusWidget(), Control("NotesMemo"));
                  // Typed line breaks are stored as "\r\n" too, not just those that came from the
                  // file.
                  Control<QPlainTextEdit>("NotesMemo")->setPlainText("notes\nmore");
                  Button("OkButton")->click();
              });
    EXPECT_EQ(Task(0).Description(), "notes\r\nmore");
}

TEST_F(TaskForm, TheDueTextFollowsTheDueDate) {
    Make({{.useDueDate = false}});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  auto* dueDate = Control<QGroupBox>("DueDateCB");
                  auto* picker = Control<QDateEdit>("DueDateDTP");
                  EXPECT_EQ(DueText(), "No due date.");
                  // Ticking the box from code raises the same toggled signal as a click, so the
                  // picker and the text react as they do for a user.
                  dueDate->setChecked(true);
                  EXPECT_TRUE(picker->isEnabled());
                  // The task's due date is three days ahead, so even the first row moves the
                  // picker and makes the text change. The last row needs edit mode, as add mode
                  // does not let the picker go before today.
                  const struct {
                      int days;
                      const char* text;
                  } cases[] = {{0, "Due today"},
                               {1, "Due tomorrow"},
                               {5, "Due in 5 days."},
                               {-1, "Due date passed"}};
                  for (const auto& c : cases) {
                      picker->setDate(Today.addDays(c.days));
                      EXPECT_EQ(DueText(), c.text) << c.days;
                  }
                  dueDate->setChecked(false);
                  EXPECT_FALSE(picker->isEnabled());
                  EXPECT_EQ(DueText(), "No due date.");
              });
}

// The enabled states follow the boxes whether the user ticks them or an
// opening loads them; each row opens the editor after the previous one.
TEST_F(TaskForm, TheReminderControlsAreEnabledAsAGroup) {
    // Rows follow one another so that an opening meets the states left by the one before: row 1
    // has to enable what row 0 disabled, and row 3 to disable it again. The empty sounds show that
    // the path has no say in what is enabled.
    const struct {
        bool reminder;
        bool useSound;
        QByteArray sound;
    } cases[] = {{false, true, "/a.wav"}, {true, true, "/a.wav"}, {true, false, "/a.wav"},
                 {false, false, ""},      {true, true, ""},       {true, false, "/a.wav"}};
    std::vector<TaskSpec> tasks;
    for (const auto& c : cases)
        tasks.push_back({.reminder = c.reminder, .useSound = c.useSound, .sound = c.sound});
    Make(tasks);

    // The reminder box governs the whole group, while the sound path and its button need both
    // boxes ticked. The row number is just for the failure text; -1 stands for the clicks made
    // after the loop.
    const auto expectStates = [&](bool reminder, bool sound, int row) {
        for (const char* name : {"ReminderDateDTP", "ReminderTime", "PlaySoundCB",
                                 "VisualNotificationGB", "VisualNotification1"})
            EXPECT_EQ(Control(name)->isEnabled(), reminder) << name << " row " << row;
        for (const char* name : {"SoundFileEdit", "SoundEllipsis"})
            EXPECT_EQ(Control(name)->isEnabled(), reminder && sound) << name << " row " << row;
        // The box that turns the reminder on, and the group around it, have to stay enabled, or a
        // reminder that is off could not be turned on again.
        EXPECT_TRUE(Control("ReminderGB")->isEnabled());
        EXPECT_TRUE(Control("UseReminderCB")->isEnabled());
    };
    for (int row = 0; row < int(std::size(cases)); ++row)
        WhileOpen([&] { form->EditTask(Task(row)); },
                  [&] { expectStates(cases[row].reminder, cases[row].useSound, row); });

    WhileOpen([&] { form->EditTask(Task(1)); },
              [&] {
                  auto* useReminder = Control<QCheckBox>("UseReminderCB");
                  auto* playSound = Control<QCheckBox>("PlaySoundCB");
                  // Row 1 has both boxes ticked. Turning the reminder off must disable the sound
                  // box without unticking it, so the sound state passed on is still true.
                  useReminder->click();
                  expectStates(false, true, -1);
                  // The sound box is disabled at this point, and click() does nothing on a
                  // disabled button, so the state is set directly. Once the reminder is back on,
                  // click() works again.
                  playSound->setChecked(false);
                  useReminder->click();
                  expectStates(true, false, -1);
                  playSound->click();
                  expectStates(true, true, -1);
              });
}

TEST_F(TaskForm, TheOpenButtonIsEnabledExactlyWithAnAttachment) {
    Make({{.attachment = ""}, {.attachment = "/tmp/x.txt"}});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  EXPECT_FALSE(Button("OpenBtn")->isEnabled());
                  // The path has a space in it, and the check below expects the shell to get it as
                  // one text, unquoted and unchanged. The dialog is then cancelled, so nothing of
                  // this is stored.
                  QTest::keyClicks(Control("AttachmentEdit"), "/tmp/plan a.txt");
                  EXPECT_TRUE(Button("OpenBtn")->isEnabled());
                  // The text is opened as typed, before it is stored.
                  Button("OpenBtn")->click();
                  Control<QLineEdit>("AttachmentEdit")->clear();
                  EXPECT_FALSE(Button("OpenBtn")->isEnabled());
              });
    EXPECT_EQ(shell.opened, QStringList{"/tmp/plan a.txt"});
    WhileOpen([&] { form->EditTask(Task(1)); },
              [&] { EXPECT_TRUE(Button("OpenBtn")->isEnabled()); });
}

TEST_F(TaskForm, TheCategoryIsMatchedIgnoringLetterCase) {
    // The middle value is the entry shown for the stored name and -1 for none. On OK the task
    // takes the spelling of the list, so "business" becomes "Business"; a name that is not in the
    // list is stored as empty, even though the user changed nothing.
    const struct {
        QByteArray stored;
        int shown;
        const char* storedOnOk;
    } cases[] = {{"business", 0, "Business"},
                 {"HOME", 1, "Home"},
                 {"Errands", 2, "Errands"},
                 {"Garden", -1, ""},
                 {"", -1, ""}};
    std::vector<TaskSpec> tasks;
    for (const auto& c : cases)
        tasks.push_back({.category = c.stored});
    Make(tasks);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        WhileOpen([&] { form->EditTask(Task(row)); },
                  [&] {
                      EXPECT_EQ(Control<QComboBox>("CategoryCB")->currentIndex(), cases[row].shown)
                          << cases[row].stored.toStdString();
                      Button("OkButton")->click();
                  });
        EXPECT_EQ(Task(row).Category(), cases[row].storedOnOk);
    }
}

TEST_F(TaskForm, OutOfRangePriorityAndNotificationChooseNothingOrTheBalloon) {
    // A priority outside 0 to 2 chooses nothing. A notification of 1 or more ticks the second
    // button and a negative one ticks neither. OK then stores what is shown: {3, 5} shows -1 and 1
    // and is stored as -1 and 1, while {1, -7} keeps its priority and stores -1 for the
    // notification.
    const struct {
        int priority;
        int notify;
        int shownPriority;
        int shownNotify;
        int storedPriority;
        int storedNotify;
    } cases[] = {{0, 0, 0, 0, 0, 0},       {2, 1, 2, 1, 2, 1},    {3, 5, -1, 1, -1, 1},
                 {-1, -1, -1, -1, -1, -1}, {-4, 2, -1, 1, -1, 1}, {1, -7, 1, -1, 1, -1}};
    std::vector<TaskSpec> tasks;
    for (const auto& c : cases)
        tasks.push_back({.priority = c.priority, .sysTrayNotify = c.notify});
    Make(tasks);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        WhileOpen([&] { form->EditTask(Task(row)); },
                  [&] {
                      EXPECT_EQ(Control<QComboBox>("PriorityCB")->currentIndex(),
                                cases[row].shownPriority)
                          << row;
                      EXPECT_EQ(ChosenNotification(), cases[row].shownNotify) << row;
                      Button("OkButton")->click();
                  });
        EXPECT_EQ(Task(row).Priority(), cases[row].storedPriority) << row;
        EXPECT_EQ(Task(row).Reminder().SysTrayNotify(), cases[row].storedNotify) << row;
    }
}

TEST_F(TaskForm, AReminderThatIsOffShowsTomorrowAtTheCurrentTime) {
    // Two tasks with the same stored time, day 46000 at noon, and just the reminder's on/off flag
    // different. With the reminder off the stored time is passed over for the proposal that a new
    // task gets.
    Make({{.reminder = false, .time = 46000.5}, {.reminder = true, .time = 46000.5}});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  EXPECT_EQ(Control<QDateEdit>("ReminderDateDTP")->date(), Today.addDays(1));
                  EXPECT_EQ(Control<QTimeEdit>("ReminderTime")->time(), NowTime);
              });
    WhileOpen([&] { form->EditTask(Task(1)); },
              [&] {
                  EXPECT_EQ(Control<QDateEdit>("ReminderDateDTP")->date(),
                            DateFromDayNumber(46000));
                  EXPECT_EQ(Control<QTimeEdit>("ReminderTime")->time(), QTime(12, 0));
              });
}

// A reminder's answer or a click on a balloon may ask for the editor while
// it is open; the open dialog and its task stay as they are.
TEST_F(TaskForm, RequestsWhileTheDialogIsShowingAreIgnored) {
    Make({{.subject = "Open one"}, {.subject = "Other"}});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  // An unsaved edit is what a second opening would wipe out, so it is made first
                  // and looked for after the three requests.
                  Control<QLineEdit>("SubjectEdit")->setText("Typed");
                  // These calls have to return at once. If one of them opened the dialog again, it
                  // would start a second modal loop inside the first, and the lines below would
                  // not run until that loop ended.
                  form->EditTask(Task(1));
                  form->ViewTaskDetails(Task(1));
                  form->NewTask(currentTab);
                  EXPECT_TRUE(form->isVisible());
                  EXPECT_EQ(Control<QLineEdit>("SubjectEdit")->text(), "Typed");
                  EXPECT_EQ(form->windowTitle(), "Edit Task");
                  EXPECT_EQ(Control<QTabWidget>("TaskPageControl")->currentWidget(),
                            Control("TaskPage"));
                  // OK shows which task the dialog is still bound to: the typed subject has to
                  // land in the first task and leave the second alone.
                  Button("OkButton")->click();
              });
    EXPECT_EQ(Task(0).Subject(), "Typed");
    EXPECT_EQ(Task(1).Subject(), "Other");
    EXPECT_EQ(Tasks().Count(), 2);
}

TEST_F(TaskForm, ATaskRemovedWhileTheEditorIsOpenIsNotWritten) {
    Make({{.subject = "Keep"}, {.subject = "Goes"}});
    // Takes the place of the program's message boxes and keeps what they would have shown, so no
    // box waits for an answer.
    TScriptedMessageBoxes boxes;
    const QByteArray before = folder.Read("Tasks.xml");
    // Kept from before the removal, since afterwards Task(1) would no longer stand for this task.
    const TXMLToDoType goes = Task(1);
    WhileOpen([&] { form->EditTask(goes); },
              [&] {
                  // An ASSERT that fails here leaves just this lambda; WhileOpen then cancels the
                  // dialog, and the checks after it still run.
                  ASSERT_TRUE(RemoveTask(Tasks(), goes));
                  Control<QLineEdit>("SubjectEdit")->setText("Changed");
                  Button("OkButton")->click();
              });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains("deleted")) << boxes.shown()[0].text.toStdString();
    // The removal was made in memory alone, so an unchanged file shows that the refused OK did not
    // save.
    EXPECT_EQ(folder.Read("Tasks.xml"), before);
    ASSERT_EQ(Tasks().Count(), 1);
    EXPECT_EQ(Task(0).Subject(), "Keep");

    // Asked to open on it afterwards, the editor reports it and stays shut.
    EXPECT_FALSE(WhileOpen([&] { form->EditTask(goes); }, [] {}));
    EXPECT_FALSE(WhileOpen([&] { form->ViewTaskDetails(TXMLToDoType()); }, [] {}));
    // One box from the refused OK and one from each of the two refused openings, the last of them
    // asked for with an empty task.
    EXPECT_EQ(boxes.shown().size(), 3);
}

// On OK the master list rebuilds the editor's list, which then has no
// entry chosen.
TEST_F(TaskForm, TheCategoryButtonOpensTheMasterList) {
    Make({{.category = "Home"}});
    int opened = 0;
    // Plays the part of the master list: it adds a fourth category and rebuilds the editor's box
    // while the editor is open. The signal is handled before click() returns, so the result can be
    // checked straight after it.
    QObject::connect(form.get(), &TTaskForm::categoriesRequested, [&] {
        ++opened;
        const TXMLCategoryType added = files->Tasks().ToDoData().Categories().Add();
        added.SetName("Garden");
        added.SetImage(12);
        form->RebuildCategoryList();
    });
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  auto* categories = Control<QComboBox>("CategoryCB");
                  EXPECT_EQ(categories->currentText(), "Home");
                  Button("EditCategoriesButton")->click();
                  EXPECT_EQ(opened, 1);
                  EXPECT_EQ(categories->currentIndex(), -1);
                  ASSERT_EQ(categories->count(), 4);
                  EXPECT_EQ(categories->itemText(3), "Garden");
                  Button("OkButton")->click();
              });
    // With no entry chosen after the rebuild, OK stores an empty category, although the task had
    // Home and Home is still in the list.
    EXPECT_EQ(Task(0).Category(), "");
}

// Enter presses OK except on another button or in the notes; Esc cancels.
TEST_F(TaskForm, EnterAndEscape) {
    Make({{.subject = "Task"}});
    int categoryLists = 0;
    QObject::connect(form.get(), &TTaskForm::categoriesRequested, [&] { ++categoryLists; });
    // The combo box, tick box and date box are there because such widgets might keep Enter for
    // themselves; the dialog is expected to take it as OK. In the notes Enter belongs to the text,
    // while Esc cancels from there too.
    const struct {
        const char* control;
        Qt::Key key;
        int closedWith; // -1: still open
    } cases[] = {
        {"SubjectEdit", Qt::Key_Return, QDialog::Accepted},
        {"SubjectEdit", Qt::Key_Enter, QDialog::Accepted},
        {"PriorityCB", Qt::Key_Return, QDialog::Accepted},
        {"UseReminderCB", Qt::Key_Return, QDialog::Accepted},
        {"DueDateDTP", Qt::Key_Return, QDialog::Accepted},
        {"OkButton", Qt::Key_Return, QDialog::Accepted},
        {"CancelButton", Qt::Key_Return, QDialog::Rejected},
        {"EditCategoriesButton", Qt::Key_Return, -1},
        {"NotesMemo", Qt::Key_Return, -1},
        {"SubjectEdit", Qt::Key_Escape, QDialog::Rejected},
        {"NotesMemo", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        // A value that neither the table nor the dialog uses, so a row whose steps did not run
        // fails and is not taken for "still open". Accepted is 1 and Rejected is 0 in Qt, clear of
        // both -1 and -2.
        int closedWith = -2;
        WhileOpen([&] { form->EditTask(Task(0)); },
                  [&] {
                      QWidget* control = Control(c.control);
                      control->setFocus();
                      QTest::keyClick(control, c.key);
                      closedWith = form->isVisible() ? -1 : form->result();
                  });
        EXPECT_EQ(closedWith, c.closedWith) << c.control << " " << c.key;
    }
    EXPECT_EQ(categoryLists, 1) << "Enter on the \"...\" button presses it";
}

// Screen readers on Linux read a field by the label that names it (Qt
// reports the label as the field's "labelled by"; a combo box's own name is
// its choice).
TEST_F(TaskForm, AltAndTheLabelsLetterReachEachFieldThatScreenReadersReadByTheLabel) {
    Make({{}});
    // The page comes first, as a letter has to reach its field on the page that is showing. The
    // name is the field's own accessible name, without the colon that ends the visible label.
    const struct {
        int page;
        Qt::Key letter;
        const char* field;
        const char* name;
    } cases[] = {
        {0, Qt::Key_S, "SubjectEdit", "Subject"}, {0, Qt::Key_P, "PriorityCB", "Priority"},
        {0, Qt::Key_T, "CategoryCB", "Category"}, {0, Qt::Key_R, "RepeatCB", "Repeat"},
        {2, Qt::Key_N, "NotesMemo", "Notes"},     {2, Qt::Key_A, "AttachmentEdit", "Attachment"},
    };
    WhileOpen([&] { form->NewTask(currentTab); },
              [&] {
                  // Shortcuts and QApplication::focusWidget() depend on the window being active,
                  // so sending keys any sooner could fail for reasons that have nothing to do with
                  // the form.
                  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                  for (const auto& c : cases) {
                      // A field on a hidden page does not answer its shortcut, so its page is
                      // turned to before the key is sent.
                      Control<QTabWidget>("TaskPageControl")->setCurrentIndex(c.page);
                      QTest::keyClick(form.get(), c.letter, Qt::AltModifier);
                      EXPECT_EQ(QApplication::focusWidget(), Control(c.field)) << c.name;
                      EXPECT_EQ(Control(c.field)->accessibleName(), c.name);
                      // Asks for the widgets that label the field. Exactly one has to answer, and
                      // its text has to be the name with a colon.
                      const auto labels = QAccessible::queryAccessibleInterface(Control(c.field))
                                              ->relations(QAccessible::Label);
                      ASSERT_EQ(labels.size(), 1) << c.name;
                      EXPECT_EQ(labels.first().first->text(QAccessible::Name),
                                QString(c.name) + ':');
                  }
              });
}

TEST_F(TaskForm, TheTabKeyGoesDownEachPageAndOnToOkAndCancel) {
    // The reminder is on because Tab skips disabled controls: without it most of the second page
    // would drop out of the order. For the same reason OpenBtn is not in the third list, as this
    // task has no attachment.
    Make({{.reminder = true}});
    // The first list goes once round, over the tab bar and back to the subject; the others stop at
    // OK, since the rest is shared. One notification button stands for both, as the pair is a
    // single stop for Tab.
    const struct {
        int page;
        QStringList order;
    } cases[] = {
        {0,
         {"SubjectEdit", "DueDateCB", "DueDateDTP", "PriorityCB", "CategoryCB",
          "EditCategoriesButton", "RepeatCB", "FinishedCB", "OkButton", "CancelButton",
          "qt_tabwidget_tabbar", "SubjectEdit"}},
        {1,
         {"UseReminderCB", "ReminderDateDTP", "ReminderTime", "PlaySoundCB", "SoundFileEdit",
          "SoundEllipsis", "VisualNotification0", "FinishedCB", "OkButton"}},
        {2, {"NotesMemo", "AttachmentEdit", "BrowseBtn", "FinishedCB", "OkButton"}},
    };
    for (const auto& c : cases) {
        WhileOpen([&] { form->EditTask(Task(0)); },
                  [&] {
                      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                      Control<QTabWidget>("TaskPageControl")->setCurrentIndex(c.page);
                      Control(c.order.first().toLatin1())->setFocus(Qt::TabFocusReason);
                      // Notes a name when the focus reaches another control, so a date box that
                      // takes several presses is listed once. The loop ends when enough names are
                      // found, or after 30 presses if the focus is stuck.
                      QStringList order{QApplication::focusWidget()->objectName()};
                      // In a date or time box Tab first steps through its parts.
                      for (int step = 0; step < 30 && order.size() < c.order.size(); ++step) {
                          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                          if (QApplication::focusWidget()->objectName() != order.last())
                              order << QApplication::focusWidget()->objectName();
                      }
                      EXPECT_EQ(order, c.order) << "page " << c.page;
                  });
    }
}

TEST_F(TaskForm, TheSoundButtonOffersWaveFilesAndTakesThePickedPath) {
    Make({{.reminder = true}});
    // A file that exists, so that the dialog can select and accept it.
    const QString sound = folder.Write("chime.wav", "RIFF");
    for (const bool pick : {false, true}) {
        WhileOpen([&] { form->EditTask(Task(0)); },
                  [&] {
                      // The sound button blocks in the file dialog's own loop, so the answer has
                      // to be set up before the click. This timer runs inside that inner loop, one
                      // level below the timer of WhileOpen.
                      QTimer::singleShot(0, form.get(), [&] {
                          auto* dialog = form->findChild<QFileDialog*>("OpenSoundDialog");
                          ASSERT_NE(dialog, nullptr);
                          // The description brings its own "(*.wav)" and Qt's pattern follows in a
                          // second pair of brackets, hence the doubled look. "*.*" turns into "*",
                          // which also matches names without a dot.
                          EXPECT_EQ(
                              dialog->nameFilters(),
                              QStringList({"Wave files (*.wav) (*.wav)", "All files (*.*) (*)"}));
                          if (pick) {
                              dialog->selectFile(sound);
                              // QFileDialog makes accept() protected, while QDialog has it public,
                              // so the call goes through the base class. It is virtual, so the
                              // file dialog's own version still runs.
                              static_cast<QDialog*>(dialog)->accept();
                          } else {
                              dialog->reject();
                          }
                      });
                      Button("SoundEllipsis")->click();
                      // Cancelling the file dialog has to leave the task's sound in place; picking
                      // a file puts its full path there.
                      EXPECT_EQ(Control<QLineEdit>("SoundFileEdit")->text(),
                                pick ? sound : QStringLiteral("/sounds/ding.wav"));
                  });
    }
}

TEST_F(TaskForm, BrowsingSetsTheAttachmentToTheChosenFileOrFolder) {
    Make({{.attachment = "/old/path.txt"}});
    const QString plans = folder.Path("Plans");
    ASSERT_TRUE(QDir().mkpath(plans));
    const QString picture = folder.Write("Plans/map.png", "png");
    // Sets up the reply to the next file dialog of the given name, and has to be called before the
    // action that opens it. The timer fires after this helper has returned, so the name and the
    // function are captured by copy.
    const auto answer = [&](const char* name, const std::function<void(QFileDialog*)>& act) {
        QTimer::singleShot(0, form.get(), [=, this] {
            auto* dialog = form->findChild<QFileDialog*>(QLatin1String(name));
            ASSERT_NE(dialog, nullptr) << name;
            act(dialog);
        });
    };
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  auto* attachment = Control<QLineEdit>("AttachmentEdit");
                  // Unlike the file dialogs, the menu does not block: click() returns with the
                  // menu still showing, and it is hidden by hand before the actions are triggered
                  // directly.
                  Button("BrowseBtn")->click();
                  auto* popup = Control<QMenu>("BrowsePopup");
                  EXPECT_TRUE(popup->isVisible());
                  QStringList entries;
                  for (const QAction* action : popup->actions())
                      entries << action->text();
                  EXPECT_EQ(entries, QStringList({"Browse for File", "Browse for Folder"}));
                  popup->hide();

                  answer("BrowseForFolderDialog", [](QFileDialog* dialog) {
                      EXPECT_EQ(dialog->windowTitle(), "Select a folder");
                      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                      EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
                      dialog->reject();
                  });
                  // trigger() returns once the folder dialog is closed, so the text can be checked
                  // on the next line. The first round cancels and expects the old path, the second
                  // accepts and replaces it.
                  Control<QAction>("BrowseForFolderTBX")->trigger();
                  EXPECT_EQ(attachment->text(), "/old/path.txt");

                  answer("BrowseForFolderDialog", [&](QFileDialog* dialog) {
                      // No folder is selected inside this one, so accepting takes the open folder
                      // itself.
                      dialog->setDirectory(plans);
                      static_cast<QDialog*>(dialog)->accept();
                  });
                  Control<QAction>("BrowseForFolderTBX")->trigger();
                  EXPECT_EQ(attachment->text(), plans);

                  answer("OpenAttachmentDialog", [&](QFileDialog* dialog) {
                      EXPECT_EQ(dialog->nameFilters().first(),
                                "Text Documents (*.txt *.doc *.rtf *.pdf)");
                      // The picture does not match the first filter, which lists text documents;
                      // the path is expected to be taken all the same.
                      dialog->selectFile(picture);
                      static_cast<QDialog*>(dialog)->accept();
                  });
                  Control<QAction>("BrowseForFileTBX")->trigger();
                  EXPECT_EQ(attachment->text(), picture);
              });
}

TEST(NameFiltersFromFilter, GivesOneNameFilterPerDescription) {
    // The input alternates descriptions and patterns, all parted by "|". Patterns of one group are
    // parted by "; " and become a list with spaces, so "Programs|*.exe" gives "Programs (*.exe)",
    // and "*.*" gives "*".
    EXPECT_EQ(NameFiltersFromFilter("Text Documents|*.txt; *.doc; *.rtf; *.pdf|Pictures|*.bmp; "
                                    "*.gif; *.jpg; *.png|Sounds|*.wav; *.mp3; *.wmv; "
                                    "*.ogg|Programs|*.exe|All Files|*.*"),
              QStringList({"Text Documents (*.txt *.doc *.rtf *.pdf)",
                           "Pictures (*.bmp *.gif *.jpg *.png)", "Sounds (*.wav *.mp3 *.wmv *.ogg)",
                           "Programs (*.exe)", "All Files (*)"}));
}

// ---------------------------------------------------------------------------
// The "Repeat" row and the "Finished" box

namespace {

QString DayName(int qtDay) {
    // Day 1 is Monday, as in QDate. The name is in the machine's language, and the form is
    // expected to use the same, so the tests do not depend on an English system.
    return QLocale().dayName(qtDay, QLocale::LongFormat);
}

// Picks `text` in a closed list with the arrow keys, as a user does; each
// step is a choice of its own.
void PickWithKeys(QComboBox* list, const QString& text) {
    list->setFocus();
    const int target = list->findText(text);
    // Needed for more than a clear message: findText gives -1 for a missing text, and the second
    // loop below would then press Up at entry 0 without end.
    ASSERT_GE(target, 0) << text.toStdString();
    // Entries passed on the way are chosen one by one, so the form reacts to each of them before
    // it reaches the wanted one. Nothing a passing choice sets off may spoil the last one.
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

} // namespace

// A repeat runs on the due date: unticking the date stops the repeat, and
// choosing one again ticks it, due today.
TEST_F(TaskForm, UntickingTheDueDateStopsTheRepeatAndARepeatTicksItAgain) {
    // Due on 17 December 2026, a Thursday, to agree with BYDAY=TH. Today is a Tuesday, so the two
    // days can be told apart when the repeat is brought back.
    Make({{.dueDate = TodayNumber() + 2,
           .repeat = "FREQ=WEEKLY;BYDAY=TH",
           .repeatFrom = "Finished"}});
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] {
                  auto* due = Control<QGroupBox>("DueDateCB");
                  auto* repeat = Control<QComboBox>("RepeatCB");
                  EXPECT_EQ(repeat->currentText(), "Weekly");
                  EXPECT_EQ(Control<QComboBox>("RepeatFromCB")->currentText(),
                            "from when it is finished");
                  // Unticking has to set the list to Never and hide the rest of the row, as a
                  // repeat has no date to count from any more.
                  due->setChecked(false);
                  EXPECT_EQ(repeat->currentText(), "Never");
                  for (const char* name :
                       {"RepeatIntervalSE", "RepeatDay4", "RepeatFromCB", "RepeatEndCB"})
                      EXPECT_FALSE(Control(name)->isVisible()) << name;

                  PickWithKeys(repeat, "Weekly");
                  EXPECT_TRUE(due->isChecked());
                  // The date starts again at today and does not go back to the 17th that was
                  // unticked.
                  EXPECT_EQ(Control<QDateEdit>("DueDateDTP")->date(), Today);
                  EXPECT_EQ(DueText(), "Due today");
                  // Day 4 is the Thursday of the loaded rule, and day 2 is the weekday of the new
                  // due date. The rule's day wins, since it counts as picked and not as following
                  // the date.
                  EXPECT_TRUE(Control<QToolButton>("RepeatDay4")->isChecked())
                      << "the rule's days come back with it";
                  EXPECT_FALSE(Control<QToolButton>("RepeatDay2")->isChecked());

                  due->setChecked(false);
                  Button("OkButton")->click();
              });
    EXPECT_FALSE(Task(0).Repeats());
    EXPECT_FALSE(Task(0).UseDueDate());
    const QByteArray saved = folder.Read("Tasks.xml");
    // The search text has no closing bracket, so it matches both Repeat and RepeatFrom: a stopped
    // repeat must leave neither behind.
    EXPECT_FALSE(saved.contains("<Repeat")) << saved.toStdString();
}

// The weekdays start on the due date's and follow it until the user picks
// some; the monthly and yearly days always follow it.
TEST_F(TaskForm, TheRowsDaysFollowTheDueDate) {
    Make({});
    WhileOpen(
        [&] { form->NewTask(currentTab); },
        [&] {
            auto* repeat = Control<QComboBox>("RepeatCB");
            auto* picker = Control<QDateEdit>("DueDateDTP");
            // Gives the ticked weekdays as numbers, Monday 1 to Sunday 7, from buttons whose
            // object names end in that number.
            const auto ticked = [&] {
                QList<int> days;
                for (int day = 1; day <= 7; ++day)
                    if (Control<QToolButton>(QStringLiteral("RepeatDay%1").arg(day).toLatin1())
                            ->isChecked())
                        days << day;
                return days;
            };
            PickWithKeys(repeat, "Weekly");
            EXPECT_EQ(ticked(), QList<int>{2}) << "15 December 2026 is a Tuesday";
            // The 17th is a Thursday. No day has been picked by hand yet, so the tick moves along
            // from 2 to 4.
            picker->setDate(QDate(2026, 12, 17));
            EXPECT_EQ(ticked(), QList<int>{4});
            // The last day ticked stays ticked.
            QTest::mouseClick(Control("RepeatDay4"), Qt::LeftButton);
            EXPECT_EQ(ticked(), QList<int>{4});
            QTest::mouseClick(Control("RepeatDay1"), Qt::LeftButton);
            // The 18th is a Friday, but Monday was ticked by hand just before, so day 5 is not
            // added and day 4 is not dropped.
            picker->setDate(QDate(2026, 12, 18));
            EXPECT_EQ(ticked(), (QList<int>{1, 4})) << "picked days stay";

            PickWithKeys(repeat, "Monthly");
            auto* monthly = Control<QComboBox>("RepeatMonthlyCB");
            EXPECT_TRUE(monthly->isVisible());
            EXPECT_FALSE(Control("RepeatDay1")->isVisible());
            // The 25th is a Friday and the fourth one, as (25 - 1) / 7 + 1 is 4 in whole numbers.
            // The next would be the 32nd, so it is the last one too, and both ways of saying it
            // are offered.
            picker->setDate(QDate(2026, 12, 25));
            QStringList offered;
            for (int i = 0; i < monthly->count(); ++i)
                offered << monthly->itemText(i);
            EXPECT_EQ(offered, QStringList({"on day 25", "on the 4th " + DayName(5),
                                            "on the last " + DayName(5)}));
            monthly->setCurrentIndex(2);
            // The 29th is a Tuesday, and (29 - 1) / 7 + 1 is 5. The choice of "last" is kept while
            // its weekday changes, and the list shrinks to two entries: the day number and the
            // last Tuesday.
            picker->setDate(QDate(2026, 12, 29));
            EXPECT_EQ(monthly->currentText(), "on the last " + DayName(2));
            EXPECT_EQ(monthly->count(), 2) << "a 5th Tuesday is only ever the last";

            PickWithKeys(repeat, "Yearly");
            EXPECT_EQ(Control<QLabel>("RepeatYearlyLabel")->text(),
                      "on " + QLocale().toString(QDate(2026, 12, 29), "d MMMM"));
            Button("OkButton")->click();
        });
    ASSERT_EQ(Tasks().Count(), 1);
    // Weekdays and the monthly choice made on the way must not get into the yearly rule. The day
    // and month are not in the rule either; they come from the due date, which is stored beside
    // it.
    EXPECT_EQ(Task(0).Repeat(), "FREQ=YEARLY");
    EXPECT_EQ(Task(0).DueDate(), DayNumberFromDate(QDate(2026, 12, 29)));
}

// Another program's rule that the row has no controls for shows in words
// under "Custom" and stays as it is, whatever else changes, until the user
// picks another repeat.
TEST_F(TaskForm, ARuleTheRowCannotShowIsDescribedAndKeptUntilTheUserReplacesIt) {
    // Of the days from Monday to Friday in a month, BYSETPOS=-1 takes the last. For December 2026
    // that is Thursday the 31st, the task's due date.
    const QByteArray rule = "FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR";
    Make({{.dueDate = DayNumberFromDate(QDate(2026, 12, 31)), .repeat = rule}});
    // The order of the rows matters, as they share one task: the first two have to leave the rule
    // as it was, and the last replaces it. The second goes to Monthly and back, which has to bring
    // back the very same rule.
    const struct {
        QStringList picked; // in the repeat list, one after the other
        const char* stored;
    } cases[] = {
        {{}, rule.constData()},
        {{"Monthly", "Custom"}, rule.constData()},
        {{"Monthly"}, "FREQ=MONTHLY"},
    };
    for (const auto& c : cases) {
        WhileOpen([&] { form->EditTask(Task(0)); },
                  [&] {
                      auto* repeat = Control<QComboBox>("RepeatCB");
                      EXPECT_EQ(repeat->currentText(), "Custom");
                      EXPECT_EQ(Control<QLabel>("RepeatRuleLabel")->text(),
                                "Repeats every month on the last weekday");
                      EXPECT_TRUE(Control("RepeatRuleLabel")->isVisible());
                      // The row's interval and end controls would show values that do not belong
                      // to this rule, so just the description is visible.
                      EXPECT_FALSE(Control("RepeatIntervalSE")->isVisible());
                      EXPECT_FALSE(Control("RepeatEndCB")->isVisible());
                      for (const QString& entry : c.picked)
                          PickWithKeys(repeat, entry);
                      // 29 January 2027 is the last weekday of its month, so the new date still
                      // fits the rule. The change is there to show that the code which makes days
                      // follow the due date does not rewrite a custom rule.
                      Control<QDateEdit>("DueDateDTP")->setDate(QDate(2027, 1, 29));
                      Button("OkButton")->click();
                  });
        EXPECT_EQ(Task(0).Repeat(), c.stored);
        // Puts back the date that OK has just changed, so that each row begins with the same task.
        Task(0).SetDueDate(DayNumberFromDate(QDate(2026, 12, 31)));
    }
}

// The box shows whether the task is finished; only a change acts on OK.
// (A repeating task moves on instead: the program's own tests show it.)
TEST_F(TaskForm, TheFinishedBoxShowsInEditModeAndMarksAPlainTask) {
    // All four pairs of start state and click. Without a click the stored state has to stay, so OK
    // must act on a change and not simply on the box being ticked.
    const struct {
        bool completed;
        bool click;
        bool stored;
    } cases[] = {
        {false, true, true}, {true, true, false}, {false, false, false}, {true, false, true}};
    std::vector<TaskSpec> tasks;
    for (const auto& c : cases)
        tasks.push_back({.completed = c.completed});
    Make(tasks);
    // A task that is being added cannot be finished yet, so the box is hidden in add mode. The
    // edits after it also show that the box comes back once it has been hidden.
    WhileOpen([&] { form->NewTask(currentTab); },
              [&] { EXPECT_FALSE(Control("FinishedCB")->isVisible()); });
    for (int row = 0; row < int(std::size(cases)); ++row) {
        WhileOpen([&] { form->EditTask(Task(row)); },
                  [&] {
                      auto* finished = Control<QCheckBox>("FinishedCB");
                      EXPECT_TRUE(finished->isVisible());
                      EXPECT_EQ(finished->isChecked(), cases[row].completed) << row;
                      if (cases[row].click)
                          QTest::mouseClick(finished, Qt::LeftButton);
                      Button("OkButton")->click();
                  });
        EXPECT_EQ(Task(row).Completed(), cases[row].stored) << row;
        EXPECT_FALSE(Task(row).Repeats());
    }
    // Cancel leaves it as it was.
    WhileOpen([&] { form->EditTask(Task(0)); },
              [&] { QTest::mouseClick(Control("FinishedCB"), Qt::LeftButton); });
    // The loop above finished this task, so its box opened ticked. The click took the tick away,
    // and WhileOpen's cancel has to drop that.
    EXPECT_TRUE(Task(0).Completed());
}

// Alt and the underlined letter reach the row's fields, Tab goes through
// it in reading order, and screen readers read each weekday by its name.
TEST_F(TaskForm, TheRowIsReachedFromTheKeyboardAndNamedForScreenReaders) {
    // The rule is chosen to bring up the whole row: weekly shows the day buttons, an interval of 2
    // gives the plural "weeks", and COUNT=3 shows the box with the number of times.
    Make({{.repeat = "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;COUNT=3"}});
    WhileOpen(
        [&] { form->EditTask(Task(0)); },
        [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            const struct {
                Qt::Key letter;
                const char* field;
                const char* name;
            } mnemonics[] = {{Qt::Key_R, "RepeatCB", "Repeat"},
                             {Qt::Key_V, "RepeatIntervalSE", "Repeat every"},
                             {Qt::Key_D, "RepeatEndCB", "Ends"}};
            for (const auto& m : mnemonics) {
                QTest::keyClick(form.get(), m.letter, Qt::AltModifier);
                EXPECT_EQ(QApplication::focusWidget(), Control(m.field)) << m.name;
                EXPECT_EQ(Control(m.field)->accessibleName(), m.name);
            }
            // For a tick box the shortcut presses it and does not just move the focus. Qt plays
            // this as a short animated click, so the tick comes a moment later and the check has
            // to wait for it.
            QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(Control<QCheckBox>("FinishedCB")->isChecked());

            QStringList expected{"RepeatCB", "RepeatIntervalSE"};
            for (int i = 0; i < 7; ++i) {
                // Starts the week where the locale does and wraps round after 7. With Sunday
                // first, firstDayOfWeek() is 7: i = 0 gives 6 % 7 + 1 = 7, and i = 1 gives 7 % 7 +
                // 1 = 1, Monday.
                const int day = (QLocale().firstDayOfWeek() - 1 + i) % 7 + 1;
                expected << QStringLiteral("RepeatDay%1").arg(day);
                EXPECT_EQ(
                    Control(QStringLiteral("RepeatDay%1").arg(day).toLatin1())->accessibleName(),
                    DayName(day));
            }
            expected << "RepeatFromCB"
                     << "RepeatEndCB"
                     << "RepeatCountSE"
                     << "FinishedCB";
            // The shortcuts above moved the focus, so it is put back at the start of the row
            // before the walk.
            Control("RepeatCB")->setFocus(Qt::TabFocusReason);
            // Ticking Finished earlier does not matter to the walk: the focus order is the same,
            // and the dialog is cancelled at the end.
            QStringList order{QApplication::focusWidget()->objectName()};
            for (int step = 0; step < 30 && order.size() < expected.size(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (QApplication::focusWidget()->objectName() != order.last())
                    order << QApplication::focusWidget()->objectName();
            }
            EXPECT_EQ(order, expected);
            EXPECT_EQ(Control<QSpinBox>("RepeatCountSE")->value(), 3);
            EXPECT_EQ(Control<QLabel>("RepeatUnitLabel")->text(), "weeks");
        });
}
