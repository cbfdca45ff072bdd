// A tab's calendar given, taken away, given to another tab or given back,
// against a real Radicale with python3-caldav as another device. Unlinking
// never changes the server; a tab newly given a calendar merges with it by
// UID; and a run that would remove many tasks from the server asks first.
#include "RadicaleServer.h"
#include "data/DataFiles.h"
#include "data/DataU.h"
#include "data/TabOperations.h"
#include "data/TaskOperations.h"
#include "sync/SyncService.h"
#include "sync/TaskElement.h"
#include "util/Clock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kHome = 0;
constexpr int kOffice = 1;

// A data folder with the account and two tabs, "Home" and "Office", neither
// synced yet, and the sync service over it.
class TabCalendars : public ::testing::Test {
protected:
    void SetUp() override {
        calendarX = MakeTestCalendar(server, QStringLiteral("x"));
        if (IsSkipped() || HasFatalFailure())
            return;
        calendarY = MakeTestCalendar(server, QStringLiteral("y"));
        WriteFile("Tasks.xml", "<ToDoData><TaskData/><Categories/><Tabs>"
                               "<ATab><Title>Home</Title><Color>0</Color></ATab>"
                               "<ATab><Title>Office</Title><Color>1</Color></ATab>"
                               "</Tabs></ToDoData>");
        WriteFile("Data.xml", "<Data><Configuration>" + AccountXml() +
                                  "</Configuration><DefaultCategories/></Data>");
        files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.path()), TClock::System());
        files->Configuration().LoadFromFile(files->Paths().Configuration);
        files->Tasks().LoadFromFile(files->Paths().Tasks);
        TSyncTimings timings;
        timings.changeDelayMs = 60 * 60 * 1000; // runs only when a test asks
        service = std::make_unique<TSyncService>(*files, TClock::System(),
                                                 QStringLiteral("/snd/Beep.wav"), timings);
        service->SetPassword(QString::fromLatin1(TRadicaleServer::kPassword));
    }

    QByteArray AccountXml() const {
        return "<Sync><Server>" + server.Root().toString().toUtf8() + "</Server><User>" +
               TRadicaleServer::kUser + "</User></Sync>";
    }

    void WriteFile(const char* name, const QByteArray& text) const {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TXMLATabType Tab(int tab) const { return files->Tasks().ToDoData().Tabs().ATab(tab); }
    void Link(int tab, const QUrl& calendar) const {
        TabOperations::SyncTabWith(Tab(tab), calendar.toString());
    }
    void Unlink(int tab) const { TabOperations::SyncTabWith(Tab(tab), QString()); }

    TXMLToDoType AddTask(int tab, const QString& subject) const {
        const TXMLToDoType task = files->Tasks().ToDoData().TaskData().Add();
        TTaskValues values;
        values.subject = subject;
        TaskElement::WriteNew(task, values, TClock::System().Now(),
                              QStringLiteral("/snd/Beep.wav"));
        task.SetTab(tab);
        return task;
    }
    void AddTasks(int tab, int count) const {
        for (int i = 0; i < count; ++i)
            AddTask(tab, QStringLiteral("%1 %2").arg(Tab(tab).Title()).arg(i));
    }

    // The subjects on a tab, sorted.
    QStringList Subjects(int tab) const {
        QStringList subjects;
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i)
            if (tasks.ToDo(i).Tab() == tab)
                subjects << tasks.ToDo(i).Subject();
        subjects.sort();
        return subjects;
    }
    QString UidOf(const QString& subject) const {
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i)
            if (tasks.ToDo(i).Subject() == subject)
                return tasks.ToDo(i).Uid();
        return {};
    }
    QStringList ServerUids(const QString& calendar) const {
        QStringList uids = QString::fromUtf8(RunPeer(server, {QStringLiteral("uids"), calendar}))
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        uids.sort();
        return uids;
    }
    // Every UID once, and `count` of them.
    static void ExpectEachOnce(const QStringList& uids, int count) {
        EXPECT_EQ(uids.size(), count) << uids.join(QLatin1Char(' ')).toStdString();
        QStringList unique = uids;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), uids.size()) << "a task stored twice";
    }

    // A run to its end, with no question left unasked.
    void Run() {
        QSignalSpy status(service.get(), &TSyncService::statusChanged);
        service->SyncNow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& emitted : std::as_const(status))
                    if (!emitted.first().value<TSyncStatus>().running)
                        return true;
                return false;
            },
            20000));
        ASSERT_TRUE(service->Status().lastFailure.isEmpty())
            << service->Status().lastFailure.toStdString();
    }

    TRadicaleServer server;
    QUrl calendarX, calendarY;
    QTemporaryDir folder;
    std::unique_ptr<TDataFiles> files;
    std::unique_ptr<TSyncService> service;
};

TEST_F(TabCalendars, ACalendarMovedToAnotherTabKeepsEveryTaskOnTheServer) {
    Link(kHome, calendarX);
    AddTasks(kHome, 3);
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_EQ(ServerUids(QStringLiteral("x")).size(), 3);

    // One OK in the options: Home not synced, its calendar to Office.
    Unlink(kHome);
    Link(kOffice, calendarX);
    AddTask(kOffice, QStringLiteral("Office's own"));
    QSignalSpy asked(service.get(), &TSyncService::deletionsHeld);
    ASSERT_NO_FATAL_FAILURE(Run());

    EXPECT_TRUE(asked.isEmpty()) << "nothing to remove, nothing to ask";
    ExpectEachOnce(ServerUids(QStringLiteral("x")), 4);
    EXPECT_EQ(Subjects(kOffice), (QStringList{"Home 0", "Home 1", "Home 2", "Office's own"}));
    EXPECT_EQ(Subjects(kHome), (QStringList{"Home 0", "Home 1", "Home 2"}))
        << "the tab that lost its calendar keeps its tasks here";

    // The next runs change nothing more, and the record, kept on disk for
    // the next start, is Office's.
    ASSERT_NO_FATAL_FAILURE(Run());
    ExpectEachOnce(ServerUids(QStringLiteral("x")), 4);
    EXPECT_EQ(Subjects(kOffice).size(), 4);
    QFile state(folder.filePath(QStringLiteral("Sync.xml")));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains("Link=\"" + Tab(kOffice).CalendarLink().toUtf8() + "\""));
}

TEST_F(TabCalendars, ATabRemovedWhileSyncedLeavesItsCalendarAlone) {
    Link(kHome, calendarX);
    Link(kOffice, calendarY);
    AddTasks(kHome, 3);
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_EQ(ServerUids(QStringLiteral("x")).size(), 3);

    TabOperations::RemoveTabWithTasks(files->Tasks().ToDoData(), kHome, [&](TXMLToDoType task) {
        RemoveTask(files->Tasks().ToDoData().TaskData(), task);
    });
    ASSERT_NO_FATAL_FAILURE(Run());
    ExpectEachOnce(ServerUids(QStringLiteral("x")), 3);

    // Office, now the first tab, is given the calendar afterwards.
    Link(0, calendarX);
    ASSERT_NO_FATAL_FAILURE(Run());
    ExpectEachOnce(ServerUids(QStringLiteral("x")), 3);
    EXPECT_EQ(Subjects(0), (QStringList{"Home 0", "Home 1", "Home 2"}));
}

TEST_F(TabCalendars, TheAccountRemovedAndAddedAgainStoresEveryTaskOnce) {
    Link(kHome, calendarX);
    AddTasks(kHome, 2);
    // Another device's task, at an address not made from its UID.
    RunPeer(server, {"addat", "x", "from-the-phone.ics", "phone-1", "From the phone"});
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_EQ(Subjects(kHome), (QStringList{"From the phone", "Home 0", "Home 1"}));

    // "Remove account", OK; later the account and the calendar again.
    Unlink(kHome);
    files->Settings().Element().remove_child("Sync");
    service->ReloadAccount();
    pugi::xml_document account;
    account.load_string(AccountXml().constData());
    files->Settings().Element().append_copy(account.first_child());
    Link(kHome, calendarX);
    service->ReloadAccount();
    service->SetPassword(QString::fromLatin1(TRadicaleServer::kPassword));
    ASSERT_NO_FATAL_FAILURE(Run());

    ExpectEachOnce(ServerUids(QStringLiteral("x")), 3);
    EXPECT_EQ(Subjects(kHome), (QStringList{"From the phone", "Home 0", "Home 1"}));
}

TEST_F(TabCalendars, ACalendarGivenBackToItsTabMergesWhatChangedMeanwhile) {
    Link(kHome, calendarX);
    Link(kOffice, calendarY);
    AddTasks(kHome, 3);
    ASSERT_NO_FATAL_FAILURE(Run());
    const QString uid = UidOf(QStringLiteral("Home 0"));
    ASSERT_FALSE(uid.isEmpty());

    Unlink(kHome);
    ASSERT_NO_FATAL_FAILURE(Run()); // Office's run; Home's record goes
    // Meanwhile a task is renamed here, and the phone adds one.
    files->Tasks().ToDoData().TaskData().ToDo(0).SetSubject(QStringLiteral("Renamed here"));
    RunPeer(server, {"add", "x", "phone-2", "Added on the phone"});

    Link(kHome, calendarX);
    ASSERT_NO_FATAL_FAILURE(Run());
    ExpectEachOnce(ServerUids(QStringLiteral("x")), 4);
    EXPECT_EQ(Subjects(kHome),
              (QStringList{"Added on the phone", "Home 1", "Home 2", "Renamed here"}));
    EXPECT_TRUE(RunPeer(server, {"get", "x", uid}).contains("SUMMARY:Renamed here"));
}

// Removals here go to the server as the server's come here: a few at once,
// many only when the user agrees; otherwise they come back.
TEST_F(TabCalendars, ManyTasksRemovedHereLeaveTheServerOnlyWhenTheUserAgrees) {
    struct TCase {
        const char* name;
        int tasks;
        int removed;
        bool asked;
    };
    const TCase cases[] = {
        {"more than ten", 14, 11, true},
        {"more than a fifth", 3, 3, true},
        {"a few of many", 14, 2, false},
        {"the only task", 1, 1, false},
    };
    const TXMLTaskDataType data = files->Tasks().ToDoData().TaskData();
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A calendar of its own for each case, given to a tab emptied first.
        const QString name = QStringLiteral("guard%1").arg(++made);
        const QUrl calendar = MakeTestCalendar(server, name);
        for (int i = data.Count() - 1; i >= 0; --i)
            RemoveTask(data, data.ToDo(i));
        Link(kHome, calendar);
        AddTasks(kHome, c.tasks);
        ASSERT_NO_FATAL_FAILURE(Run());
        ASSERT_EQ(ServerUids(name).size(), c.tasks);

        for (int i = 0; i < c.removed; ++i)
            RemoveTask(data, data.ToDo(0));
        QSignalSpy asked(service.get(), &TSyncService::deletionsHeld);
        ASSERT_NO_FATAL_FAILURE(Run());
        if (!c.asked) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(ServerUids(name).size(), c.tasks - c.removed);
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().at(0).toString(), calendar.toString());
        EXPECT_EQ(asked.first().at(1).toInt(), c.removed);
        EXPECT_EQ(ServerUids(name).size(), c.tasks) << "nothing removed before the answer";

        // No: they stay on the server and come back here.
        service->AnswerDeletions(calendar.toString(), c.removed, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->Status().running; }, 20000));
        EXPECT_TRUE(service->Status().lastFailure.isEmpty());
        EXPECT_EQ(ServerUids(name).size(), c.tasks);
        EXPECT_EQ(Subjects(kHome).size(), c.tasks);

        // Removed again, and this time Yes.
        for (int i = 0; i < c.removed; ++i)
            RemoveTask(data, data.ToDo(0));
        QSignalSpy askedAgain(service.get(), &TSyncService::deletionsHeld);
        ASSERT_NO_FATAL_FAILURE(Run());
        ASSERT_EQ(askedAgain.size(), 1);
        service->AnswerDeletions(calendar.toString(), c.removed, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->Status().running; }, 20000));
        EXPECT_EQ(ServerUids(name).size(), c.tasks - c.removed);
        EXPECT_EQ(Subjects(kHome).size(), c.tasks - c.removed);
    }
}

} // namespace
