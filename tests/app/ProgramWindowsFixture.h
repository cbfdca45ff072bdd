#pragma once

#include "support/ProgramFixture.h"
#include "ui/main/MainActions.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <vector>

// The assembled program over a small task file of two tabs, with what the
// tests of its windows look at: the visible subjects, rows, the filter
// menu and the editor's category list.

struct TaskSpec {
    const char* subject;
    int tab = 0;
    const char* category = "Work";
    bool completed = false;
};

inline QByteArray TaskFile(const std::vector<TaskSpec>& tasks) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TaskSpec& t : tasks)
        xml += "<ToDo><Subject>" + QByteArray(t.subject) + "</Subject><Tab>" +
               QByteArray::number(t.tab) +
               "</Tab><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority>"
               "<Category>" +
               t.category +
               "</Category><Reminder><Enabled>0</Enabled><Time>0</Time>"
               "<UseSound>1</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder>"
               "<Description/><Attachment/><Completed>" +
               (t.completed ? "1" : "0") + "</Completed></ToDo>";
    return xml + "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image></Category>"
                 "<Category><Name>Home</Name><Image>5</Image></Category></Categories><Tabs>"
                 "<ATab><Title>General</Title><Color>1</Color></ATab>"
                 "<ATab><Title>Work</Title><Color>1</Color></ATab></Tabs></ToDoData>\r\n";
}

inline const std::vector<TaskSpec> kTasks = {{"b"}, {"a", 0, "Home"}, {"c", 0, "Work", true}, {"w", 1}};

class ProgramWindows : public TProgramFixture {
protected:
    void Make(const std::vector<TaskSpec>& tasks = kTasks) {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(TaskFile(tasks));
        Start();
    }

    TTaskList* List() const { return Main().TaskList(); }
    TTaskListView* View() const { return List()->View(); }
    QStringList Subjects() const {
        QStringList subjects;
        for (const TXMLToDoType& task : List()->VisibleTasks())
            subjects << task.Subject();
        return subjects;
    }
    QPoint RowPoint(int row, int x = 80) const {
        return QPoint(x, View()->visualRect(List()->Model()->index(row, 0)).center().y());
    }
    void ClickRow(int row, int x = 80) {
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, RowPoint(row, x));
    }
    QWidget* ToolButton(QAction* action) const {
        return Main().Actions()->TheToolbar->widgetForAction(action);
    }
    // Clicks `action` in `menu`, opened where the menu would open.
    void ClickInMenu(QMenu* menu, QAction* action) {
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    QStringList FilterMenuEntries() const {
        QStringList entries;
        for (const QAction* action : Main().Actions()->CategoryPopup->actions())
            if (!action->isSeparator())
                entries << action->text();
        return entries;
    }
    QStringList EditorCategories() const {
        const auto* box = windows->TaskForm().findChild<QComboBox*>(QStringLiteral("CategoryCB"));
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    QString Label(const char* name) const {
        return Main().findChild<QLabel*>(QLatin1String(name))->text();
    }
};
