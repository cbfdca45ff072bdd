#include "data/ValueForms.h"
#include "support/ProgramFixture.h"
#include "support/ReminderTasks.h"
#include "ui/main/ReminderBalloon.h"
#include "ui/main/TaskCommands.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

// Balloon reminders from the program's tray icon, on a real X server with
// a tray host and no notification service: Qt's own balloon shows them.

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

} // namespace
