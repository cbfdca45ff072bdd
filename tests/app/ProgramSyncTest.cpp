// The sync as the assembled program runs it: "Sync Now" from the Tools
// menu, the status under the task area and in the tray's tooltip, tasks
// from another device in the list, the question before many removals, and
// a reminder that arrives by sync firing on time. Against a real Radicale
// and a real Xandikos, with python3-caldav as the other device.
#include "../sync/CalDavTestServer.h"
#include "../sync/SyncComputer.h"
#include "ProgramWindowsFixture.h"
#include "data/DataU.h"
#include "data/ValueForms.h"
#include "support/StandInLogind.h"
#include "system/linux/LogindSleepWatch.h"
#include "ui/dialogs/ReminderF.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The program with what its sync tests look at, without a server.
class ProgramSyncFixture : public ProgramWindows {
protected:
    const TSyncStatus& Status() const { return windows->Sync().Service().Status(); }

    // Watches for the reminder window from now on, in every run: a window
    // that opens is noted and answered with Esc.
    void WatchForReminderWindows() {
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (!windows || !windows->ReminderForm().isVisible())
                return;
            remindedOf << windows->ReminderForm().SubjectEdit()->text();
            QTest::keyClick(&windows->ReminderForm(), Qt::Key_Escape);
        });
        watch.start();
    }

    QTimer watch;
    QStringList remindedOf;
};

// Tests that need no CalDAV server, or a server that never answers.
class ProgramSyncWithoutCalDav : public ProgramSyncFixture {};

// The program synced with a real server of each kind.
class ProgramSync : public ProgramSyncFixture,
                    public testing::WithParamInterface<TCalDavServerKind> {
protected:
    void SetUp() override { calendar = MakeTestCalendar(server, QStringLiteral("work")); }

    // Starts the program with the account set up and its first tab synced.
    void StartSynced(const std::vector<TaskSpec>& tasks = {{"written here"}}) {
        QByteArray configuration = QuietConfiguration();
        configuration.replace("</Configuration>", "<Sync><Server>" +
                                                      server.Root().toString().toUtf8() +
                                                      "</Server><User>" + TCalDavTestServer::kUser +
                                                      "</User></Sync></Configuration>");
        WriteConfiguration(configuration);
        QByteArray xml = TaskFile(tasks);
        xml.replace("<ATab><Title>General</Title><Color>1</Color>",
                    "<ATab><Title>General</Title><Color>1</Color><Calendar>" +
                        calendar.toString().toUtf8() + "</Calendar>");
        WriteTasks(xml);
        services->Secrets().WritePassword({server.Root().toString(), TCalDavTestServer::kUser},
                                          QString::fromLatin1(TCalDavTestServer::kPassword));
        Start();
        // The first run at start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Status().lastSuccess.isValid(); }, 20000))
            << Status().lastFailure.toStdString();
    }

    // Tools, then "Sync Now", with the mouse; waits for the run's end.
    void SyncNowFromTheToolsMenu() {
        QMenuBar* bar = Main().Actions()->TheMenu;
        QAction* tools = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("&Tools"))
                tools = action;
        ASSERT_NE(tools, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools).center());
        ASSERT_TRUE(Main().Actions()->SyncNowTBX->isVisible());
        const int before = runs;
        QObject::connect(&windows->Sync().Service(), &TSyncService::statusChanged, &Main(),
                         [this](const TSyncStatus& status) { runs += !status.running; });
        ClickInMenu(tools->menu(), Main().Actions()->SyncNowTBX);
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs > before; }, 20000));
    }

    // Arms the first task's reminder for `due` and syncs it; gives the task.
    TXMLToDoType ArmFirstTaskAndSync(const QDateTime& due) {
        const TXMLToDoType task = List()->VisibleTasks().front();
        task.Reminder().SetEnabled(true);
        task.Reminder().SetTime(ValueForms::DaysFromDateTime(due));
        SyncNowFromTheToolsMenu();
        return task;
    }

    // The phone answers the task's reminder at `at`: ACKNOWLEDGED on the
    // alarm, as RFC 9074 writes it, and with `lastAck` also X-MOZ-LASTACK
    // on the task, as Thunderbird does.
    void AnswerOnThePhone(const QString& uid, const QDateTime& at, bool lastAck) {
        const QByteArray answered =
            at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        QByteArray text = RunPeer(server, {QStringLiteral("get"), QStringLiteral("work"), uid});
        text.replace("\r\n", "\n").replace("\n", "\r\n");
        ASSERT_TRUE(text.contains("END:VALARM\r\n"));
        text.replace("END:VALARM\r\n", "ACKNOWLEDGED:" + answered + "\r\nEND:VALARM\r\n");
        if (lastAck)
            text.replace("BEGIN:VALARM\r\n", "X-MOZ-LASTACK:" + answered + "\r\nBEGIN:VALARM\r\n");
        RunPeer(server, {QStringLiteral("replace"), QStringLiteral("work"), uid}, text);
    }

    const std::unique_ptr<TCalDavTestServer> ownServer = TCalDavTestServer::Make(GetParam());
    TCalDavTestServer& server = *ownServer;
    QUrl calendar;
    int runs = 0;
};

INSTANTIATE_TEST_SUITE_P(, ProgramSync, testing::ValuesIn(kCalDavServerKinds),
                         CalDavServerTestName);

TEST_P(ProgramSync, ATaskFromAnotherDeviceShowsAfterSyncNowWithTheStatusLine) {
    StartSynced();
    EXPECT_EQ(Label("SyncStatus"), QStringLiteral("Synced just now"));
    EXPECT_TRUE(Child("SyncStatus")->isVisible());
    EXPECT_TRUE(Main().TrayIcon()->toolTip().endsWith(QStringLiteral("Synced just now")));
    ASSERT_EQ(RunPeer(server, {QStringLiteral("uids"), QStringLiteral("work")}).count('\n'), 1);

    RunPeer(server, {QStringLiteral("add"), QStringLiteral("work"), QStringLiteral("phone-1"),
                     QStringLiteral("<i>from the phone</i>")});
    SyncNowFromTheToolsMenu();
    EXPECT_TRUE(Subjects().contains(QStringLiteral("<i>from the phone</i>"))) << Subjects().join(',').toStdString();
    EXPECT_TRUE(Status().lastFailure.isEmpty()) << Status().lastFailure.toStdString();
}

// "&Sync Now": S opens no other entry of the Tools menu or the tray menu,
// and runs the sync from either, by keyboard.
TEST_P(ProgramSync, SyncNowHasItsOwnLetterInTheToolsAndTrayMenus) {
    StartSynced();
    const TMainActions& actions = *Main().Actions();
    QMenu* tools = nullptr;
    for (QAction* menu : actions.TheMenu->actions())
        if (menu->text() == QLatin1String("&Tools"))
            tools = menu->menu();
    ASSERT_NE(tools, nullptr);
    for (QMenu* menu : {tools, actions.MainPopupMenu}) {
        QStringList others;
        for (const QAction* action : menu->actions()) {
            const qsizetype mark = action->text().indexOf(QLatin1Char('&'));
            if (action->isVisible() && mark >= 0 && mark + 1 < action->text().size() &&
                action->text()[mark + 1].toUpper() == QLatin1Char('S'))
                others << action->text();
        }
        EXPECT_EQ(others.size(), 1) << others.join(',').toStdString();
        EXPECT_EQ(QKeySequence::mnemonic(others.value(0)), QKeySequence(Qt::ALT | Qt::Key_S));
    }

    QSignalSpy fromTools(actions.SyncNowTBX, &QAction::triggered);
    // Alt+F, then left past Help to Tools ("&Tasks" takes T first).
    QTest::keyClick(&Main(), Qt::Key_F, Qt::AltModifier);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
    }
    ASSERT_EQ(QApplication::activePopupWidget(), tools);
    QTest::keyClick(tools, Qt::Key_S);
    EXPECT_EQ(fromTools.size(), 1);

    QSignalSpy fromTray(actions.SyncNowItem, &QAction::triggered);
    actions.MainPopupMenu->popup(Main().geometry().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(actions.MainPopupMenu));
    QTest::keyClick(actions.MainPopupMenu, Qt::Key_S);
    EXPECT_EQ(fromTray.size(), 1);
    EXPECT_FALSE(actions.MainPopupMenu->isVisible());
}

// The line under the task area is written again just when it would read
// otherwise: at one minute, then where the rounding moves (every half
// minute past the whole), until it says the time.
TEST(ProgramSyncStatusLine, IsWrittenAgainWhenItsMinutesMoveOn) {
    TSyncStatus status;
    status.configured = true;
    status.lastSuccess = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    const std::pair<int, int> cases[] = {
        {0, 60000},        {1500, 58500},       {59999, 1},
        {60000, 30000},    {89000, 1000},       {90000, 60000},
        {171000, 39000},   {59 * 60000, 30000}, {59 * 60000 + 30000, -1},
        {2 * 3600000, -1},
    };
    for (const auto& [elapsed, wait] : cases) {
        const QDateTime now = status.lastSuccess.addMSecs(elapsed);
        EXPECT_EQ(TProgramSync::MsUntilStatusLineMoves(status, now), wait) << elapsed;
        if (wait <= 0)
            continue;
        const QString line = TSyncService::StatusLine(status, now);
        EXPECT_EQ(TSyncService::StatusLine(status, now.addMSecs(wait - 1)), line)
            << elapsed << ": true until then";
        EXPECT_NE(TSyncService::StatusLine(status, now.addMSecs(wait)), line)
            << elapsed << ": and no longer";
    }
    TSyncStatus failed = status;
    failed.lastFailure = QStringLiteral("The server refused the password");
    EXPECT_EQ(TProgramSync::MsUntilStatusLineMoves(failed, status.lastSuccess), -1);
    EXPECT_EQ(TProgramSync::MsUntilStatusLineMoves(TSyncStatus{}, status.lastSuccess), -1);
}

TEST_F(ProgramSyncWithoutCalDav, WithoutAnAccountTheMenusShowNoSyncAndNoStatusLine) {
    Make();
    EXPECT_FALSE(Main().Actions()->SyncNowTBX->isVisible());
    EXPECT_FALSE(Main().Actions()->SyncNowItem->isVisible());
    EXPECT_FALSE(Child("SyncStatus")->isVisible());
    EXPECT_EQ(Main().TrayIcon()->toolTip(), QStringLiteral("Tasklume"));
}

TEST_P(ProgramSync, ManyTasksGoneFromTheServerAreKeptWhenTheUserSaysNo) {
    std::vector<TaskSpec> tasks;
    std::vector<std::string> subjects;
    for (int i = 0; i < 12; ++i)
        subjects.push_back("task " + std::to_string(i));
    for (const std::string& subject : subjects)
        tasks.push_back({subject.c_str()});
    StartSynced(tasks);
    RunPeer(server, {QStringLiteral("wipe"), QStringLiteral("work")});

    boxes.Queue(TMessageBoxes::Answer::No);
    SyncNowFromTheToolsMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown().isEmpty(); }, 10000));
    EXPECT_TRUE(Shown().first().startsWith(
        QStringLiteral("Confirm: The server no longer has 12 tasks of the tab \"General\".")))
        << Shown().first().toStdString();
    // Kept here, and stored on the server again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RunPeer(server, {QStringLiteral("uids"), QStringLiteral("work")}).count('\n') ==
                   12;
        },
        20000));
    EXPECT_EQ(Subjects().size(), 12);
}

TEST_P(ProgramSync, AReminderThatArrivesBySyncFiresOnTime) {
    StartSynced();
    const QByteArray trigger =
        clock.Now().addSecs(30).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//peer//caldav//EN\r\n"
                            "BEGIN:VTODO\r\nUID:laptop-1\r\nDTSTAMP:20261215T080000Z\r\n"
                            "SUMMARY:call the plumber\r\nBEGIN:VALARM\r\nUID:ours\r\n"
                            "X-TASKLUME-ALARM:1\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:" +
                            trigger + "\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    RunPeer(server, {QStringLiteral("put"), QStringLiteral("work"), QStringLiteral("laptop-1")},
            text);
    SyncNowFromTheToolsMenu();
    ASSERT_TRUE(Subjects().contains(QStringLiteral("call the plumber")));

    Tick(); // not yet due
    QString shownSubject;
    const bool shown = AnswerModal([this] { Tick(31 * 1000); },
                                   [&](QWidget* modal) {
                                       shownSubject = windows->ReminderForm().SubjectEdit()->text();
                                       QTest::keyClick(modal, Qt::Key_Escape);
                                   });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shownSubject, QStringLiteral("call the plumber"));
}

// A reminder that came due while this computer was off, and that the phone
// answered meanwhile (ACKNOWLEDGED on the alarm, X-MOZ-LASTACK on the task,
// as RFC 9074 and Thunderbird write them), waits for the first sync at
// start, which turns it off: it never shows here.
TEST_P(ProgramSync, AReminderAnsweredElsewhereWhileThisComputerWasOffNeverShows) {
    StartSynced();
    const QDateTime due = clock.Now().addSecs(60);
    const QString uid = ArmFirstTaskAndSync(due).Uid();
    ASSERT_FALSE(uid.isEmpty());
    Quit();

    // The phone answers the reminder two minutes after it rang.
    AnswerOnThePhone(uid, due.addSecs(120), true);

    clock.Set(due.addSecs(300));
    WatchForReminderWindows();
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status().lastSuccess.isValid(); }, 20000))
        << Status().lastFailure.toStdString();
    for (int second = 0; second < 6; ++second)
        Tick();
    EXPECT_TRUE(remindedOf.isEmpty()) << remindedOf.join(", ").toStdString();
    EXPECT_FALSE(files->Tasks().ToDoData().TaskData().ToDo(0).Reminder().Enabled());
}

// The same while this computer slept: the wake counts as a start. The
// reminder waits at the wake for the sync that starts then, which turns it
// off, while a reminder of a tab that is not synced shows at the wake at
// once, without waiting for the next second's check.
TEST_P(ProgramSync, AReminderAnsweredElsewhereWhileThisComputerSleptNeverShows) {
    TStandInLogind logind;
    if (!TPrivateSessionBus::Installed())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_EQ(logind.Start(), QString());
    UseSleepWatch(std::make_unique<TLogindSleepWatch>(logind.ProgramConnection()));
    StartSynced({{"written here"}, {"not synced", 1}});
    const QDateTime due = clock.Now().addSecs(60);
    const TXMLReminderType notSynced = files->Tasks().ToDoData().TaskData().ToDo(1).Reminder();
    notSynced.SetEnabled(true);
    notSynced.SetTime(ValueForms::DaysFromDateTime(due));
    const TXMLToDoType task = ArmFirstTaskAndSync(due);
    ASSERT_FALSE(task.Uid().isEmpty());

    logind.Sleep();
    AnswerOnThePhone(task.Uid(), due.addSecs(120), true);
    clock.Set(due.addSecs(300)); // asleep, the counter stands still
    WatchForReminderWindows();
    logind.Wake();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !remindedOf.isEmpty(); }, 5000));
    EXPECT_EQ(remindedOf, QStringList{"not synced"}) << "the check at the wake";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status().lastSuccess == clock.Now(); }, 20000))
        << "a sync from the wake: " << Status().lastFailure.toStdString();
    for (int second = 0; second < 6; ++second)
        Tick();
    EXPECT_FALSE(remindedOf.contains(QStringLiteral("written here")))
        << remindedOf.join(", ").toStdString();
    EXPECT_FALSE(task.Reminder().Enabled());
}

// The phone answers the reminder while its window is open here: the next
// sync closes the window, which applies nothing of its own choice.
TEST_P(ProgramSync, TheReminderWindowClosesWhenAnotherDeviceAnswersTheReminder) {
    StartSynced();
    const QDateTime due = clock.Now().addSecs(60);
    const TXMLToDoType task = ArmFirstTaskAndSync(due);
    const QString uid = task.Uid();

    bool closedByItself = false;
    QString watched;
    const bool shown = AnswerModal([this] { Tick(61 * 1000); },
                                   [&](QWidget* modal) {
                                       watched = windows->Sync().Service().WatchedCalendar();
                                       AnswerOnThePhone(uid, due.addSecs(30), false);
                                       windows->Sync().Service().SyncNow();
                                       closedByItself = QTest::qWaitFor(
                                           [&] { return !modal->isVisible(); }, 20000);
                                       if (!closedByItself)
                                           QTest::keyClick(modal, Qt::Key_Escape);
                                   });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(watched, calendar.toString())
        << "its calendar is asked for news while the window is open";
    EXPECT_TRUE(windows->Sync().Service().WatchedCalendar().isEmpty()) << "and no longer after";
    EXPECT_FALSE(task.Reminder().Enabled()) << "answered on the phone";
    EXPECT_EQ(ValueForms::DateTimeFromDays(task.Reminder().Time()), due)
        << "not snoozed by the window's own \"5 minutes\"";
}

// A server that takes the connection and never answers holds a synced
// reminder 5 seconds at most; a reminder of a tab that is not synced fires
// in the very first check.
TEST_F(ProgramSyncWithoutCalDav, ASilentServerHoldsASyncedReminderFiveSecondsAtMost) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> kept; // open, unanswered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            kept << socket;
    });
    QByteArray configuration = QuietConfiguration();
    configuration.replace(
        "</Configuration>",
        "<Sync><Server>http://127.0.0.1:" + QByteArray::number(silent.serverPort()) +
            "/</Server><User>user</User></Sync></Configuration>");
    WriteConfiguration(configuration);
    const QByteArray due = QByteArray::fromStdString(
        ValueForms::FormatDateTime(ValueForms::DaysFromDateTime(clock.Now().addSecs(-600))));
    QByteArray xml = TaskFile({{"synced", 0}, {"not synced", 1}});
    xml.replace("<Enabled>0</Enabled><Time>0</Time>",
                "<Enabled>1</Enabled><Time>" + due + "</Time>");
    xml.replace("<ATab><Title>General</Title><Color>1</Color>",
                "<ATab><Title>General</Title><Color>1</Color><Calendar>http://127.0.0.1:" +
                    QByteArray::number(silent.serverPort()) + "/calendars/user/work/</Calendar>");
    WriteTasks(xml);
    services->Secrets().WritePassword(
        {QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), QStringLiteral("user")},
        QStringLiteral("secret"));
    WatchForReminderWindows();
    Start();
    EXPECT_EQ(remindedOf, QStringList{"not synced"}) << "the first check, at start";
    remindedOf.clear();
    for (int second = 1; second < 5; ++second)
        Tick();
    EXPECT_TRUE(remindedOf.isEmpty() || remindedOf == QStringList{"not synced"})
        << remindedOf.join(", ").toStdString();
    remindedOf.clear();
    Tick();
    Tick();
    EXPECT_TRUE(remindedOf.contains(QStringLiteral("synced")))
        << "five seconds on, the reminder goes out: " << remindedOf.join(", ").toStdString();
    qDeleteAll(kept);
}

} // namespace
