#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "reminders/ReminderCheck.h"
#include "support/ManualClock.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30));

QByteArray TimeText(const QDateTime& at) {
    return QByteArray::fromStdString(ValueForms::FormatDateTime(ValueForms::DaysFromDateTime(at)));
}

// One task; `reminder` is the inner XML of its Reminder element, or null
// for a task without one.
QByteArray Task(const char* subject, const QByteArray& reminder, bool completed = false,
                int tab = 0) {
    QByteArray xml = "<ToDo><Subject>" + QByteArray(subject) + "</Subject><Tab>" +
                     QByteArray::number(tab) + "</Tab><Completed>" + (completed ? "1" : "0") +
                     "</Completed>";
    if (!reminder.isNull())
        xml += "<Reminder>" + reminder + "</Reminder>";
    return xml + "<Description/></ToDo>";
}

QByteArray Armed(const QDateTime& at, const char* enabled = "1") {
    return "<Enabled>" + QByteArray(enabled) + "</Enabled><Time>" + TimeText(at) +
           "</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify>";
}

class ReminderCheck : public ::testing::Test {
protected:
    void Load(const QList<QByteArray>& tasks) {
        folder.Write("Data.xml", SuppliedFile("Backup.xml"));
        folder.Write("Tasks.xml", "<ToDoData><TaskData>" + tasks.join() +
                                      "</TaskData><Categories/><Tabs><ATab><Title>General</Title>"
                                      "<Color>1</Color></ATab><ATab><Title>Work</Title>"
                                      "<Color>1</Color></ATab></Tabs></ToDoData>\r\n");
        files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.Root()), clock);
        ASSERT_EQ(files->LoadDataFiles(), TDataFiles::LoadResult::Loaded);
        QObject::connect(&check(), &TReminderCheck::due,
                         [this](const TXMLToDoType& task) { fired << task.Subject(); });
        QObject::connect(&check(), &TReminderCheck::unreadable,
                         [this](const QString& message) { reports << message; });
    }
    TReminderCheck& check() {
        if (!check_)
            check_ = std::make_unique<TReminderCheck>(*files, clock);
        return *check_;
    }

    TTestFolder folder;
    TManualClock clock{kNow};
    std::unique_ptr<TDataFiles> files;
    QStringList fired;
    QStringList reports;

private:
    std::unique_ptr<TReminderCheck> check_;
};

TEST_F(ReminderCheck, FiresArmedRemindersWhoseTimeHasComeOnEveryTabFinishedOrNot) {
    Load({Task("future", Armed(kNow.addSecs(1))),
          Task("past", Armed(kNow.addDays(-3))),
          Task("off and past", Armed(kNow.addDays(-3), "0")),
          Task("exactly now", Armed(kNow)),
          Task("finished", Armed(kNow.addSecs(-60)), true),
          Task("other tab", Armed(kNow.addSecs(-60)), false, 1)});
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"past", "exactly now", "finished", "other tab"}));
    EXPECT_TRUE(reports.isEmpty());

    fired.clear();
    clock.Advance(1000);
    check().CheckReminders();
    EXPECT_EQ(fired, (QStringList{"future", "past", "exactly now", "finished", "other tab"}))
        << "a due reminder fires at every check until its state changes";
}

TEST_F(ReminderCheck, UnreadableRemindersAreSkippedAndReportedOnceInARun) {
    Load({Task("no reminder", QByteArray()),
          Task("empty flag", "<Enabled/><Time>0</Time>"),
          Task("before", Armed(kNow.addSecs(-1))),
          Task("empty time", "<Enabled>1</Enabled><Time/>"),
          Task("words", "<Enabled>1</Enabled><Time>soon</Time>"),
          Task("off with empty time", "<Enabled>0</Enabled><Time/>"),
          Task("no sound flag", "<Enabled>1</Enabled><Time>0</Time><UseSound/>"
                                "<SysTrayNotify>0</SysTrayNotify>"),
          Task("tray in words", "<Enabled>1</Enabled><Time>0</Time><UseSound>0</UseSound>"
                                "<SysTrayNotify>yes</SysTrayNotify>"),
          Task("after", Armed(kNow.addSecs(-1)))});
    for (int second = 0; second < 3; ++second) {
        check().CheckReminders();
        clock.Advance(1000);
    }
    EXPECT_EQ(fired, (QStringList{"before", "after", "before", "after", "before", "after"}))
        << "the readable reminders still fire";
    ASSERT_EQ(reports.size(), 1) << "one report, not one a second";
    for (const char* subject :
         {"no reminder", "empty flag", "empty time", "words", "no sound flag", "tray in words"})
        EXPECT_TRUE(reports[0].contains(QLatin1String(subject))) << subject;
    EXPECT_FALSE(reports[0].contains(QLatin1String("off with empty time")))
        << "a reminder that is off is not read further";
}

TEST_F(ReminderCheck, TasksRemovedWhileAReminderIsAnsweredEndTheCheckSafely) {
    Load({Task("first", Armed(kNow.addSecs(-1))), Task("second", Armed(kNow.addSecs(-1))),
          Task("third", Armed(kNow.addSecs(-1)))});
    // As if the user removed two tasks while the first one's window was open.
    QObject::connect(&check(), &TReminderCheck::due, [this](const TXMLToDoType& task) {
        if (task.Subject() != QLatin1String("first"))
            return;
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        RemoveTask(tasks, tasks.ToDo(2));
        RemoveTask(tasks, tasks.ToDo(1));
    });
    check().CheckReminders();
    EXPECT_EQ(fired, QStringList{"first"});
}

} // namespace
