#include "ui/main/TaskList.h"

#include "support/ProgramFixture.h"
#include "ui/main/MainActions.h"
#include "ui/main/MainF.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

struct TaskSpec {
    const char* subject;
    int tab = 0;
    int priority = 1;
    const char* category = "";
    int dueDate = -1; // -1: no due date
    bool completed = false;
    const char* attachment = "";
};

QByteArray TaskFile(const std::vector<TaskSpec>& tasks,
                    const QStringList& tabs = {"General", "Work"}) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TaskSpec& t : tasks) {
        xml +=
            "<ToDo><Subject>" + QByteArray(t.subject) + "</Subject><Tab>" +
            QByteArray::number(t.tab) + "</Tab><UseDueDate>" + (t.dueDate >= 0 ? "1" : "0") +
            "</UseDueDate><DueDate>" + QByteArray::number(std::max(t.dueDate, 0)) +
            "</DueDate><Priority>" + QByteArray::number(t.priority) + "</Priority><Category>" +
            t.category +
            "</Category><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>1</UseSound><Sound/>"
            "<SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment>" +
            t.attachment + "</Attachment><Completed>" + (t.completed ? "1" : "0") +
            "</Completed></ToDo>";
    }
    xml += "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image></Category>"
           "<Category><Name>Home</Name><Image>5</Image></Category>"
           "<Category><Name>R&amp;D</Name><Image>7</Image></Category></Categories><Tabs>";
    for (const QString& tab : tabs)
        xml += "<ATab><Title>" + tab.toUtf8() + "</Title><Color>1</Color></ATab>";
    return xml + "</Tabs></ToDoData>\r\n";
}

// Day numbers around the injected today, 15 December 2026.
constexpr int kToday = 46371;

class TaskListWindow : public TProgramFixture {
protected:
    void Make(const std::vector<TaskSpec>& tasks, const QStringList& tabs = {"General", "Work"}) {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(TaskFile(tasks, tabs));
        form = &Start().Main();
        list = form->TaskList();
        model = list->Model();
    }
    // Runs `action` and notes what it opened the editor for, if anything.
    void Note(const std::function<void()>& action) {
        const QString what = EditorOpenedBy(action);
        if (!what.isEmpty())
            opened << what;
    }
    QStringList Subjects() const {
        QStringList subjects;
        for (int row = 0; row < model->rowCount(); ++row)
            subjects << model->data(model->index(row, 0), Qt::DisplayRole).toString();
        return subjects;
    }
    QVariant Cell(int row, int column, int role = Qt::DisplayRole) const {
        return model->data(model->index(row, column), role);
    }
    void SelectRows(std::initializer_list<int> rows) {
        list->View()->clearSelection();
        for (int row : rows)
            list->View()->selectionModel()->select(
                model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString EmptyText() const { return form->findChild<QLabel*>("NoTasksLabel")->text(); }
    bool EmptyPanelShown() const { return form->findChild<QWidget*>("NoTasksPanel")->isVisible(); }

    TMainForm* form = nullptr;
    TTaskList* list = nullptr;
    TTaskListModel* model = nullptr;
    QStringList opened;
};

} // namespace

TEST_F(TaskListWindow, TheModelBehavesAsQtExpects) {
    Make({{"a", 0, 2, "Work", kToday}, {"b", 0, 0, "Home"}, {"c", 0, 1, "", -1, true}});
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->RefreshTaskList();
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(TaskListWindow, TheEmptyListPanelExplainsWhyNothingIsShown) {
    Make({});
    EXPECT_TRUE(EmptyPanelShown());
    EXPECT_EQ(
        EmptyText(),
        "No tasks are entered. You can do this by clicking on 'Add Task' from the Task menu.");
    const TMainActions* a = form->Actions();
    for (QAction* action :
         {a->RemoveTaskTBX, a->FinishedTBX, a->UnfinishedTBX, a->OpenAttachmentTBX})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    Make({{"elsewhere", 1}});
    EXPECT_EQ(EmptyText(), "No tasks are available in this tab.");
    list->CategoryItemClick("Work");
    EXPECT_EQ(EmptyText(), "No tasks are available in this category.");
}

TEST_F(TaskListWindow, TheFilterShowsTheCurrentTabAndTheExactCategory) {
    Make({{"w1", 0, 1, "Work"},
          {"w2", 0, 1, "work"},
          {"h", 0, 1, "Home"},
          {"other tab", 1, 1, "Work"}});
    EXPECT_EQ(Subjects(), (QStringList{"h", "w1", "w2"}));
    list->CategoryItemClick("Work");
    EXPECT_EQ(Subjects(), (QStringList{"w1"})) << "letter case counts";
    list->CategoryItemClick("All");
    form->TabStrip()->SelectTab(1);
    EXPECT_EQ(Subjects(), (QStringList{"other tab"}));
}

TEST_F(TaskListWindow, CellsShowTextsIconsAndColours) {
    Make({{"late", 0, 2, "Work", kToday - 1},
          {"done late", 0, 0, "Nowhere", kToday - 1, true},
          {"today", 0, 1, "", kToday},
          {"undated", 0, 7}});
    list->SelectSort("Due Date"); // ascending: undated first
    EXPECT_EQ(Subjects(), (QStringList{"undated", "late", "done late", "today"}));
    const QColor grey(128, 128, 128), maroon(128, 0, 0), black(Qt::black);
    EXPECT_EQ(Cell(0, 3).toString(), "No due date");
    EXPECT_EQ(Cell(0, 3, Qt::ForegroundRole).value<QColor>(), grey);
    EXPECT_EQ(Cell(0, 2).toString(), "") << "a priority outside 0-2 has no text";
    EXPECT_EQ(Cell(1, 0, Qt::ForegroundRole).value<QColor>(), maroon) << "overdue subject";
    EXPECT_EQ(Cell(1, 1, Qt::ForegroundRole).value<QColor>(), black);
    EXPECT_EQ(Cell(1, 2).toString(), "High");
    EXPECT_FALSE(Cell(1, 2, Qt::DecorationRole).isNull());
    EXPECT_FALSE(Cell(1, 1, Qt::DecorationRole).isNull()) << "Work has an icon";
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(Cell(2, column, Qt::ForegroundRole).value<QColor>(), grey) << "finished";
    EXPECT_TRUE(Cell(2, 1, Qt::DecorationRole).isNull()) << "no such category";
    EXPECT_EQ(Cell(2, 0, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(Cell(3, 0, Qt::ForegroundRole).value<QColor>(), black) << "due today is not late";
    EXPECT_EQ(Cell(3, 2, Qt::DecorationRole).isNull(), true) << "no icon for Normal";
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter))
        << "the Due Date caption is centred as its cells";

    // Background: the sort column (3) is darker; rows alternate.
    EXPECT_EQ(Cell(0, 3, Qt::BackgroundRole).value<QBrush>().color(), QColor(236, 236, 243));
    EXPECT_EQ(Cell(0, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(251, 251, 255));
    EXPECT_EQ(Cell(1, 3, Qt::BackgroundRole).value<QBrush>().color(), QColor(236, 243, 236));
    EXPECT_EQ(Cell(1, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(251, 255, 251));
}

TEST_F(TaskListWindow, SortChoicesFollowTheHeaderAndTheMenus) {
    Make({{"b", 0, 1}, {"a", 0, 2}, {"c", 0, 0}});
    list->TheToDoListHeaderClick(TTaskListModel::PriorityColumn);
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"})) << "priority starts descending";
    EXPECT_TRUE(list->Descending());
    list->TheToDoListHeaderClick(TTaskListModel::PriorityColumn);
    EXPECT_EQ(Subjects(), (QStringList{"c", "b", "a"}));
    list->TheToDoListHeaderClick(TTaskListModel::SubjectColumn);
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"})) << "other columns start ascending";
    form->Actions()->SortByItems[0]->trigger();
    EXPECT_EQ(Subjects(), (QStringList{"c", "b", "a"})) << "the sort menu always sorts descending";
    EXPECT_TRUE(form->Actions()->SortBy2Items[0]->isChecked());
    EXPECT_EQ(list->SortCaption(), "Subject");
}

// The list reads the fields of a tab's tasks only once it shows the tab:
// a tab shown for the first time, and a column first sorted by there, must
// come in the same order as one read from the start.
TEST_F(TaskListWindow, ATabShownForTheFirstTimeComesInTheChosenOrder) {
    Make({{"d", 1, 0, "", kToday + 2},
          {"b", 0, 2, "", kToday + 1},
          {"e", 1, 2, "", kToday + 3},
          {"a", 0, 0, "", kToday + 5},
          {"f", 1, 1, "", kToday + 1},
          {"c", 0, 1, "", -1}});
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList shown;
    };
    const Step steps[] = {
        {"the start", [] {}, {"a", "b", "c"}},
        {"by priority",
         [&] { list->TheToDoListHeaderClick(TTaskListModel::PriorityColumn); },
         {"b", "c", "a"}},
        {"the other tab, first shown", [&] { form->TabStrip()->SelectTab(1); }, {"e", "f", "d"}},
        {"by due date there",
         [&] { list->TheToDoListHeaderClick(TTaskListModel::DueDateColumn); },
         {"f", "d", "e"}},
        {"back on the first tab", [&] { form->TabStrip()->SelectTab(0); }, {"c", "b", "a"}},
        {"a subject changed there",
         [&] {
             list->VisibleTasks()[0].SetSubject("0");
             list->TheToDoListHeaderClick(TTaskListModel::SubjectColumn);
         },
         {"0", "a", "b"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Subjects(), step.shown) << step.what;
    }
}

TEST_F(TaskListWindow, NarrowListsShortenTheHeadersAndDropPriorityTexts) {
    Make({{"a", 0, 2}});
    struct Case {
        int width;
        const char* category;
        const char* priority;
        const char* text;
    };
    for (const Case& c : {Case{349, "Category", "Pri", ""},
                          Case{350, "Category", "Priority", "High"}, Case{299, "Cat", "Pri", ""}}) {
        list->View()->resize(c.width, 200);
        EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), c.category)
            << c.width;
        EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), c.priority)
            << c.width;
        EXPECT_EQ(Cell(0, 2).toString(), c.text) << c.width;
    }
    list->TheToDoListHeaderClick(TTaskListModel::PriorityColumn);
    EXPECT_EQ(model->SortColumn(), 2) << "the Pri header sorts by priority";
}

TEST_F(TaskListWindow, CommandStatesFollowTheSelection) {
    Make({{"open", 0, 1, "", -1, false, "/tmp"}, {"done", 0, 1, "", -1, true}, {"plain"}});
    const TMainActions* a = form->Actions();
    EXPECT_FALSE(a->RemoveTaskTBX->isEnabled()) << "a refresh leaves no row selected";
    SelectRows({0}); // "done"
    EXPECT_TRUE(a->RemoveTaskTBX3->isEnabled());
    EXPECT_FALSE(a->FinishedTBX->isEnabled());
    EXPECT_TRUE(a->UnfinishedTBX->isEnabled());
    EXPECT_FALSE(a->OpenAttachmentTBX->isEnabled());
    SelectRows({1}); // "open"
    EXPECT_TRUE(a->FinishedTBX2->isEnabled());
    EXPECT_FALSE(a->UnfinishedTBX2->isEnabled());
    EXPECT_TRUE(a->OpenAttachmentTBX3->isEnabled());
    SelectRows({0, 1});
    EXPECT_TRUE(a->FinishedTBX->isEnabled());
    EXPECT_TRUE(a->UnfinishedTBX->isEnabled());
    EXPECT_FALSE(a->OpenAttachmentTBX->isEnabled());
}

TEST_F(TaskListWindow, DeletingAsksAndRemovesThoseVeryTasks) {
    Make({{"same"}, {"same"}, {"x"}, {"y"}});
    SelectRows({1});
    TXMLToDoType second = list->CurrentTask();
    boxes.Queue(TMessageBoxes::Answer::Yes);
    form->Actions()->RemoveTaskTBX->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm");
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to delete the selected task?");
    EXPECT_EQ(Subjects(), (QStringList{"same", "x", "y"}));
    const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
    EXPECT_NE(tasks.ToDo(0), second) << "the other task with equal fields stays";

    SelectRows({0, 1, 2});
    boxes.Queue(TMessageBoxes::Answer::No);
    form->Actions()->RemoveTaskTBX->trigger();
    EXPECT_EQ(boxes.shown().last().text, "Are you sure you want to delete the selected tasks?");
    EXPECT_EQ(model->rowCount(), 3) << "No changes nothing";

    boxes.Queue(TMessageBoxes::Answer::Yes);
    form->Actions()->RemoveTaskTBX->trigger();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(list->View()->SelectedRows().isEmpty());
    EXPECT_FALSE(folder.Read("Tasks.xml").contains("<ToDo>")) << "saved at once";
}

TEST_F(TaskListWindow, PurgeRemovesFinishedTasksEverywhereAndAlwaysAsks) {
    Make({{"keep 1"},
          {"done here", 0, 1, "", -1, true},
          {"done there", 1, 1, "Home", -1, true},
          {"keep 2", 1}});
    list->CategoryItemClick("Work");
    boxes.Queue(TMessageBoxes::Answer::Yes);
    form->Actions()->PurgeTBX->trigger();
    EXPECT_EQ(boxes.shown().last().text, "Are you sure you want to purge all completed task?");
    const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
    ASSERT_EQ(tasks.Count(), 2);
    EXPECT_EQ(tasks.ToDo(0).Subject(), "keep 1");
    EXPECT_EQ(tasks.ToDo(1).Subject(), "keep 2");

    const QByteArray saved = folder.Read("Tasks.xml");
    boxes.Queue(TMessageBoxes::Answer::Yes);
    form->Actions()->PurgeTBX->trigger();
    EXPECT_EQ(boxes.shown().size(), 2) << "asked although nothing is finished";
    EXPECT_EQ(folder.Read("Tasks.xml"), saved);
}

TEST_F(TaskListWindow, MarkingChangesTheTasksInPlaceWithoutSaving) {
    Make({{"a"}, {"b"}, {"c"}});
    const QByteArray before = folder.Read("Tasks.xml");
    SelectRows({0, 1, 2});
    form->Actions()->FinishedTBX->trigger();
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, 0, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(list->View()->SelectedRows().size(), 3) << "the selection stays";
    EXPECT_EQ(folder.Read("Tasks.xml"), before);

    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(model->TaskAt(1).Completed());
    EXPECT_EQ(folder.Read("Tasks.xml"), before);
}

TEST_F(TaskListWindow, KeysAndDoubleClicksLeadToTheEditor) {
    Make({{"a"}, {"b"}});
    TTaskListView* view = list->View();
    Note([&] { QTest::keyClick(view, Qt::Key_Return); });
    Note([&] { QTest::keyClick(view, Qt::Key_Delete); });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty()) << "nothing selected: nothing happens";

    // A real double click: the first click selects, the second is the double one.
    const auto doubleClick = [this, view](QPoint at) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        Note([&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at); });
    };
    const QRect row = view->visualRect(model->index(1, 0));
    doubleClick(QPoint(10, row.center().y()));
    EXPECT_TRUE(opened.isEmpty()) << "the check-box strip";
    doubleClick(QPoint(80, row.center().y()));
    EXPECT_EQ(opened, QStringList{"edit b"});
    doubleClick(QPoint(80, view->viewport()->height() - 5));
    EXPECT_EQ(opened, (QStringList{"edit b", "new"})) << "empty space adds";
    Note([&] { QTest::keyClick(view, Qt::Key_Plus); });
    EXPECT_EQ(opened.last(), "new");
}

TEST_F(TaskListWindow, DraggingFromEmptySpaceSelectsRowsUnderAGreenRectangle) {
    Make({{"a"}, {"b"}, {"c"}});
    TTaskListView* view = list->View();
    QWidget* surface = view->viewport();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, surface->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    };
    const QPoint start(150, surface->height() - 10);
    const QPoint end(60, view->visualRect(model->index(1, 0)).center().y());
    ASSERT_FALSE(view->indexAt(start).isValid()) << "the list must end above the start";
    const QImage before = surface->grab().toImage();

    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    EXPECT_EQ(view->SelectedRows(), (QList<int>{1, 2}));
    const QImage during = surface->grab().toImage();
    const QPoint inside(100, start.y() - 5);
    const QColor blended = during.pixelColor(inside);
    EXPECT_GT(blended.green(), blended.red() + 20) << "the rectangle is blended green";
    EXPECT_GT(blended.green(), blended.blue() + 20);
    EXPECT_NE(blended, before.pixelColor(inside));
    EXPECT_EQ(during.pixelColor(QPoint(100, start.y())), TTaskListView::kSelectionRectangleBorder)
        << "the border is drawn at the rectangle's edge";

    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(view->SelectedRows(), (QList<int>{1, 2}));
    EXPECT_EQ(surface->grab().toImage().pixelColor(inside), before.pixelColor(inside))
        << "the rectangle goes with the button";
}

TEST_F(TaskListWindow, WithoutAnyTabNothingIsAddedOrDeletedUntilATabIsCreated) {
    Make({{"waiting for tab 0"}}, {});
    const TMainActions* a = form->Actions();
    const std::initializer_list<QAction*> adding = {a->AddTaskTBX, a->AddTaskTBX2, a->AddTaskTBX3,
                                                    a->AddTask};
    list->UpdateCommandStates();
    EXPECT_EQ(form->TabStrip()->TheTabSet()->count(), 0);
    EXPECT_EQ(model->rowCount(), 0);
    for (QAction* action : adding)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(a->DeleteTabTBX->isEnabled());
    EXPECT_FALSE(a->RenameTabTBX->isEnabled());
    EXPECT_TRUE(a->CreateTabTBX->isEnabled());
    Note([&] { QTest::keyClick(list->View(), Qt::Key_Plus); });
    Note([&] { QTest::mouseDClick(form->findChild<QWidget*>("NoTasksPanel"), Qt::LeftButton); });
    EXPECT_TRUE(opened.isEmpty()) << "the keys and the mouse add nothing either";

    a->CreateTabTBX->trigger();
    ASSERT_EQ(form->TabStrip()->TheTabSet()->count(), 1);
    EXPECT_EQ(Subjects(), QStringList{"waiting for tab 0"}) << "the task of tab 0 shows up";
    for (QAction* action : adding)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(a->DeleteTabTBX->isEnabled());
    Note([&] { a->AddTaskTBX->trigger(); });
    EXPECT_EQ(opened, QStringList{"new"});
}

TEST_F(TaskListWindow, SpaceTicksTheCurrentRowWhicheverCellWasClicked) {
    Make({{"a"}, {"b"}});
    TTaskListView* view = list->View();
    for (int column = 0; column < TTaskListModel::ColumnCount; ++column) {
        const QRect cell = view->visualRect(model->index(1, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center() + QPoint(12, 0));
        ASSERT_EQ(view->SelectedRows(), QList<int>{1});
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_TRUE(model->TaskAt(1).Completed()) << "column " << column;
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_FALSE(model->TaskAt(1).Completed()) << "column " << column;
    }
    EXPECT_FALSE(model->TaskAt(0).Completed());
}

TEST_F(TaskListWindow, EveryColumnCanBeDraggedToAnotherPlace) {
    Make({{"a"}});
    QHeaderView* header = list->View()->header();
    QWidget* surface = header->viewport();
    const auto drag = [&](int from, int to) {
        const QPoint start(header->sectionViewportPosition(from) + 10, header->height() / 2);
        // Past the middle of the target, on the side it is dragged to.
        const int edge = header->visualIndex(to) > header->visualIndex(from)
                             ? header->sectionViewportPosition(to) + header->sectionSize(to) - 3
                             : header->sectionViewportPosition(to) + 3;
        const QPoint end(edge, header->height() / 2);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, surface->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(surface, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 1, 0),
             Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    };
    drag(TTaskListModel::SubjectColumn, TTaskListModel::PriorityColumn);
    EXPECT_NE(header->visualIndex(TTaskListModel::SubjectColumn), 0) << "Subject moves";
    drag(TTaskListModel::DueDateColumn, header->logicalIndex(0));
    EXPECT_EQ(header->visualIndex(TTaskListModel::DueDateColumn), 0) << "a column goes in front";
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed) << "but none is resized by hand";
}

TEST_F(TaskListWindow, ACategoryNameWithAnAmpersandIsShownAndFilteredAsItIs) {
    Make({{"research", 0, 1, "R&amp;D"}, {"other", 0, 1, "Work"}});
    QAction* entry = nullptr;
    for (QAction* action : form->Actions()->CategoryPopup->actions())
        if (action->data().toString() == "R&D")
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "R&&D") << "shown with its ampersand, not as a shortcut";
    entry->trigger();
    EXPECT_EQ(list->CategoryCaption(), "R&D");
    EXPECT_EQ(Subjects(), QStringList{"research"});
}

TEST_F(TaskListWindow, ComingBackFromMinimizedKeepsTheSelection) {
    Make({{"a"}, {"b"}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    SelectRows({1});
    form->showMinimized();
    QTest::qWait(50);
    form->showNormal();
    QTest::qWait(50);
    EXPECT_EQ(list->View()->SelectedRows(), QList<int>{1});

    form->hide();
    form->show();
    EXPECT_TRUE(list->View()->SelectedRows().isEmpty()) << "showing the window rebuilds the list";
}

TEST_F(TaskListWindow, DroppingTasksOnATabMovesThem) {
    Make({{"a"}, {"b"}, {"c"}});
    SelectRows({0, 2});
    emit form->TabStrip()->tasksDropped(1);
    EXPECT_EQ(Subjects(), QStringList{"b"});
    form->TabStrip()->SelectTab(1);
    EXPECT_EQ(Subjects(), (QStringList{"a", "c"}));
}

TEST_F(TaskListWindow, PressesOutsideTheStripEndATabRename) {
    Make({{"a"}});
    TTabStrip* strip = form->TabStrip();
    const auto pressEnds = [&](QWidget* target, QPoint at) {
        strip->StartTabRename();
        EXPECT_TRUE(strip->IsRenaming());
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        return !strip->IsRenaming();
    };
    EXPECT_TRUE(pressEnds(list->View()->viewport(), QPoint(60, 5))) << "the list";
    EXPECT_TRUE(pressEnds(form->findChild<QWidget*>("SortByDropDown"), QPoint(2, 2)))
        << "the sort chooser";
    EXPECT_TRUE(pressEnds(form->findChild<QWidget*>("IWantToTitle"), QPoint(100, 5)))
        << "quick actions";
    // The gap above the task area (the window's edges resize it instead).
    const QPoint gap =
        form->findChild<QWidget*>("DaMainPanel")->geometry().topLeft() + QPoint(100, -2);
    EXPECT_TRUE(pressEnds(form, gap)) << "the window's own surface";
}

namespace {

// Passes the list's model through and notes every row the view reads.
class TRowReadRecorder final : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        rowsRead.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
    mutable std::set<int> rowsRead;
};

} // namespace

TEST_F(TaskListWindow, PaintingAHugeListReadsOnlyTheRowsOnScreen) {
    Make(std::vector<TaskSpec>(100000, TaskSpec{"the same task"}));
    TTaskListView* view = list->View();
    TRowReadRecorder recorder;
    recorder.setSourceModel(model);
    view->setModel(&recorder);
    const auto rowsOnScreen = [&] {
        const int rowHeight = view->sizeHintForRow(0);
        return view->viewport()->height() / rowHeight + 1;
    };

    recorder.rowsRead.clear();
    list->RefreshTaskList();
    view->viewport()->grab();
    ASSERT_EQ(recorder.rowCount(), 100000);
    ASSERT_FALSE(recorder.rowsRead.empty());
    EXPECT_LE(*recorder.rowsRead.rbegin(), rowsOnScreen()) << "rows below the screen were read";

    recorder.rowsRead.clear();
    view->scrollTo(recorder.index(60000, 0), QAbstractItemView::PositionAtTop);
    view->viewport()->grab();
    ASSERT_FALSE(recorder.rowsRead.empty());
    EXPECT_GE(*recorder.rowsRead.begin(), 60000 - 1);
    EXPECT_LE(*recorder.rowsRead.rbegin(), 60000 + rowsOnScreen());
}
