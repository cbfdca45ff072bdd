#pragma once

#include "data/DataFiles.h"
#include "support/ManualClock.h"
#include "support/RecordingShell.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/common/TaskFinisher.h"
#include "ui/main/MainActions.h"
#include "ui/main/TabCommands.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListPanel.h"

#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A strip in a window of its own with its commands, over a task document
// and a configuration made from text. The rest of the task area, which the
// commands keep in step, is out of sight.

inline constexpr std::string_view kConfiguration =
    "<Data><Configuration><LastTab>0</LastTab></Configuration></Data>";

inline std::string TasksWithTabs(const QStringList& titles, const std::string& tasks = {}) {
    std::string text = "<ToDoData><Tabs>";
    for (const QString& title : titles)
        text += "<ATab><Title>" + title.toStdString() + "</Title><Color>1</Color></ATab>";
    return text + "</Tabs><TaskData>" + tasks + "</TaskData></ToDoData>";
}

inline std::string Task(const char* subject, int tab, bool completed = false,
                        const char* category = "Work") {
    return std::string("<ToDo><Subject>") + subject + "</Subject><Tab>" + std::to_string(tab) +
           "</Tab><Completed>" + (completed ? "1" : "0") + "</Completed><Category>" + category +
           "</Category></ToDo>";
}

// A window with the strip on top and a stand-in for the task list below,
// the source of dragged rows. The strip's clock is the fixture's.
class TabStrip : public ::testing::Test {
protected:
    void Make(const QStringList& titles, const std::string& tasks = {}, int width = 400) {
        files.Tasks().LoadFromText(TasksWithTabs(titles, tasks));
        files.Configuration().LoadFromText(kConfiguration);
        window.resize(width, 140);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new QWidget(&window);
        column->addWidget(list, 1);
        strip = new TTabStrip(files.Tasks(), clock, &window);
        column->addWidget(strip);
        actions = new TMainActions(&taskArea);
        panel = new TTaskListPanel(&taskArea);
        taskList = new TTaskList(files.Tasks(), panel, actions, *strip, clock, finisher, &window);
        taskCommands = new TTaskCommands(files, *taskList, shell, finisher, &window);
        commands = new TTabCommands(files, *strip, *taskList, *taskCommands, &window);
        // Recorded before the commands store the tab, as the strip reports it.
        QObject::connect(strip, &TTabStrip::tabChanging,
                         [this] { changeSawTab << strip->CurrentTab(); });
        QObject::connect(strip, &TTabStrip::tabClicked, [this] {
            refreshSawTab << strip->CurrentTab();
            taskList->RefreshTaskList();
        });
        QObject::connect(taskCommands, &TTaskCommands::removingTask,
                         [this](const TXMLToDoType& task) { removed << task.Subject(); });
        strip->SetDragSource(list);
        strip->AttachScrollButtonHook();
        strip->LoadTabs();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Start(int lastTab) {
        files.Settings().SetLastTab(lastTab);
        strip->SelectStartTab(lastTab);
        changeSawTab.clear();
        refreshSawTab.clear();
    }

    QTabBar* Bar() const { return strip->TheTabSet(); }
    QLineEdit* Box() const { return strip->RenamerEdit(); }
    int LastTab() { return files.Settings().LastTab(); }
    QStringList Titles() {
        QStringList titles;
        const TXMLTabsType tabs = files.Tasks().ToDoData().Tabs();
        for (int i = 0; i < tabs.Count(); ++i)
            titles << tabs.ATab(i).Title();
        return titles;
    }
    // What the bar shows, with its doubled ampersands read back as one.
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < Bar()->count(); ++i)
            entries << Bar()->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
        return entries;
    }
    // The subjects the list shows.
    QStringList Shown() const {
        QStringList subjects;
        for (const TXMLToDoType& task : taskList->VisibleTasks())
            subjects << task.Subject();
        return subjects;
    }
    // Each task as subject:tab.
    QStringList Tasks() {
        QStringList tasks;
        const TXMLTaskDataType all = files.Tasks().ToDoData().TaskData();
        for (int i = 0; i < all.Count(); ++i)
            tasks << all.ToDo(i).Subject() + QLatin1Char(':') + QString::number(all.ToDo(i).Tab());
        return tasks;
    }
    void Press(int tab, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Bar(), button, {}, Bar()->tabRect(tab).center());
    }
    QToolButton* ScrollButton(const char* name) const {
        return Bar()->findChild<QToolButton*>(QLatin1String(name));
    }
    // The tab's rectangle in the strip's coordinates, cut to what shows.
    QRect ShownRect(int tab) const {
        const QRect shown(0, 0,
                          ScrollButton("ScrollLeftButton")->isVisible()
                              ? ScrollButton("ScrollLeftButton")->x()
                              : Bar()->width(),
                          Bar()->height());
        return Bar()->tabRect(tab).intersected(shown).translated(Bar()->pos());
    }

    TScriptedMessageBoxes boxes;
    TManualClock clock;
    TTaskFinisher finisher{clock};
    TRecordingShell shell;
    // The documents are loaded from text: nothing here writes a file.
    TDataFiles files{TDataPaths::InFolder(QDir::tempPath()), clock};
    QWidget window;
    QWidget taskArea;
    QWidget* list = nullptr;
    TTabStrip* strip = nullptr;
    TMainActions* actions = nullptr;
    TTaskListPanel* panel = nullptr;
    TTaskList* taskList = nullptr;
    TTaskCommands* taskCommands = nullptr;
    TTabCommands* commands = nullptr;
    // The current tab whenever the strip reported a change (before LastTab
    // is stored) and whenever it reported a click (the list is rebuilt).
    QList<int> changeSawTab;
    QList<int> refreshSawTab;
    // The subjects of the tasks removed, in order.
    QStringList removed;
};
