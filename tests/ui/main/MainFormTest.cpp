#include "support/ProgramFixture.h"
#include "ui/main/MainActions.h"
#include "ui/main/MainF.h"
#include "ui/main/WindowBehaviour.h"
#include "widgets/DaStickyFormU.h"
#include "widgets/WindowState.h"
#include "widgets/WindowUtils.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The program as it starts with the supplied files.
class MainWindow : public TProgramFixture {
protected:
    TMainForm& Make(const QStringList& arguments = {}) { return Start(arguments).Main(); }
};

QStringList EntriesOf(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue; // not there for the user
        QString entry = action->isSeparator() ? QStringLiteral("-") : action->text();
        if (!action->shortcut().isEmpty())
            entry += QStringLiteral(" (") + action->shortcut().toString() + QLatin1Char(')');
        entries << entry;
    }
    return entries;
}

} // namespace

TEST_F(MainWindow, MenusHoldEveryEntryInOrderWithItsShortcut) {
    const QMenuBar* bar = Make().Actions()->TheMenu;
    QStringList menus;
    for (const QAction* action : bar->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Tasks", "&More", "&Tools", "&Help"}));

    const QList<QStringList> expected = {
        {"Create New &Tab", "Rename Tab...", "Delete Tab", "-", "&Print... (Ctrl+P)", "-",
         "&Options...", "-", "E&xit"},
        {"&Add Task... (Ctrl+N)", "&Edit Task...", "&Delete Task", "-", "Mark as Finished",
         "Mark as Unfinished", "-", "&Purge Finished Tasks"},
        {"View &Details...", "&Open Attachment", "Create Yellow Note...", "-", "Sort By"},
        {"&Find... (F3)", "-", "&Master Category List... (F9)", "Export Task List", "-",
         "Full Screen (F11)"},
        {"&Help Topics (F1)", "-", "Welcome Screen", "Start Quick Tour", "-", "Korvane Web Site",
         "Tasklume on the Web", "Online Support", "-", "&About Tasklume"},
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(EntriesOf(bar->actions()[i]->menu()), expected[i]) << i;
    EXPECT_EQ(EntriesOf(Main().Actions()->SortBy2TBX),
              (QStringList{"Subject", "Category", "Priority", "Due Date"}));
}

TEST_F(MainWindow, OnlyCommandsThatCanRunAreEnabled) {
    const TMainActions* actions = Make().Actions();
    for (const QAction* command : {actions->ExitTBX, actions->FullScreenTBX, actions->OpenItem,
                                   actions->ExitItem2, actions->HelpTopicsTBX, actions->AboutItem})
        EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
    // The configuration names no web site.
    for (const QAction* link :
         {actions->KorvaneWebTBX, actions->TasklumeWebTBX, actions->SupportTBX})
        EXPECT_FALSE(link->isEnabled()) << link->text().toStdString();
}

TEST_F(MainWindow, ToolbarAndTrayMenuInOrder) {
    const TMainActions* actions = Make().Actions();
    QStringList hints;
    for (const QAction* action : actions->TheToolbar->actions())
        hints << (action->isSeparator() ? QStringLiteral("-") : action->toolTip());
    EXPECT_EQ(hints, (QStringList{"Add a new task", "Edit current task", "Delete current task",
                                  "Open current task's attachment", "-", "Find", "-", "Options",
                                  "-", "Help"}));
    EXPECT_EQ(EntriesOf(actions->MainPopupMenu),
              (QStringList{"&Open", "-", "&Add Task", "-", "&Help (F1)", "&About", "-", "E&xit"}));
    EXPECT_TRUE(actions->OpenItem->font().bold());
    EXPECT_EQ(actions->MainPopupMenu->defaultAction(), actions->OpenItem);
    EXPECT_EQ(Main().TrayIcon()->toolTip(), "Tasklume");

    // An account that syncs adds its entry after the designed ones.
    Main().Actions()->ShowSyncCommands(true);
    EXPECT_EQ(EntriesOf(actions->MainPopupMenu).mid(8), (QStringList{"-", "&Sync Now"}));
}

TEST_F(MainWindow, QuickActionsPanelFoldsAndTheTaskAreaFollows) {
    TMainForm& window = Make();
    window.resize(500, 500);
    QWidget* panel = Child("IWantToPanel");
    QWidget* mainPanel = Child("DaMainPanel");
    ASSERT_TRUE(panel && mainPanel);
    EXPECT_EQ(panel->height(), 80) << "the supplied settings open the panel";

    window.IWantToTitleClick();
    EXPECT_EQ(panel->height(), 22);
    EXPECT_EQ(panel->y(), 500 - 22 - 4);
    EXPECT_EQ(mainPanel->geometry().bottom() + 1, panel->y());
    EXPECT_FALSE(files->Settings().IWantToVisible());

    window.IWantToTitleClick();
    EXPECT_EQ(panel->height(), 80);
    EXPECT_EQ(mainPanel->geometry().bottom() + 1, panel->y());
    EXPECT_TRUE(files->Settings().IWantToVisible()) << "two clicks leave the setting as it was";
}

TEST_F(MainWindow, FullScreenTogglesBetweenNormalAndTheWorkArea) {
    TMainForm& window = Make();
    window.show();
    const QRect normal = window.geometry();
    QAction* item = window.Actions()->FullScreenTBX;
    item->trigger();
    EXPECT_TRUE(IsMaximized(&window));
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(window.height(), WorkArea().Height());
    item->trigger();
    EXPECT_FALSE(IsMaximized(&window));
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(window.geometry(), normal);
}

TEST_F(MainWindow, TheHideButtonHidesAndRestoreShowsAgain) {
    TMainForm& window = Make();
    window.show();
    window.Behaviour()->MinimizeButtonClick();
    EXPECT_FALSE(window.isVisible());
    window.RestoreMainWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

// Without a tray nothing would bring a hidden window back but a second
// start: the window goes to the task bar instead.
TEST_F(MainWindow, WithoutATrayHideAndAMinimizedStartGoToTheTaskBar) {
    tray->Set(false);
    TMainForm& window = Make();
    window.Behaviour()->MinimizeButtonClick();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    window.RestoreMainWindow();
    EXPECT_FALSE(window.isMinimized());

    TMainForm& started = Make({"minimize"});
    EXPECT_TRUE(started.isVisible());
    EXPECT_TRUE(started.isMinimized());
}

TEST_F(MainWindow, AHiddenWindowComesBackMinimizedWhenTheTrayGoes) {
    TMainForm& window = Make();
    window.Behaviour()->MinimizeButtonClick();
    ASSERT_FALSE(window.isVisible());
    tray->Set(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());

    // A tray again: Hide hides again, and the icon is kept shown for it.
    tray->Set(true);
    window.RestoreMainWindow();
    window.Behaviour()->MinimizeButtonClick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.TrayIcon()->isVisible());
}

// No text promises a tray icon on a desktop without a tray; the texts
// follow the tray as it comes and goes.
TEST_F(MainWindow, TheHideButtonAndTheStartupChoiceSayWhereTheWindowGoes) {
    const struct {
        bool tray;
        const char* tip;
        const char* hideDescription;
        const char* startupDescription;
    } cases[] = {
        {true, "Hide", "Hides the window; the tray icon brings it back",
         "Whether Tasklume starts by itself, hidden in the tray, when you log on"},
        {false, "Hide to the task bar",
         "Minimises the window to the task bar; this desktop has no tray",
         "Whether Tasklume starts by itself, minimised on the task bar, when you log on"},
        {true, "Hide", "Hides the window; the tray icon brings it back",
         "Whether Tasklume starts by itself, hidden in the tray, when you log on"},
    };
    tray->Set(false);
    TMainForm& window = Make();
    const QWidget* hide = window.findChild<QWidget*>(QStringLiteral("DaRollover1"));
    const QWidget* startup =
        windows->OptionsForm().findChild<QWidget*>(QStringLiteral("StartupRG"));
    ASSERT_TRUE(hide && startup);
    EXPECT_EQ(hide->toolTip(), "Hide to the task bar") << "as the program started";
    for (const auto& c : cases) {
        tray->Set(c.tray);
        EXPECT_EQ(hide->toolTip(), c.tip);
        EXPECT_EQ(hide->accessibleDescription(), c.hideDescription);
        EXPECT_EQ(startup->accessibleDescription(), c.startupDescription);
    }
}

TEST_F(MainWindow, TheMinimizeArgumentCountsOnlyFirstAndExact) {
    struct Case {
        QStringList arguments;
        bool minimized;
    };
    for (const Case& c : {Case{{"minimize"}, true}, Case{{"Minimize"}, false},
                          Case{{"other", "minimize"}, false}, Case{{}, false}}) {
        EXPECT_EQ(Make(c.arguments).StartsMinimized(), c.minimized)
            << c.arguments.join(' ').toStdString();
    }
}

TEST_F(MainWindow, AFailingCreationStepIsReportedAndTheLaterStepsStillRun) {
    QByteArray configuration = QuietConfiguration();
    configuration.replace("<StickToBorders>1</StickToBorders>",
                          "<StickToBorders>yes</StickToBorders>");
    configuration.replace("<IWantToVisible>1</IWantToVisible>",
                          "<IWantToVisible>0</IWantToVisible>");
    folder.Write("Data.xml", configuration);
    TMainForm& window = Make({"minimize"});
    ASSERT_EQ(boxes.shown().size(), 1) << Shown().join('\n').toStdString();
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains("StickToBorders"))
        << Shown().join('\n').toStdString();
    EXPECT_EQ(Child("IWantToPanel")->height(), 22) << "the panel step ran";
    EXPECT_TRUE(window.StartsMinimized()) << "the argument step ran";
}

TEST_F(MainWindow, ClosingSavesBothFilesInTheProgramsForm) {
    TMainForm& window = Make();
    window.show();
    files->Settings().SetLastTab(0);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(folder.Read("Data.xml"), QuietConfiguration());
    EXPECT_EQ(folder.Read("Tasks.xml"), SuppliedFile("DefaultTasks.xml"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    QSettings placement(QStringLiteral("Korvane"), QStringLiteral("Tasklume"));
    EXPECT_EQ(placement.value("FormPosition/Width").toInt(), window.width());
}

TEST_F(MainWindow, AFailedSaveAsksBeforeQuittingAndNoKeepsTheProgramRunning) {
    TMainForm& window = Make();
    window.show();
    // The data folder disappears under the running program.
    QDir(folder.Root()).removeRecursively();
    boxes.Queue(TMessageBoxes::Answer::No);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(boxes.shown().size(), 2) << Shown().join('\n').toStdString();
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains(folder.Path("Data.xml")));
    EXPECT_EQ(boxes.shown()[1].icon, TMessageBoxes::Icon::Warning);
    EXPECT_EQ(boxes.shown()[1].text,
              "Due to an error the application data was not saved.\r\nDo you still want to quit "
              "(loosing the changes)?");
    QSettings placement(QStringLiteral("Korvane"), QStringLiteral("Tasklume"));
    EXPECT_FALSE(placement.contains("FormPosition/Width")) << "a cancelled close stores nothing";

    // The next close tries again; this time the user gives up the changes.
    boxes.Queue(TMessageBoxes::Answer::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(boxes.shown().size(), 4);
}

TEST_F(MainWindow, TheTitleStripMovesTheWindowOnlyWithTheLeftButtonInTheNormalState) {
    TMainForm& window = Make();
    window.move(200, 100);
    window.show();
    QWidget* title = Child("TitleStrip");
    ASSERT_TRUE(title);
    const QPoint grip(60, 10);
    auto drag = [&](Qt::MouseButton button) {
        QTest::mousePress(title, button, {}, grip);
        QTest::mouseMove(title, grip + QPoint(30, 20));
        QTest::mouseRelease(title, button, {}, grip + QPoint(30, 20));
    };
    drag(Qt::RightButton);
    EXPECT_EQ(window.pos(), QPoint(200, 100));
    drag(Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(230, 120));

    window.Behaviour()->ToggleFullScreen();
    const QPoint maximized = window.pos();
    drag(Qt::LeftButton);
    EXPECT_EQ(window.pos(), maximized);
}
