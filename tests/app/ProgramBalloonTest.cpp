#include "data/ValueForms.h"
#include "support/FakeNotificationService.h"
#include "support/ProgramFixture.h"
#include "support/ReminderTasks.h"
#include "system/linux/DesktopNotifications.h"
#include "ui/main/ReminderBalloon.h"
#include "ui/main/TaskCommands.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>

// Balloon reminders from the program's tray icon, on a real X server with
// a tray host: Qt's own balloon shows them where no notification service
// runs, the desktop's notifications where one does.

namespace {

const QDateTime kStart(QDate(2026, 12, 15), QTime(9, 30));

class ProgramBalloon : public TProgramFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server with a tray";
        trayHost.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--SetDockType", "false"});
        if (!trayHost.waitForStarted(3000))
            GTEST_SKIP() << "trayer is not installed";
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    }
    void TearDown() override {
        trayHost.terminate();
        trayHost.waitForFinished(3000);
    }

    void Make(const QString& subject, const QString& description) {
        clock.Set(kStart);
        WriteConfiguration(QuietConfiguration());
        WriteTasks(ReminderTaskFile({{subject, kStart.addSecs(1), true, true, description}}));
        Start({"minimize"});
    }
    // Qt's balloon beside the tray icon, once it shows.
    static QWidget* Balloon() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QBalloonTip") && widget->isVisible())
                return widget;
        return nullptr;
    }
    static QStringList Texts(QWidget* balloon) {
        QStringList texts;
        for (const QLabel* label : balloon->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    // A press on the balloon is its click: it acts and closes itself at
    // once, so nothing may touch it afterwards (as a release would).
    static void PressOn(QWidget* balloon) {
        const QPointF at = QRectF(balloon->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, balloon->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(balloon, &press);
    }
    TXMLReminderType Reminder() const {
        return files->Tasks().ToDoData().TaskData().ToDo(0).Reminder();
    }

    QProcess trayHost;
};

TEST_F(ProgramBalloon, TheBalloonShowsTheTaskCutToItsLengthsAndTurnsTheReminderOff) {
    const QString subject = QString(70, QLatin1Char('s'));
    const QString description = QStringLiteral("<b>") + QString(300, QLatin1Char('d'));
    Make(subject, description);
    Tick();
    QWidget* balloon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (balloon = Balloon()) != nullptr; }));
    const QStringList texts = Texts(balloon);
    EXPECT_TRUE(texts.contains(("Reminder: " + subject).left(63))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(description.left(255))) << "cut, and shown as plain text";
    EXPECT_FALSE(Reminder().Enabled()) << "off at once, clicked or not";
    EXPECT_TRUE(sound->played.isEmpty()) << "the task has no sound";
    EXPECT_FALSE(windows->ReminderForm().isVisible());

    EXPECT_EQ(EditorOpenedBy([&] { PressOn(balloon); }), "edit " + subject);
}

TEST_F(ProgramBalloon, AClickOnTheBalloonOfARemovedTaskDoesNothing) {
    Make("to be removed", "notes");
    Tick();
    QWidget* balloon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (balloon = Balloon()) != nullptr; }));
    Main().TaskCommands()->RemoveTask(files->Tasks().ToDoData().TaskData().ToDo(0));
    EXPECT_EQ(EditorOpenedBy([&] { PressOn(balloon); }), "");
}

// The desktop's notifications, counting how often the program asks
// whether the service is there.
class TCountingNotifications final : public TNotifications {
public:
    TCountingNotifications() {
        connect(&real_, &TNotifications::clicked, this, &TNotifications::clicked);
    }
    bool Available() const override {
        ++asked;
        return real_.Available();
    }
    quint32 Show(const QString& title, const QString& text, int timeoutSeconds) override {
        return real_.Show(title, text, timeoutSeconds);
    }
    void Close(quint32 id) override { real_.Close(id); }
    mutable int asked = 0;

private:
    TDesktopNotifications real_;
};

// Many balloon reminders due in one check, under a notification service.
class ProgramNotifications : public ProgramBalloon {
protected:
    void SetUp() override {
        ProgramBalloon::SetUp();
        if (IsSkipped())
            return;
        if (!HasSessionBus())
            GTEST_SKIP() << "needs a session bus (test.sh starts a private one)";
        service = std::make_unique<TFakeNotificationService>();
        ASSERT_TRUE(service->Registered());
        auto counting = std::make_unique<TCountingNotifications>();
        notifications = counting.get();
        UseNotifications(std::move(counting));
    }
    void MakeBalloons(int count) {
        clock.Set(kStart);
        WriteConfiguration(QuietConfiguration());
        std::vector<TReminderTask> tasks;
        for (int i = 0; i < count; ++i)
            tasks.push_back({QStringLiteral("balloon %1").arg(i), kStart.addSecs(1 + i), true, true,
                             QStringLiteral("notes")});
        WriteTasks(ReminderTaskFile(tasks));
        Start({"minimize"});
        // All come due in one check.
        clock.Set(kStart.addSecs(count));
    }
    TXMLReminderType ReminderOf(int task) const {
        return files->Tasks().ToDoData().TaskData().ToDo(task).Reminder();
    }

    std::unique_ptr<TFakeNotificationService> service;
    TCountingNotifications* notifications = nullptr;
};

TEST_F(ProgramNotifications, ThreeBalloonsAreThreeNotificationsAskedForOnce) {
    MakeBalloons(3);
    Tick();
    EXPECT_EQ(service->Shown().size(), 3);
    EXPECT_EQ(notifications->asked, 1) << "the service is asked once a check";
    for (int task = 0; task < 3; ++task)
        EXPECT_FALSE(ReminderOf(task).Enabled());
}

TEST_F(ProgramNotifications, FourBalloonsAreOneNotificationWhoseClickOpensTheList) {
    MakeBalloons(4);
    Tick();
    ASSERT_EQ(service->Shown().size(), 1);
    const TFakeNotificationService::Notification shown = service->Shown().first();
    EXPECT_EQ(shown.summary, "4 reminders came due while you were away");
    EXPECT_EQ(notifications->asked, 1);
    for (int task = 0; task < 4; ++task)
        EXPECT_FALSE(ReminderOf(task).Enabled()) << "each goes off as a balloon does";
    EXPECT_FALSE(windows->MissedRemindersForm().isVisible()) << "the list waits for the click";

    QStringList listed;
    const bool opened = AnswerModal(
        [&] {
            service->Click(shown.id);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !listed.isEmpty(); }));
        },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, &windows->MissedRemindersForm());
            const QAbstractItemModel* rows = windows->MissedRemindersForm().MissedList()->model();
            for (int row = 0; row < rows->rowCount(); ++row)
                listed << rows->index(row, 0).data().toString();
            QTest::mouseClick(windows->MissedRemindersForm().CloseBtn(), Qt::LeftButton);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(listed, (QStringList{"balloon 3", "balloon 2", "balloon 1", "balloon 0"}));
    for (int task = 0; task < 4; ++task) {
        EXPECT_TRUE(ReminderOf(task).Enabled()) << "asked to be reminded again";
        EXPECT_NEAR(ReminderOf(task).Time(),
                    ValueForms::DaysFromDateTime(clock.Now().addSecs(5 * 60)), 1e-6);
    }
}

} // namespace

// Another device dealt with a task whose notification is on screen: the
// notification goes; the one for many goes once none of its tasks is left.
TEST_F(ProgramNotifications, ANotificationIsTakenBackWhenItsTasksAreDealtWithElsewhere) {
    struct TCase {
        int balloons;
        std::vector<int> withdrawn;
        bool closed;
    };
    const TCase cases[] = {
        {1, {0}, true},
        {4, {0, 2}, false},
        {4, {0, 1, 2, 3}, true},
    };
    for (const TCase& c : cases) {
        const qsizetype before = service->Shown().size();
        MakeBalloons(c.balloons);
        Tick();
        ASSERT_EQ(service->Shown().size(), before + 1);
        const quint32 id = service->Shown().last().id;
        TReminderBalloon& balloon = *Main().Balloon();
        for (const int task : c.withdrawn)
            balloon.WithdrawReminder(files->Tasks().ToDoData().TaskData().ToDo(task));
        const bool closed =
            QTest::qWaitFor([&] { return service->Closed().contains(id); }, c.closed ? 2000 : 300);
        EXPECT_EQ(closed, c.closed) << c.balloons << " balloons";
        if (c.balloons > 1) {
            EXPECT_EQ(balloon.Tasks().size(), c.balloons - c.withdrawn.size())
                << "a click opens only the tasks still due";
        }
        Quit();
    }
}
